"""Small synthesis toolkit shared by the sound effects and the music:
oscillators driven by frequency curves, FIR filters (fixed and swept),
envelopes, echoes, normalisation and fades. Everything is numpy, float64,
deterministic."""

import numpy as np

TAU = 2.0 * np.pi


def times(n, rate):
    return np.arange(n, dtype=np.float64) / rate


def curve(n, points):
    """A piecewise-linear curve over n samples through (fraction, value)
    points, fraction 0..1 of the length."""
    xs = np.array([p[0] for p in points], dtype=np.float64) * max(n - 1, 1)
    ys = np.array([p[1] for p in points], dtype=np.float64)
    return np.interp(np.arange(n, dtype=np.float64), xs, ys)


def phase_of(freq, rate, start=0.0):
    """Phase in radians of an oscillator following the frequency array."""
    return start + TAU * np.cumsum(freq) / rate


def harmonics(freq, rate, amps, phase=None):
    """Band-limited sum of harmonics k = 1..len(amps) with amplitudes amps,
    each faded out as it nears the Nyquist frequency."""
    ph = phase_of(freq, rate) if phase is None else phase
    out = np.zeros_like(ph)
    nyq = rate / 2.0
    for k, a in enumerate(amps, 1):
        if a == 0:
            continue
        fk = freq * k
        gate = np.clip((0.9 * nyq - fk) / (0.15 * nyq), 0.0, 1.0)
        if not gate.any():
            break
        out += a * gate * np.sin(k * ph)
    return out


def saw(freq, rate, count=40, phase=None):
    return harmonics(freq, rate, [1.0 / k for k in range(1, count + 1)], phase)


def square(freq, rate, count=40, phase=None):
    return harmonics(freq, rate, [(1.0 / k if k % 2 else 0.0) for k in range(1, count + 1)], phase)


def sine(freq, rate, phase=None):
    ph = phase_of(freq, rate) if phase is None else phase
    return np.sin(ph)


def noise(n, rng):
    return rng.standard_normal(n)


# ---- filters -------------------------------------------------------------

def sinc_lowpass_kernel(cutoff, rate, taps=255):
    taps |= 1
    m = np.arange(taps) - taps // 2
    fc = min(cutoff / rate, 0.499)
    h = 2 * fc * np.sinc(2 * fc * m) * np.blackman(taps)
    return h / h.sum()


def convolve(x, h):
    """Linear convolution, same length and alignment as x (centred kernel)."""
    n = len(x) + len(h) - 1
    size = 1 << (n - 1).bit_length()
    y = np.fft.irfft(np.fft.rfft(x, size) * np.fft.rfft(h, size), size)[:n]
    start = len(h) // 2
    return y[start:start + len(x)]


def lowpass(x, cutoff, rate, taps=255):
    return convolve(x, sinc_lowpass_kernel(cutoff, rate, taps))


def highpass(x, cutoff, rate, taps=255):
    return x - lowpass(x, cutoff, rate, taps)


def bandpass(x, lo, hi, rate, taps=255):
    return lowpass(x, hi, rate, taps) - lowpass(x, lo, rate, taps)


def swept(x, rate, cutoff_at, mode="low", block=1024, taps=255, width=0.3):
    """A filter whose cutoff follows cutoff_at(t) (t in seconds), applied
    block by block with Hann-windowed overlap-add. mode "low" or "band"
    (a band of +-width around the cutoff)."""
    n = len(x)
    taps |= 1
    hop = block // 2
    win = np.hanning(block + 1)[:block]
    lead = block + taps
    pad = np.concatenate([np.zeros(lead), x, np.zeros(lead)])
    out = np.zeros_like(pad)
    for start in range(lead - block, lead + n, hop):
        seg = pad[start:start + block] * win
        t = (start + block / 2 - lead) / rate
        fc = max(30.0, float(cutoff_at(max(t, 0.0))))
        if mode == "low":
            h = sinc_lowpass_kernel(fc, rate, taps)
        else:
            h = sinc_lowpass_kernel(fc * (1 + width), rate, taps) - \
                sinc_lowpass_kernel(fc * (1 - width), rate, taps)
        y = np.convolve(seg, h)
        lo = start - taps // 2
        out[lo:lo + len(y)] += y
    # periodic Hann windows at half overlap sum to one
    return out[lead:lead + n]


# ---- envelopes and shaping ------------------------------------------------

def decay(n, rate, tau, delay=0.0):
    """exp(-(t - delay) / tau) after the delay, 0 before it."""
    t = times(n, rate) - delay
    return np.where(t >= 0, np.exp(-np.maximum(t, 0) / tau), 0.0)


def attack_decay(n, rate, attack, tau, delay=0.0):
    t = times(n, rate) - delay
    rise = np.clip(t / max(attack, 1e-6), 0.0, 1.0)
    fall = np.exp(-np.maximum(t - attack, 0.0) / tau)
    return np.where(t >= 0, rise * fall, 0.0)


def smooth_hump(n, rate, start, length):
    """A raised-cosine bump from start to start + length seconds."""
    t = (times(n, rate) - start) / length
    return np.where((t >= 0) & (t <= 1), 0.5 - 0.5 * np.cos(TAU * np.clip(t, 0, 1)), 0.0)


def echoes(x, rate, delays, gains):
    y = x.copy()
    for d, g in zip(delays, gains):
        k = int(round(d * rate))
        if 0 < k < len(x):
            y[k:] += g * x[:-k]
    return y


def fades(x, rate, fade_in=0.003, fade_out=0.01):
    """Short raised-cosine fades so the sound starts and ends at silence."""
    y = x.copy()
    a = max(1, int(fade_in * rate))
    b = max(1, int(fade_out * rate))
    a, b = min(a, len(y)), min(b, len(y))
    y[:a] *= 0.5 - 0.5 * np.cos(np.pi * np.arange(a) / a)
    y[len(y) - b:] *= 0.5 + 0.5 * np.cos(np.pi * (np.arange(b) + 1) / b)
    return y


def normalise(x, peak_db=-1.0):
    peak = np.max(np.abs(x))
    if peak == 0:
        return x
    return x * (10 ** (peak_db / 20.0) / peak)


def soft_clip(x, drive=1.0):
    return np.tanh(drive * x) / np.tanh(drive)
