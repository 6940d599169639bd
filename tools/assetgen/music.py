"""The two music tracks, composed and synthesised here and encoded with
oggenc (vorbis-tools) at a fixed serial number, so the same command writes
the same bytes:

  data/music/track0.ogg  menus: slow dark ambience in D minor, 96 s
  data/music/track1.ogg  play: a tense pulse with percussion in E minor,
                         120 beats per minute, 96 s

Both loop seamlessly: sounds that ring past the end are wrapped onto the
start, drones and modulations complete whole cycles over the loop, and the
reverb is circular."""

import os

import numpy as np

import music_ogg
import music_synth as ms
import sound_dsp as dsp

RATE = ms.RATE
OGG_QUALITY = 4
# the music sits below the effects, which peak near -1 dBFS
MUSIC_PEAK_DB = -6.0
SERIALS = {"track0.ogg": 7190, "track1.ogg": 7191}


# ---- track 0: the menus ------------------------------------------------------

T0_BAR = 4 * RATE            # 60 beats per minute, four beats a bar
T0_BARS = 24
# two bars per chord, the cycle of four chords played three times; the
# dominant at the end of each cycle leads back to the tonic
T0_CHORDS = [
    ("D2", ["D3", "F3", "A3", "E4"]),     # Dm(add9)
    ("Bb1", ["Bb2", "D3", "F3", "A3"]),   # Bbmaj7
    ("G1", ["G2", "Bb2", "D3", "F3"]),    # Gm7
    ("A1", ["A2", "E3", "G3", "C#4"]),    # A7
]


def track0():
    rng = np.random.default_rng(7190)
    n = T0_BAR * T0_BARS
    loop = ms.Loop(n, tail_seconds=10)

    # the station's hum: a low drone on D with a slow swell, whole cycles
    swell = 0.75 + 0.25 * ms.loop_lfo(n, 3)
    hum = ms.drone(ms.hz("D1"), n) + 0.35 * ms.drone(ms.hz("D2"), n) + 0.12 * ms.drone(ms.hz("A2"), n)
    loop.add_stereo(0, hum * swell, hum * swell, gain=0.32, verb=0.05)
    # ventilation: band-passed noise breathing in and out
    for ch, ph in ((0, 0.0), (1, 0.37)):
        air = ms.circular_filter(rng.standard_normal(n), 250, 1100)
        air *= 0.6 + 0.4 * ms.loop_lfo(n, 7, ph)
        air /= np.max(np.abs(air))
        z = np.zeros(n)
        if ch == 0:
            loop.add_stereo(0, air, z, gain=0.05, verb=0.3)
        else:
            loop.add_stereo(0, z, air, gain=0.05, verb=0.3)

    for cycle in range(3):
        for i, (root, chord) in enumerate(T0_CHORDS):
            start = (cycle * 8 + i * 2) * T0_BAR
            hold = 2 * T0_BAR / RATE
            bright = (900, 1300, 1700)[cycle]
            for k, note in enumerate(chord):
                left, right = ms.pad_note(ms.hz(note), hold, rng, bright=bright,
                                          attack=2.5, release=3.5)
                loop.add_stereo(start, left, right, gain=0.16, verb=0.45)
            # a soft bass note under each chord
            b = ms.osc("tri", ms.hz(root), int((hold + 2) * RATE))
            b *= ms.adsr(len(b), 1.2, 2.0, 0.7, 2.0, hold)
            loop.add(start, b, gain=0.28, verb=0.1)

    # far-off bells from the second cycle on: a falling D minor figure
    motif = ["A5", "F5", "E5", "D5", "C6", "A5", "G5", "E5"]
    for cycle in (1, 2):
        for j, note in enumerate(motif):
            if cycle == 1 and j % 2:
                continue
            beat = cycle * 32 + j * 4 + (1 if j % 3 == 1 else 0) + 0.5 * (j % 2)
            pan = float(rng.uniform(-0.7, 0.7))
            loop.add(int(beat * RATE), ms.bell(ms.hz(note), 4.0, rng), gain=0.07, pan=pan, verb=0.8)

    # in the last cycle a slow, low voice sings over the chords
    line = [("A3", 2), ("D4", 3), ("F4", 3),      # over Dm
            ("D4", 3), ("F4", 3), ("A4", 2),      # Bbmaj7
            ("G4", 4), ("F4", 2), ("D4", 2),      # Gm7
            ("E4", 3), ("C#4", 3), ("E4", 2)]     # A7, back to the tonic
    beat = 16 * 4
    for note, beats in line:
        seconds = float(beats)
        m = int((seconds + 2.0) * RATE)
        t = np.arange(m) / RATE
        vib = 1 + 0.005 * np.sin(dsp.TAU * 4.6 * t) * np.clip(t - 0.6, 0, 1)
        x = ms.osc("saw", ms.hz(note), m, vibrato=vib)
        x = dsp.lowpass(x, 1100, RATE, 255) * ms.adsr(m, 0.5, 1.5, 0.75, 1.6, seconds - 0.2)
        loop.add(int(beat * RATE), x, gain=0.11, pan=0.2, verb=0.55)
        beat += beats

    # deep impacts somewhere in the station
    for bar, pan in ((5.5, -0.4), (13.25, 0.5), (21.0, -0.1)):
        loop.add(int(bar * T0_BAR), ms.boom(rng), gain=0.35, pan=pan, verb=0.6)

    return loop.render(reverb_seconds=5.0, rng=rng, peak_db=MUSIC_PEAK_DB)


