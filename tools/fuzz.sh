#!/usr/bin/env bash
# Fuzzes every reader of outside data with libFuzzer (clang, AddressSanitizer and UBSan), each on a
# corpus seeded from content/. Builds in build/fuzz, apart from the gcc build.
#   tools/fuzz.sh --short        a quick run of each target (CI)
#   tools/fuzz.sh [--time S]     S seconds per target (default 600), corpora kept in build/fuzz/corpus
#   tools/fuzz.sh --only NAME    one target (json, prefab, skeleton, phrases, script, store, notifications)
# A crash stops with the input saved under build/fuzz/artifacts; replay it with
#   build/fuzz/fuzz/fuzz_NAME build/fuzz/artifacts/NAME-crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=600
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --short) seconds=10 ;;
    --time) seconds="$2"; shift ;;
    --only) only="$2"; shift ;;
    *) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake --preset fuzz "${launcher[@]}" >/dev/null
cmake --build --preset fuzz

out=build/fuzz
mkdir -p "$out/artifacts"
# Seeds: the shipped files each reader reads, plus hand-made ones in fuzz/seeds.
seed() {
  local name="$1"; shift
  local dir="$out/corpus/$name"
  mkdir -p "$dir"
  local f target
  for f in "$@" fuzz/seeds/"$name"/*; do
    target="$dir/$(echo "$f" | tr '/' '_')"
    if [ -f "$f" ] && [ ! -e "$target" ]; then cp "$f" "$target"; fi
  done
}
shopt -s globstar nullglob
seed json content/**/*.json
seed prefab content/Scenes/*.json content/UI/*.json content/LevelNormal/*.json
seed skeleton content/skeletons/*.json
seed phrases content/Phrases/*.json
seed script content/scripts/* tests/fixtures/**/*.jsonl
seed store
seed notifications

status=0
printf '%-10s %14s %10s\n' target executions seconds
for name in json prefab skeleton phrases script store notifications; do
  [ -n "$only" ] && [ "$only" != "$name" ] && continue
  log="$out/$name.log"
  if ! "$out/fuzz/fuzz_$name" "$out/corpus/$name" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/artifacts/$name-" >"$log" 2>&1; then
    status=1
    echo "fuzz.sh: $name failed; the input is under $out/artifacts (log: $log)" >&2
    grep -m1 -A12 "ERROR:\|runtime error" "$log" >&2 || tail -20 "$log" >&2
  fi
  rm -rf "${TMPDIR:-/tmp}"/dravik-fuzz-prefab-*
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  printf '%-10s %14s %10s\n' "$name" "${runs:-0}" "$seconds"
done
exit $status
