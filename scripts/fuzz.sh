#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time,
# from the seeds in tests/fuzz/corpus/<target>/ (inputs that once found a
# fault among them). A crash, hang or sanitizer report fails the run.
#
#   scripts/fuzz.sh           the short run of the test command (60 s each)
#   scripts/fuzz.sh --long    9 minutes each, 3 workers, inputs up to 4 KB
# FUZZ_SECONDS overrides the time of either.
set -euo pipefail
cd "$(dirname "$0")/.."

long=0
if [[ "${1:-}" == "--long" ]]; then long=1; fi
build=${FUZZ_BUILD_DIR:-build-fuzz}
if (( long )); then
  seconds=${FUZZ_SECONDS:-540}
  extra=(-workers=3 -jobs=3)
else
  seconds=${FUZZ_SECONDS:-60}
  extra=()
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DZELVO_FUZZ=ON > /dev/null
cmake --build "$build" --parallel "$(nproc)"
build=$(realpath "$build")
seeds=$(realpath tests/fuzz/corpus)

run() {  # name, max input length
  local corpus max=$2 rc=0
  corpus=$(mktemp -d)  # new inputs; the seeds in the repository are only read
  if (( long )); then max=4096; fi
  echo "fuzzing $1 for ${seconds}s (inputs up to $max bytes)"
  # In the corpus folder: the workers' logs go there too.
  (cd "$corpus" && "$build/tests/fuzz/$1" -max_total_time="$seconds" -max_len="$max" -timeout=20 \
    -print_final_stats=1 "${extra[@]}" "$corpus" "$seeds/$1" 2>&1 | tail -n 4) || rc=$?
  rm -rf "$corpus"
  return "$rc"
}

run table_fuzz 256
run sql_fuzz 1024
echo "fuzz targets: no findings"
