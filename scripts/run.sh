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
# The build runs JOBS jobs at once (default: one per core). For the test
# command: RUN_NO_BUILD=1 uses the programs of $BUILD_DIR as they are;
# RUN_HEADLESS=1 makes the headless check even with a display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() { sed -n '2,15s/^# \{0,1\}//p' "$0"; }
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
  cmake --build "$build" --target zelvo pictures zelvo_screen_grab --parallel "${JOBS:-$(nproc)}"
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
# On a display of its own (scripts/with_x.sh, no window manager).
bash scripts/with_x.sh none bash scripts/start_check.sh "$folder" "$zelvo" "$grab"
echo "The journal started and ended cleanly (screen in $folder/screen.png)."
echo "No display here: a desktop is needed to use the journal."
