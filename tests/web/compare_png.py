#!/usr/bin/env python3
"""Compares a region of two same-sized PNG pictures as the Windows build's
test does: a pixel differs when a colour channel differs by more than 12.
Prints "DIFFERING COMPARED".

usage: compare_png.py A B X Y W H [LEAVE_X LEAVE_Y LEAVE_W LEAVE_H]"""
import sys

from PIL import Image

TOLERANCE = 12


def main():
    a = Image.open(sys.argv[1]).convert("RGB")
    b = Image.open(sys.argv[2]).convert("RGB")
    if a.size != b.size:
        sys.exit(f"sizes differ: {a.size} {b.size}")
    x, y, w, h = (int(v) for v in sys.argv[3:7])
    leave = tuple(int(v) for v in sys.argv[7:11]) if len(sys.argv) > 7 else None
    pa, pb = a.load(), b.load()
    compared = differing = 0
    for j in range(y, min(y + h, a.size[1])):
        for i in range(x, min(x + w, a.size[0])):
            if leave and leave[0] <= i < leave[0] + leave[2] and leave[1] <= j < leave[1] + leave[3]:
                continue
            compared += 1
            if any(abs(u - v) > TOLERANCE for u, v in zip(pa[i, j], pb[i, j])):
                differing += 1
    print(differing, compared)


if __name__ == "__main__":
    main()
