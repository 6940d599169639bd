#!/usr/bin/env python3
"""Packs PNG pictures into one Windows .ico file, each stored as PNG.

    make_ico.py OUT.ico IMAGE.png...

Windows (Vista and later) reads PNG-compressed icon entries at any size, so
the pictures go in unchanged, smallest first."""
import struct
import sys

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
MAX_SIDE = 256  # an icon entry stores 1..256, with 0 meaning 256


def png_size(data, name):
    if data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        sys.exit(f"make_ico: {name} is not a PNG file")
    width, height = struct.unpack(">II", data[16:24])
    if not (1 <= width <= MAX_SIDE and 1 <= height <= MAX_SIDE):
        sys.exit(f"make_ico: {name} is {width} x {height}; icons are at most {MAX_SIDE} x {MAX_SIDE}")
    return width, height


def pack(images):
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, blobs = b"", b""
    for (width, height), data in images:
        entries += struct.pack("<BBBBHHII", width % MAX_SIDE, height % MAX_SIDE, 0, 0, 1, 32, len(data), offset)
        blobs += data
        offset += len(data)
    return header + entries + blobs


def main(argv):
    if len(argv) < 3:
        sys.exit("usage: make_ico.py OUT.ico IMAGE.png...")
    images = []
    for name in argv[2:]:
        with open(name, "rb") as f:
            data = f.read()
        images.append((png_size(data, name), data))
    images.sort(key=lambda image: image[0])
    with open(argv[1], "wb") as f:
        f.write(pack(images))


if __name__ == "__main__":
    main(sys.argv)
