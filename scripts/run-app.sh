#!/usr/bin/env bash
# Builds the project and starts it. Until the main program exists, this starts the device
# simulator on a pseudo-terminal and on loopback TCP and UDP, and says so.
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

if [ -x build/bin/Halvio ]; then
  exec build/bin/Halvio "$@"
fi

echo "The main program is not part of this build yet: starting the device simulator instead."
echo "Stop it with Ctrl+C."
exec build/bin/halvio-devsim --pty --tcp 0 --udp 0 "$@"
