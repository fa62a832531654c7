#!/usr/bin/env bash
# Whole-process timing of the window: from the start of `dravik play` to its first presented frame
# (a script quits on the first frame, so the time includes the shut-down), median of N runs, in ms.
# Needs a display; without one it runs itself under xvfb-run.
# Usage: bench/window-startup.sh [path/to/dravik] [runs]
set -euo pipefail
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1400x24" "$0" "$@"
fi
bin=${1:-build/release/src/dravik}
runs=${2:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '{"at":0,"quit":true}\n' > "$work/quit.jsonl"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
"$bin" play --data-dir "$work/warm" --script "$work/quit.jsonl" >/dev/null 2>&1  # warm the file cache
times=()
for i in $(seq "$runs"); do
  start=$(date +%s%N)
  "$bin" play --data-dir "$work/$i" --script "$work/quit.jsonl" >/dev/null 2>&1
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=${sorted[$(( runs / 2 ))]}
printf 'Startup/FirstPresentedFrame  median %d.%03d ms over %d runs (window, fresh data folder each)\n' \
  $(( median / 1000 )) $(( median % 1000 )) "$runs"
