#!/usr/bin/env bash
# Whole-process timing: a headless start up to the first frame (and out), median of N runs, in ms.
# With a baseline binary (an older build) the two start in turn, so both medians come from the
# same minutes of the same machine.
# Usage: bench/startup.sh [path/to/dravik] [runs] [path/to/baseline/dravik]
set -euo pipefail
bin=${1:-build/release/src/dravik}
runs=${2:-21}
baseline=${3:-}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
start_ms() {  # binary folder: microseconds of one start
  local start end
  start=$(date +%s%N)
  "$1" play --headless --data-dir "$2" --until 0 >/dev/null
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 ))
}
median() {
  local sorted
  sorted=($(printf '%s\n' "$@" | sort -n))
  local m=${sorted[$(( ${#sorted[@]} / 2 ))]}
  printf '%d.%03d' $(( m / 1000 )) $(( m % 1000 ))
}
"$bin" play --headless --data-dir "$data/warm" --until 0 >/dev/null  # warm the file cache
[[ -n $baseline ]] && "$baseline" play --headless --data-dir "$data/warm-b" --until 0 >/dev/null
times=() base_times=()
for i in $(seq "$runs"); do
  times+=($(start_ms "$bin" "$data/$i"))
  [[ -n $baseline ]] && base_times+=($(start_ms "$baseline" "$data/b$i"))
done
echo "Startup/FirstFrame  median $(median "${times[@]}") ms over $runs runs (fresh data folder each)"
[[ -n $baseline ]] && echo "Startup/FirstFrame/baseline  median $(median "${base_times[@]}") ms over $runs runs (fresh data folder each)"
exit 0
