#!/usr/bin/python3
"""Generates every embedded picture and sound, the station map and the two
music tracks into data/, deterministically: the same command writes the same
bytes. Usage: assetgen.py [--out DIR] [PART...] with PART one of
ui, creatures, sounds, music, map, icons (all by default)."""

import argparse
import importlib
import os
import sys

PARTS = {
    "ui": "ui_art",             # launcher, fonts, menus, frames, HUD, walls
    "creatures": "creature_art",  # occupants, effects, faces, title
    "sounds": "sounds",
    "music": "music",
    "map": "station_map",
    "icons": "icons",           # application icons for the desktop and installers
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "data"))
    ap.add_argument("parts", nargs="*", default=list(PARTS))
    args = ap.parse_args()
    out = os.path.abspath(args.out)
    for sub in ("gfx", "sfx", "music"):
        os.makedirs(os.path.join(out, sub), exist_ok=True)
    for part in args.parts:
        module = importlib.import_module(PARTS[part])
        module.generate(out)
        print("generated", part)


if __name__ == "__main__":
    main()
