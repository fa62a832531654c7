#!/usr/bin/env bash
# Sets up what the build needs, builds with warnings as errors, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake --preset ci
cmake --build --preset ci
ctest --preset ci
tools/package-test.sh build/ci
