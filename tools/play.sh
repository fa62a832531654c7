#!/usr/bin/env bash
# Sets up what the build needs, builds the game, and plays it. Extra arguments go to `dravik play`
# (default: a headless run of both shipped levels from a fresh data folder, driven by the example
# script, with the trace on standard output). Everything but the game's own output goes to standard
# error, so `tools/play.sh > trace.jsonl` is JSON Lines.
set -euo pipefail
cd "$(dirname "$0")/.."
{
  tools/install-deps.sh
  cmake --preset release
  cmake --build --preset release --target dravik
} >&2
if [ $# -eq 0 ]; then
  set -- --headless --data-dir "$(mktemp -d)" --script content/scripts/TwoLevels.jsonl --trace -
fi
exec build/release/src/dravik play "$@"
