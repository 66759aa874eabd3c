#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the embedded
# SQLite database (created with demo code tables beside the program on first use).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ ! -x build/bin/velanIPHA ]; then
  echo "Everything is built (build/bin), but the program velanIPHA does not exist yet."
  exit 0
fi
exec scripts/launch.sh "$@"
