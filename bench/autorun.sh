#!/usr/bin/env bash
# Whole-process timing: a headless autorun of every shipped level; game seconds per wall second
# (the run's own figure, from its summary) and the wall time of the whole process, best of N runs.
# Usage: bench/autorun.sh [path/to/dravik] [runs]
set -euo pipefail
bin=${1:-build/release/src/dravik}
runs=${2:-3}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
best=0
for i in $(seq "$runs"); do
  start=$(date +%s%N)
  summary=$("$bin" autorun --data-dir "$data/$i" --out "$data/$i/out")
  end=$(date +%s%N)
  wall_ms=$(( (end - start) / 1000000 ))
  speed=$(sed -n 's/.*(\([0-9]*\)x real time).*/\1/p' <<<"$summary")
  echo "Autorun/ShippedLevels  run $i: ${wall_ms} ms wall, ${speed}x real time  ($summary)"
  (( speed > best )) && best=$speed
done
echo "Autorun/ShippedLevels  best ${best}x real time over $runs runs"
