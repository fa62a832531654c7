#!/usr/bin/env bash
# Whole-process timing: a headless start up to the first frame (and out), median of N runs, in ms.
# Usage: bench/startup.sh [path/to/dravik] [runs]
set -euo pipefail
bin=${1:-build/release/src/dravik}
runs=${2:-21}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$bin" play --headless --data-dir "$data/warm" --until 0 >/dev/null  # warm the file cache
times=()
for i in $(seq "$runs"); do
  start=$(date +%s%N)
  "$bin" play --headless --data-dir "$data/$i" --until 0 >/dev/null
  end=$(date +%s%N)
  times+=($(( (end - start) / 1000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
median=${sorted[$(( runs / 2 ))]}
printf 'Startup/FirstFrame  median %d.%03d ms over %d runs (fresh data folder each)\n' \
  $(( median / 1000 )) $(( median % 1000 )) "$runs"
