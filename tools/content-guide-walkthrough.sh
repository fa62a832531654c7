#!/usr/bin/env bash
# Follows "Adding level 41, step by step" of content/README.md in a temporary copy of the tree, as a
# content designer would from a clean clone: a throwaway episode 9 whose first level is 41, the
# builder, validate, every test of a fresh ci build, and level 41 played and won headless. Nothing
# in this tree is changed. KEEP=1 keeps the copy (its path is printed).
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build  # the copy lives under build/, where a compiler cache can reuse this tree's objects
work=$(mktemp -d "$PWD/build/walkthrough.XXXXXX")
if [ "${KEEP:-0}" = 1 ]; then echo "walkthrough: the copy is $work" >&2; else trap 'rm -rf "$work"' EXIT; fi
tree="$work/tree"
say() { echo "walkthrough: $*" >&2; }

# A clean clone: the files git tracks or would track (as they stand in the working tree), nothing built.
mkdir -p "$tree"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | tar -c --null -T - -f - | tar -x -C "$tree" -f -
else
  tar -c --exclude=./build -f - . | tar -x -C "$tree" -f -
fi
content="$tree/content"

[ ! -e "$content/LevelNormal/Level41.json" ] || { say "level 41 ships already: the walk-through adds it"; exit 1; }

say "step 1: levelCount 41"
python3 - "$content" <<'PY'
import json, sys
path = sys.argv[1] + "/0GameConfig/GameConfig.json"
config = json.load(open(path))
config["levelCount"] = 41
open(path, "w").write(json.dumps(config, separators=(",", ":")) + "\n")
PY

say "step 2: the outline of episode 9, level 41 as in the guide"
cat > "$content/levels-src/Episode9.json" <<'JSON'
{"episode": 9, "background": "Home", "cover": ["Kite"], "levels": [
 {"level": 41, "title": "The kite", "picture": ["Kite"],
  "cast": {
   "Kite": {"at": [2.0, 1.0], "hidden": true, "order": 5, "rest": "air"},
   "Hero": {"at": [-0.5, -4.5], "scale": 3.0},
   "Dog":  {"at": [-3.6, -4.5], "face": "right"}
  },
  "story": [{"do": "walk", "who": "Hero", "to": [0.0, -4.5]}, {"do": "emote", "who": "Hero", "icon": "Question"}],
  "stages": [
   {"intro": [{"do": "walk", "who": "Hero", "to": [0.5, -4.5]}, {"do": "emote", "who": "Hero", "icon": "Idea"}],
    "options": [
     {"name": "Kite", "pass": true, "steps": [{"do": "pop", "who": "Kite"}, {"do": "cheer", "who": "Hero"}]},
     {"name": "Spring", "steps": [{"do": "jump", "who": "Hero", "height": 1.6}, {"do": "fall", "who": "Hero"}]},
     {"name": "Drum", "steps": [{"do": "scared", "who": "Dog"}, {"do": "slump", "who": "Hero"}]}
    ]},
   {"intro": [{"do": "emote", "who": "Dog", "icon": "Hungry"}],
    "options": [
     {"name": "Bone", "pass": true, "steps": [{"do": "cheer", "who": "Dog"}]},
     {"name": "Fan", "steps": [{"do": "slump", "who": "Dog"}]},
     {"name": "Bell", "steps": [{"do": "scared", "who": "Dog"}]}
    ]},
   {"intro": [{"do": "emote", "who": "Hero", "icon": "Heart"}],
    "options": [
     {"name": "Ball", "pass": true, "steps": [{"do": "cheer", "who": ["Hero", "Dog"]}]},
     {"name": "Broom", "steps": [{"do": "slump", "who": "Hero"}]},
     {"name": "Candle", "steps": [{"do": "slump", "who": "Dog"}]}
    ]}
  ]}
]}
JSON

say "step 3: the props it needs are all drawn already"
for prop in Kite Spring Drum Bone Fan Bell Ball Broom Candle; do
  [ -e "$content/Sprites/Props/$prop.json" ] || { say "no prop $prop"; exit 1; }
