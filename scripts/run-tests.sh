#!/usr/bin/env bash
# Builds everything and runs every test with ctest: the frame fuzzer in its own clang build tree
# for a bounded time first, then the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."

# HALVIO_JOBS: build jobs (default: the cores this process may use, so `taskset` limits it too).
jobs=${HALVIO_JOBS:-$(nproc 2>/dev/null || echo 2)}
# Most tests wait on the simulator, on time-outs and on timers rather than on the processor (a
# test's CPU time is typically a fifth of its run time or less; README, "Building"), so ctest runs
# more tests at once than there are cores. Of the tests that time a pseudo-terminal or run a whole
# session, one runs at a time (cmake/HalvioTesting.cmake). Three tests a core, at most 8: four made
# the tests that wait on short bus time-outs miss them; HALVIO_TEST_JOBS overrides it.
test_jobs=${HALVIO_TEST_JOBS:-$((jobs * 3 < 8 ? jobs * 3 : 8))}
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# Line tables only (-g1): enough for backtraces and valgrind's reports, and much cheaper to
# assemble and link than full debug information (cmake/HalvioToolchain.cmake).
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVIO_DEBUG_INFO=LINES)

if [ -f tests/fuzz/CMakeLists.txt ] && command -v clang++ >/dev/null; then
  cmake -S . -B build-fuzz "${generator[@]}" -DHALVIO_FUZZ=ON \
        -DCMAKE_CXX_COMPILER=clang++ "${options[@]}" >/dev/null
  cmake --build build-fuzz -j "$jobs"
  (cd build-fuzz && ctest --output-on-failure -j "$jobs")
fi

cmake -S . -B build "${generator[@]}" "${options[@]}" >/dev/null
cmake --build build -j "$jobs"
cd build
ctest --output-on-failure -j "$test_jobs"
