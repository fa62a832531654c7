#!/usr/bin/python3
"""Compares two pictures of one game frame (the page's and the native renderer's): they match when
few pixels differ by more than a rasterizer's rounding. Prints the figures; exit status 1 otherwise."""
import argparse
import sys

from PIL import Image, ImageChops


def main() -> int:
    ap = argparse.ArgumentParser()
    ap.add_argument("a")
    ap.add_argument("b")
    ap.add_argument("--diff", help="write the difference picture here")
    ap.add_argument("--threshold", type=int, default=48, help="a channel difference above this counts")
    ap.add_argument("--max-share", type=float, default=0.02, help="share of pixels allowed to differ")
    a = ap.parse_args()
    one, two = Image.open(a.a).convert("RGB"), Image.open(a.b).convert("RGB")
    if one.size != two.size:
        print(f"compare: sizes differ: {one.size} and {two.size}")
        return 1
    diff = ImageChops.difference(one, two)
    if a.diff:
        diff.save(a.diff)
    worst = diff.convert("L").point(lambda v: 255 if v > a.threshold else 0)
    share = sum(1 for v in worst.getdata() if v) / (one.size[0] * one.size[1])
    mean = sum(sum(p) for p in diff.getdata()) / (3 * one.size[0] * one.size[1])
    print(f"compare: {share:.4%} of pixels differ by more than {a.threshold} (mean difference {mean:.2f})")
    return 0 if share <= a.max_share else 1


if __name__ == "__main__":
    sys.exit(main())
