#!/usr/bin/env bash
# Builds the browser version of the game into build/web/ (a folder any static file server can host:
# tools/serve-web.sh serves it on 127.0.0.1).
#
# From a fresh Debian machine: installs emscripten and Debian's source packages of SDL2, freetype and
# the SDL add-ons through apt, builds those for WebAssembly once into build/web-deps/ (kept between
# runs; delete it to rebuild), then builds the game with them.
# With --unit-tests it builds the engine's and the game's unit tests for WebAssembly instead (into
# build/web-unit/, with Debian's GoogleTest sources) and runs them under node.
#   tools/build-web.sh [--deps-only] [--debug] [--unit-tests]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps_only=0
unit_tests=0
build_type=Release
for arg in "$@"; do
  case $arg in
    --deps-only) deps_only=1 ;;
    --debug) build_type=Debug ;;
    --unit-tests) unit_tests=1 ;;
    *) echo "usage: tools/build-web.sh [--deps-only] [--debug] [--unit-tests]" >&2; exit 2 ;;
  esac
done
jobs=${DRAVIK_JOBS:-$(nproc)}

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive

# Debian's emscripten: its node does not see Debian's node modules (acorn) without this.
export NODE_PATH=/usr/share/nodejs
packages=(emscripten dpkg-dev cmake ninja-build python3 gzip pkg-config)
[ "$unit_tests" -eq 0 ] || packages+=(googletest)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

deps=$root/build/web-deps
prefix=$deps/prefix
sources=(libsdl2 freetype libsdl2-ttf libsdl2-image libsdl2-mixer)
stamp=$deps/built-${sources[*]// /-}
stamp=${stamp// /-}

fetch_sources() {
  # The source packages come from the same Debian mirror and suite the machine already uses.
  if ! apt-get source --print-uris libsdl2 >/dev/null 2>&1; then
    local list=/etc/apt/sources.list.d/debian.sources uris suites
    uris=$(awk '/^URIs:/{print $2; exit}' "$list" 2>/dev/null || true)
    suites=$(awk '/^Suites:/{$1=""; print; exit}' "$list" 2>/dev/null || true)
    [ -n "$uris" ] || uris=http://deb.debian.org/debian
    [ -n "$suites" ] || suites=$(. /etc/os-release && echo "$VERSION_CODENAME")
    printf 'Types: deb-src\nURIs: %s\nSuites:%s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$uris" "$suites" | $SUDO tee /etc/apt/sources.list.d/dravik-web-src.sources >/dev/null
    $SUDO apt-get update -q
  fi
  mkdir -p "$deps/src"
  (cd "$deps/src" && for s in "${sources[@]}"; do
     ls -d "$s"-*/ >/dev/null 2>&1 || ls -d "${s#lib}"-*/ >/dev/null 2>&1 || apt-get source -q "$s"
   done)
}

src_of() {  # the unpacked source folder of a package (its folder name drops the "lib" of SDL's)
  local d
  d=$(ls -d "$deps/src/$1"-[0-9]*/ 2>/dev/null | head -1)
  [ -n "$d" ] || d=$(ls -d "$deps/src/${1#lib}"-[0-9]*/ 2>/dev/null | head -1)
  [ -n "$d" ] || { echo "build-web: no sources of $1 under $deps/src" >&2; exit 1; }
  echo "${d%/}"
}

em_cmake() {  # em_cmake NAME SOURCE_DIR ARGS...: configures, builds and installs into the prefix
  local name=$1 src=$2
  shift 2
  emcmake cmake -G Ninja -S "$src" -B "$deps/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="-Oz" "$@" >"$deps/build/$name.log" 2>&1 ||
    { tail -30 "$deps/build/$name.log"; exit 1; }
  cmake --build "$deps/build/$name" -j"$jobs" >>"$deps/build/$name.log" 2>&1 &&
    cmake --install "$deps/build/$name" >>"$deps/build/$name.log" 2>&1 ||
    { tail -30 "$deps/build/$name.log"; exit 1; }
}

build_deps() {
  fetch_sources
  rm -rf "$deps/build" "$prefix"
  mkdir -p "$deps/build"
  echo "build-web: building SDL2, freetype, SDL2_ttf, SDL2_image, SDL2_mixer for WebAssembly (once)"
  # No threads: the page must run without cross-origin isolation (no SharedArrayBuffer).
  em_cmake sdl2 "$(src_of libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DSDL_PTHREADS=OFF
  em_cmake freetype "$(src_of freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  em_cmake sdl2_ttf "$(src_of libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_INSTALL=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"
  # PNG through the bundled stb_image: no libpng or zlib to build.
  em_cmake sdl2_image "$(src_of libsdl2-image)" -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JPG=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_BMP=ON \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2"
  # WAV only (built in): the game's sounds are made in memory.
  em_cmake sdl2_mixer "$(src_of libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVPACK=OFF \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2"
  touch "$stamp"
}

[ -f "$stamp" ] || build_deps
[ "$deps_only" -eq 0 ] || exit 0

# The header-only libraries, copied so that the host's /usr/include never mixes with emscripten's.
headers=$deps/headers
mkdir -p "$headers"
for h in nlohmann CLI tweeny; do
  [ -d "/usr/include/$h" ] || { echo "build-web: /usr/include/$h is missing: run tools/install-deps.sh" >&2; exit 1; }
  rm -rf "${headers:?}/$h"
  cp -r "/usr/include/$h" "$headers/$h"
done
[ -f /usr/include/tweeny.h ] && cp /usr/include/tweeny*.h "$headers/" 2>/dev/null || true

if [ "$unit_tests" -eq 1 ]; then
  # Debian's emscripten runs tests with a node option that node 20 no longer takes: plain node.
  # -O1: these builds are compiled once and run once, so compile time counts more than speed.
  unit=$root/build/web-unit
  emcmake cmake -G Ninja -S "$root" -B "$unit" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVIK_WERROR=ON \
    -DDRAVIK_BUILD_TESTS=ON -DDRAVIK_BUILD_BENCH=OFF -DDRAVIK_GTEST_SOURCE_DIR=/usr/src/googletest \
    -DDRAVIK_WEB_DEPS="$prefix" -DDRAVIK_WEB_HEADERS="$headers" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" >/dev/null
  targets=$(cmake --build "$unit" --target help | sed -n 's/^\(dravik_test_[a-z_]*\):.*/\1/p')
  # shellcheck disable=SC2086
  cmake --build "$unit" -j"$jobs" --target $targets
  # One at a time: getpid() is the same in every process under node, and the tests name their
  # temporary folders by it.
  exec ctest --test-dir "$unit" --output-on-failure --timeout 300
fi

game=$root/build/web-game
emcmake cmake -G Ninja -S "$root" -B "$game" -DCMAKE_BUILD_TYPE="$build_type" \
  -DDRAVIK_BUILD_TESTS=OFF -DDRAVIK_BUILD_BENCH=OFF -DDRAVIK_WEB_DEPS="$prefix" -DDRAVIK_WEB_HEADERS="$headers" \
  -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG" >/dev/null
cmake --build "$game" -j"$jobs" --target dravik
tools/web/assemble.py --game "$game/src" --page "$root/packaging/web" --out "$root/build/web"
