#!/usr/bin/env bash
# Installs what is missing, builds, starts a throw-away PostgreSQL cluster and
# runs every test on SQLite and PostgreSQL; the cluster is stopped afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

PGDIR=$(mktemp -d /tmp/vln-pg.XXXXXX)
# The cluster's port: VLN_TEST_PG_PORT, or else the first free one from 55432
# to 55531 (another test run, or another server, may hold 55432).
if [ -n "${VLN_TEST_PG_PORT:-}" ]; then
  PGPORTS=("$VLN_TEST_PG_PORT")
else
  PGPORTS=(55432 55531)
fi
X11DIR=$(mktemp -d /tmp/vln-x11.XXXXXX)
source scripts/x11-session.sh
cleanup() {
  x11_stop
  rm -rf "$X11DIR"
  scripts/pg-test-cluster.sh stop "$PGDIR"
}
trap cleanup EXIT
VLN_TEST_PG_CONN=$(scripts/pg-test-cluster.sh start "$PGDIR" "${PGPORTS[@]}")
export VLN_TEST_PG_CONN
echo "PostgreSQL test cluster: $VLN_TEST_PG_CONN"

export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 900 -LE x11 || status=$?

# What only a real display shows (which window stands in front): the tests of
# label x11 on a virtual X server of their own with the openbox window manager,
# started and proven to manage windows first (scripts/x11-session.sh).
echo "x11: starting Xvfb and openbox"
if x11_start "$X11DIR"; then
  echo "x11: openbox manages windows on $DISPLAY"
  ctest --test-dir build --output-on-failure --timeout 900 -L x11 || status=$?
else
  echo "The tests of label x11 did not run: see the failing step above." >&2
  status=1
fi
exit $status
