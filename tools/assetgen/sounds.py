"""The 19 sound effects, synthesised to the catalogue's rate, depth and
byte count: data/sfx/*.wav. Each effect is normalised to about -1 dBFS and
gets short fades so it starts and ends at silence."""

import os

import numpy as np

import catalogue
import pngout
import sound_dsp as dsp

PEAK_DB = -1.0


def _count(name):
    rate, bits, size = catalogue.SOUNDS[name]
    return (size - 44) // (bits // 8), rate


# ---- menu and panel -------------------------------------------------------

def tick(n, rate, rng):
    """A short dry click: a bright transient and a tiny resonant knock."""
    t = dsp.times(n, rate)
    click = dsp.highpass(dsp.noise(n, rng), 2500, rate) * dsp.decay(n, rate, 0.0012)
    knock = np.sin(dsp.TAU * 1850 * t) * dsp.attack_decay(n, rate, 0.0004, 0.006)
    body = np.sin(dsp.TAU * 620 * t) * dsp.attack_decay(n, rate, 0.0008, 0.012) * 0.35
    return click * 0.6 + knock + body


def _hiss(n, rate, rng, lo, hi):
    return dsp.bandpass(dsp.noise(n, rng), lo, hi, rate)


def pausein(n, rate, rng):
    """The blast doors slide shut: a rising hydraulic whine and hiss over a
    rumbling slide, then a heavy clunk as the halves meet."""
    t = dsp.times(n, rate)
    dur = n / rate
    meet = dur * 0.72
    slide_env = dsp.curve(n, [(0, 0), (0.05, 0.7), (0.6, 1.0), (0.72, 0.9), (0.76, 0.0), (1, 0)])
    hiss = dsp.swept(dsp.noise(n, rng), rate, lambda s: 900 + 2600 * min(s / meet, 1.0),
                     mode="band", width=0.35) * slide_env * 0.55
    whine_f = 140 + 120 * np.clip(t / meet, 0, 1) ** 0.7
    whine = dsp.saw(whine_f, rate, 12) * slide_env * 0.35
    rumble = dsp.lowpass(dsp.noise(n, rng), 180, rate) * slide_env * 2.2
    clunk_env = dsp.attack_decay(n, rate, 0.002, 0.09, delay=meet)
    clunk = (np.sin(dsp.TAU * 62 * (t - meet)) + 0.5 * np.sin(dsp.TAU * 97 * (t - meet))) * clunk_env
    clank = dsp.bandpass(dsp.noise(n, rng), 300, 2400, rate) * dsp.decay(n, rate, 0.025, meet) * 1.2
    ring = np.sin(dsp.TAU * 410 * t) * dsp.decay(n, rate, 0.18, meet) * 0.12
    return hiss + whine + rumble + 1.4 * clunk + clank + ring


def pauseout(n, rate, rng):
    """The doors unlatch with a knock and a pneumatic release, then slide
    open with a falling whine."""
    t = dsp.times(n, rate)
    dur = n / rate
    knock = np.sin(dsp.TAU * 85 * t) * dsp.attack_decay(n, rate, 0.002, 0.05)
    latch = dsp.bandpass(dsp.noise(n, rng), 500, 3000, rate) * dsp.decay(n, rate, 0.015)
    release = _hiss(n, rate, rng, 2500, 7500) * dsp.attack_decay(n, rate, 0.01, 0.12, 0.03) * 0.9
    slide_env = dsp.curve(n, [(0, 0), (0.08, 0.0), (0.16, 0.9), (0.75, 0.6), (1, 0)])
    whine_f = 260 - 130 * np.clip(t / dur, 0, 1)
    whine = dsp.saw(whine_f, rate, 10) * slide_env * 0.3
    hiss = dsp.swept(dsp.noise(n, rng), rate, lambda s: 3000 - 2000 * min(s / dur, 1.0),
                     mode="band", width=0.3) * slide_env * 0.45
    rumble = dsp.lowpass(dsp.noise(n, rng), 160, rate) * slide_env * 1.8
    return 1.2 * knock + latch + release + whine + hiss + rumble


# ---- shots -----------------------------------------------------------------

