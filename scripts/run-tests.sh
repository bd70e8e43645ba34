#!/usr/bin/env bash
# Builds everything and runs every test with ctest: the frame fuzzer in its own clang build tree
# for a bounded time first, then the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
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
ctest --output-on-failure -j "$jobs"
