#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, skipping those already present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qtbase5-dev libqt5serialport5-dev libqt5sql5-sqlite libqt5charts5-dev libqt5svg5-dev
  clang libclang-rt-14-dev
  lld  # the linker the build uses when present (cmake/HalvioToolchain.cmake)
  fonts-crosextra-carlito fonts-dejavu-core fonts-liberation2
  valgrind
  openssl  # TLS for the network classes, and the test certificates of the download tests
  libmosquitto-dev libssl-dev mosquitto mosquitto-clients  # the cloud link and its test broker
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
