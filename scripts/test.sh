#!/usr/bin/env bash
# The test command: installs what the build needs, then builds and runs every test,
# first in a normal build, then built by clang under AddressSanitizer and
# UndefinedBehaviorSanitizer; last the core, io, app and control-framework tests under
# ThreadSanitizer. Every build treats warnings as errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$root/scripts/install-deps.sh"

# How long each phase took, for the log.
start=$SECONDS
phase() { echo "== $1 ($((SECONDS - start)) s since the start)"; }

# Each test executable runs as a few shards, every shard one process running its share of the
# cases: thousands of processes fewer than one per case (see the README to register every case).
shards=(-DY_TEST_SHARDS=4)

phase "normal build"
cmake -S "$root" -B "$root/build" -G Ninja -DY_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "${shards[@]}"
cmake --build "$root/build" -j "$jobs"

# The second compiler warns about other things, so the sanitizer build is clang's: one build
# gives both. -O1 keeps the sanitized tests fast; benchmarks are measured in the normal build.
# It compiles at low priority beside the normal build's tests, which leave processors idle while
# they wait on servers, child processes and their longest cases.
sanitize="$root/build-sanitize"
(
  CXX=clang++ cmake -S "$root" -B "$sanitize" -G Ninja -DY_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DY_SANITIZE=ON -DY_BUILD_BENCHMARKS=OFF "${shards[@]}" &&
  nice -n 10 cmake --build "$sanitize" -j "$jobs"
) > "$root/build-sanitize.log" 2>&1 &
sanitize_build=$!
trap 'kill "$sanitize_build" 2>/dev/null || true' EXIT

phase "normal tests"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs" --timeout 300

phase "sanitizer build (the rest of it)"
if ! wait "$sanitize_build"; then
  cat "$root/build-sanitize.log"
  echo "Sanitizer build FAILED"
  exit 1
fi
trap - EXIT

# The tests of the libraries whose code runs on several threads (locks and events in core,
# the loopback server and downloads in io, the installation threads in app, the window lock and
# the GUI singleton's wake-ups in ui, the setup windows beside their installation threads in
# setupui) run under ThreadSanitizer; the other tests are not built there, to keep the whole run
# well under 20 minutes. That build runs at low priority beside the sanitized tests, which leave
# processors idle while their longest tests finish.
tsan="$root/build-tsan"
tsan_tests=(core io app ui setupui)
(
  cmake -S "$root" -B "$tsan" -G Ninja -DY_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DY_SANITIZE_THREAD=ON -DY_BUILD_BENCHMARKS=OFF &&
  nice -n 10 cmake --build "$tsan" -j "$jobs" --target "${tsan_tests[@]/#/test_}"
) > "$root/build-tsan.log" 2>&1 &
tsan_build=$!
trap 'kill "$tsan_build" 2>/dev/null || true' EXIT

phase "sanitizer tests"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$sanitize" --output-on-failure -j "$jobs" --timeout 300

phase "thread sanitizer build (the rest of it)"
if ! wait "$tsan_build"; then
  cat "$root/build-tsan.log"
  echo "ThreadSanitizer build FAILED"
  exit 1
fi
trap - EXIT
# Address randomisation is turned off where possible: the sanitizer's runtime of g++ 12 cannot
# map its shadow memory under the wider randomisation of recent kernels.
no_aslr=()
setarch "$(uname -m)" -R true 2>/dev/null && no_aslr=(setarch "$(uname -m)" -R)
phase "thread sanitizer tests"
# They run side by side, each executable as two shards; a shard's output is shown when it fails.
runs=()
pids=()
for name in "${tsan_tests[@]}"; do
  for shard in 0 1; do
    # Tests of allocation failure ask for impossible sizes: the allocator must return null for them.
    GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=$shard \
      TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 allocator_may_return_null=1" \
      "${no_aslr[@]}" "$tsan/tests/$name/test_$name" > "$tsan/test_$name.$shard.log" 2>&1 &
    runs+=("test_$name.$shard")
    pids+=($!)
  done
done
failed=0
for i in "${!runs[@]}"; do
  run=${runs[$i]}
  if wait "${pids[$i]}"; then
    echo "ThreadSanitizer: $run passed"
  else
    cat "$tsan/$run.log"
    echo "ThreadSanitizer: $run FAILED"
    failed=1
  fi
done
[ "$failed" = 0 ]
# Headers nearly every control includes stay within their size limits.
"$root/scripts/header-sizes.sh" core drawer > /dev/null
phase "done"
echo "All tests passed."
