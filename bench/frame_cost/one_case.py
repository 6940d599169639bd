#!/usr/bin/env python3
"""One scripted game of the frame-cost bench, with its late presents listed.

Run inside an X server, e.g.:
  xvfb-run -a -s "-screen 0 1024x768x24" python3 bench/frame_cost/one_case.py \\
      --bin build/frame-cost --root . --choice 0 --players 2 --dark --seconds 40
Prints the figures of the run, the gaps between presents at every tenth
percentile, and when each late present came (seconds into play).
"""
import argparse
import json
import os
import shutil
import statistics
import tempfile

import frame_cost


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--root", required=True)
    ap.add_argument("--choice", type=int, default=0, help="0 OpenGL, 1 software")
    ap.add_argument("--players", type=int, default=1)
    ap.add_argument("--dark", action="store_true")
    ap.add_argument("--seconds", type=float, default=40)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="one_case_")
    os.symlink(os.path.join(os.path.abspath(args.root), "data"), os.path.join(work, "data"))
    figures = frame_cost.play(os.path.abspath(args.bin), work, args.players, args.dark, args.seconds, args.choice)
    print(json.dumps(figures))
    with open(os.path.join(work, "game_stats.txt")) as f:
        times = [float(p[0]) for p in (line.split() for line in f) if len(p) == 2 and p[1] == "1"]
    shutil.rmtree(work, ignore_errors=True)
    gaps = [(b - a, a) for a, b in zip(times, times[1:])]
    print("gaps (ms) at 10..90 %:", " ".join(f"{q:.1f}" for q in statistics.quantiles([g for g, _ in gaps], n=10)))
    for gap, at in gaps:
        if gap > frame_cost.SLOT_MS + frame_cost.LATE_MS:
            print(f"late: {(at - times[0]) / 1000:8.3f} s, gap {gap:.1f} ms")


if __name__ == "__main__":
    main()
