"""Writes PNG and WAV files of an exact byte count.

A PNG is encoded as small as zlib makes it, then padded with one private
ancillary chunk ("pxPd") up to the wanted size. A WAV is a 44-byte PCM header
plus its samples; the sample count follows from the byte count."""

import struct
import zlib

import numpy as np

PAD_CHUNK = b"pxPd"


def _chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def _paeth_filtered(raw, bpp):
    """Applies the PNG filter per row that gives the smallest sum of bytes."""
    h, stride = raw.shape
    out = bytearray()
    prev = np.zeros(stride, dtype=np.int16)
    for y in range(h):
        row = raw[y].astype(np.int16)
        left = np.concatenate([np.zeros(bpp, np.int16), row[:-bpp]])
        upleft = np.concatenate([np.zeros(bpp, np.int16), prev[:-bpp]])
        cands = []
        cands.append((0, row))
        cands.append((1, (row - left) & 0xFF))
        cands.append((2, (row - prev) & 0xFF))
        cands.append((3, (row - ((left + prev) >> 1)) & 0xFF))
        p = left + prev - upleft
        pa, pb, pc = np.abs(p - left), np.abs(p - prev), np.abs(p - upleft)
        pred = np.where((pa <= pb) & (pa <= pc), left, np.where(pb <= pc, prev, upleft))
        cands.append((4, (row - pred) & 0xFF))
        best = min(cands, key=lambda c: int(np.minimum(c[1], 256 - c[1]).sum()))
        out.append(best[0])
        out += best[1].astype(np.uint8).tobytes()
        prev = row
    return bytes(out)


def encode_png(pixels, palette=None):
    """pixels: HxWx3 (RGB), HxWx4 (RGBA) uint8, or HxW indices with a palette
    (list of (r, g, b)). Returns the smallest of a few encodings."""
    pixels = np.ascontiguousarray(pixels, dtype=np.uint8)
    if palette is not None:
        h, w = pixels.shape
        ctype, bpp = 3, 1
    else:
        h, w, ch = pixels.shape
        ctype, bpp = {3: (2, 3), 4: (6, 4)}[ch]
    raw = pixels.reshape(h, -1)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, ctype, 0, 0, 0)
    head = b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", ihdr)
    if palette is not None:
        head += _chunk(b"PLTE", b"".join(struct.pack("BBB", *c) for c in palette))
    streams = [_paeth_filtered(raw, bpp)]
    for f in (0, 1, 2):
        streams.append(b"".join(bytes([f]) + _filter_row(raw, y, f, bpp) for y in range(h)))
    best = min((zlib.compress(s, 9) for s in streams), key=len)
    return head, _chunk(b"IDAT", best), _chunk(b"IEND", b"")


def _filter_row(raw, y, f, bpp):
    row = raw[y].astype(np.int16)
    if f == 0:
        return row.astype(np.uint8).tobytes()
    if f == 1:
        left = np.concatenate([np.zeros(bpp, np.int16), row[:-bpp]])
        return ((row - left) & 0xFF).astype(np.uint8).tobytes()
    prev = raw[y - 1].astype(np.int16) if y > 0 else np.zeros_like(row)
    return ((row - prev) & 0xFF).astype(np.uint8).tobytes()


class TooLarge(Exception):
    pass


def png_bytes(pixels, size, palette=None):
    """The PNG of `pixels`, padded to exactly `size` bytes. Raises TooLarge
    (with the natural size) when the picture does not fit."""
    head, idat, iend = encode_png(pixels, palette)
    natural = len(head) + len(idat) + len(iend)
    if natural == size:
        return head + idat + iend
    if natural + 12 > size:
        raise TooLarge("%d bytes needed, %d allowed" % (natural, size))
    pad = _chunk(PAD_CHUNK, b"\0" * (size - natural - 12))
    return head + idat + pad + iend


def natural_png_size(pixels, palette=None):
    return sum(len(c) for c in encode_png(pixels, palette))


def write_png(path, pixels, size, palette=None):
    data = png_bytes(pixels, size, palette)
    with open(path, "wb") as f:
        f.write(data)


def wav_bytes(samples, rate, bits, size):
    """samples: float array in -1..1, cut or zero-padded to fit `size`."""
    count = (size - 44) // (bits // 8)
    s = np.zeros(count, dtype=np.float64)
    n = min(count, len(samples))
    s[:n] = samples[:n]
    s = np.clip(s, -1.0, 1.0)
    if bits == 16:
        data = np.round(s * 32767).astype("<i2").tobytes()
    else:
        data = np.round(s * 127 + 128).astype(np.uint8).tobytes()
    block = bits // 8
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * block, block, bits)
    header += b"data" + struct.pack("<I", len(data))
    out = header + data
    assert len(out) == size, (len(out), size)
    return out


def write_wav(path, samples, rate, bits, size):
    with open(path, "wb") as f:
        f.write(wav_bytes(samples, rate, bits, size))
