#!/usr/bin/env bash
# Starts or stops a throw-away PostgreSQL 15 cluster on loopback for the tests.
#   pg-test-cluster.sh start <dir> <port>   prints the connection string
#   pg-test-cluster.sh stop <dir>
# VLN_PG_FSYNC=on starts it with fsync on (benchmarks); the tests run without.
set -euo pipefail
PGBIN=/usr/lib/postgresql/15/bin
cmd=$1 dir=$2

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$cmd" in
start)
  port=$3
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
  as_pg "$PGBIN/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
  as_pg "$PGBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=${VLN_PG_FSYNC:-off} -c max_connections=200" start >/dev/null
  # A Korean ICU collation by default: text order must still be binary where the
  # schema asks for it (COLLATE "C"), which a C-collated database would hide.
  as_pg "$PGBIN/createdb" -h 127.0.0.1 -p "$port" -U postgres -E UTF8 -T template0 \
    --locale=C.UTF-8 --locale-provider=icu --icu-locale=ko-KR vlntest
  echo "Provider=PostgreSQL;Data Source=127.0.0.1:$port/vlntest;User ID=postgres"
  ;;
stop)
  [ -d "$dir/data" ] && as_pg "$PGBIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  ;;
esac