done

say "step 4: the texts of episode 9 and the level browser's references"
python3 - "$content" <<'PY'
import json, sys
content = sys.argv[1]
for lang, title, text in [("en", "Episode 9: The Kite", "A windy day, a kite and a dog who wants to help."),
                          ("fr", "Épisode 9 : Le cerf-volant", "Un jour de vent, un cerf-volant et un chien qui veut aider.")]:
    path = f"{content}/Phrases/{lang}.json"
    phrases = json.load(open(path, encoding="utf-8"))
    phrases["Episode_9"] = title
    phrases["ep_9"] = text
    json.dump(phrases, open(path, "w", encoding="utf-8"), indent=1, ensure_ascii=False)
path = f"{content}/UI/LevelBrowser.json"
browser = json.load(open(path, encoding="utf-8"))
def popups(node):
    for c in node.get("components", []):
        if c.get("type") == "LevelPopup":
            yield c
    for child in node.get("children", []):
        yield from popups(child)
popup = next(popups(browser))
popup["ListNameEpisode"].append("Episode 9: The Kite")
popup["ListDesEpisode"].append("A windy day, a kite and a dog who wants to help.")
popup["ListCoverEpisode"].append({"sprite": "Sprites/Covers/Episode9"})
popup["ListCoverLevel"].append({"sprite": "Sprites/LevelPictures/Level41"})
json.dump(browser, open(path, "w", encoding="utf-8"), indent=1, ensure_ascii=False)
PY

say "step 5: the builder, and the checks of what makes a stage a puzzle"
python3 "$tree/tools/build-levels.py"
python3 "$tree/tools/check-levels.py" 41
[ -e "$content/LevelNormal/Level41.json" ] || { say "the builder wrote no LevelNormal/Level41.json"; exit 1; }

say "step 6: configure and build the ci preset, validate, every test"
(cd "$tree" && cmake --preset ci -DDRAVIK_BUILD_BENCH=OFF >"$work/build.log" 2>&1 &&
  cmake --build --preset ci >>"$work/build.log" 2>&1) || { tail -40 "$work/build.log" >&2; say "the build failed"; exit 1; }
(cd "$tree" && build/ci/src/dravik validate)
if ! (cd "$tree" && ctest --preset ci -j "$(nproc)" >"$work/ctest.log" 2>&1); then
  grep -E -A30 'Failure|FAILED|SEGFAULT|Exception' "$work/ctest.log" >"$work/failures.log" || true
  sed -n 1,150p "$work/failures.log" >&2
  say "tests failed"
  exit 1
fi
grep "tests passed" "$work/ctest.log" >&2

say "step 6: level 41 plays headless from the start of its story to its win"
game="$tree/build/ci/src/dravik"
"$game" prefs --data-dir "$work/data" set DataLevelNormal string \
  '{"LastProcessing":40,"Current":40,"LastWin":39,"Count":41,"MaxStageIndex":0,"playedStageIndex":0}' >/dev/null
{
  echo '{"at":0,"services":{"remote":{"values":{"brontik_and_time_start_inters":100000}}}}'
  for t in $(seq 4 2 90); do echo "{\"at\":$t,\"choose\":\"pass\"}"; done
} > "$work/level41.jsonl"
"$game" play --headless -q --data-dir "$work/data" --trace "$work/trace.jsonl" --script "$work/level41.jsonl"
python3 - "$work/trace.jsonl" <<'PY'
import json, sys
level, won = None, False
for line in open(sys.argv[1]):
    r = json.loads(line)
    if r["k"] == "level":
        level = r["resource"]
    if r["k"] == "bus" and r.get("event") == "WinEvent" and level == "LevelNormal/Level41":
        won = True
        break
if not won:
    sys.exit(f"walkthrough: level 41 was not won (the last level played: {level})")
PY
say "level 41 was added as the guide says, every test passes and it plays to its win"
