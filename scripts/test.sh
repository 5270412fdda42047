#!/usr/bin/env bash
# The test command: installs what the build needs, then builds and runs every test three ways: a
# g++ build, a clang build under AddressSanitizer and UndefinedBehaviorSanitizer, and the tests of
# the libraries whose code runs on several threads under ThreadSanitizer (g++). Every build treats
# warnings as errors and compiles each target in unity batches (a few compiler runs per target
# instead of one per source); the header limits are checked last. Phases run one after another,
# each with every processor, so a small machine is never oversubscribed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$root/scripts/install-deps.sh"

# Wall time and processor time (user and system of every finished child) of each phase.
ticks=$(getconf CLK_TCK)
children_ticks() {
  local stat
  read -r -a stat < /proc/$$/stat
  echo $((stat[15] + stat[16]))
}
names=() walls=() cpus=()
phase_name="" phase_wall=0 phase_ticks=0
phase() {
  local now_ticks
  now_ticks=$(children_ticks)
  if [ -n "$phase_name" ]; then
    names+=("$phase_name")
    walls+=($((SECONDS - phase_wall)))
    cpus+=($(((now_ticks - phase_ticks) / ticks)))
  fi
  phase_name=$1 phase_wall=$SECONDS phase_ticks=$now_ticks
  [ -n "$phase_name" ] && echo "== $phase_name"
  return 0
}
report() {
  local i total_wall=0 total_cpu=0
  printf '\n%-28s %8s %8s\n' phase "wall s" "cpu s"
  for i in "${!names[@]}"; do
    printf '%-28s %8d %8d\n' "${names[$i]}" "${walls[$i]}" "${cpus[$i]}"
    total_wall=$((total_wall + walls[i])) total_cpu=$((total_cpu + cpus[i]))
  done
  printf '%-28s %8d %8d\n' total "$total_wall" "$total_cpu"
}

# Each test executable runs as a few shards, every shard one process running its share of the
# cases: thousands of processes fewer than one per case (see the README to register every case).
common=(-G Ninja -DY_WERROR=ON -DY_TEST_SHARDS=4 -DCMAKE_UNITY_BUILD=ON
        -DCMAKE_UNITY_BUILD_BATCH_SIZE=16)
# Each test process has the build's Y_TEST_TIMEOUT (600 s), which its waits are bound by.
ctest_run() { ctest --test-dir "$1" --output-on-failure -j "$jobs" "${@:2}"; }

# The normal build: optimised as benchmarks want it, without debug information (no debugger runs
# here). Benchmarks are built, so they keep compiling; the tests never run them.
phase "normal build"
cmake -S "$root" -B "$root/build" "${common[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" > /dev/null
cmake --build "$root/build" -j "$jobs"
phase "normal tests"
ctest_run "$root/build"

# The sanitizer build is clang's (the second compiler warns about other things, so one build
# gives both): -O1 with line tables, which the sanitizers' reports need.
sanitize="$root/build-sanitize"
phase "sanitizer build"
CXX=clang++ cmake -S "$root" -B "$sanitize" "${common[@]}" -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DY_SANITIZE=ON -DY_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build "$sanitize" -j "$jobs"
phase "sanitizer tests"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest_run "$sanitize"

# The tests of the libraries whose code runs on several threads (locks and events in core, the
# loopback server and downloads in io, the installation threads in app, the window lock and the
# GUI singleton's wake-ups in ui, the setup windows beside their installation threads in setupui)
# run under ThreadSanitizer; the others are not built there. Address randomisation is turned off
# where possible: the runtime of g++ 12 cannot map its shadow memory under the wider
# randomisation of recent kernels.
tsan="$root/build-tsan"
tsan_tests=(core io app ui setupui)
no_aslr=()
setarch "$(uname -m)" -R true 2>/dev/null && no_aslr=("-DCMAKE_CROSSCOMPILING_EMULATOR=setarch;$(uname -m);-R")
phase "thread sanitizer build"
cmake -S "$root" -B "$tsan" "${common[@]}" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
  -DY_SANITIZE_THREAD=ON -DY_BUILD_BENCHMARKS=OFF "${no_aslr[@]}" > /dev/null
cmake --build "$tsan" -j "$jobs" --target "${tsan_tests[@]/#/test_}"
phase "thread sanitizer tests"
# Tests of allocation failure ask for impossible sizes: the allocator must return null for them.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 allocator_may_return_null=1" \
  ctest_run "$tsan" -R "^test_($(IFS='|'; echo "${tsan_tests[*]}"))\\.shard"

# Headers nearly every control includes stay within their size limits.
phase "header sizes"
"$root/scripts/header-sizes.sh" core drawer > /dev/null
phase ""
report
echo "All tests passed."
