#!/usr/bin/env python3
"""Frame cost of the real game under Xvfb against three straight SDL floors.

Run by scripts/frame_cost. The outer call starts one Xvfb per drawing back
end and runs itself inside it with --inner; the inner call plays the
scripted games, runs the floors and prints one JSON line of figures.

CPU cost = (utime + stime from /proc/PID/stat) / wall time, sampled over the
same window as the frame statistics (the game's PX719_FRAME_STATS lines).
A present counts as late when it comes more than 4 ms after its 16.7 ms slot
(gap to the previous present > 1000/60 + 4 ms).
"""
import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SLOT_MS = 1000.0 / 60.0
LATE_MS = 4.0
TICK = os.sysconf("SC_CLK_TCK")

# (name, players, dark room)
CASES = [("one player, lit room", 1, False), ("two players, dark room", 2, True)]


def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / TICK  # utime, stime


def x_server_pid():
    display = os.environ.get("DISPLAY", "")
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv = f.read().split(b"\0")
        except OSError:
            continue
        if argv and argv[0].endswith(b"Xvfb") and display.encode() in argv[1:2]:
            return int(entry)
    return None


class Sampler:
    """CPU of a process (and of the X server) between start() and stop()."""

    def __init__(self, pid):
        self.pid, self.xpid = pid, x_server_pid()

    def start(self):
        self.t0 = time.monotonic()
        self.c0, self.x0 = cpu_seconds(self.pid), cpu_seconds(self.xpid) if self.xpid else None

    def stop(self):
        self.t1 = time.monotonic()
        c1, x1 = cpu_seconds(self.pid), cpu_seconds(self.xpid) if self.xpid else None
        wall = self.t1 - self.t0
        out = {"wall_s": wall, "cpu_per_s": (c1 - self.c0) / wall}
        if self.x0 is not None and x1 is not None:
            out["xserver_cpu_per_s"] = (x1 - self.x0) / wall
        return out


def frame_stats(file, t0, t1):
    times = []
    with open(file) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2 and parts[1] == "1":
                ms = float(parts[0])
                if t0 * 1000 <= ms <= t1 * 1000:
                    times.append(ms)
    gaps = [b - a for a, b in zip(times, times[1:])]
    span = (times[-1] - times[0]) / 1000 if len(times) > 1 else 0
    return {
        "frames": len(times),
        "fps": (len(times) - 1) / span if span > 0 else 0,
        "max_gap_ms": max(gaps) if gaps else 0,
        "late": sum(1 for g in gaps if g > SLOT_MS + LATE_MS),
    }


def xdo(*args):
    subprocess.run(["xdotool", *args], check=False)


def key(name):
    xdo("keydown", name)
    time.sleep(0.12)
    xdo("keyup", name)
    time.sleep(0.3)


def setup_script(path, dark):
    """Aliens attacking in the start room, the attack restarted before it
    carries anyone off; the room dark when asked."""
    lines = ["set RoomTable[1].info.dark 1"] if dark else []
    for i in range(2000):
        lines += [
            f"set RoomTable[1].occupant.kind {1 + i % 3}",
            f"set RoomTable[1].occupant.x {(900 + 150 * i) % 3328}",
            "set RoomTable[1].occupant.mode 2",
            "set RoomTable[1].occupant.meter 0",
            "set RoomTable[1].occupant.hit_points 5",
            "frame 60",
        ]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def play(bin_dir, work, players, dark, seconds, choice, plain=False):
    stats = os.path.join(work, "game_stats.txt")
    setup = os.path.join(work, "setup.txt")
    setup_script(setup, dark)
    with open(os.path.join(work, "api.dat"), "wb") as f:
        f.write(struct.pack("<ii", 4321, choice))
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", PX719_FRAME_STATS=stats, PX719_SETUP_SCRIPT=setup,
               PX719_PLAIN_DRAWING="1" if plain else "0")
    game = subprocess.Popen([os.path.join(bin_dir, "px719")], cwd=work, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.5)
        xdo("mousemove", "512", "341")
        xdo("mousedown", "1")
        time.sleep(0.15)
        xdo("mouseup", "1")
        time.sleep(4.5)  # loading screen
        key("Return")  # NEW GAME
        if players == 2:
            key("Down")
        key("Return")  # ONE or TWO PLAYERS
        time.sleep(1.0)
        sampler = Sampler(game.pid)
        sampler.start()
        end = sampler.t0 + seconds
        held, turn, step = [], 0, 0
        while time.monotonic() < end:
            if step % 12 == 0:  # change the turning direction every 3 s
                for k in held:
                    xdo("keyup", k)
                held = [["Right", "Left"][turn % 2]] + ([["a", "d"][turn % 2]] if players == 2 else [])
                turn += 1
                for k in held:
                    xdo("keydown", k)
            if step % 2 == 0:
                xdo("key", "Control_R")  # player 1 shoots
            if players == 2 and step % 4 == 1:
                xdo("key", "backslash")  # player 2 shoots
            if step % 40 == 20 or step % 40 == 28:
                xdo("key", "p")  # the status panel slides in, and out 2 s later
            step += 1
            time.sleep(0.25)
        figures = sampler.stop()
        for k in held:
            xdo("keyup", k)
        alive = game.poll() is None
    finally:
        if game.poll() is None:
            game.terminate()
            try:
                game.wait(10)
            except subprocess.TimeoutExpired:
                game.kill()
                game.wait()
    figures.update(frame_stats(stats, sampler.t0, sampler.t1))
    figures["ran_to_the_end"] = alive
    return figures


