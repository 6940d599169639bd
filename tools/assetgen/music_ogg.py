"""Encodes a loop to Ogg Vorbis with oggenc so that it joins itself.

A lapped codec smears the last samples when the stream simply stops: the
encoder sees silence after the end. So the head of the loop is appended
after its end before encoding, and the granule position of the last Ogg
page is then set back to the loop length. Decoders drop the samples past
the last granule position, so the file decodes to exactly the loop, and
its last samples were encoded with the music that follows them."""

import os
import shutil
import struct
import subprocess
import tempfile

import numpy as np

# samples of the head appended after the end, the first that works is used
OVERRUNS = (128, 64, 0)


def _crc_table():
    table = []
    for i in range(256):
        r = i << 24
        for _ in range(8):
            r = ((r << 1) ^ 0x04C11DB7) if r & 0x80000000 else (r << 1)
        table.append(r & 0xFFFFFFFF)
    return table


_CRC = _crc_table()


def ogg_crc(data):
    crc = 0
    for b in data:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ _CRC[((crc >> 24) & 0xFF) ^ b]
    return crc


def pages(data):
    """(offset, length, granule) of every Ogg page."""
    out = []
    pos = 0
    while pos < len(data):
        assert data[pos:pos + 4] == b"OggS", "not an Ogg page at %d" % pos
        granule = struct.unpack_from("<q", data, pos + 6)[0]
        segs = data[pos + 26]
        body = sum(data[pos + 27:pos + 27 + segs])
        length = 27 + segs + body
        out.append((pos, length, granule))
        pos += length
    return out


def set_last_granule(data, granule):
    data = bytearray(data)
    pg = pages(bytes(data))
    off, length, last = pg[-1]
    prev = pg[-2][2]
    assert prev <= granule <= last, (prev, granule, last)
    struct.pack_into("<q", data, off + 6, granule)
    struct.pack_into("<I", data, off + 22, 0)
    struct.pack_into("<I", data, off + 22, ogg_crc(bytes(data[off:off + length])))
    return bytes(data)


def wav_bytes(x, rate):
    """16-bit PCM WAV of a (channels, samples) float array."""
    ch = x.shape[0]
    pcm = np.round(np.clip(x, -1, 1).T * 32767).astype("<i2").tobytes()
    head = b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVE"
    head += b"fmt " + struct.pack("<IHHIIHH", 16, 1, ch, rate, rate * 2 * ch, 2 * ch, 16)
    head += b"data" + struct.pack("<I", len(pcm))
    return head + pcm


def _decoded_length(path):
    """Samples per channel that oggdec (libvorbisfile, as the game's mixer)
    decodes from the file, or None without oggdec."""
    oggdec = shutil.which("oggdec")
    if oggdec is None:
        return None
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "check.wav")
        subprocess.run([oggdec, "-Q", "-o", wav, path], check=True)
        with open(wav, "rb") as f:
            data = f.read()
    pos = 12
    channels = 1
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        if kind == b"fmt ":
            channels = struct.unpack_from("<H", data, pos + 10)[0]
        if kind == b"data":
            return size // (2 * channels)
        pos += 8 + size
    return None


def _encode(x, rate, path, serial, quality):
    oggenc = shutil.which("oggenc")
    if oggenc is None:
        raise SystemExit("oggenc (vorbis-tools) is needed to encode the music")
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "loop.wav")
        with open(wav, "wb") as f:
            f.write(wav_bytes(x, rate))
        subprocess.run([oggenc, "-Q", "-q", str(quality), "-s", str(serial), "-o", path, wav],
                       check=True)


def encode_loop(x, rate, path, serial, quality):
    """Writes the loop x (channels, samples) to path. The overrun is kept
    only where the trimmed file decodes to exactly the loop length; the
    last packet of the stream must hold all of it."""
    n = x.shape[1]
    with tempfile.TemporaryDirectory() as tmp:
        for overrun in OVERRUNS:
            ogg = os.path.join(tmp, "loop%d.ogg" % overrun)
            _encode(np.concatenate([x, x[:, :overrun]], axis=1), rate, ogg, serial, quality)
            with open(ogg, "rb") as f:
                data = f.read()
            if overrun:
                data = set_last_granule(data, n)
                with open(ogg, "wb") as f:
                    f.write(data)
                if _decoded_length(ogg) != n:
                    continue
            break
    with open(path, "wb") as f:
        f.write(data)
