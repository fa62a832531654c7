#!/usr/bin/env python3
"""Damaged inputs from outside: each case damages a copy of the content or a data folder the way a
user, a disk or a bad edit can, runs the commands that read it, and checks each ends with an
expected status (never a crash, a sanitizer report or a wait without end) and says where the
problem is. The cases: integers outside 32 bits in a level, links that point to themselves (the
services settings, the data folder), and a damaged device notification file (a link to /dev/zero,
a FIFO, a time outside the calendar, random bytes).

  tools/damage.py --binary build/fuzz/src/dravik            (CI, through tools/reliability.sh)
"""
import argparse
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile

TIMEOUT = 120


def run(binary, args, cwd):
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
               ASAN_OPTIONS="detect_leaks=1:exitcode=86:abort_on_error=0",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=87")
    try:
        done = subprocess.run([binary] + args, cwd=cwd, env=env, capture_output=True, text=True, timeout=TIMEOUT,
                              stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None, "", f"no end after {TIMEOUT} s"
    return done.returncode, done.stdout, done.stderr


def level_with_id(content, value):
    """The first StageController id of the first level set to `value` (written as given)."""
    path = os.path.join(content, "LevelNormal", "Level1.json")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text, n = re.subn(r'("type": *"StageController",[^{}]*?"id": *)-?\d+', lambda m: m.group(1) + value, text, count=1)
    if n != 1:
        raise SystemExit("damage.py: no StageController id in LevelNormal/Level1.json")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def notification_file(data, make):
    device = os.path.join(data, "device")
    os.makedirs(device, exist_ok=True)
    make(os.path.join(device, "notifications.bin"))


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default="build/fuzz/src/dravik")
    parser.add_argument("--content", default="content")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    args.content = os.path.abspath(args.content)
    if not os.access(binary, os.X_OK):
        sys.exit(f"damage.py: no dravik binary at {args.binary}")
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="dravik-damage-")
    failed = 0

    def check(name, command, allowed, expect_text=""):
        nonlocal failed
        status, out, err = run(binary, command, work)
        ok = status in allowed and (not expect_text or expect_text in out + err)
        if not ok:
            failed += 1
            tail = "\n".join((out + err).strip().splitlines()[-12:])
            print(f"damage: {name}: dravik {' '.join(command)}: status {status}, expected one of {allowed}"
                  + (f" and '{expect_text}'" if expect_text else "") + f"\n{tail}", flush=True)

    def fresh_content(name):
        path = os.path.join(work, name)
        shutil.copytree(args.content, path, symlinks=True)
        return path

    def play(content, data):
        return ["play", "--headless", "--content", content, "--data-dir", data, "--until", "3"]

    # Integers outside 32 bits: validate names them; play never wraps them silently into a crash.
    for value in ["1e10", "4294967297", "-2147483649", "9223372036854775808", "-1e300"]:
        content = fresh_content(f"id-{value}")
        level_with_id(content, value)
        check(f"StageController.id {value}", ["validate", "--content", content], [1], "expected an integer from")
        check(f"StageController.id {value}", play(content, os.path.join(work, f"data-id-{value}")), [0, 1])

    # Links that point to themselves.
    content = fresh_content("self-link")
    services = os.path.join(content, "services", "default.json")
    os.remove(services)
    os.symlink("default.json", services)
    check("services settings linking to themselves", ["validate", "--content", content], [1], "services/default.json")
    check("services settings linking to themselves", play(content, os.path.join(work, "data-self-link")), [1])
    looped = os.path.join(work, "looped-data")
    os.symlink("looped-data", looped)
    for command in (["notifications", "--data-dir", looped], ["prefs", "list", "--data-dir", looped],
                    play(args.content, looped)):
        check("a data folder linking to itself", command, [1], "symbolic links")

    # A damaged device notification file: listed as damage, set aside by a run.
    entry = b"\x00" + b"\x00" * 4 + b"\x00" + struct.pack("<q", -2 ** 63)
    damages = {
        "a link to /dev/zero": lambda p: os.symlink("/dev/zero", p),
        "a FIFO": lambda p: os.mkfifo(p),
        "a time before the calendar": lambda p: write(p, b"\x00\x01\x00\x00\x00" + entry),
        "random bytes": lambda p: write(p, bytes(rng.randrange(256) for _ in range(rng.randrange(1, 4096)))),
    }
    for name, make in damages.items():
        data = os.path.join(work, "data-" + name.replace(" ", "-").replace("/", "-"))
        notification_file(data, make)
        check(f"notifications.bin as {name}", ["notifications", "--data-dir", data], [0, 1])
        check(f"notifications.bin as {name}", play(args.content, data), [0])
        check(f"notifications.bin as {name}, after a run", ["notifications", "--data-dir", data], [0])

    shutil.rmtree(work, ignore_errors=True)
    print(f"damage: {failed} case(s) failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
