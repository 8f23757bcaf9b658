#!/usr/bin/env bash
# Builds the screenshot program (optimised build in build-release, or
# $BUILD_DIR) and saves a PNG of each window, drawn offscreen, into DIR
# (default: screenshots/ in the checkout).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/screenshots}")
cd "$root"

bash scripts/install-deps.sh

build=${BUILD_DIR:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target zelvo_screenshots pictures --parallel "${JOBS:-4}"

QT_QPA_PLATFORM=offscreen "$build/tools/screenshots/zelvo_screenshots" "$out" "$build/pics"
echo "screenshots in $out:"
ls "$out"
