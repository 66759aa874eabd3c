#!/usr/bin/env bash
# The program's launcher: starts velanIPHA (from build/bin, or $VLN_BIN_DIR) with
# an argument, as the desk's launcher always does; only a program started by hand
# without any argument warns that it should be started through the launcher.
# Further arguments are passed on.
set -euo pipefail
bin=${VLN_BIN_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build/bin}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting the program on a virtual display (xvfb-run)."
  exec xvfb-run -a "$bin/velanIPHA" VLNeIPHA "$@"
fi
exec "$bin/velanIPHA" VLNeIPHA "$@"
