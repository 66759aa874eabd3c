#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12 (apt-get).
# Does nothing when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-psql libgl-dev
  nettle-dev zlib1g-dev libjpeg-dev libsqlite3-dev
  libxlsxwriter-dev libfreexl-dev libzip-dev libseccomp-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  postgresql-15 postgresql-client-15
  fonts-nanum fonts-unfonts-core fonts-liberation2
  xvfb xdg-utils poppler-utils
  qt6-translations-l10n openbox x11-utils
)

# dpkg-query and apt-get update run in the C locale where their output is read:
# apt translates its messages (the lock's among them) under other locales.
missing=()
for p in "${PACKAGES[@]}"; do
  LC_ALL=C dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# Another package manager may hold the locks (a fresh machine's automatic
# updates at boot): wait for it, up to VLN_APT_LOCK_WAIT seconds (15 minutes
# unless set). apt-get install waits for dpkg's lock itself (DPkg::Lock::Timeout);
# apt-get update does not wait for the package lists' lock, so it is tried
# again while that lock is what stops it.
wait_s=${VLN_APT_LOCK_WAIT:-900}
waited=0
until out=$($SUDO env LC_ALL=C apt-get update -qq -o DPkg::Lock::Timeout="$wait_s" 2>&1); do
  if ! grep -q "Could not get lock" <<<"$out" || [ "$waited" -ge "$wait_s" ]; then
    printf '%s\n' "$out" >&2
    exit 1
  fi
  [ "$waited" -eq 0 ] && echo "Another package manager is at work; waiting for it to finish..."
  sleep 5
  waited=$((waited + 5))
done
[ -n "$out" ] && printf '%s\n' "$out"
$SUDO apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout="$wait_s" "${missing[@]}"
