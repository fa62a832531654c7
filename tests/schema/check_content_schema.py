#!/usr/bin/env python3
"""Every prefab of a content tree (scenes, levels, UI) is valid under the JSON Schema `dravik schema`
prints, so the schema an editor checks with agrees with the loader `dravik validate` uses."""
import json
import pathlib
import subprocess
import sys

import jsonschema

dravik, content = sys.argv[1], pathlib.Path(sys.argv[2])
schema = json.loads(subprocess.run([dravik, "schema"], check=True, capture_output=True, text=True).stdout)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)

checked, problems = 0, []
for file in sorted(content.rglob("*.json")):
    try:
        data = json.loads(file.read_text())
    except ValueError:
        continue  # not JSON: validate reports it
    # Prefabs are node trees; sprites, skeletons, sounds and configuration are other formats.
    if not isinstance(data, dict) or not ("children" in data or "components" in data):
        continue
    if any(key in data for key in ("bones", "shapes", "synth")):
        continue
    checked += 1
    for error in validator.iter_errors(data):
        deepest = max(error.context, key=lambda e: len(e.absolute_path), default=error)
        where = "/" + "/".join(str(p) for p in deepest.absolute_path)
        problems.append(f"{file.relative_to(content)}: {where}: {deepest.message[:200]}")

for line in problems:
    print(line)
print(f"{checked} prefabs checked, {len(problems)} problems")
sys.exit(1 if problems or checked == 0 else 0)
