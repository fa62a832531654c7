#!/usr/bin/env python3
"""Chaos play: many headless sessions, each driven by a random script of taps, choices, pauses,
focus changes and service failures, then an idle-tap sweep of the whole screen. A session fails
when the game crashes (a sanitizer report counts) or is stuck: no `level`, `state` or `popup`
record for 60 game seconds while the sweep keeps tapping. A failing seed is reported with the
script and the command that reproduce it (kept under the output folder).

  tools/chaos.py --binary build/fuzz/src/dravik --sessions 8        (CI)
  tools/chaos.py --binary build/asan/src/dravik --sessions 500 --jobs 8
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys

WIDTH, HEIGHT = 1080, 2280
STUCK_SECONDS = 60.0
SWEEP_SECONDS = 80.0
PROGRESS = {"level", "state", "popup"}

SERVICE_FAILURES = [
    {"mediation": {"interstitial": {"load_succeeds": False}}},
    {"mediation": {"interstitial": {"fail_next_loads": 3}}},
    {"mediation": {"interstitial": {"display_succeeds": False}}},
    {"mediation": {"interstitial": {"show_seconds": 40.0}}},
    {"mediation": {"rewarded": {"load_succeeds": False}}},
    {"mediation": {"rewarded": {"grants_reward": False}}},
    {"mediation": {"rewarded": {"display_succeeds": False}}},
    {"mediation": {"banner": {"load_succeeds": False}}},
    {"mediation": {"init_seconds": 30.0}},
    {"app_open": {"load_succeeds": False}},
    {"remote": {"fetch_status": "failure", "failure_reason": "chaos"}},
    {"remote": {"fetch_seconds": 45.0}},
    {"review": {"request_succeeds": False, "launch_succeeds": False}},
    {"device": {"reachability": "none"}},
    {"device": {"clock_offset_seconds": -86400.0 * 3}},
]
SERVICE_RECOVERY = {
    "mediation": {"interstitial": {"load_succeeds": True, "display_succeeds": True, "show_seconds": 3.0},
                  "rewarded": {"load_succeeds": True, "display_succeeds": True, "grants_reward": True},
                  "banner": {"load_succeeds": True}},
    "app_open": {"load_succeeds": True},
    "remote": {"fetch_status": "success", "failure_reason": "", "fetch_seconds": 1.0},
    "review": {"request_succeeds": True, "launch_succeeds": True},
    "device": {"reachability": "wifi"},
}


def make_script(seed, chaos_seconds):
    """The steps of one session: random play, then everything restored and a sweep of the screen."""
    rng = random.Random(seed)
    steps = []
    t = 0.0
    while t < chaos_seconds:
        t += rng.expovariate(2.0)
        roll = rng.random()
        at = round(t, 3)
        if roll < 0.55:
            steps.append({"at": at, "tap_xy": [rng.randrange(WIDTH), rng.randrange(HEIGHT)]})
        elif roll < 0.75:
            steps.append({"at": at, "choose": rng.randrange(4)})
        elif roll < 0.83:
            steps.append({"at": at, "app": "pause"})
            steps.append({"at": round(at + rng.uniform(0.05, 4.0), 3), "app": "resume"})
        elif roll < 0.88:
            steps.append({"at": at, "app": "blur"})
            steps.append({"at": round(at + rng.uniform(0.05, 2.0), 3), "app": "focus"})
        elif roll < 0.94:
            steps.append({"at": at, "services": rng.choice(SERVICE_FAILURES)})
        else:
            key = rng.choice(["Escape", "R", "Space"])
            steps.append({"at": at, "key": key, "down": True})
            steps.append({"at": round(at + rng.uniform(0.02, 1.0), 3), "key": key, "down": False})
    # The sweep: services answer again, and every part of the screen is tapped in turn, with a
    # choice between rows, so that any screen the game can be on has something that reacts.
    sweep_start = round(chaos_seconds + 1.0, 3)
    steps.append({"at": sweep_start, "services": SERVICE_RECOVERY})
    steps.append({"at": sweep_start, "app": "resume"})
    steps.append({"at": sweep_start, "app": "focus"})
    # Passes over a 120-pixel grid, each shifted by half a cell from the one before, so that
    # buttons down to 60 pixels are hit.
    t = sweep_start
    grid = [(x, y) for y in range(0, HEIGHT, 120) for x in range(0, WIDTH, 120)]
    shifts = [(60, 60), (0, 0), (60, 0), (0, 60)]
    i = 0
    while t < sweep_start + SWEEP_SECONDS:
        t += 0.1
        dx, dy = shifts[(i // len(grid)) % len(shifts)]
        x, y = grid[i % len(grid)]
        steps.append({"at": round(t, 3), "tap_xy": [min(x + dx, WIDTH - 1), min(y + dy, HEIGHT - 1)]})
        if i % 12 == 11:
            steps.append({"at": round(t + 0.05, 3), "choose": (i // 12) % 3})
        i += 1
    steps.sort(key=lambda s: s["at"])
    return steps, sweep_start, round(t + 1.0, 3)


def stuck_gap(trace_file, sweep_start, end):
    """The longest stretch of the sweep without progress, and where it starts."""
    times = []
    with open(trace_file, encoding="utf-8", errors="replace") as f:
        for line in f:
            try:
                record = json.loads(line)
            except ValueError:
                continue
            if record.get("k") in PROGRESS and record.get("t", 0) >= sweep_start:
                times.append(record["t"])
    marks = [sweep_start] + times + [end]
    gap, at = max((b - a, a) for a, b in zip(marks, marks[1:]))
    return gap, at


def run_session(args, seed):
    folder = os.path.join(args.out, f"seed-{seed}")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    steps, sweep_start, end = make_script(seed, args.chaos_seconds)
    script = os.path.join(folder, "script.jsonl")
    with open(script, "w", encoding="utf-8") as f:
        for step in steps:
            f.write(json.dumps(step) + "\n")
    trace = os.path.join(folder, "trace.jsonl")
    command = [args.binary, "play", "--headless", "--seed", str(seed), "--content", args.content,
               "--data-dir", os.path.join(folder, "data"), "--script", script, "--trace", trace,
               "--until", str(end)]
    with open(os.path.join(folder, "repro.sh"), "w", encoding="utf-8") as f:
        f.write("#!/bin/sh\n# Replays chaos seed %d.\nrm -rf '%s'\n" % (seed, os.path.join(folder, "data")))
        f.write(" ".join("'%s'" % c for c in command) + "\n")
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
               ASAN_OPTIONS="detect_leaks=1:exitcode=86:abort_on_error=0",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=87")
    try:
        done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=args.timeout)
    except subprocess.TimeoutExpired:
        return seed, "hung", f"no end after {args.timeout} s of real time", folder
    if done.returncode != 0:
        tail = "\n".join(done.stderr.strip().splitlines()[-25:])
        return seed, "crashed", f"exit status {done.returncode}\n{tail}", folder
    gap, at = stuck_gap(trace, sweep_start, end)
    if gap >= STUCK_SECONDS:
        return seed, "stuck", f"no level, state or popup record for {gap:.1f} s from t={at:.1f}", folder
    if not args.keep:
        shutil.rmtree(folder, ignore_errors=True)
    return seed, "ok", "", folder


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--binary", default="build/asan/src/dravik")
    parser.add_argument("--content", default="content")
    parser.add_argument("--sessions", type=int, default=8)
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--chaos-seconds", type=float, default=90.0, help="game seconds of random input per session")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--timeout", type=float, default=600.0, help="real seconds before a session counts as hung")
    parser.add_argument("--out", default="build/chaos")
    parser.add_argument("--keep", action="store_true", help="keep the folders of sessions that pass")
    args = parser.parse_args()
    if not os.access(args.binary, os.X_OK):
        sys.exit(f"chaos.py: no dravik binary at {args.binary}")
    os.makedirs(args.out, exist_ok=True)
    seeds = range(args.first_seed, args.first_seed + args.sessions)
    failed = 0
    game_seconds = 0.0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for seed, outcome, detail, folder in pool.map(lambda s: run_session(args, s), seeds):
            game_seconds += args.chaos_seconds + 1.0 + SWEEP_SECONDS + 1.0
            if outcome != "ok":
                failed += 1
                print(f"chaos: seed {seed} {outcome}: {detail}\n  reproduce: sh {folder}/repro.sh "
                      f"(script {folder}/script.jsonl)", flush=True)
    print(f"chaos: {args.sessions} sessions, {game_seconds:.0f} game seconds, {failed} failed")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
