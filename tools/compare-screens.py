#!/usr/bin/python3
"""Draws the same frames with two builds of the game and says whether the picture changed.

    tools/compare-screens.py OLD/src/dravik NEW/src/dravik [--step 0.5] [--jobs 4] [--keep DIR]

Every shipped script (content/scripts/*.jsonl) is played up to each multiple of --step seconds
until its quit step, and that frame is drawn by `dravik screenshot` with each build. Two frames
match when no colour channel of any pixel differs by more than --tolerance, but for at most
--edge-share of the pixels (anti-aliased edges may round differently). Exit status 0 when every
frame matches, 1 otherwise; --keep writes the frames that differ, old and new side by side.
Needs Debian's python3-pil (tools/install-deps.sh installs it).
"""
import argparse
import concurrent.futures
import glob
import json
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))


def script_end(path):
    end = 0.0
    with open(path) as f:
        for line in f:
            if line.strip():
                end = max(end, float(json.loads(line).get("at", 0)))
    return end


def shoot(dravik, script, at, png):
    with tempfile.TemporaryDirectory() as data:
        subprocess.run([dravik, "screenshot", "-q", "--data-dir", data, "--script", script, "--at", "%g" % at,
                        "--out", png], check=True, capture_output=True)


def compare(old_png, new_png, tolerance):
    """(share of pixels past the tolerance, largest channel difference)."""
    a = Image.open(old_png).convert("RGBA")
    b = Image.open(new_png).convert("RGBA")
    if a.size != b.size:
        return 1.0, 255
    diff = ImageChops.difference(a, b)
    channels = diff.split()
    largest = max(c.getextrema()[1] for c in channels)
    if largest <= tolerance:
        return 0.0, largest
    worst = channels[0]
    for c in channels[1:]:
        worst = ImageChops.lighter(worst, c)
    past = sum(worst.point(lambda v: 255 if v > tolerance else 0).histogram()[255:])
    return past / (a.size[0] * a.size[1]), largest


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--step", type=float, default=0.5, help="seconds of game time between frames")
    parser.add_argument("--tolerance", type=int, default=24, help="largest channel difference that is no change")
    parser.add_argument("--edge-share", type=float, default=0.002, help="share of pixels allowed past it")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--keep", help="folder for the frames that differ")
    args = parser.parse_args()

    frames = []
    for script in sorted(glob.glob(os.path.join(ROOT, "content", "scripts", "*.jsonl"))):
        end = script_end(script)
        steps = int(end / args.step)
        frames += [(script, round(i * args.step, 3)) for i in range(steps + 1)]

    with tempfile.TemporaryDirectory() as tmp:
        def one(index_frame):
            index, (script, at) = index_frame
            old_png = os.path.join(tmp, "%d-old.png" % index)
            new_png = os.path.join(tmp, "%d-new.png" % index)
            shoot(args.old, script, at, old_png)
            shoot(args.new, script, at, new_png)
            share, largest = compare(old_png, new_png, args.tolerance)
            return script, at, share, largest, old_png, new_png

        changed = 0
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for script, at, share, largest, old_png, new_png in pool.map(one, enumerate(frames)):
                name = os.path.basename(script)
                if share > args.edge_share:
                    changed += 1
                    print("%s at %gs: %.3f%% of pixels differ (up to %d)" % (name, at, 100 * share, largest))
                    if args.keep:
                        os.makedirs(args.keep, exist_ok=True)
                        a, b = Image.open(old_png), Image.open(new_png)
                        pair = Image.new("RGBA", (a.width + b.width, max(a.height, b.height)))
                        pair.paste(a, (0, 0))
                        pair.paste(b, (a.width, 0))
                        pair.save(os.path.join(args.keep, "%s-%g.png" % (name, at)))
        print("%d of %d frames changed" % (changed, len(frames)))
    return 1 if changed else 0


if __name__ == "__main__":
    sys.exit(main())
