#!/usr/bin/env bash
# Installs, only when missing, every Debian 12 package the project needs to
# build, test and run, and the de_DE.UTF-8 locale (the tests prove with it
# that conversions ignore the process locale). Waits while another program
# holds the package manager's locks. Needs root, or sudo for a user.
#
#   bash scripts/install-deps.sh
set -euo pipefail

usage() { sed -n '2,8s/^# \{0,1\}//p' "$0"; }
case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  "") ;;
  *) echo "install-deps.sh: unknown argument: $1" >&2; usage >&2; exit 2 ;;
esac

packages=(
  cmake ninja-build g++ clang python3
  libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
  qt6-base-dev libjpeg62-turbo-dev
  xvfb xauth fonts-liberation poppler-utils locales libclang-rt-14-dev
  # xwininfo and xprop come with x11-utils; openbox manages the windows of
  # the tests under X, which type real keys through libxtst.
  x11-utils openbox libxtst-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# apt-get, waiting for the package manager's locks: DPkg::Lock::Timeout
# covers dpkg's own; the package lists' and the download folder's are not
# waited for by apt, so a command refused for them is tried again.
apt_get() {
  local errors tries=0
  errors=$(mktemp)
  while true; do
    if "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$errors"; then
      cat "$errors" >&2
      rm -f "$errors"
      return 0
    fi
    cat "$errors" >&2
    if ! grep -q "Could not get lock" "$errors" || (( ++tries > 120 )); then
      rm -f "$errors"
      return 1
    fi
    echo "install-deps.sh: another program holds the package manager's lock; waiting" >&2
    sleep 5
  done
}

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt_get update -q
  apt_get install -y -q --no-install-recommends "${missing[@]}"
fi

# A comma-decimal locale, so tests can prove that conversions ignore the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 2>/dev/null || true
fi
