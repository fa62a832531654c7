#!/usr/bin/env bash
# Whole-process timing: a headless autorun of every shipped level; game seconds per wall second
# (the run's own figure, from its summary) and the wall time of the whole process, best of N runs.
# With a baseline binary (an older build) the two are run in turn, so both figures come from the
# same minutes of the same machine.
# Usage: bench/autorun.sh [path/to/dravik] [runs] [path/to/baseline/dravik]
set -euo pipefail
bin=${1:-build/release/src/dravik}
runs=${2:-3}
baseline=${3:-}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
declare -A best=()
one() {  # name binary run
  local start end wall_ms summary speed
  start=$(date +%s%N)
  summary=$("$2" autorun --data-dir "$data/$1-$3" --out "$data/$1-$3/out")
  end=$(date +%s%N)
  wall_ms=$(( (end - start) / 1000000 ))
  speed=$(sed -n 's/.*(\([0-9]*\)x real time).*/\1/p' <<<"$summary")
  echo "$1  run $3: ${wall_ms} ms wall, ${speed}x real time  ($summary)"
  (( speed > ${best[$1]:-0} )) && best[$1]=$speed
  return 0
}
for i in $(seq "$runs"); do
  one Autorun/ShippedLevels "$bin" "$i"
  [[ -n $baseline ]] && one Autorun/ShippedLevels/baseline "$baseline" "$i"
done
echo "Autorun/ShippedLevels  best ${best[Autorun/ShippedLevels]}x real time over $runs runs"
[[ -n $baseline ]] && echo "Autorun/ShippedLevels/baseline  best ${best[Autorun/ShippedLevels/baseline]}x real time over $runs runs"
exit 0