def _shot(n, rate, rng, thump_hz, crack_lo, tail_tau, tail_cut, ring_hz, ring_amp, grit):
    t = dsp.times(n, rate)
    crack = dsp.highpass(dsp.noise(n, rng), crack_lo, rate) * dsp.attack_decay(n, rate, 0.0005, 0.008)
    f = thump_hz * (1 + 2.5 * np.exp(-t / 0.012))
    thump = np.sin(dsp.phase_of(f, rate)) * dsp.attack_decay(n, rate, 0.001, 0.06)
    body = dsp.lowpass(dsp.noise(n, rng), 1800, rate) * dsp.attack_decay(n, rate, 0.001, 0.035) * 2.0
    tail = dsp.swept(dsp.noise(n, rng), rate, lambda s: tail_cut * np.exp(-s / 0.35) + 250,
                     mode="low") * dsp.attack_decay(n, rate, 0.004, tail_tau) * 1.1
    ring = np.sin(dsp.TAU * ring_hz * t) * dsp.attack_decay(n, rate, 0.001, 0.12) * ring_amp
    x = 0.9 * crack + 1.3 * thump + body + tail + ring
    # the room answers: two short slaps off the walls
    x = dsp.echoes(x, rate, [0.043, 0.091, 0.155], [0.32, 0.2, 0.11])
    if grit:
        x = dsp.soft_clip(x / np.max(np.abs(x)) * grit, 1.0)
    return x


def shoot_1(n, rate, rng):
    return _shot(n, rate, rng, 95, 2500, 0.16, 6000, 1450, 0.05, 1.6)


def shoot_2(n, rate, rng):
    """Lower and rounder, with a metallic ring of the barrel."""
    return _shot(n, rate, rng, 72, 1800, 0.2, 4200, 2230, 0.16, 1.4)


def shoot_3(n, rate, rng):
    """A dirtier, driven crack (the 8-bit variant)."""
    return _shot(n, rate, rng, 120, 3200, 0.13, 7000, 980, 0.04, 2.5)


# ---- creatures ---------------------------------------------------------------

def _screech(n, rate, rng, f_points, amps, vib_hz, vib_depth, rough, formants, env_points):
    t = dsp.times(n, rate)
    f = dsp.curve(n, f_points)
    wobble = 1 + vib_depth * np.sin(dsp.TAU * vib_hz * t + 1.3 * np.sin(dsp.TAU * 0.7 * vib_hz * t))
    jitter = 1 + rough * dsp.lowpass(dsp.noise(n, rng), 40, rate) * 3
    freq = f * wobble * jitter
    tone = dsp.harmonics(freq, rate, amps)
    hiss = dsp.highpass(dsp.noise(n, rng), 2000, rate) * rough * 2.0
    src = tone + hiss
    out = np.zeros(n)
    for lo, hi, g in formants:
        out += g * dsp.bandpass(src, lo, hi, rate)
    return out * dsp.curve(n, env_points)


def attack_1(n, rate, rng):
    """Warrior: a rasping scream that rises, holds and cracks."""
    amps = [1, 0.8, 0.7, 0.6, 0.55, 0.4, 0.35, 0.3, 0.25, 0.2, 0.18, 0.15, 0.12, 0.1]
    x = _screech(n, rate, rng, [(0, 380), (0.12, 820), (0.45, 760), (0.7, 900), (1, 520)], amps,
                 7.5, 0.04, 0.08, [(600, 1500, 1.0), (2200, 3600, 0.8), (4000, 7000, 0.35)],
                 [(0, 0), (0.04, 1), (0.55, 0.85), (0.8, 0.5), (1, 0)])
    return dsp.lowpass(dsp.soft_clip(x / np.max(np.abs(x)) * 1.8, 1.0), 9000, rate)


def attack_2(n, rate, rng):
    """Hugger: a high chittering squeal in quick bursts."""
    t = dsp.times(n, rate)
    amps = [1, 0.5, 0.35, 0.2, 0.12]
    x = _screech(n, rate, rng, [(0, 1900), (0.3, 2600), (0.7, 2300), (1, 1500)], amps,
                 11, 0.06, 0.06, [(1200, 5000, 1.0)],
                 [(0, 0), (0.03, 1), (0.7, 0.8), (1, 0)])
    chatter = 0.55 + 0.45 * np.sign(np.sin(dsp.TAU * 23 * t + 2 * np.sin(dsp.TAU * 3 * t)))
    chatter = dsp.lowpass(chatter, 300, rate)
    return x * chatter


