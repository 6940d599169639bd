"""Instruments and mixing for the music tracks. A track is rendered into a
loop buffer of a fixed length; notes that ring past the end are wrapped
onto the start, and the reverb is a circular convolution, so the last
sample flows into the first and the file loops without a seam."""

import numpy as np

import sound_dsp as dsp

RATE = 44100
TABLE = 4096
A4 = 440.0

NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    """'A4', 'C#3', 'Bb2' -> MIDI note number."""
    letter, rest = name[0], name[1:]
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + NOTE_INDEX[letter] + shift


def hz(note):
    m = midi(note) if isinstance(note, str) else note
    return A4 * 2 ** ((m - 69) / 12.0)


_tables = {}


def wavetable(shape, freq):
    """A single cycle of a band-limited wave, harmonics kept below 18 kHz."""
    top = max(1, min(64, int(18000 / max(freq, 1.0))))
    key = (shape, top)
    if key not in _tables:
        ph = dsp.TAU * np.arange(TABLE) / TABLE
        w = np.zeros(TABLE)
        for k in range(1, top + 1):
            if shape == "saw":
                a = 1.0 / k
            elif shape == "square":
                a = 1.0 / k if k % 2 else 0.0
            elif shape == "tri":
                a = (1.0 / (k * k)) * (1 if (k // 2) % 2 == 0 else -1) if k % 2 else 0.0
            elif shape == "organ":
                a = {1: 1.0, 2: 0.5, 3: 0.3, 4: 0.2, 6: 0.1, 8: 0.08}.get(k, 0.0)
            else:
                a = 1.0 if k == 1 else 0.0
            w += a * np.sin(k * ph)
        _tables[key] = np.append(w / np.max(np.abs(w)), w[0] / np.max(np.abs(w)))
    return _tables[key]


def osc(shape, freq, n, phase0=0.0, vibrato=None):
    """n samples of a table oscillator at freq (a number or an array)."""
    f = np.full(n, float(freq)) if np.isscalar(freq) else freq
    if vibrato is not None:
        f = f * vibrato
    base = float(np.mean(f))
    table = wavetable(shape, base)
    ph = (phase0 + np.cumsum(f) / RATE) % 1.0
    idx = ph * TABLE
    i = idx.astype(np.int64)
    frac = idx - i
    return table[i] * (1 - frac) + table[i + 1] * frac


def adsr(n, attack, decay_s, sustain, release, hold):
    """An envelope over n samples: attack, decay to sustain, hold for
    `hold` seconds from the start, then release."""
    t = np.arange(n) / RATE
    env = np.where(t < attack, t / max(attack, 1e-6),
                   sustain + (1 - sustain) * np.exp(-(t - attack) / max(decay_s, 1e-6)))
    rel = np.clip(1 - (t - hold) / max(release, 1e-6), 0, 1)
    rel = np.where(t > hold, rel ** 2, 1.0)
    return env * rel


class Loop:
    """A stereo loop buffer of `length` samples with an overflow tail."""

    def __init__(self, length, tail_seconds=8.0):
        self.n = length
        self.buf = np.zeros((2, length + int(tail_seconds * RATE)))
        self.send = np.zeros_like(self.buf)   # reverb send

    def add(self, start, mono, gain=1.0, pan=0.0, verb=0.2):
        """Mixes a mono sound at sample `start`, panned -1..1, with a share
        sent to the reverb. Sounds that start past the end wrap round."""
        start = int(start) % self.n
        end = start + len(mono)
        if end > self.buf.shape[1]:
            mono = mono[:self.buf.shape[1] - start]
            end = self.buf.shape[1]
        left = gain * np.sqrt(0.5 * (1 - pan))
        right = gain * np.sqrt(0.5 * (1 + pan))
        self.buf[0, start:end] += left * mono
        self.buf[1, start:end] += right * mono
        self.send[0, start:end] += verb * left * mono
        self.send[1, start:end] += verb * right * mono

    def add_stereo(self, start, left, right, gain=1.0, verb=0.2):
        start = int(start) % self.n
        end = min(start + len(left), self.buf.shape[1])
        k = end - start
        self.buf[0, start:end] += gain * left[:k]
        self.buf[1, start:end] += gain * right[:k]
        self.send[0, start:end] += verb * gain * left[:k]
        self.send[1, start:end] += verb * gain * right[:k]

    def wrapped(self, x):
        out = x[:, :self.n].copy()
        tail = x[:, self.n:]
        k = 0
        while k < tail.shape[1]:
            m = min(self.n, tail.shape[1] - k)
            out[:, :m] += tail[:, k:k + m]
            k += m
        return out

    def render(self, reverb_seconds=3.0, rng=None, peak_db=-3.0):
        dry = self.wrapped(self.buf)
        send = self.wrapped(self.send)
        wet = np.zeros_like(dry)
        if rng is not None:
            for ch in range(2):
                wet[ch] = circular_reverb(send[ch], reverb_seconds, rng)
        mix = dry + wet
        return dsp.normalise(mix, peak_db)


def circular_reverb(x, seconds, rng, damping=4500.0):
    """Convolves the loop with a decaying, darkening noise tail, circularly:
    what rings past the end of the loop sounds at its start."""
    n = len(x)
    m = int(seconds * RATE)
    t = np.arange(m) / RATE
    ir = rng.standard_normal(m) * np.exp(-t * 6.9 / seconds)
    ir = dsp.lowpass(ir, damping, RATE, 127)
    ir[:int(0.012 * RATE)] *= np.linspace(0, 1, int(0.012 * RATE))
    ir /= np.sqrt(np.sum(ir ** 2))
    h = np.zeros(n)
    h[:m] = ir
    return np.fft.irfft(np.fft.rfft(x) * np.fft.rfft(h), n)


def circular_filter(x, lo, hi):
    """A band-pass over the whole loop by FFT, seamless by construction."""
    n = len(x)
    f = np.fft.rfftfreq(n, 1.0 / RATE)
    gain = np.clip((f - lo * 0.7) / (lo * 0.3 + 1e-9), 0, 1) * np.clip((hi * 1.3 - f) / (hi * 0.3), 0, 1)
    return np.fft.irfft(np.fft.rfft(x) * gain, n)


def loop_lfo(n, cycles, phase=0.0):
    """A sine that completes a whole number of cycles over the loop."""
    return np.sin(dsp.TAU * (cycles * np.arange(n) / n + phase))


def loop_freq(freq, n):
    """The nearest frequency that fits a whole number of cycles into the
    loop, so a drone joins itself at the seam."""
    cycles = max(1, round(freq * n / RATE))
    return cycles * RATE / float(n)


# ---- instruments --------------------------------------------------------------

def pad_note(freq, seconds, rng, bright=1800.0, detune=0.006, attack=1.5, release=2.5):
    """A slow detuned-saw pad voice, low-passed, stereo."""
    n = int((seconds + release) * RATE)
    env = adsr(n, attack, 2.0, 0.8, release, seconds)
    out = []
    for ch in range(2):
        x = np.zeros(n)
        for k, d in enumerate((-detune, 0.0, detune)):
            f = freq * (1 + d + (0.0015 if ch else -0.0015) * (k - 1))
            x += osc("saw", f, n, phase0=float(rng.random()))
        x = dsp.lowpass(x, bright, RATE, 255)
        out.append(x * env / 3.0)
    return out


def drone(freq, n, shape="sine"):
    return osc(shape, loop_freq(freq, n), n)


def pluck(freq, seconds, cutoff=2500.0, shape="saw", tau=0.25):
    n = int(seconds * RATE)
    x = osc(shape, freq, n)
    env = adsr(n, 0.004, tau, 0.0, 0.05, seconds - 0.05)
    x = dsp.swept(x, RATE, lambda s: 200 + cutoff * np.exp(-s / tau), mode="low", block=512, taps=127)
    return x * env


def bell(freq, seconds, rng):
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    x = np.zeros(n)
    for ratio, amp, tau in ((1.0, 1.0, 1.6), (2.01, 0.5, 0.9), (2.76, 0.35, 0.6),
                            (4.07, 0.2, 0.35), (5.43, 0.12, 0.2)):
        x += amp * np.sin(dsp.TAU * freq * ratio * t + rng.random() * 6) * np.exp(-t / tau)
    x *= np.clip(t / 0.003, 0, 1)
    return dsp.fades(x, RATE, 0.001, 0.05)


def kick(seconds=0.45):
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    f = 44 + 110 * np.exp(-t / 0.035)
    x = np.sin(dsp.TAU * np.cumsum(f) / RATE) * np.exp(-t / 0.18)
    x += 0.3 * np.sin(dsp.TAU * 1800 * t) * np.exp(-t / 0.003)
    return dsp.fades(np.tanh(1.6 * x), RATE, 0.0005, 0.03)


def snare(rng, seconds=0.35):
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    body = np.sin(dsp.TAU * 185 * t) * np.exp(-t / 0.05)
    rattle = dsp.bandpass(rng.standard_normal(n), 1200, 7500, RATE, 127) * np.exp(-t / 0.09)
    return dsp.fades(0.6 * body + 1.4 * rattle, RATE, 0.0005, 0.03)


def hat(rng, seconds=0.06, tau=0.018):
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    x = dsp.highpass(rng.standard_normal(n), 7000, RATE, 127) * np.exp(-t / tau)
    return dsp.fades(x, RATE, 0.0003, 0.01)


def clank(rng, seconds=0.9, pitch=1.0):
    """A metallic hit: inharmonic partials of a struck plate."""
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    x = np.zeros(n)
    for ratio, amp, tau in ((1.0, 1.0, 0.35), (1.59, 0.8, 0.25), (2.14, 0.6, 0.2),
                            (2.92, 0.5, 0.15), (3.6, 0.4, 0.1), (4.7, 0.3, 0.07)):
        x += amp * np.sin(dsp.TAU * 310 * pitch * ratio * t + rng.random() * 6) * np.exp(-t / tau)
    x += dsp.bandpass(rng.standard_normal(n), 800, 5000, RATE, 127) * np.exp(-t / 0.01)
    return dsp.fades(x, RATE, 0.0005, 0.05)


def tom(freq, seconds=0.5):
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    f = freq * (1 + 0.6 * np.exp(-t / 0.04))
    x = np.sin(dsp.TAU * np.cumsum(f) / RATE) * np.exp(-t / 0.16)
    return dsp.fades(x, RATE, 0.0005, 0.03)


def boom(rng, seconds=4.0):
    """A distant, deep impact somewhere in the station."""
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    x = dsp.lowpass(rng.standard_normal(n), 120, RATE, 511) * np.exp(-t / 0.9) * 6
    x += np.sin(dsp.TAU * 38 * t) * np.exp(-t / 1.2)
    x *= np.clip(t / 0.02, 0, 1)
    return dsp.fades(x, RATE, 0.001, 0.3)
