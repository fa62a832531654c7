#!/usr/bin/python3
"""Writes a contact sheet per level: one PNG with a frame of each stage's intro and, for every
option, a frame while its clip plays and one at its outcome.

    tools/contact-sheet.py [LEVEL ...] [--out DIR] [--dravik BUILD/src/dravik]

Each frame is a `dravik screenshot` of a headless run from a fresh data folder that opens at the
level; the steps that lead there are timed by the clip lengths tools/build-levels.py knows. Needs
Debian's python3-pil (tools/install-deps.sh installs it).
"""
import argparse
import importlib.machinery
import json
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
builder = importlib.machinery.SourceFileLoader("build_levels", os.path.join(HERE, "build-levels.py")).load_module()

SHOT = (216, 456)  # pixels of one frame
LABEL = 22


def level_record(number):
    return json.dumps({"LastProcessing": number - 1, "Current": number - 1, "LastWin": number - 2, "Count": 40,
                       "MaxStageIndex": 0, "playedStageIndex": 0}, separators=(",", ":"))


def frames_of(number, timing):
    """(label, script lines, time) of every frame of the sheet."""
    lines = ['{"at":0,"services":{"remote":{"values":{"brontik_and_time_start_inters":100000}}}}']
    t = builder.LOADING_END + timing["opening"]
    if "story" not in timing:
        # The main menu takes the tap to start once the loading screen has gone.
        t = builder.slot(t) + 1.2
        lines.append('{"at":%s,"tap":"Main/UI/Menu/StartArea"}' % builder.fmt(t))
        t += 0.6
    out = []
    for k, stage in enumerate(timing["stages"]):
        t += stage["intro"]
        popup = builder.slot(t)
        out.append((f"stage {k + 1}: intro", list(lines), popup + 0.3))
        for index, name in enumerate(stage["order"]):
            length, ok = stage["options"][name]
            step = '{"at":%s,"choose":{"id":%d}}' % (builder.fmt(popup + 0.4), index)
            start = popup + 0.4 + builder.CHOICE_DELAY
            mark = "pass" if ok else "fail"
            out.append((f"{name} ({mark})", lines + [step], start + length * 0.45))
            out.append((f"{name}: outcome", lines + [step], start + length - 0.25))
        passing = next(length for length, ok in stage["options"].values() if ok)
        lines.append('{"at":%s,"choose":"pass"}' % builder.fmt(popup + 0.4))
        t = popup + 0.4 + builder.CHOICE_DELAY + passing + builder.OUTCOME_DELAY + (0.25 if stage["fade"] else 0)
    return out


def shoot(dravik, number, script_lines, at, png):
    with tempfile.TemporaryDirectory() as data:
        subprocess.run([dravik, "prefs", "--data-dir", data, "set", "DataLevelNormal", "string", level_record(number)],
                       check=True, capture_output=True)
        script = os.path.join(data, "script.jsonl")
        with open(script, "w") as f:
            f.write("\n".join(script_lines) + "\n")
        subprocess.run([dravik, "screenshot", "--data-dir", data, "--script", script, "--at", "%.2f" % at,
                        "--size", "%dx%d" % SHOT, "--out", png], check=True, capture_output=True)


def sheet(dravik, number, timing, out_dir):
    frames = frames_of(number, timing)
    rows = []
    for label, lines, at in frames:
        if label.endswith(": intro"):
            rows.append([])
        rows[-1].append((label, lines, at))
    columns = max(len(r) for r in rows)
    image = Image.new("RGB", (columns * SHOT[0], len(rows) * (SHOT[1] + LABEL)), "#202020")
    draw = ImageDraw.Draw(image)
    with tempfile.TemporaryDirectory() as tmp:
        for r, row in enumerate(rows):
            for c, (label, lines, at) in enumerate(row):
                png = os.path.join(tmp, f"{r}-{c}.png")
                shoot(dravik, number, lines, at, png)
                x, y = c * SHOT[0], r * (SHOT[1] + LABEL)
                image.paste(Image.open(png).convert("RGB"), (x, y + LABEL))
                draw.text((x + 4, y + 4), label, fill="#FFFFFF")
    path = os.path.join(out_dir, f"Level{number}.png")
    image.save(path)
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("levels", nargs="*", type=int, help="level numbers (default: every level)")
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "contact-sheets"))
    parser.add_argument("--dravik", default=os.path.join(ROOT, "build", "ci", "src", "dravik"))
    args = parser.parse_args()
    builder.build_all()
    levels = args.levels or sorted(builder.LEVEL_TIMINGS)
    os.makedirs(args.out, exist_ok=True)
    for number in levels:
        if number not in builder.LEVEL_TIMINGS:
            print(f"contact-sheet: no level {number}", file=sys.stderr)
            return 2
        print(sheet(args.dravik, number, builder.LEVEL_TIMINGS[number], args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