def attack_3(n, rate, rng):
    """Queen: a deep roar under a piercing screech, long and swelling."""
    t = dsp.times(n, rate)
    roar_f = dsp.curve(n, [(0, 70), (0.2, 105), (0.7, 95), (1, 60)])
    roar = dsp.saw(roar_f * (1 + 0.03 * np.sin(dsp.TAU * 5 * t)), rate, 60)
    roar = dsp.lowpass(roar + 0.6 * dsp.lowpass(dsp.noise(n, rng), 600, rate), 1400, rate)
    amps = [1, 0.7, 0.6, 0.5, 0.4, 0.3, 0.25, 0.2]
    scream = _screech(n, rate, rng, [(0, 500), (0.25, 1150), (0.6, 1050), (1, 700)], amps,
                      6, 0.05, 0.1, [(800, 2000, 1.0), (2600, 4200, 0.7)],
                      [(0, 0), (0.15, 0.3), (0.35, 1), (0.8, 0.8), (1, 0)])
    env = dsp.curve(n, [(0, 0), (0.06, 1), (0.75, 0.9), (1, 0)])
    x = 1.3 * roar / np.max(np.abs(roar)) * env + scream / np.max(np.abs(scream))
    return dsp.soft_clip(x * 1.2, 1.0)


def _gurgle(n, rate, rng, lo, hi, rate_hz):
    """Wet bubbling: band-limited noise chopped by a random slow gate."""
    gate = np.clip(dsp.lowpass(dsp.noise(n, rng), rate_hz, rate, 511) * 6, 0, 1)
    return dsp.bandpass(dsp.noise(n, rng), lo, hi, rate) * gate


def death_1(n, rate, rng):
    """Warrior: a shriek that chokes off into a gurgle."""
    amps = [1, 0.9, 0.6, 0.5, 0.4, 0.3, 0.2, 0.15, 0.1]
    x = _screech(n, rate, rng, [(0, 1100), (0.1, 1300), (0.5, 700), (1, 260)], amps,
                 13, 0.07, 0.12, [(500, 1600, 1.0), (2000, 3800, 0.6)],
                 [(0, 0), (0.03, 1), (0.4, 0.7), (0.75, 0.2), (1, 0)])
    g = _gurgle(n, rate, rng, 200, 1200, 25) * dsp.curve(n, [(0, 0), (0.25, 0.2), (0.55, 0.7), (1, 0)])
    return x / np.max(np.abs(x)) + 0.8 * g / np.max(np.abs(g))


def death_2(n, rate, rng):
    """Hugger: a short squeal dropping away, with a wet pop."""
    t = dsp.times(n, rate)
    amps = [1, 0.5, 0.3, 0.15]
    x = _screech(n, rate, rng, [(0, 2800), (0.15, 3000), (1, 700)], amps,
                 17, 0.08, 0.08, [(900, 5500, 1.0)],
                 [(0, 0), (0.02, 1), (0.5, 0.5), (1, 0)])
    pop = np.sin(dsp.TAU * 140 * t) * dsp.attack_decay(n, rate, 0.002, 0.04, 0.05)
    g = _gurgle(n, rate, rng, 300, 1800, 35) * dsp.curve(n, [(0, 0), (0.2, 0.5), (0.6, 0.5), (1, 0)])
    return x / np.max(np.abs(x)) + 0.7 * pop + 0.6 * g / np.max(np.abs(g))


def death_3(n, rate, rng):
    """Queen: a long descending wail over a collapsing roar (11 kHz, 8-bit)."""
    t = dsp.times(n, rate)
    amps = [1, 0.8, 0.6, 0.45, 0.3, 0.2]
    wail = _screech(n, rate, rng, [(0, 900), (0.1, 1000), (0.6, 480), (1, 180)], amps,
                    5, 0.06, 0.1, [(350, 1400, 1.0), (1700, 3200, 0.6)],
                    [(0, 0), (0.04, 1), (0.5, 0.75), (0.85, 0.25), (1, 0)])
    roar_f = dsp.curve(n, [(0, 95), (1, 40)])
    roar = dsp.lowpass(dsp.saw(roar_f, rate, 40) + 0.5 * dsp.noise(n, rng), 700, rate)
    roar *= dsp.curve(n, [(0, 0), (0.05, 1), (0.7, 0.6), (1, 0)])
    g = _gurgle(n, rate, rng, 150, 900, 18) * dsp.curve(n, [(0, 0), (0.4, 0.4), (0.8, 0.8), (1, 0)])
    x = wail / np.max(np.abs(wail)) + 0.8 * roar / np.max(np.abs(roar)) + 0.6 * g / np.max(np.abs(g))
    return dsp.soft_clip(x, 1.2)


# ---- alerts and rescue -------------------------------------------------------

