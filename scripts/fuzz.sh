#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-fuzz, or $FUZZ_BUILD_DIR)
# and runs them side by side for a bounded time, from the seeds in
# tests/fuzz/corpus/<target>/ (inputs that once found a fault among them).
# A crash, hang or sanitizer report fails the run.
#
#   bash scripts/fuzz.sh           the short run of the test command (60 s each)
#   bash scripts/fuzz.sh --long    9 minutes each, 3 workers, inputs up to 4 KB
#
# FUZZ_SECONDS overrides the time of either.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,10s/^# \{0,1\}//p' "$0"; }
long=0
case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  --long) long=1 ;;
  "") ;;
  *) echo "fuzz.sh: unknown argument: $1" >&2; usage >&2; exit 2 ;;
esac
if (( $# > 1 )); then echo "fuzz.sh: too many arguments" >&2; usage >&2; exit 2; fi

build=${FUZZ_BUILD_DIR:-build-fuzz}
if (( long )); then
  seconds=${FUZZ_SECONDS:-540}
  extra=(-workers=3 -jobs=3)
else
  seconds=${FUZZ_SECONDS:-60}
  extra=()
fi
# Only the engine, the SQL engine and the two targets, instrumented for libFuzzer.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DZELVO_LIBFUZZER=ON -DZELVO_FUZZ=ON -DZELVO_SANITIZE=OFF -DZELVO_UI=OFF -DZELVO_APP=OFF \
  -DZELVO_TESTS=OFF -DZELVO_BENCH=OFF > /dev/null
cmake --build "$build" --target table_fuzz sql_fuzz --parallel "$(nproc)"
build=$(realpath -- "$build")
seeds=$(realpath -- tests/fuzz/corpus)
work=$(mktemp -d)  # new inputs and logs; the seeds in the repository are only read
trap 'rm -rf "$work"' EXIT

run() {  # name, max input length
  local max=$2
  if (( long )); then max=4096; fi
  mkdir -p "$work/$1"
  # In the corpus folder: the workers' logs go there too.
  cd "$work/$1" && "$build/tests/fuzz/$1" -max_total_time="$seconds" -max_len="$max" -timeout=20 \
    -print_final_stats=1 "${extra[@]}" "$work/$1" "$seeds/$1" > "$work/$1.log" 2>&1
}

echo "fuzzing table_fuzz and sql_fuzz for ${seconds}s"
run table_fuzz 256 & table=$!
run sql_fuzz 1024 & sql=$!
failed=0
for target in table_fuzz sql_fuzz; do
  pid=$table
  if [ "$target" = sql_fuzz ]; then pid=$sql; fi
  if wait "$pid"; then
    echo "$target:"; tail -n 4 "$work/$target.log"
  else
    echo "$target failed:"; tail -n 60 "$work/$target.log"; failed=1
  fi
done
if (( failed )); then exit 1; fi
echo "fuzz targets: no findings"
