#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb, one screen of
# 1024x768 at 24 bits), its windows managed by openbox or by no window
# manager, with Qt drawing on that display:
#
#   bash scripts/with_x.sh openbox|none COMMAND [ARG...]
#
# The exit code is the command's; 77 (skipped) when Xvfb is missing.
# openbox and Xvfb come with the install step (scripts/install-deps.sh).
set -euo pipefail

usage() { sed -n '2,9s/^# \{0,1\}//p' "$0"; }
case "${1:-}" in
  -h|--help) usage; exit 0 ;;
esac
if [ $# -lt 2 ] || { [ "$1" != openbox ] && [ "$1" != none ]; }; then
  usage >&2
  exit 2
fi
wm=$1
shift
if ! command -v Xvfb >/dev/null; then
  echo "with_x.sh: Xvfb is missing (scripts/install-deps.sh installs it): skipped"
  exit 77
fi
if [ "$wm" = openbox ] && ! command -v openbox >/dev/null; then
  echo "with_x.sh: openbox is missing: run scripts/install-deps.sh" >&2
  exit 1
fi

# A sanitizer build's leak check reports a leak inside libdbus under X.
supp=$(mktemp)
display=$(mktemp)
cleanup=("$supp" "$display")
xvfb=
wm_pid=
trap 'for p in $wm_pid $xvfb; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done; rm -rf "${cleanup[@]}"' EXIT
# Qt keeps its runtime files in a private folder of the session.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-runtime.XXXXXX")
  export XDG_RUNTIME_DIR
  cleanup+=("$XDG_RUNTIME_DIR")
fi
echo "leak:libdbus-1.so" >"$supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$supp"
export QT_QPA_PLATFORM=xcb

# A display of its own: Xvfb picks a free number and writes it once it
# accepts clients (-displayfd), so runs side by side never race for one.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display" 2>/dev/null &
xvfb=$!
until [ -s "$display" ]; do
  if ! kill -0 "$xvfb" 2>/dev/null; then echo "with_x.sh: Xvfb did not start" >&2; exit 1; fi
  sleep 0.05
done
DISPLAY=":$(head -n 1 "$display")"
export DISPLAY

if [ "$wm" = openbox ]; then
  # The window manager is up once it names its check window on the root. On
  # a loaded machine openbox has been seen to end at start: it is started
  # again, three times at most, and what it said is shown if it never comes.
  wm_log=$(mktemp)
  cleanup+=("$wm_log")
  for attempt in 1 2 3; do
    openbox --sm-disable >/dev/null 2>"$wm_log" &
    wm_pid=$!
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
      if ! kill -0 "$wm_pid" 2>/dev/null; then wm_pid=; break; fi
      sleep 0.05
    done
    [ -n "$wm_pid" ] && break
  done
  if [ -z "$wm_pid" ]; then
    echo "with_x.sh: openbox did not start:" >&2
    cat "$wm_log" >&2
    exit 1
  fi
fi
code=0
"$@" || code=$?
exit "$code"