# ---- track 1: play -------------------------------------------------------------

T1_BEAT = RATE // 2          # 120 beats per minute
T1_BAR = 4 * T1_BEAT
T1_BARS = 48
S16 = T1_BEAT // 4           # a sixteenth

# chord per bar: (bass root, chord tones for the arpeggio and the pad)
EM = ("E1", ["E3", "G3", "B3"])
C = ("C2", ["C3", "E3", "G3"])
AM = ("A1", ["A2", "C3", "E3"])
B = ("B1", ["B2", "D#3", "F#3"])
F = ("F1", ["F3", "A3", "C4"])
D = ("D2", ["D3", "F#3", "A3"])
CYCLE = [EM, EM, C, C, AM, AM, B, B]
BREAK = [EM, F, EM, F, AM, C, B, B]


def t1_sections():
    """Per bar: (chord, section) with section in A, B, break, final."""
    bars = []
    for b in range(T1_BARS):
        if b < 16:
            bars.append((CYCLE[b % 8], "A"))
        elif b < 24:
            bars.append((CYCLE[b % 8], "B"))
        elif b < 32:
            bars.append((BREAK[b % 8], "break"))
        else:
            bars.append((CYCLE[b % 8], "final"))
    return bars


def track1():
    rng = np.random.default_rng(7191)
    n = T1_BAR * T1_BARS
    loop = ms.Loop(n, tail_seconds=8)
    plucks = {}

    def pluck(note, seconds, cutoff, shape="saw", tau=0.12):
        key = (note, seconds, cutoff, shape, tau)
        if key not in plucks:
            plucks[key] = ms.pluck(ms.hz(note), seconds, cutoff, shape, tau)
        return plucks[key]

    kick = ms.kick()
    snare = ms.snare(rng)
    hats = [ms.hat(rng) for _ in range(4)]
    open_hat = ms.hat(rng, 0.3, 0.09)
    clanks = [ms.clank(rng, pitch=p) for p in (1.0, 0.75)]
    toms = [ms.tom(f) for f in (130, 98, 73)]

    # a low drone on E under everything keeps the tension
    drone = ms.drone(ms.hz("E1"), n, "tri") * (0.8 + 0.2 * ms.loop_lfo(n, 6))
    loop.add_stereo(0, drone, drone, gain=0.14, verb=0.0)

    for b, ((root, chord), sec) in enumerate(t1_sections()):
        bar = b * T1_BAR
        # the pulse: sixteenth notes on the root, octaves on the off-beats
        low = ms.midi(root)
        cutoff = {"A": 1300, "B": 1700, "break": 600, "final": 2100}[sec]
        for s in range(16):
            note = low + (12 if s % 4 == 2 else 0)
            acc = 1.0 if s % 4 == 0 else 0.7
            p = pluck(note, 0.2, cutoff * (1.2 if s % 4 == 0 else 1.0), "saw", 0.09)
            loop.add(bar + s * S16, p, gain=0.3 * acc, pan=0.0, verb=0.05)

        # pad chords, two bars long, on the odd bars they simply ring on
        if b % 2 == 0:
            hold = 2 * T1_BAR / RATE
            for note in chord:
                left, right = ms.pad_note(ms.hz(note), hold, rng,
                                          bright={"A": 1000, "B": 1400, "break": 800, "final": 1800}[sec],
                                          attack=0.8, release=1.5)
                loop.add_stereo(bar, left, right, gain=0.09, verb=0.35)

        # the arpeggio in the second and last sections
        if sec in ("B", "final"):
            tones = [ms.midi(x) + 12 for x in chord]
            order = [0, 1, 2, 1, 0, 2, 1, 2]
            for s in range(16):
                note = tones[order[s % 8]] + (12 if s >= 12 else 0)
                pan = -0.5 if s % 2 else 0.5
                loop.add(bar + s * S16, pluck(note, 0.18, 3200, "square", 0.06),
                         gain=0.08, pan=pan, verb=0.3)

        # off-beat stabs of the chord in the second half of the first
        # section and in the last one
        if (sec == "A" and b >= 8) or sec == "final":
            for s in (3, 6, 11):
                for note in chord:
                    loop.add(bar + s * S16, pluck(ms.midi(note), 0.16, 2200, "saw", 0.05),
                             gain=0.07, pan=-0.25, verb=0.35)

        # kick
        if sec == "final":
            steps = [0, 4, 8, 12]
        elif sec in ("A", "B"):
            steps = [0, 7, 8, 14] if b % 2 else [0, 8, 10]
        else:
            steps = [0] if b % 8 >= 6 else []
        for s in steps:
            loop.add(bar + s * S16, kick, gain=0.85, verb=0.05)

        # snare on the backbeat; in the first section a muted knock instead
        for s in (4, 12):
            if sec in ("B", "final"):
                loop.add(bar + s * S16, snare, gain=0.42, pan=0.05, verb=0.25)
            elif sec == "A" and s == 12:
                loop.add(bar + s * S16, snare[:int(0.1 * RATE)], gain=0.18, pan=0.05, verb=0.3)

        # hats: sixteenths with accents, sparse in the break
        for s in range(16):
            if sec == "break" and (b % 8 < 4 or s % 2):
                continue
            vel = (0.55 if s % 4 == 2 else 0.28) * (0.9 + 0.2 * float(rng.random()))
            h = open_hat if (s == 14 and b % 2) else hats[s % 4]
            loop.add(bar + s * S16, h, gain=vel * 0.5, pan=0.3, verb=0.1)

        # a struck plate every four bars, and in the break every bar
        if b % 4 == 0 or sec == "break":
            loop.add(bar, clanks[0 if b % 8 == 0 else 1], gain=0.16, pan=-0.35, verb=0.6)

        # tom fills before the last section and at the end of the loop
        if b in (31, 47):
            for s, t in zip(range(8, 16), (0, 0, 1, 1, 2, 2, 1, 2)):
                loop.add(bar + s * S16, toms[t], gain=0.5, pan=(t - 1) * 0.4, verb=0.2)

    # the lead: long high notes rubbing against the harmony in the last section
    lead = [("B4", 2), ("C5", 2), ("E5", 2), ("D#5", 2), ("B4", 2), ("C5", 2), ("A4", 2), ("B4", 2)]
    bar = 32
    for note, bars in lead:
        seconds = bars * T1_BAR / RATE
        m = int((seconds + 1.0) * RATE)
        vib = 1 + 0.004 * np.sin(dsp.TAU * 5.2 * np.arange(m) / RATE) * np.clip(np.arange(m) / RATE - 0.4, 0, 1)
        x = ms.osc("organ", ms.hz(note), m, vibrato=vib)
        x = dsp.lowpass(x, 2600, RATE, 127) * ms.adsr(m, 0.25, 1.0, 0.8, 1.0, seconds - 0.1)
        loop.add(bar * T1_BAR, x, gain=0.1, pan=-0.15, verb=0.5)
        bar += bars

    return loop.render(reverb_seconds=2.2, rng=rng, peak_db=MUSIC_PEAK_DB)


# ---- output ----------------------------------------------------------------------

TRACKS = {"track0.ogg": track0, "track1.ogg": track1}


def generate(out_dir):
    music = os.path.join(out_dir, "music")
    os.makedirs(music, exist_ok=True)
    for name, make in TRACKS.items():
        music_ogg.encode_loop(make(), RATE, os.path.join(music, name), SERIALS[name], OGG_QUALITY)
