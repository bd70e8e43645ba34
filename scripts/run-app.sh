#!/usr/bin/env bash
# Builds the project and starts the main program. Arguments go to the program:
#   scripts/run-app.sh --simulator
# also starts the device simulator on loopback, in a throwaway settings folder that holds its
# ports and the collection "Simulator", which opens at once; the user's own settings are not
# touched.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

# Configured once; after that the build itself re-configures when a CMake file or a globbed
# folder changed, so an up-to-date tree starts at once.
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build -j "$jobs"

exec build/bin/Halvio "$@"
