#!/usr/bin/env bash
# scripts/install-deps.sh while another package manager holds apt's locks (a
# fresh machine's automatic updates at boot), with apt-get, dpkg-query, sudo
# and sleep played by stand-ins on PATH that record what they are asked: the
# script waits for the lock and then installs; it gives up only after its
# time, and at once on any other failure.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script=$here/../install-deps.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

mkdir "$tmp/bin"
# One package is missing.
cat >"$tmp/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
[ "${@: -1}" = cmake ] && exit 1
printf 'install ok installed'
STUB
# apt-get update answers "locked" for the first $LOCKED_UPDATES calls (or
# fails otherwise when $UPDATE_FAILS is set); apt-get install fails unless it
# waits for dpkg's lock itself. Every call is recorded. Like apt, it speaks
# German where the locale says so (LC_ALL, else LC_MESSAGES, else LANG; then
# LANGUAGE first, as gettext has it) and English in the C locale.
cat >"$tmp/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $*" >>"$CALLS"
locale=${LC_ALL:-${LC_MESSAGES:-${LANG:-C}}}
case $locale in C | C.* | POSIX) german= ;; *) case ${LANGUAGE:-$locale} in de*) german=1 ;; *) german= ;; esac ;; esac
case " $* " in
*" update "*)
  n=$(grep -c ' update ' "$CALLS")
  if [ -n "${UPDATE_FAILS:-}" ]; then echo "E: The repository is not signed." >&2; exit 100; fi
  if [ "$n" -le "$LOCKED_UPDATES" ]; then
    if [ -n "$german" ]; then
      echo "E: Sperre /var/lib/apt/lists/lock konnte nicht erlangt werden. Sie wird von Prozess 812 (apt-get) gehalten." >&2
      echo "E: Das Verzeichnis /var/lib/apt/lists/ kann nicht gesperrt werden." >&2
    else
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 812 (apt-get)" >&2
      echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
    fi
    exit 100
  fi ;;
*" install "*)
  case " $* " in *" DPkg::Lock::Timeout="*) ;; *)
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 813 (unattended-upgr)" >&2
    exit 100 ;;
  esac ;;
esac
exit 0
STUB
cat >"$tmp/bin/sleep" <<'STUB'
#!/usr/bin/env bash
echo "sleep $*" >>"$CALLS"
STUB
cat >"$tmp/bin/sudo" <<'STUB'
#!/usr/bin/env bash
exec "$@"
STUB
chmod +x "$tmp/bin/"*

# run <name> <locked updates> [VAR=value...]: the script's exit code in $rc,
# its output in $out, the calls in $tmp/<name>.calls; in the C locale unless
# the arguments name another.
run() {
  local name=$1 locked=$2
  shift 2
  : >"$tmp/$name.calls"
  out=$(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=C PATH="$tmp/bin:$PATH" CALLS="$tmp/$name.calls" \
    LOCKED_UPDATES="$locked" "$@" bash "$script" 2>&1)
  rc=$?
}
count() { grep -c -- "$2" "$tmp/$1.calls"; }

# The lists locked for three tries: it waits, then updates and installs.
run locked 3
[ "$rc" -eq 0 ] || fail "locked: exit $rc: $out"
[ "$(count locked ' update ')" -eq 4 ] || fail "locked: $(count locked ' update ') updates, not 4"
[ "$(count locked 'sleep ')" -eq 3 ] || fail "locked: $(count locked 'sleep ') waits, not 3"
grep -q ' install .*DPkg::Lock::Timeout=900 .*cmake' "$tmp/locked.calls" || fail "locked: install does not wait for dpkg's lock"
[ "$(grep -c 'waiting for it' <<<"$out")" -eq 1 ] || fail "locked: the wait is not said once: $out"

# Under a locale that translates apt's messages: the lock is still seen as
# the lock, and waited for.
for locale in LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 "LANGUAGE=de LANG=en_US.UTF-8"; do
  run translated 2 $locale
  [ "$rc" -eq 0 ] || fail "$locale: exit $rc: $out"
  [ "$(count translated ' update ')" -eq 3 ] || fail "$locale: $(count translated ' update ') updates, not 3"
  [ "$(count translated ' install ')" -eq 1 ] || fail "$locale: not installed"
done

# A lock held longer than the time allowed: it gives up with apt's message.
run held 1000 VLN_APT_LOCK_WAIT=10
[ "$rc" -eq 1 ] || fail "held: exit $rc"
[ "$(count held ' update ')" -eq 3 ] || fail "held: $(count held ' update ') updates, not 3"
grep -q 'Could not get lock' <<<"$out" || fail "held: apt's message is not shown: $out"
[ "$(count held ' install ')" -eq 0 ] || fail "held: installed all the same"

# Any other failure: at once, with apt's message.
run unsigned 0 UPDATE_FAILS=1
[ "$rc" -eq 1 ] || fail "unsigned: exit $rc"
[ "$(count unsigned ' update ')" -eq 1 ] || fail "unsigned: tried again"
grep -q 'not signed' <<<"$out" || fail "unsigned: apt's message is not shown: $out"

[ "$failures" -eq 0 ] && echo "install-deps.sh: all cases passed"
exit $((failures > 0))
