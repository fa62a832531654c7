#!/usr/bin/env python3
"""Soak: one headless game process autoplays level after level (choosing the passing option,
going on to the next level, replaying the last one when all are done) for a long stretch of game
time, while its resident memory is sampled. It fails when memory keeps growing after the warm-up,
when the process fails (with a sanitizer build, LeakSanitizer reports leaks at exit), or when
levels stop coming.

  tools/soak.py --binary build/fuzz/src/dravik --levels 30          (CI)
  tools/soak.py --binary build/ci/src/dravik --levels 3000          (long)
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SECONDS_PER_LEVEL = 28.0  # a shipped level when every choice passes, with input every CYCLE_SECONDS
CYCLE_SECONDS = 1.5  # a script stays under the reader's 16 MiB for thousands of levels


def make_script(path, game_seconds):
    with open(path, "w", encoding="utf-8") as f:
        # No interstitials on the way: the soak is about the game's own memory, not ad pacing.
        f.write(json.dumps({"at": 0, "services": {"remote": {"values": {"brontik_and_time_start_inters": 100000}}}}) + "\n")
        t = 1.0
        while t < game_seconds:
            for dt, step in ((0.0, {"choose": "pass"}),
                             (0.1, {"tap": "Main/UI/WinPopup/Content/Continue/Next"}),
                             (0.15, {"tap": "Main/UI/WinPopup/Content/Continue/Restart"}),
                             (0.2, {"tap": "Main/UI/Menu/StartArea"})):
                f.write(json.dumps(dict(at=round(t + dt, 2), **step)) + "\n")
            t += CYCLE_SECONDS


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default="build/ci/src/dravik")
    parser.add_argument("--content", default="content")
    parser.add_argument("--levels", type=int, default=30)
    parser.add_argument("--max-growth-kib", type=int, default=8192,
                        help="resident memory allowed to grow after the warm-up (default 8 MiB)")
    args = parser.parse_args()
    game_seconds = args.levels * SECONDS_PER_LEVEL
    work = tempfile.mkdtemp(prefix="dravik-soak-")
    script = os.path.join(work, "soak.jsonl")
    make_script(script, game_seconds)
    # A small AddressSanitizer quarantine: freed memory it holds back would read as growth.
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
               ASAN_OPTIONS="detect_leaks=1:exitcode=86:quarantine_size_mb=2",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=87")
    command = [args.binary, "play", "--headless", "--quiet", "--content", args.content,
               "--data-dir", os.path.join(work, "data"), "--script", script, "--trace", "-",
               "--until", str(game_seconds)]
    started = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    samples = []  # (levels started so far, resident KiB)
    levels = 0
    errors = []
    stop = threading.Event()

    def sample():
        while not stop.is_set():
            kib = rss_kib(process.pid)
            if kib:
                samples.append((levels, kib))
            stop.wait(0.2)

    sampler = threading.Thread(target=sample, daemon=True)
    sampler.start()
    stderr_lines = []
    reader = threading.Thread(target=lambda: stderr_lines.extend(process.stderr), daemon=True)
    reader.start()
    for line in process.stdout:
        if '"k":"level"' in line:
            levels += 1
        elif '"k":"error"' in line and len(errors) < 5:
            errors.append(line.strip())
    status = process.wait()
    stop.set()
    sampler.join()
    reader.join()
    real = time.monotonic() - started
    shutil.rmtree(work, ignore_errors=True)

    failed = []
    if status != 0:
        failed.append(f"exit status {status}\n" + "".join(stderr_lines[-30:]))
    if levels < args.levels * 0.8:
        failed.append(f"only {levels} levels in {game_seconds:.0f} game seconds")
    # Memory after the warm-up (the first tenth of the levels, every asset seen once) against the end.
    warm = [kib for n, kib in samples if n >= max(2, levels // 10)]
    growth = (max(warm[len(warm) // 2:]) - warm[0]) if len(warm) >= 4 else 0
    if growth > args.max_growth_kib:
        failed.append(f"resident memory grew by {growth} KiB after the warm-up")
    peak = max((kib for _, kib in samples), default=0)
    print(f"soak: {levels} levels, {game_seconds:.0f} game seconds in {real:.1f} s; resident memory "
          f"{warm[0] if warm else 0} KiB after the warm-up, {growth:+d} KiB at the end, peak {peak} KiB")
    for e in errors:
        print(f"soak: error record: {e}")
    for f in failed:
        print(f"soak: FAILED: {f}", file=sys.stderr)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
