#!/usr/bin/env bash
# The program's launcher: starts velanIPHA (from build/bin, or $VLN_BIN_DIR) with
# an argument, as the desk's launcher always does; only a program started by hand
# without any argument warns that it should be started through the launcher.
# Further arguments are passed on. The program's windows need a display: without
# one (no DISPLAY, no WAYLAND_DISPLAY and no QT_QPA_PLATFORM chosen) it says so
# and starts nothing.
set -euo pipefail
bin=${VLN_BIN_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build/bin}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "velanIPHA is a desktop program and needs a display, but none was found (DISPLAY and WAYLAND_DISPLAY are empty)." >&2
  echo "Start it from a desktop session, or over ssh -X; it is built in $bin." >&2
  exit 1
fi
exec "$bin/velanIPHA" VLNeIPHA "$@"
