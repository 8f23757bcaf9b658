#!/usr/bin/env bash
# Starts the care journal: installs what is missing, builds it optimised
# (build-release, or $BUILD_DIR), copies the pictures FOLDER/pics lacks and
# starts the journal with FOLDER as its current directory (default: journal/
# in the checkout). The journal keeps its tables in FOLDER/data.
#
#   bash scripts/run.sh [--] [FOLDER]
#
# Without a display it cannot be used; it then checks under Xvfb that
# the main window appears, saves a PNG of the screen as FOLDER/screen.png,
# ends the journal with SIGTERM and requires exit code 0.
#
# For the test command: RUN_NO_BUILD=1 uses the programs of $BUILD_DIR as
# they are; RUN_HEADLESS=1 makes the headless check even with a display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() { sed -n '2,14s/^# \{0,1\}//p' "$0"; }
case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  --) shift ;;
  -*) echo "run.sh: unknown option: $1" >&2; usage >&2; exit 2 ;;
esac
if (( $# > 1 )); then echo "run.sh: one folder at most" >&2; usage >&2; exit 2; fi
folder=$(realpath -m -- "${1:-$root/journal}")
build=$(realpath -m -- "${BUILD_DIR:-$root/build-release}")
cd "$root"

if [ "${RUN_NO_BUILD:-0}" != 1 ]; then
  bash scripts/install-deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target zelvo pictures zelvo_screen_grab --parallel "${JOBS:-4}"
fi

# Qt keeps its runtime files in a private folder of the session; a session
# without one (a console, a container) gets one of its own for this run.
cleanup=()
trap 'rm -rf "${cleanup[@]}"' EXIT
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zelvo-runtime.XXXXXX")
  export XDG_RUNTIME_DIR
  cleanup+=("$XDG_RUNTIME_DIR")
fi

zelvo="$build/app/zelvo"
grab="$build/tools/screen_grab/zelvo_screen_grab"
mkdir -p "$folder/pics"
for picture in "$build"/pics/*; do
  name=$(basename "$picture")
  [ -e "$folder/pics/$name" ] || cp "$picture" "$folder/pics/$name"
done

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${RUN_HEADLESS:-0}" != 1 ]; then
  cd "$folder"
  if [ ${#cleanup[@]} -eq 0 ]; then exec "$zelvo"; fi
  code=0
  "$zelvo" || code=$?
  exit "$code"
fi

# --- Headless check -----------------------------------------------------------------------
# A sanitizer build's leak check reports a leak inside libdbus under X.
supp=$(mktemp)
display=$(mktemp)
cleanup+=("$supp" "$display")
xvfb=
trap 'if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; fi; rm -rf "${cleanup[@]}"' EXIT
echo "leak:libdbus-1.so" >"$supp"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$supp"

check() {
  local folder=$1 zelvo=$2 grab=$3
  local title="Zelvo Care & Maintenance Software"
  (cd "$folder" && exec "$zelvo") &
  local pid=$!
  local shown=0
  for _ in $(seq 1 480); do  # up to two minutes (sanitizer builds under load)
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    local tree
    tree=$(xwininfo -root -tree 2>/dev/null || true)
    for bad in "Zelvo Maintenance Software" "Application Error"; do
      if grep -qF "\"$bad\"" <<<"$tree"; then
        echo "run.sh: a window \"$bad\" appeared" >&2
        "$grab" "$folder/screen.png" || true
        kill -KILL "$pid" 2>/dev/null || true
        return 1
      fi
    done
    if grep -qF "\"$title\"" <<<"$tree" &&
       xwininfo -name "$title" 2>/dev/null | grep -q "Map State: IsViewable"; then
      shown=1
      break
    fi
    sleep 0.25
  done
  if [ "$shown" != 1 ]; then
    echo "run.sh: the main window \"$title\" did not appear" >&2
    kill -KILL "$pid" 2>/dev/null || true
    return 1
  fi
  sleep 1
  "$grab" "$folder/screen.png"
  kill -TERM "$pid"
  local code=0
  wait "$pid" || code=$?
  if [ "$code" != 0 ]; then
    echo "run.sh: the journal ended with exit code $code after SIGTERM" >&2
    return 1
  fi
  for table in type1 type2 type3 type4 defaults; do
    if ! ls "$folder/data" | grep -qi "^$table\.dat$"; then
      echo "run.sh: $folder/data lacks $table.dat" >&2
      return 1
    fi
  done
  if ls "$folder" | grep -qi '^TMP'; then
    echo "run.sh: a temporary table was left in $folder" >&2
    return 1
  fi
}

# A display of its own: Xvfb picks a free number and writes it once it
# accepts clients (-displayfd), so runs side by side never race for one.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display" 2>/dev/null &
xvfb=$!
until [ -s "$display" ]; do
  if ! kill -0 "$xvfb" 2>/dev/null; then echo "run.sh: Xvfb did not start" >&2; exit 1; fi
  sleep 0.1
done
DISPLAY=":$(head -n 1 "$display")" check "$folder" "$zelvo" "$grab"
echo "The journal started and ended cleanly (screen in $folder/screen.png)."
echo "No display here: a desktop is needed to use the journal."
