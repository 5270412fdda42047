#!/usr/bin/env bash
# The test command: installs what the build needs, then builds and runs every test,
# first in a normal build, then under AddressSanitizer and UndefinedBehaviorSanitizer;
# last the core and control-framework tests (locks, events, threads) under ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$root/scripts/install-deps.sh"

run() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DY_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

run "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Benchmarks are left out of the sanitizer build: they are measured in the normal one.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DY_SANITIZE=ON -DY_BUILD_BENCHMARKS=OFF

# Only the core and control-framework tests run under ThreadSanitizer: they hold the code that
# threads share (locks, events, threads; the window lock and the GUI singleton's wake-ups).
# Address randomisation is turned off where possible: the sanitizer's runtime of g++ 12 cannot
# map its shadow memory under the wider randomisation of recent kernels.
tsan="$root/build-tsan"
cmake -S "$root" -B "$tsan" -G Ninja -DY_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
  -DY_SANITIZE_THREAD=ON -DY_BUILD_BENCHMARKS=OFF
cmake --build "$tsan" -j "$jobs" --target test_core test_ui
no_aslr=()
setarch "$(uname -m)" -R true 2>/dev/null && no_aslr=(setarch "$(uname -m)" -R)
# Tests of allocation failure ask for impossible sizes: the allocator must return null for them.
for suite in core/test_core ui/test_ui; do
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 allocator_may_return_null=1" \
    "${no_aslr[@]}" "$tsan/tests/$suite"
done

# Fuzz targets (tests/fuzz): built with clang, each run for 20 s from its seed corpus.
"$root/scripts/fuzz.sh" all 20

echo "All tests passed."
