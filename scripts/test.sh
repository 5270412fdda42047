#!/usr/bin/env bash
# The test command: installs what the build needs, then builds and runs every test,
# first in a normal build, then under AddressSanitizer and UndefinedBehaviorSanitizer.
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
echo "All tests passed."
