#!/usr/bin/env python3
"""Frame cost in play: a recorded demo played back in a window, against a
program that shows one picture per frame in the same window.

Run by scripts/frame_cost. The autopilot records one demo per player count
(px719-headless --seed 3 --autopilot N --frames 3000 --record). The outer
call starts one Xvfb (1280 x 1024) per drawing back end and runs itself
inside it with --inner; the inner call plays, RUNS times in turn:

- the game: `px719 --playdemo DEMO` in a 1024 x 768 window (display.cfg),
  for one and for two players;
- the floor: `framecost_floor_bench window`, a plain SDL program with a
  1024 x 768 window cleared, one 1024 x 768 picture copied into it and
  presented, every frame, paced like the game;
- with --compare DIR, the same games with DIR/px719 too (an earlier build),
  in the same rounds, so that the load of the machine touches both alike.

CPU = (utime + stime from /proc/PID/stat, every thread) over the wall time
from SKIP to SKIP + MEASURE seconds after the process started. The report
gives the median of the runs and game / floor.
"""
import argparse
import json
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

import frame_cost

SKIP_S = 6.0
MEASURE_S = 12.0
DEMO_SEED = 3
DEMO_FRAMES = 3000
PLAYERS = (1, 2)


def record_demos(bin_dir, work):
    demos = {}
    for players in PLAYERS:
        demo = os.path.join(work, f"players_{players}.dem")
        subprocess.run([os.path.join(bin_dir, "px719-headless"), "--seed", str(DEMO_SEED), "--autopilot", str(players),
                        "--frames", str(DEMO_FRAMES), "--record", demo],
                       cwd=work, check=True, stdout=subprocess.DEVNULL)
        demos[players] = demo
    return demos


def measure(proc, stats, started):
    """CPU per second of proc over the measured window, and its presents."""
    time.sleep(max(0.0, started + SKIP_S - time.monotonic()))
    sampler = frame_cost.Sampler(proc.pid)
    sampler.start()
    time.sleep(MEASURE_S)
    figures = sampler.stop()
    if proc.poll() is not None:
        raise RuntimeError(f"{proc.args[0]} ended before the measure did (status {proc.returncode})")
    figures.update(frame_cost.frame_stats(stats, sampler.t0, sampler.t1))
    return figures


def stop(proc):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def game_run(bin_dir, work, demo, choice):
    run = tempfile.mkdtemp(prefix="game_", dir=work)
    with open(os.path.join(run, "api.dat"), "wb") as f:
        f.write(struct.pack("<ii", 4321, choice))
    with open(os.path.join(run, "display.cfg"), "w") as f:
        f.write("mode = windowed\nwindow_width = 1024\nwindow_height = 768\n")
    stats = os.path.join(run, "stats.txt")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", HOME=run, XDG_DATA_HOME=run, PX719_FRAME_STATS=stats)
    started = time.monotonic()
    game = subprocess.Popen([os.path.join(bin_dir, "px719"), "--no-attract", "--playdemo", demo], cwd=run, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        figures = measure(game, stats, started)
    finally:
        stop(game)
    return figures


def floor_run(bin_dir, work, driver):
    stats = os.path.join(work, "floor_stats.txt")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    started = time.monotonic()
    proc = subprocess.Popen([os.path.join(bin_dir, "framecost_floor_bench"), "window", driver,
                             str(SKIP_S + MEASURE_S + 2), stats], cwd=work, env=env)
    try:
        figures = measure(proc, stats, started)
    finally:
        stop(proc)
    return figures


def inner(args):
    driver = ["opengl", "software"][args.choice]
    work = tempfile.mkdtemp(prefix="in_play_")
    os.symlink(os.path.join(args.root, "data"), os.path.join(work, "data"))
    demos = record_demos(args.bin, work)
    games = {"": args.bin}
    if args.compare:
        games["before"] = args.compare
    runs = {"floor": []}
    runs.update({f"{tag}players_{p}": [] for tag in games for p in PLAYERS})
    for _ in range(args.runs):  # interleaved, so that a change in the load touches every measure alike
        runs["floor"].append(floor_run(args.bin, work, driver))
        for tag, game_bin in games.items():
            for players in PLAYERS:
                runs[f"{tag}players_{players}"].append(game_run(game_bin, work, demos[players], args.choice))
    shutil.rmtree(work, ignore_errors=True)
    print(json.dumps({"driver": driver, "runs": runs}))


def median(runs, key):
    return statistics.median(r[key] for r in runs)


def report(results):
    print()
    print(f"In play: {DEMO_FRAMES}-frame autopilot demos (seed {DEMO_SEED}) played back in a 1024 x 768 window, "
          f"CPU over {MEASURE_S:.0f} s after the first {SKIP_S:.0f} s, median of {len(results[0]['runs']['floor'])} runs")
    print()
    print("| back end | run | CPU s per s (median) | each run | fps (median) | late > 4 ms (median) | game / floor |")
    print("|---|---|---|---|---|---|---|")
    for r in results:
        floor = median(r["runs"]["floor"], "cpu_per_s")
        names = [("floor", "one picture per frame")]
        for tag in ("before", ""):
            names += [(f"{tag}players_{p}", f"demo, {p} player{'s' if p > 1 else ''}{', ' + tag if tag else ''}")
                      for p in PLAYERS if f"{tag}players_{p}" in r["runs"]]
        for name, label in names:
            runs = r["runs"][name]
            cpu = median(runs, "cpu_per_s")
            ratio = "" if name == "floor" else f"{cpu / floor:.2f}"
            each = " ".join(f"{x['cpu_per_s']:.3f}" for x in runs)
            print(f"| {r['driver']} | {label} | {cpu:.3f} | {each} | {median(runs, 'fps'):.2f} | "
                  f"{median(runs, 'late'):.0f} | {ratio} |")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--inner", action="store_true")
    ap.add_argument("--choice", type=int, default=0)
    ap.add_argument("--choices", default="0 1", help="back ends to measure: 0 OpenGL, 1 software")
    ap.add_argument("--bin", required=True)
    ap.add_argument("--root", required=True)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--compare", help="directory of an earlier px719 to measure in the same rounds")
    ap.add_argument("--json", help="also write the figures here")
    args = ap.parse_args()
    args.bin, args.root = os.path.abspath(args.bin), os.path.abspath(args.root)
    args.compare = os.path.abspath(args.compare) if args.compare else None
    if args.inner:
        inner(args)
        return
    results = []
    for choice in (int(c) for c in args.choices.split()):
        out = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", sys.executable, __file__, "--inner",
                              "--choice", str(choice), "--bin", args.bin, "--root", args.root,
                              "--runs", str(args.runs)] + (["--compare", args.compare] if args.compare else []), stdout=subprocess.PIPE, text=True, check=True)
        results.append(json.loads(out.stdout.strip().splitlines()[-1]))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)
    report(results)


if __name__ == "__main__":
    main()
