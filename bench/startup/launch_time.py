#!/usr/bin/env python3
"""Time from exec to the launcher's first present, for the real game under Xvfb.

Run by scripts/launch_time. Each launch spawns px719 with
PX719_EXIT_AFTER_FRAMES=1 (it ends right after the first present) and
PX719_FRAME_STATS, whose line carries the monotonic clock at that present;
the start time is the monotonic clock taken just before posix_spawn. Both
are CLOCK_MONOTONIC, so they compare across the two processes.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time


def launch(binary, work):
    stats = os.path.join(work, "stats.txt")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", PX719_EXIT_AFTER_FRAMES="1", PX719_FRAME_STATS=stats)
    devnull = os.open(os.devnull, os.O_RDWR)
    actions = [(os.POSIX_SPAWN_DUP2, devnull, 1), (os.POSIX_SPAWN_DUP2, devnull, 2)]
    start = time.monotonic()
    pid = os.posix_spawn(binary, [binary], env, file_actions=actions)
    _, status = os.waitpid(pid, 0)
    ended = time.monotonic()
    os.close(devnull)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"launch_time: px719 ended with status {os.waitstatus_to_exitcode(status)}")
    with open(stats) as f:
        first_present_ms = float(f.readline().split()[0])
    return first_present_ms - start * 1000.0, (ended - start) * 1000.0


def inner(args):
    work = tempfile.mkdtemp(prefix="launch_time_")
    os.chdir(work)  # opt.dat and api.dat land here
    runs = [launch(args.bin, work) for _ in range(args.runs)]
    first, rest = runs[0], runs[1:] or runs
    presents = [r[0] for r in rest]
    print(f"first launch on a fresh X server: exec to first present {first[0]:.1f} ms, to exit {first[1]:.1f} ms")
    print(f"next {len(rest)} launches: exec to first present median {statistics.median(presents):.1f} ms, "
          f"min {min(presents):.1f} ms, max {max(presents):.1f} ms (target < 150 ms)")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--inner", action="store_true")
    ap.add_argument("--bin", required=True)
    ap.add_argument("--runs", type=int, default=21)
    args = ap.parse_args()
    args.bin = os.path.abspath(args.bin)
    if args.inner:
        inner(args)
        return
    subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", sys.executable, __file__, "--inner",
                    "--bin", args.bin, "--runs", str(args.runs)], check=True)


if __name__ == "__main__":
    main()
