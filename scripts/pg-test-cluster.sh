#!/usr/bin/env bash
# Starts or stops a throw-away PostgreSQL 15 cluster on loopback for the tests.
#   pg-test-cluster.sh start <dir> <port> [<last port>]
#                           prints the connection string. With a last port,
#                           a port that another server holds is skipped and
#                           the next one tried, up to the last one.
#   pg-test-cluster.sh stop <dir>
#   pg-test-cluster.sh crash <dir>      stops the server as a power cut or the
#                           out-of-memory killer would (an immediate stop:
#                           no checkpoint, what was not on disk is gone)
#   pg-test-cluster.sh restart <dir>    starts it again as it was, on its port
# VLN_PG_FSYNC=on starts it with fsync on (benchmarks); the tests run without.
# VLN_PG_WITHOUT_EXTENSIONS="pg_trgm ..." starts a server that lacks those
# extensions, as one installed without them (a server without its contrib
# package): it runs from a copy of the installation in <dir> whose extension
# folder leaves their files out (tests of what the programs do there).
# Run as root, the cluster runs as the user postgres (runuser).
# A start that fails says why on stderr: which port is taken and how to
# choose another, or the server's own log.
set -euo pipefail
PGBIN=/usr/lib/postgresql/15/bin
cmd=$1 dir=$2

# runuser lives in /usr/sbin (/sbin on older systems), which root's PATH may lack.
runuser_path() {
  local p
  for p in "$(command -v runuser 2>/dev/null || true)" /usr/sbin/runuser /sbin/runuser; do
    [ -n "$p" ] && [ -x "$p" ] && { echo "$p"; return 0; }
  done
  return 1
}

as_pg() {
  if [ "$(id -u)" -eq 0 ]; then "$RUNUSER" -u postgres -- "$@"; else "$@"; fi
}

show_log() {  # title, file
  echo "---- $1 ($2):" >&2
  if [ -s "$2" ]; then cat "$2" >&2; else echo "(empty)" >&2; fi
  echo "----" >&2
}

case "$cmd" in
start)
  first=$3 last=${4:-$3}
  if [ "$(id -u)" -eq 0 ]; then
    if ! RUNUSER=$(runuser_path); then
      echo "pg-test-cluster: running as root, the cluster must run as the user postgres," >&2
      echo "but runuser (util-linux) is neither on PATH nor in /usr/sbin or /sbin." >&2
      exit 1
    fi
  fi
  if [ ! -x "$PGBIN/initdb" ]; then
    echo "pg-test-cluster: $PGBIN/initdb not found: PostgreSQL 15 is not installed (scripts/install-deps.sh)." >&2
    exit 1
  fi
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
  SERVERBIN=$PGBIN
  if [ -n "${VLN_PG_WITHOUT_EXTENSIONS:-}" ]; then
    # The server finds its share and library folders relative to where its
    # programs lie: the programs are copied, the rest linked, the extension
    # folder linked file by file without the files of those extensions.
    root=$dir/install
    sharedir=$("$PGBIN/pg_config" --sharedir)
    pkglibdir=$("$PGBIN/pg_config" --pkglibdir)
    mkdir -p "$root$PGBIN" "$root$sharedir/extension" "$(dirname "$root$pkglibdir")"
    for p in postgres initdb pg_ctl; do cp "$PGBIN/$p" "$root$PGBIN/"; done
    ln -s "$pkglibdir" "$root$pkglibdir"
    for f in "$sharedir"/*; do
      [ "$(basename "$f")" = extension ] || ln -s "$f" "$root$sharedir/"
    done
    for f in "$sharedir"/extension/*; do
      name=$(basename "$f") keep=yes
      for e in $VLN_PG_WITHOUT_EXTENSIONS; do
        case "$name" in "$e.control" | "$e--"*) keep=no ;; esac
      done
      [ $keep = yes ] && ln -s "$f" "$root$sharedir/extension/"
    done
    SERVERBIN=$root$PGBIN
  fi
  if ! as_pg "$SERVERBIN/initdb" -D "$dir/data" -A trust -U postgres -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
    echo "pg-test-cluster: initdb failed." >&2
    show_log "initdb output" "$dir/initdb.log"
    exit 1
  fi
  port=$first
  while :; do
    : >"$dir/server.log"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir/server.log"
    options="-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=${VLN_PG_FSYNC:-off} -c max_connections=200"
    if as_pg "$SERVERBIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -o "$options" \
        start >"$dir/pg_ctl.log" 2>&1; then
      # For a restart: the same server on the same port.
      printf '%s\n%s\n' "$SERVERBIN" "$options" >"$dir/server.conf"
      break
    fi
    if grep -q "Address already in use" "$dir/server.log"; then
      if [ "$port" -lt "$last" ]; then
        port=$((port + 1))
        continue
      fi
      if [ "$first" -eq "$last" ]; then
        echo "pg-test-cluster: port $port on 127.0.0.1 is taken by another server (another test run?)." >&2
      else
        echo "pg-test-cluster: ports $first to $last on 127.0.0.1 are all taken." >&2
      fi
      echo "Choose another port: VLN_TEST_PG_PORT=<port> scripts/test.sh, or another <port> for this script." >&2
      exit 1
    fi
    echo "pg-test-cluster: the PostgreSQL server did not start on port $port." >&2
    show_log "pg_ctl" "$dir/pg_ctl.log"
    show_log "server log" "$dir/server.log"
    exit 1
  done
  # A Korean ICU collation by default: text order must still be binary where the
  # schema asks for it (COLLATE "C"), which a C-collated database would hide.
  as_pg "$PGBIN/createdb" -h 127.0.0.1 -p "$port" -U postgres -E UTF8 -T template0 \
    --locale=C.UTF-8 --locale-provider=icu --icu-locale=ko-KR vlntest
  echo "Provider=PostgreSQL;Data Source=127.0.0.1:$port/vlntest;User ID=postgres"
  ;;
crash)
  RUNUSER=$(runuser_path || echo runuser)
  as_pg "$(sed -n 1p "$dir/server.conf")/pg_ctl" -D "$dir/data" -m immediate -w stop >"$dir/pg_ctl.log" 2>&1 || {
    show_log "pg_ctl" "$dir/pg_ctl.log"
    exit 1
  }
  ;;
restart)
  RUNUSER=$(runuser_path || echo runuser)
  if ! as_pg "$(sed -n 1p "$dir/server.conf")/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "$(sed -n 2p "$dir/server.conf")" start >"$dir/pg_ctl.log" 2>&1; then
    echo "pg-test-cluster: the PostgreSQL server did not start again." >&2
    show_log "pg_ctl" "$dir/pg_ctl.log"
    show_log "server log" "$dir/server.log"
    exit 1
  fi
  ;;
stop)
  RUNUSER=$(runuser_path || echo runuser)
  [ -d "$dir/data" ] && as_pg "$PGBIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  ;;
esac
