#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
# A crash, hang or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DZELVO_FUZZ=ON > /dev/null
cmake --build "$build" --parallel "$(nproc)"

run() {  # name, max input length
  local corpus
  corpus=$(mktemp -d)  # new inputs; the seeds in the repository are only read
  echo "fuzzing $1 for ${seconds}s"
  "$build/tests/fuzz/$1" -max_total_time="$seconds" -max_len="$2" -timeout=20 \
    -print_final_stats=1 "$corpus" "tests/fuzz/corpus/$1" 2>&1 | tail -n 4
  local rc=${PIPESTATUS[0]}
  rm -rf "$corpus"
  return "$rc"
}

run table_fuzz 256
run sql_fuzz 1024
echo "fuzz targets: no findings"
