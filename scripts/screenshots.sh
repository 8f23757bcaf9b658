#!/usr/bin/env bash
# Builds the screenshot program (optimised, in build-release, or $BUILD_DIR)
# and saves a PNG of each window into DIR (default: screenshots/ in the
# checkout): drawn offscreen into DIR, and as the screen shows them on a
# virtual X display managed by openbox into DIR/x11 (SCREENSHOTS_X11=0
# leaves those out). Each window is shot over the first-run sample data; the
# record views and graphs also over 2,000 entries of each kind and over
# entries whose texts are as long as their fields allow, the listings' first
# pages also over the latter, their previews over 2,000 entries.
#
#   bash scripts/screenshots.sh [--] [DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() { sed -n '2,11s/^# \{0,1\}//p' "$0"; }
case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  --) shift ;;
  -*) echo "screenshots.sh: unknown option: $1" >&2; usage >&2; exit 2 ;;
esac
if (( $# > 1 )); then echo "screenshots.sh: one folder at most" >&2; usage >&2; exit 2; fi
out=$(realpath -m -- "${1:-$root/screenshots}")
cd "$root"

bash scripts/install-deps.sh

build=${BUILD_DIR:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target zelvo_screenshots pictures --parallel "${JOBS:-4}"

QT_QPA_PLATFORM=offscreen "$build/tools/screenshots/zelvo_screenshots" "$out" "$build/pics"
echo "screenshots in $out:"
ls "$out"
if [ "${SCREENSHOTS_X11:-1}" != 0 ]; then
  bash scripts/with_x.sh openbox "$build/tools/screenshots/zelvo_screenshots" "$out/x11" "$build/pics"
  echo "as the screen shows them, in $out/x11:"
  ls "$out/x11"
fi
