#!/usr/bin/env bash
# Whole-process timing: `dravik validate` of the shipped content, and of copies each with one
# damaging change (a 3-million-character enumeration value, a 300 000-character component type, a
# 10 MB broken sound that many actions use), best of N runs in ms, each beside the clean figure
# (the baseline) and as a ratio of it.
# Usage: bench/validate-mutations.sh [path/to/dravik] [runs]
set -euo pipefail
bin=${1:-build/release/src/dravik}
runs=${2:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$here/content" "$work/clean"
python3 - "$work" <<'PY'
import glob, json, os, re, shutil, sys
work = sys.argv[1]
clean = os.path.join(work, "clean")
def copy(name):
    d = os.path.join(work, name)
    shutil.copytree(clean, d)
    return d
level = lambda d: sorted(glob.glob(os.path.join(d, "LevelNormal", "*.json")))[0]
def replace_first(path, pattern, repl):
    text = open(path, encoding="utf-8").read()
    open(path, "w", encoding="utf-8").write(re.sub(pattern, repl, text, count=1))
replace_first(level(copy("long-enum")), r'"actionType": *"[A-Za-z]+"', '"actionType": "' + "M" * 3_000_000 + '"')
replace_first(level(copy("long-type")), r'"type": *"ActionController"', '"type": "' + "A" * 300_000 + '"')
# The sound most references name, as a broken 10 MB WAV.
d = copy("broken-sound")
refs = {}
for f in glob.glob(os.path.join(d, "**", "*.json"), recursive=True):
    for m in re.findall(r'"clip": *"(Sounds/[^"]+)"', open(f, encoding="utf-8").read()):
        refs[m] = refs.get(m, 0) + 1
sound = max(refs, key=refs.get)
for old in glob.glob(os.path.join(d, sound) + ".*"):
    os.remove(old)
with open(os.path.join(d, sound) + ".wav", "wb") as out:
    out.write(b"RIFF" + (10 << 20).to_bytes(4, "little") + b"WAVEfmt " + b"\xff" * (10 << 20))
PY
best_ms() {
  local best=0
  for _ in $(seq "$runs"); do
    local start end ms
    start=$(date +%s%N)
    "$bin" validate --content "$1" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    (( best == 0 || ms < best )) && best=$ms
  done
  echo "$best"
}
clean=$(best_ms "$work/clean")
echo "Validate/Clean/baseline  ${clean} ms"
for name in long-enum long-type broken-sound; do
  ms=$(best_ms "$work/$name")
  echo "Validate/$name  ${ms} ms  ($(awk "BEGIN{printf \"%.2f\", $ms / ($clean > 0 ? $clean : 1)}")x clean)"
done
