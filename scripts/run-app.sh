#!/usr/bin/env bash
# Builds the project and starts the main program. Arguments go to the program:
#   scripts/run-app.sh --simulator
# also starts the device simulator on loopback, in a throwaway settings folder that holds a
# TCP port to it (choose Connect > Open Simulator); the user's own settings are not touched.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Qt's moc step does not notice headers added to a globbed target in an existing build tree;
# forgetting its time stamps makes it look again (it only re-runs moc where something changed).
find build -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build build -j "$jobs"

exec build/bin/Halvio "$@"
