#!/usr/bin/env bash
# Installs what is missing, builds the program and what ships beside it (not
# the tests, benchmarks and fuzzer: scripts/test.sh builds everything), and
# starts it on the embedded SQLite database (created with demo code tables
# beside the program on first use).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh vln_deliverables
exec scripts/launch.sh "$@"
