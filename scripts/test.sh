#!/usr/bin/env bash
# Installs what is missing, builds, starts a throw-away PostgreSQL cluster and
# runs every test on SQLite and PostgreSQL; the cluster is stopped afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh

PGDIR=$(mktemp -d /tmp/vln-pg.XXXXXX)
PGPORT=${VLN_TEST_PG_PORT:-55432}
cleanup() { scripts/pg-test-cluster.sh stop "$PGDIR"; }
trap cleanup EXIT
VLN_TEST_PG_CONN=$(scripts/pg-test-cluster.sh start "$PGDIR" "$PGPORT")
export VLN_TEST_PG_CONN
echo "PostgreSQL test cluster: $VLN_TEST_PG_CONN"

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 900
