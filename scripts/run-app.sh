#!/usr/bin/env bash
# Builds the project and starts it. Until the main program exists, this starts the device
# simulator on a pseudo-terminal and on loopback TCP and UDP, and says so.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"

if [ -x build/bin/Halvio ]; then
  exec build/bin/Halvio "$@"
fi

echo "The main program is not part of this build yet: starting the device simulator instead."
echo "Stop it with Ctrl+C."
exec build/bin/halvio-devsim --pty --tcp 0 --udp 0 "$@"
