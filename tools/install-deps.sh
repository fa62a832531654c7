#!/usr/bin/env bash
# Installs exactly what building, running and testing the game needs (Debian packages). Idempotent.
set -euo pipefail
packages=(
  build-essential cmake pkg-config ninja-build ccache
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  nlohmann-json3-dev libcli11-dev libtweeny-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb x11-utils fonts-dejavu-core libfontconfig-dev
  lintian appstream desktop-file-utils man-db
  python3-jsonschema
  python3 python3-pil
  clang libclang-rt-14-dev
  clang-format-14
  libc++-dev libc++abi-dev googletest
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is already installed"
  exit 0
fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
