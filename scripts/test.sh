#!/usr/bin/env bash
# Installs what is missing, builds, starts a throw-away PostgreSQL cluster and
# runs every test on SQLite and PostgreSQL; the cluster is stopped afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

PGDIR=$(mktemp -d /tmp/vln-pg.XXXXXX)
PGPORT=${VLN_TEST_PG_PORT:-55432}
XPIDS=()
cleanup() {
  for pid in "${XPIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  scripts/pg-test-cluster.sh stop "$PGDIR"
}
trap cleanup EXIT
VLN_TEST_PG_CONN=$(scripts/pg-test-cluster.sh start "$PGDIR" "$PGPORT")
export VLN_TEST_PG_CONN
echo "PostgreSQL test cluster: $VLN_TEST_PG_CONN"

export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 900 -LE x11 || status=$?

# What only a real display shows (which window stands in front): the tests of
# label x11 on a virtual X server of their own with the openbox window manager.
n=90
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XPIDS+=($!)
for _ in $(seq 100); do xprop -display ":$n" -root >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=":$n" openbox >/dev/null 2>&1 &
XPIDS+=($!)
for _ in $(seq 100); do
  xprop -display ":$n" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
DISPLAY=":$n" ctest --test-dir build --output-on-failure --timeout 900 -L x11 || status=$?
exit $status
