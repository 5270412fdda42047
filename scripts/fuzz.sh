#!/usr/bin/env bash
# Runs a fuzz target of tests/fuzz for a while: scripts/fuzz.sh NAME SECONDS (NAME "all" runs
# every target in turn). Builds them with clang first (build-fuzz/). New inputs gather in
# build-fuzz/corpus/NAME, seeded from tests/fuzz/corpus/NAME; a failing input is written to
# build-fuzz/artifacts/. A crash, leak, sanitizer report or broken property ends with failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
name=${1:?usage: scripts/fuzz.sh NAME|all SECONDS}
seconds=${2:?usage: scripts/fuzz.sh NAME|all SECONDS}
build="$root/build-fuzz"
jobs=${Y_FUZZ_JOBS:-$(nproc)}

CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DY_WERROR=ON -DY_FUZZ=ON \
  -DY_BUILD_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target fuzzers

if [ "$name" = all ]; then
  targets=$(cd "$root/tests/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
else
  targets=$name
fi
mkdir -p "$build/artifacts"
for target in $targets; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target for $seconds s"
  # Single allocations above 1 GiB count as failures: no input may make the loaders ask for that.
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 \
      -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
      "$corpus" "$root/tests/fuzz/corpus/$target"
done