def floor(bin_dir, work, mode, driver, seconds, draws=None, root=None):
    stats = os.path.join(work, f"{mode}_stats.txt")
    cmd = [os.path.join(bin_dir, "framecost_floor_bench"), mode, driver, str(seconds + 2), stats]
    if mode == "replay":
        cmd += [draws, root]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    proc = subprocess.Popen(cmd, cwd=work, env=env)
    time.sleep(1.0)
    sampler = Sampler(proc.pid)
    sampler.start()
    time.sleep(seconds)
    figures = sampler.stop()
    proc.wait()
    figures.update(frame_stats(stats, sampler.t0, sampler.t1))
    return figures


def inner(args):
    driver = ["opengl", "software"][args.choice]
    work = tempfile.mkdtemp(prefix="frame_cost_")
    os.symlink(os.path.join(args.root, "data"), os.path.join(work, "data"))
    result = {"driver": driver, "cases": []}
    result["bare"] = floor(args.bin, work, "bare", driver, args.seconds)
    result["image"] = floor(args.bin, work, "image", driver, args.seconds)
    for name, players, dark in CASES:
        draws = os.path.join(work, f"draws_{players}.txt")
        setup = os.path.join(work, "record_setup.txt")
        setup_script(setup, dark)
        subprocess.run([os.path.join(args.bin, "framecost_record_bench"), str(players), setup, draws],
                       cwd=args.root, check=True, stderr=subprocess.DEVNULL)
        with open(draws) as f:
            count = sum(1 for _ in f)
        case = {"name": name, "draws": count}
        case["game"] = play(args.bin, work, players, dark, args.seconds, args.choice)
        case["plain"] = play(args.bin, work, players, dark, args.seconds, args.choice, plain=True)
        case["replay"] = floor(args.bin, work, "replay", driver, args.seconds, draws, args.root)
        result["cases"].append(case)
    shutil.rmtree(work, ignore_errors=True)
    print(json.dumps(result))


def report(results):
    rows = []
    for r in results:
        for c in r["cases"]:
            rows.append((r["driver"], c["name"], c["draws"], c, r["bare"], r["image"]))
    print()
    print("| back end | case | what | CPU s per s | X server CPU s per s | frames | fps | longest frame | late > 4 ms |")
    print("|---|---|---|---|---|---|---|---|---|")
    for driver, name, draws, c, bare, image in rows:
        for what, f in (("game", c["game"]), ("game, PX719_PLAIN_DRAWING=1", c["plain"]),
                        (f"replay floor ({draws} draws)", c["replay"]), ("bare-present floor", bare),
                        ("one-image floor", image)):
            print(f"| {driver} | {name} | {what} | {f['cpu_per_s']:.3f} | {f.get('xserver_cpu_per_s', float('nan')):.3f} "
                  f"| {f['frames']} | {f['fps']:.2f} | {f['max_gap_ms']:.1f} ms | {f['late']} |")
    print()
    print("| back end | case | game / one image (target <= 1.5) | plain / one image | game / replay | "
          "game / bare | 60 fps, none late |")
    print("|---|---|---|---|---|---|---|")

    def ratio(a, b):
        return a["cpu_per_s"] / b["cpu_per_s"] if b["cpu_per_s"] > 0 else float("inf")

    for driver, name, draws, c, bare, image in rows:
        g = c["game"]
        ok = g["fps"] >= 59.5 and g["late"] == 0 and g.get("ran_to_the_end", True)
        print(f"| {driver} | {name} | {ratio(g, image):.2f} | {ratio(c['plain'], image):.2f} | "
              f"{ratio(g, c['replay']):.2f} | {ratio(g, bare):.2f} | {'yes' if ok else 'NO'} |")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--inner", action="store_true")
    ap.add_argument("--choice", type=int, default=0)
    ap.add_argument("--bin", required=True)
    ap.add_argument("--root", required=True)
    ap.add_argument("--seconds", type=float, default=60)
    ap.add_argument("--json", help="also write the figures here")
    args = ap.parse_args()
    args.bin, args.root = os.path.abspath(args.bin), os.path.abspath(args.root)
    if args.inner:
        inner(args)
        return
    results = []
    for choice in (0, 1):
        out = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", sys.executable, __file__, "--inner",
                              "--choice", str(choice), "--bin", args.bin, "--root", args.root,
                              "--seconds", str(args.seconds)], stdout=subprocess.PIPE, text=True, check=True)
        results.append(json.loads(out.stdout.strip().splitlines()[-1]))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)
    report(results)


if __name__ == "__main__":
    main()