def _ping(n, rate, start, freq, tau):
    t = dsp.times(n, rate) - start
    on = t >= 0
    tt = np.maximum(t, 0)
    # a slight downward glide and a faint octave make it sonar-like
    ph = dsp.TAU * (freq * tt - 12 * tt * tt)
    tone = np.sin(ph) + 0.18 * np.sin(2 * ph + 0.5) + 0.08 * np.sin(3.01 * ph)
    env = np.clip(tt / 0.004, 0, 1) * np.exp(-tt / tau)
    return np.where(on, tone * env, 0.0)


def alert_high(n, rate):
    """A ping pair, scaled to the sound's length: the shorter the sound, the
    faster the pings follow each other when the sound repeats."""
    dur = n / rate
    tau = 0.055 + 0.1 * dur
    x = _ping(n, rate, 0.0, 1480, tau) + 0.85 * _ping(n, rate, dur * 0.27, 1175, tau)
    x = dsp.echoes(x, rate, [0.061, 0.127], [0.25, 0.1])
    # the tail dies away before the next repeat begins
    return x * dsp.curve(n, [(0, 1), (0.8, 1), (1, 0)])


def alert_low(n, rate, rng):
    """A soft low pulse, like a slow heartbeat felt through the deck."""
    t = dsp.times(n, rate)
    env = dsp.smooth_hump(n, rate, 0.0, 0.16) + 0.6 * dsp.smooth_hump(n, rate, 0.19, 0.2)
    # a low fundamental with enough harmonics to be heard on small speakers
    tone = np.sin(dsp.TAU * 73 * t) + 0.6 * np.sin(dsp.TAU * 146 * t + 0.3) + \
        0.3 * np.sin(dsp.TAU * 219 * t + 0.9) + 0.12 * np.sin(dsp.TAU * 292 * t + 1.7)
    return tone * env


def rescue(n, rate, rng):
    """A bright rising chime: C major arpeggio of bell tones."""
    x = np.zeros(n)
    notes = [1046.5, 1318.5, 1568.0, 2093.0]
    for i, f in enumerate(notes):
        start = i * 0.085
        t = np.maximum(dsp.times(n, rate) - start, 0)
        on = dsp.times(n, rate) >= start
        env = np.clip(t / 0.002, 0, 1) * np.exp(-t / (0.28 - 0.03 * i))
        bell = (np.sin(dsp.TAU * f * t) + 0.45 * np.sin(dsp.TAU * f * 2.76 * t) * np.exp(-t / 0.08) +
                0.25 * np.sin(dsp.TAU * f * 5.4 * t) * np.exp(-t / 0.04) +
                0.3 * np.sin(dsp.TAU * f * 2.0 * t))
        x += np.where(on, bell * env, 0.0) * (0.8 + 0.1 * i)
    return dsp.echoes(x, rate, [0.11, 0.23], [0.3, 0.15])


MAKERS = {
    "tick.wav": tick,
    "pausein.wav": pausein,
    "pauseout.wav": pauseout,
    "shoot_1.wav": shoot_1,
    "shoot_2.wav": shoot_2,
    "shoot_3.wav": shoot_3,
    "attack_1.wav": attack_1,
    "attack_2.wav": attack_2,
    "attack_3.wav": attack_3,
    "death_1.wav": death_1,
    "death_2.wav": death_2,
    "death_3.wav": death_3,
    "alert_low.wav": alert_low,
    "rescue.wav": rescue,
}
for _i in range(1, 6):
    MAKERS["alert_high_%d.wav" % _i] = lambda n, rate, rng: alert_high(n, rate)


def render(name):
    """The finished samples of one effect, -1..1, exactly its sample count."""
    n, rate = _count(name)
    seed = sum(ord(ch) * (i + 1) for i, ch in enumerate(name)) + 719
    rng = np.random.default_rng(seed)
    x = MAKERS[name](n, rate, rng)
    x = np.asarray(x, dtype=np.float64)[:n]
    x = dsp.fades(x, rate, 0.002, 0.015)
    return dsp.normalise(x, PEAK_DB)


def generate(out_dir):
    sfx = os.path.join(out_dir, "sfx")
    os.makedirs(sfx, exist_ok=True)
    assert set(MAKERS) == set(catalogue.SOUNDS)
    for name in sorted(catalogue.SOUNDS):
        rate, bits, size = catalogue.SOUNDS[name]
        pngout.write_wav(os.path.join(sfx, name), render(name), rate, bits, size)
