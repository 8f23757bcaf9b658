#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (xvfb-run, one screen of
# 1024x768 at 24 bits), its windows managed by openbox or by no window
# manager, with Qt drawing on that display:
#
#   bash scripts/with_x.sh openbox|none COMMAND [ARG...]
#
# The exit code is the command's; 77 (skipped) when xvfb-run is missing.
# openbox and xvfb-run come with the install step (scripts/install-deps.sh).
set -euo pipefail
if [ $# -lt 2 ] || { [ "$1" != openbox ] && [ "$1" != none ]; }; then
  echo "usage: with_x.sh openbox|none COMMAND [ARG...]" >&2
  exit 2
fi
if ! command -v xvfb-run >/dev/null; then
  echo "with_x.sh: xvfb-run is missing (scripts/install-deps.sh installs it): skipped"
  exit 77
fi
if [ "$1" = openbox ] && ! command -v openbox >/dev/null; then
  echo "with_x.sh: openbox is missing: run scripts/install-deps.sh" >&2
  exit 1
fi

# A sanitizer build's leak check reports a leak inside libdbus under X.
supp=$(mktemp)
cleanup=("$supp")
trap 'rm -rf "${cleanup[@]}"' EXIT
# Qt keeps its runtime files in a private folder of the session.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-runtime.XXXXXX")
  export XDG_RUNTIME_DIR
  cleanup+=("$XDG_RUNTIME_DIR")
fi
echo "leak:libdbus-1.so" >"$supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$supp"
export QT_QPA_PLATFORM=xcb

on_display() {
  local wm=$1
  shift
  local wm_pid=
  if [ "$wm" = openbox ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    # The window manager is up once it names its check window on the root.
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
      if ! kill -0 "$wm_pid" 2>/dev/null; then
        echo "with_x.sh: openbox did not start" >&2
        return 1
      fi
      sleep 0.05
    done
  fi
  local code=0
  "$@" || code=$?
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
  fi
  return "$code"
}

# xvfb-run is a POSIX shell script, which drops exported functions.
xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$(declare -f on_display); on_display \"\$@\"" on_display "$@"
