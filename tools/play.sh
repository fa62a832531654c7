#!/usr/bin/env bash
# Sets up what the build needs, builds the game, and plays it in a window (mouse or touch; Escape
# quits, F11 toggles full screen). Extra arguments go to `dravik play`. Without a display: a
# headless run of both shipped levels from a fresh data folder, driven by the example script, with
# the trace on standard output. Everything but the game's own output goes to standard error, so
# `tools/play.sh > trace.jsonl` is JSON Lines.
set -euo pipefail
cd "$(dirname "$0")/.."
{
  tools/install-deps.sh
  cmake --preset release
  cmake --build --preset release --target dravik
} >&2
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play.sh: no display here; running the headless example instead" >&2
  set -- --headless --data-dir "$(mktemp -d)" --script content/scripts/TwoLevels.jsonl --trace -
fi
exec build/release/src/dravik play "$@"
