#!/usr/bin/env bash
# Sets up what the build needs, builds with warnings as errors, runs every test, then the short
# runs of the reliability harness.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
# The code as clang-format 14 writes it: checked first, so a formatting slip fails in seconds.
tools/check-format.sh
# The guide walk-through below builds a second copy of the tree: ccache hands it the ci build's objects.
# Paths are rewritten relative to the repository (the copy lives under build/) and the build folder is
# left out of the hash, so the copy's compiles hit.
export CCACHE_DIR="${CCACHE_DIR:-$PWD/build/ccache}" CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
cached() { CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache "$@"; }
cached cmake --preset ci
cmake --build --preset ci
ctest --preset ci
# The unit tests again against libc++ (the standard library of Android and of the web build).
cmake --preset libcxx
cmake --build --preset libcxx
ctest --preset libcxx
# The browser build, played in headless Chromium against the native build's pictures, then every
# level by touch on the page's fast test clock (a few minutes). The unit tests under node
# (tools/build-web.sh --unit-tests) are a run beside CI: their wasm build would take CI past its time.
tools/web-test.sh --all-levels build/ci
# Fuzzing, chaos play and a soak on the sanitizer build, in short runs.
tools/reliability.sh --short
tools/package-test.sh build/ci
# The content guide followed from a clean copy: a throwaway level 41, a fresh build, every test.
cached tools/content-guide-walkthrough.sh
