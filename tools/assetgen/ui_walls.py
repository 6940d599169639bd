"""Station walls in greys for the room tint: 25 wall tiles, the door body
(closed and torn open), its control panel (intact and destroyed), the slime
overgrowth and the floor strip. Every wall shares a ceiling trim at the top,
a kick plate at the bottom and light from above."""

import numpy as np
from PIL import ImageDraw

from ui_base import (MAGENTA, apply_mask, bevel_rect, blur, brushed, cover, grey_rgb,
                     inset_rect, quantise, rivet, rng_for, screw, smooth_noise)

H = 208
TRIM = 11       # ceiling trim rows 0..10
KICK = 186      # kick plate from this row down


def light(h=H):
    """Brightness falloff from the ceiling lights down to the floor."""
    t = np.linspace(0, 1, h)[:, None]
    return 1.08 - 0.3 * t


def base(w, face=0.5, seams=True):
    a = np.full((H, w), face)
    # ceiling trim: a beam with a lit lower lip
    a[0:TRIM] = 0.3
    a[0:2] = 0.16
    a[2] = 0.42
    a[3:8] = 0.34
    a[8] = 0.5
    a[9] = 0.2
    a[10] = 0.1
    # kick plate
    a[KICK:] = 0.32
    a[KICK] = 0.12
    a[KICK + 1] = 0.55
    a[KICK + 2:KICK + 4] = 0.4
    a[H - 3:] = 0.18
    a[H - 1] = 0.08
    if seams:
        for x in range(0, w, 52):
            a[:, x] = np.minimum(a[:, x], 0.14)
            if x + 1 < w:
                a[TRIM:KICK, x + 1] += 0.08
            if x + 51 < w:
                a[TRIM:KICK, x + 51] -= 0.06
    return a


def finish(a, rng, detail, amp=0.035, step=24, lightfall=True):
    """Adds subtle quantised brushed grain and the light falloff; returns RGB."""
    if detail > 0:
        n = brushed(rng, a.shape[0], a.shape[1], 30)
        a = a + quantise(n * amp * detail, step) 
    if lightfall:
        # soft contact shadows under the ceiling trim and over the kick plate
        ao = np.ones((a.shape[0], 1))
        ao[TRIM:TRIM + 12, 0] = np.linspace(0.62, 1.0, 12)
        ao[KICK - 8:KICK, 0] = np.linspace(1.0, 0.8, 8)
        a = a * ao
        # screens and lamps give their own light: the falloff only dims surfaces
        lit = a * light(a.shape[0])
        a = np.where(a >= 0.8, np.maximum(a, lit), lit)
    # lift the mid greys: the room tint tops out near 150, so surfaces sit high
    a = np.clip(a, 0.0, 1.0) ** 0.72
    return grey_rgb(a)


def grille(a, x0, y0, x1, y1, pitch=4, depth=0.3):
    inset_rect(a, x0, y0, x1, y1, a[y0, x0] - 0.12, 0.15, 1)
    for y in range(y0 + 2, y1 - 2, pitch):
        a[y, x0 + 2:x1 - 2] = 0.08
        a[y + 1, x0 + 2:x1 - 2] = 0.5 + depth * 0.3


def pipe_v(a, cx, width, y0, y1, bright=0.75, dark=0.15):
    xs = np.arange(width)
    u = (xs + 0.5) / width * 2 - 1          # -1..1 across the pipe
    prof = dark + (bright - dark) * np.clip(1 - (u + 0.35) ** 2, 0, 1) ** 0.8
    x0 = int(cx - width // 2)
    a[y0:y1, x0:x0 + width] = prof[None, :]
    return x0


def pipe_h(a, cy, width, x0, x1, bright=0.75, dark=0.15):
    ys = np.arange(width)
    u = (ys + 0.5) / width * 2 - 1
    prof = dark + (bright - dark) * np.clip(1 - (u + 0.35) ** 2, 0, 1) ** 0.8
    y0 = int(cy - width // 2)
    a[y0:y0 + width, x0:x1] = prof[:, None]


def collar_v(a, cx, width, y, h=6):
    pipe_v(a, cx, width + 4, y, y + h, 0.85, 0.2)


def hazard(a, x0, y0, x1, y1, period=12, lo=0.12, hi=0.78):
    yy, xx = np.mgrid[y0:y1, x0:x1]
    s = ((xx + yy) // (period // 2)) % 2
    a[y0:y1, x0:x1] = np.where(s == 0, hi, lo)
    a[y0, x0:x1] = 0.9
    a[y1 - 1, x0:x1] = 0.06


def glow_screen(a, x0, y0, x1, y1, lines=True, level=0.8, rng=None, bars=None):
    """A lit screen: bright phosphor face with scan text lines; a soft bloom."""
    inset_rect(a, x0 - 2, y0 - 2, x1 + 2, y1 + 2, 0.12, 0.1, 2)
    a[y0:y1, x0:x1] = level * 0.55
    g = np.zeros_like(a)
    g[y0:y1, x0:x1] = 1
    if lines:
        r = rng if rng is not None else np.random.default_rng(1)
        for y in range(y0 + 3, y1 - 3, 5):
            n = int(r.integers(3, max(4, (x1 - x0) - 4)))
            a[y:y + 2, x0 + 3:x0 + 3 + n] = level
    if bars:
        r = rng if rng is not None else np.random.default_rng(2)
        bw = max(2, (x1 - x0 - 6) // bars)
        for i in range(bars):
            hgt = int(r.integers(3, y1 - y0 - 4))
            xb = x0 + 3 + i * bw
            a[y1 - 2 - hgt:y1 - 2, xb:xb + bw - 1] = level
    a[y0, x0:x1] = level * 0.75
    return a


def bloom(a, mask_val=0.85, radius=3, strength=0.25):
    hot = np.clip((a - mask_val) / (1 - mask_val), 0, 1)
    return a + quantise(blur(hot, radius) * strength, 24)


def lamp(a, cx, cy, r):
    yy, xx = np.mgrid[0:a.shape[0], 0:a.shape[1]]
    d = np.sqrt((xx - cx) ** 2 + ((yy - cy) * 1.0) ** 2)
    a += np.clip(1 - d / (r * 3.5), 0, 1) ** 2 * 0.35
    a[:] = np.where(d < r, 0.95 - d / r * 0.15, a)


def rivet_column(a, x, y0, y1, step, r=1.6):
    for y in range(y0, y1, step):
        rivet(a, x, y, r)


def rivet_row(a, y, x0, x1, step, r=1.6):
    for x in range(x0, x1, step):
        rivet(a, x, y, r)


# ---------------------------------------------------------------- the tiles

def tile_1(rng, d):
    """Riveted plates with horizontal seams."""
    a = base(52, 0.5)
    for y0, y1 in ((14, 70), (72, 128), (130, 183)):
        bevel_rect(a, 3, y0, 50, y1, 0.5, 0.12, 0.14, 2)
        for x in (7, 45):
            rivet(a, x, y0 + 5, 1.7)
            rivet(a, x, y1 - 6, 1.7)
    a[98:100, 12:40] = 0.3
    return finish(a, rng, d)


def tile_2(rng, d):
    """Plain wall with vertical ribs."""
    a = base(52, 0.46)
    for x in (10, 26, 42):
        a[TRIM + 2:KICK - 2, x - 2] = 0.62
        a[TRIM + 2:KICK - 2, x - 1:x + 2] = 0.52
        a[TRIM + 2:KICK - 2, x + 2] = 0.24
    return finish(a, rng, d * 0.6)


def tile_3(rng, d):
    """Smooth plate with one horizontal seam."""
    a = base(52, 0.48)
    a[96] = 0.18
    a[97] = 0.6
    # a stencilled sector plate
    bevel_rect(a, 14, 40, 38, 52, 0.7, 0.1, 0.2, 1)
    for x in (17, 23, 29):
        a[43:49, x:x + 4] = 0.25
    return finish(a, rng, d * 0.4)


def tile_4(rng, d):
    """Plain plate."""
    a = base(52, 0.47)
    for y in (16, 180):
        rivet(a, 7, y, 1.6)
        rivet(a, 45, y, 1.6)
    return finish(a, rng, 0)


def tile_5(rng, d):
    """Plate with a raised waist band."""
    a = base(52, 0.47)
    bevel_rect(a, 0, 88, 52, 112, 0.42, 0.18, 0.2, 2)
    for x in (8, 26, 44):
        rivet(a, x, 100, 1.8)
    return finish(a, rng, 0)


def tile_6(rng, d):
    """Ventilation grille."""
    a = base(52, 0.48)
    bevel_rect(a, 4, 22, 48, 176, 0.44, 0.14, 0.16, 2)
    grille(a, 9, 30, 43, 168, 4)
    for x, y in ((8, 26), (44, 26), (8, 172), (44, 172)):
        screw(a, x, y, 1.8, 0.55)
    return finish(a, rng, d * 0.5)


def tile_7(rng, d):
    """Two vertical pipes with collars."""
    a = base(52, 0.4)
    inset_rect(a, 2, TRIM, 50, KICK, 0.3, 0.1, 2)
    pipe_v(a, 16, 12, TRIM, KICK)
    pipe_v(a, 37, 9, TRIM, KICK, 0.68)
    for y in (40, 120):
        collar_v(a, 16, 12, y)
        collar_v(a, 37, 9, y + 30)
    return finish(a, rng, d * 0.4)


def tile_8(rng, d):
    """Plate with a hazard band above the kick plate."""
    a = base(52, 0.5)
    bevel_rect(a, 3, 16, 49, 140, 0.5, 0.12, 0.14, 2)
    rivet_row(a, 21, 8, 48, 12)
    hazard(a, 0, 148, 52, 180, 14)
    return finish(a, rng, d * 0.5)


def tile_9(rng, d):
    """A storage locker with a handle and vents."""
    a = base(52, 0.44)
    bevel_rect(a, 4, 16, 48, 182, 0.5, 0.16, 0.2, 2)
    a[98, 6:46] = 0.2
    a[99, 6:46] = 0.6
    for y in range(26, 44, 4):
        a[y, 12:40] = 0.15
        a[y + 1, 12:40] = 0.62
    bevel_rect(a, 36, 104, 42, 132, 0.7, 0.2, 0.3, 1)
    a[150:156, 12:22] = 0.85    # label plate
    a[150, 12:22] = 0.95
    return finish(a, rng, d * 0.5)


def tile_10(rng, d):
    """A structural girder with lightening holes."""
    a = base(52, 0.3)
    bevel_rect(a, 8, TRIM, 44, KICK, 0.52, 0.16, 0.2, 3)
    for y in (40, 98, 156):
        cov = cover(52, H, lambda dr, s, y=y: dr.ellipse([17 * s, (y - 14) * s, 35 * s, (y + 14) * s], fill=255))
        a = a * (1 - cov) + 0.12 * cov
        a[y - 15, 18:34] = np.minimum(a[y - 15, 18:34], 0.3)
    return finish(a, rng, d * 0.5)


def tile_11(rng, d):
    """Mesh grating over dark machinery."""
    a = base(52, 0.46)
    inset_rect(a, 3, 14, 49, 182, 0.12, 0.1, 2)
    yy, xx = np.mgrid[0:H, 0:52]
    mesh = ((xx + yy) % 7 == 0) | ((xx - yy) % 7 == 0)
    inner = (yy > 16) & (yy < 180) & (xx > 4) & (xx < 48)
    a = np.where(mesh & inner, 0.56, a)
    pipe_h(a, 60, 8, 5, 48, 0.3, 0.06)
    a = np.where(mesh & inner, 0.56, a)
    return finish(a, rng, d * 0.3)


def tile_12(rng, d):
    """A console of three screens (stays lit through slime)."""
    a = base(156, 0.42)
    bevel_rect(a, 4, 18, 152, 150, 0.36, 0.16, 0.2, 3)
    glow_screen(a, 12, 28, 52, 76, rng=rng)
    glow_screen(a, 60, 28, 96, 76, lines=False, rng=rng, bars=6)
    glow_screen(a, 104, 28, 144, 76, rng=rng)
    # button rows
    for row, y in enumerate((92, 104)):
        for i in range(12):
            x = 14 + i * 11
            v = 0.95 if (i * 7 + row * 3) % 5 == 0 else 0.55
            bevel_rect(a, x, y, x + 8, y + 7, v, 0.1, 0.2, 1)
    a[120:122, 14:142] = 0.2
    for i in range(6):
        lamp(a, 20 + i * 24, 135, 2.2)
    a[150:KICK, 20:136] = 0.26
    a[150, 20:136] = 0.12
    a = bloom(a)
    return finish(a, rng, d * 0.3)


def tile_13(rng, d):
    """A wide window onto the planet's night (stays lit through slime)."""
    a = base(156, 0.44)
    bevel_rect(a, 6, 18, 150, 176, 0.5, 0.16, 0.22, 4)
    inset_rect(a, 14, 28, 142, 166, 0.05, 0.1, 2)
    # horizon glow and a ridge line
    yy, xx = np.mgrid[0:H, 0:156]
    sky = (yy >= 30) & (yy < 164) & (xx >= 16) & (xx < 140)
    glowv = np.clip(1 - np.abs(yy - 128) / 46.0, 0, 1) ** 2 * 0.55
    ridge = 128 + 8 * np.sin(xx * 0.09) + 5 * np.sin(xx * 0.23 + 1)
    land = yy > ridge
    val = np.where(land, 0.06, 0.06 + quantise(glowv, 12))
    a = np.where(sky, val, a)
    # a few stars
    for sx, sy in ((30, 46), (58, 38), (92, 60), (120, 44), (104, 86), (40, 80), (130, 70)):
        a[sy, sx] = 0.9
    # mullion
    a[28:166, 76:80] = 0.45
    a[28:166, 76] = 0.6
    a[28:166, 79] = 0.2
    return finish(a, rng, d * 0.2)


def tile_14(rng, d):
    """A junction of pipes with a valve wheel."""
    a = base(52, 0.38)
    inset_rect(a, 2, TRIM, 50, KICK, 0.28, 0.1, 2)
    pipe_v(a, 12, 9, TRIM, KICK)
    pipe_v(a, 40, 9, TRIM, 120)
    pipe_h(a, 120, 9, 12, 44)
    pipe_v(a, 28, 7, 124, KICK, 0.65)
    cov = cover(52, H, lambda dr, s: dr.ellipse([18 * s, 48 * s, 46 * s, 76 * s], outline=255, width=3 * s))
    a = a * (1 - cov) + 0.75 * cov
    a[60:64, 22:42] = np.maximum(a[60:64, 22:42], 0.6)
    a[52:72, 30:34] = np.maximum(a[52:72, 30:34], 0.6)
    rivet(a, 32, 62, 3)
    for y in (30, 160):
        collar_v(a, 12, 9, y)
    return finish(a, rng, d * 0.5)


def tile_15(rng, d):
    """A bundle of cables in a trough."""
    a = base(52, 0.42)
    inset_rect(a, 4, TRIM, 48, KICK, 0.1, 0.1, 2)
    xs = [10, 16, 22, 28, 34, 40]
    for i, x in enumerate(xs):
        wob = (np.sin(np.arange(H) * 0.05 + i) * 1.5).astype(int)
        for y in range(TRIM, KICK):
            x0 = x + wob[y] - 3
            a[y, x0:x0 + 6] = [0.2, 0.5, 0.62, 0.5, 0.35, 0.15]
    for y in (50, 130):
        bevel_rect(a, 6, y, 46, y + 8, 0.6, 0.2, 0.25, 1)
    return finish(a, rng, d * 0.3)


def tile_16(rng, d):
    """A gauge panel: two dials and a row of lamps."""
    a = base(52, 0.45)
    bevel_rect(a, 4, 20, 48, 170, 0.42, 0.14, 0.18, 2)
    for cy in (52, 104):
        cov = cover(52, H, lambda dr, s, cy=cy: dr.ellipse([10 * s, (cy - 16) * s, 42 * s, (cy + 16) * s], fill=255))
        ring = cover(52, H, lambda dr, s, cy=cy: dr.ellipse([10 * s, (cy - 16) * s, 42 * s, (cy + 16) * s], outline=255, width=2 * s))
        a = a * (1 - cov) + 0.82 * cov
        a = a * (1 - ring) + 0.25 * ring
        needle = cover(52, H, lambda dr, s, cy=cy: dr.line([26 * s, cy * s, (26 + 10 * np.cos(cy)) * s,
                                                          (cy - 10 * abs(np.sin(cy))) * s], fill=255, width=2 * s))
        a = a * (1 - needle) + 0.1 * needle
    for i in range(4):
        lamp(a, 12 + i * 9.5, 140, 2.0)
    return finish(a, rng, d * 0.4)


def tile_17(rng, d):
    """A server rack of blinking units (stays lit through slime)."""
    a = base(104, 0.36)
    bevel_rect(a, 4, 14, 100, 184, 0.26, 0.14, 0.16, 3)
    for i, y in enumerate(range(20, 176, 13)):
        bevel_rect(a, 10, y, 94, y + 11, 0.4, 0.14, 0.2, 1)
        for j in range(5):
            if (i * 3 + j * 5) % 4 != 0:
                a[y + 4:y + 7, 14 + j * 6:18 + j * 6] = 0.98
        a[y + 3:y + 8, 60:90] = 0.16
        for k in range(60, 90, 3):
            a[y + 4:y + 7, k] = 0.3
    a = bloom(a, 0.9, 2, 0.3)
    return finish(a, rng, d * 0.3)


def tile_18(rng, d):
    """A control desk with a big lit screen (stays lit through slime)."""
    a = base(104, 0.42)
    bevel_rect(a, 4, 16, 100, 182, 0.38, 0.15, 0.2, 3)
    glow_screen(a, 14, 28, 90, 92, rng=rng)
    # a waveform across the screen
    xs = np.arange(16, 88)
    ys = (62 + 10 * np.sin(xs * 0.25) * np.sin(xs * 0.05)).astype(int)
    a[ys, xs] = 1.0
    a[ys + 1, xs] = 0.85
    for i in range(3):
        for j in range(6):
            x, y = 16 + j * 12, 110 + i * 14
            bevel_rect(a, x, y, x + 9, y + 9, 0.9 if (i + j) % 4 == 0 else 0.5, 0.1, 0.2, 1)
    for i in range(3):
        lamp(a, 88, 114 + i * 14, 2.5)
    a = bloom(a)
    return finish(a, rng, d * 0.3)


def tile_19(rng, d):
    """A wall of monitors (stays lit through slime)."""
    a = base(156, 0.38)
    bevel_rect(a, 4, 16, 152, 180, 0.3, 0.14, 0.18, 3)
    for r, y in enumerate((24, 76, 128)):
        for c, x in enumerate((12, 60, 108)):
            glow_screen(a, x, y, x + 36, y + 40, lines=(r + c) % 2 == 0, rng=rng,
                        bars=None if (r + c) % 2 == 0 else 5, level=0.75 + 0.07 * ((r * 3 + c) % 3))
    a = bloom(a)
    return finish(a, rng, d * 0.3)


def tile_20(rng, d):
    """A reactor core behind a grille: glowing conduits (stays lit through slime)."""
    a = base(156, 0.34)
    bevel_rect(a, 4, 14, 152, 184, 0.3, 0.16, 0.2, 3)
    inset_rect(a, 30, 24, 126, 174, 0.1, 0.1, 2)
    yy, xx = np.mgrid[0:H, 0:156]
    # vertical glowing conduit tubes
    core = np.zeros_like(a)
    for cx in (48, 78, 108):
        core += np.clip(1 - np.abs(xx - cx) / 9.0, 0, 1) ** 1.5
    core *= ((yy > 26) & (yy < 172))
    pulse = 0.8 + 0.2 * np.cos((yy - 100) / 14.0)
    a = np.where(core > 0, np.maximum(a, 0.15 + 0.85 * core * pulse), a)
    a = a + blur((core > 0.5) * 1.0, 5) * 0.25
    # cross bars over the tubes
    for y in (50, 100, 150):
        bevel_rect(a, 30, y - 3, 126, y + 4, 0.5, 0.2, 0.25, 1)
        rivet(a, 36, y, 1.6)
        rivet(a, 120, y, 1.6)
    # side pipes
    pipe_v(a, 16, 12, 14, KICK)
    pipe_v(a, 140, 12, 14, KICK)
    for y in (40, 150):
        collar_v(a, 16, 12, y)
        collar_v(a, 140, 12, y)
    hazard(a, 30, 176, 126, 184, 10)
    return finish(a, rng, d * 0.3)


def tile_21(rng, d):
    """An air duct with a fan behind its grate."""
    a = base(52, 0.46)
    bevel_rect(a, 3, 40, 49, 140, 0.5, 0.18, 0.2, 2)
    cov = cover(52, H, lambda dr, s: dr.ellipse([7 * s, 68 * s, 45 * s, 106 * s], fill=255))
    a = a * (1 - cov) + 0.1 * cov
    blades = cover(52, H, lambda dr, s: [dr.pieslice([9 * s, 70 * s, 43 * s, 104 * s], k, k + 34, fill=255)
                                         for k in range(0, 360, 72)])
    a = a * (1 - blades) + 0.45 * blades
    rivet(a, 26, 87, 3)
    for y in range(72, 104, 5):
        a[y, 8:45] = np.where(cov[y, 8:45] > 0.5, 0.62, a[y, 8:45])
    for x, y in ((7, 44), (45, 44), (7, 136), (45, 136)):
        screw(a, x, y, 1.8, 0.6)
    pipe_v(a, 26, 10, TRIM, 40, 0.6)
    pipe_v(a, 26, 10, 140, KICK, 0.6)
    return finish(a, rng, d * 0.4)


def tile_22(rng, d):
    """A buttress column."""
    a = base(52, 0.36)
    bevel_rect(a, 10, TRIM, 42, KICK, 0.56, 0.16, 0.22, 4)
    return finish(a, rng, d * 0.5)


def tile_23(rng, d):
    """Three stasis tubes with glowing fluid (stays lit through slime)."""
    a = base(156, 0.4)
    yy, xx = np.mgrid[0:H, 0:156]
    for cx in (28, 78, 128):
        bevel_rect(a, cx - 20, 14, cx + 20, 26, 0.55, 0.2, 0.25, 2)
        bevel_rect(a, cx - 20, 166, cx + 20, 182, 0.55, 0.2, 0.25, 2)
        u = (xx - cx) / 16.0
        tube = (np.abs(u) < 1) & (yy >= 26) & (yy < 166)
        fluid = 0.45 + 0.4 * (1 - u ** 2) + 0.1 * quantise(np.sin(yy / 9.0 + cx), 2)
        a = np.where(tube, quantise(np.clip(fluid, 0, 1), 16), a)
        # glass highlight
        hl = tube & (np.abs(u + 0.55) < 0.12)
        a = np.where(hl, 1.0, a)
        a[26:166, cx - 17] = 0.15
        a[26:166, cx + 16] = 0.15
    # bubbles
    for bx, by in ((30, 60), (24, 110), (80, 80), (74, 140), (126, 50), (132, 120)):
        a[by:by + 2, bx:bx + 2] = 0.95
    a = bloom(a, 0.8, 4, 0.2)
    return finish(a, rng, d * 0.3)


def tile_24(rng, d):
    """A panel with a stencilled sector sign and a light strip."""
    a = base(52, 0.48)
    bevel_rect(a, 4, 22, 48, 72, 0.75, 0.12, 0.2, 2)
    # chevrons on the sign
    for i in range(3):
        y = 32 + i * 11
        for k in range(8):
            a[y + k, 14 + k:18 + k] = 0.2
            a[y + k, 34 - k:38 - k] = 0.2
    a[150:154, 6:46] = 0.92
    a[154, 6:46] = 0.3
    return finish(a, rng, d * 0.3)


def tile_25(rng, d):
    """A caged wall lamp casting light downward."""
    a = base(52, 0.44)
    yy, xx = np.mgrid[0:H, 0:52]
    spread = 8 + np.clip(yy - 44, 0, None) * 0.9
    wash = np.exp(-((xx - 26) / spread) ** 2) * np.clip(1 - (yy - 44) / 170.0, 0, 1) * (yy > 44) * (yy < KICK)
    a = a + quantise(wash * 0.18, 120)
    bevel_rect(a, 16, 24, 36, 46, 0.5, 0.2, 0.25, 2)
    a[30:42, 19:33] = 0.98
    for x in (22, 26, 30):
        a[29:43, x] = 0.35
    return finish(a, rng, d * 0.3)


TILES = [tile_1, tile_2, tile_3, tile_4, tile_5, tile_6, tile_7, tile_8, tile_9, tile_10,
         tile_11, tile_12, tile_13, tile_14, tile_15, tile_16, tile_17, tile_18, tile_19,
         tile_20, tile_21, tile_22, tile_23, tile_24, tile_25]


# ---------------------------------------------------------------- doors

def door_closed(rng, d):
    """A heavy closed bulkhead door: two leaves, hazard edges, a locking bar."""
    a = base(156, 0.4, seams=False)
    # frame
    bevel_rect(a, 0, TRIM, 156, KICK + 4, 0.34, 0.16, 0.2, 4)
    bevel_rect(a, 10, 18, 146, KICK, 0.5, 0.12, 0.2, 3)
    # leaves
    for x0, x1 in ((14, 77), (79, 142)):
        bevel_rect(a, x0, 22, x1, KICK - 2, 0.55, 0.14, 0.22, 2)
        for y in (60, 120):
            a[y, x0 + 3:x1 - 3] = 0.25
            a[y + 1, x0 + 3:x1 - 3] = 0.66
        rivet_column(a, x0 + 5, 30, KICK - 6, 14, 1.5)
        rivet_column(a, x1 - 6, 30, KICK - 6, 14, 1.5)
    a[22:KICK - 2, 77:79] = 0.06
    hazard(a, 14, 146, 142, 170, 14)
    a[146:170, 77:79] = 0.06
    # locking bar
    bevel_rect(a, 58, 88, 98, 104, 0.7, 0.2, 0.3, 2)
    a[94:98, 62:94] = 0.3
    lamp(a, 78, 36, 3.5)
    return finish(a, rng, d * 0.5)


def door_broken(rng, d):
    """The door torn open: jagged, bent-back metal around a dark corridor whose
    frames recede to a dim light."""
    a = base(156, 0.4, seams=False)
    bevel_rect(a, 0, TRIM, 156, KICK + 4, 0.34, 0.16, 0.2, 4)
    yy, xx = np.mgrid[0:H, 0:156].astype(float)
    cx, cy = 79.0, 104.0
    # corridor: for each pixel, the depth of the square tunnel it looks into
    hx, hy = 70.0, 92.0
    ex = np.abs(xx - cx) / hx
    ey = np.abs(yy - cy) / hy
    m = np.maximum(ex, ey)
    z = 1.0 / np.clip(m, 0.06, None)            # 1 at the opening, far inside toward the centre
    ring = (z % 1.0) < 0.16
    corr = 0.16 / z + 0.05
    corr = np.where(ring, 0.42 / z + 0.08, corr)
    floor_side = (ey >= ex) & (yy > cy)
    corr = np.where(floor_side & ((np.floor((xx - cx) / np.clip(m, 0.06, None) / 12)) % 2 == 0),
                    corr + 0.04 / z, corr)
    end = m < 0.09
    corr = np.where(end, 0.55, corr)
    corr = corr + blur(end * 1.0, 4) * 0.25
    corr = quantise(np.clip(corr, 0, 1) ** 1.5, 32)   # stays dark after the tone lift
    # leaves, then the torn opening through both of them
    for x0, x1 in ((14, 77), (79, 142)):
        bevel_rect(a, x0, 22, x1, KICK - 2, 0.52, 0.14, 0.22, 2)
        rivet_column(a, x0 + 5, 30, KICK - 6, 14, 1.5)
        rivet_column(a, x1 - 6, 30, KICK - 6, 14, 1.5)
    hazard(a, 14, 150, 142, 170, 14)
    r = np.random.default_rng(7)
    pts = []
    for k, ang in enumerate(np.linspace(0, 2 * np.pi, 34, endpoint=False)):
        rad = 1.0 + (0.1 if k % 3 == 0 else -0.08) + r.uniform(-0.14, 0.1)
        pts.append((cx + np.cos(ang) * 54 * rad, cy + np.sin(ang) * 76 * rad))
    hole = cover(156, H, lambda dr, s: dr.polygon([(p[0] * s, p[1] * s) for p in pts], fill=255)) > 0.5
    # bent-back petals: a bright lip on the upper rim, dark on the lower rim
    lip = blur(hole * 1.0, 2.2)
    rim = (~hole) & (lip > 0.08)
    upper = yy < cy
    a = np.where(rim & upper, 0.82 - 0.3 * (1 - lip), a)
    a = np.where(rim & ~upper, 0.2, a)
    scorch = blur(hole * 1.0, 9)
    a = np.where(~hole & ~rim, a * (1 - 0.55 * np.clip(scorch * 1.6, 0, 1)), a)
    out = finish(a, rng, d * 0.6, amp=0.05)
    return np.where(hole[..., None], grey_rgb(corr ** 0.72), out)


def panel_intact(rng, d):
    """The door's control panel: a status screen and a 3 x 4 keypad at py 82..128."""
    a = base(52, 0.4, seams=False)
    bevel_rect(a, 0, TRIM, 52, KICK, 0.36, 0.14, 0.2, 2)
    bevel_rect(a, 6, 40, 46, 140, 0.3, 0.16, 0.2, 2)
    glow_screen(a, 12, 50, 40, 70, rng=np.random.default_rng(3))
    inset_rect(a, 10, 81, 42, 129, 0.14, 0.08, 1)
    for r in range(4):
        for c in range(3):
            x, y = 13 + c * 9, 83 + r * 11
            bevel_rect(a, x, y, x + 7, y + 9, 0.95 if (r == 3 and c == 2) else 0.62, 0.12, 0.28, 1)
    lamp(a, 26, 134, 2)
    for y in (16, 178):
        screw(a, 8, y, 1.6, 0.5)
        screw(a, 44, y, 1.6, 0.5)
    # conduit from the panel up to the ceiling
    pipe_v(a, 26, 6, TRIM, 40, 0.6)
    pipe_v(a, 26, 6, 140, KICK, 0.6)
    a = bloom(a, 0.9, 2, 0.2)
    return finish(a, rng, d * 0.3)


def panel_destroyed(rng, d):
    """The panel shot to pieces: a blown housing, bent plates and torn wires."""
    a = base(52, 0.4, seams=False)
    bevel_rect(a, 0, TRIM, 52, KICK, 0.36, 0.14, 0.2, 2)
    yy, xx = np.mgrid[0:H, 0:52]
    r = np.random.default_rng(11)
    pts = [(26 + np.cos(t) * 21 * (1 + r.uniform(-0.3, 0.2)),
            92 + np.sin(t) * 52 * (1 + r.uniform(-0.3, 0.2))) for t in np.linspace(0, 2 * np.pi, 18, endpoint=False)]
    hole = cover(52, H, lambda dr, s: dr.polygon([(p[0] * s, p[1] * s) for p in pts], fill=255)) > 0.5
    scorch = blur(hole * 1.0, 7)
    a = a * (1 - np.clip(scorch * 1.4, 0, 0.8))
    a = np.where(hole, 0.05, a)
    # wires hanging out
    for i, (x0, col) in enumerate(((18, 0.7), (25, 0.5), (31, 0.85), (36, 0.6))):
        for y in range(60, 130 + i * 6):
            x = int(x0 + 4 * np.sin(y * 0.08 + i))
            a[y, x:x + 2] = col
    # a bent plate fragment and a spark
    frag = cover(52, H, lambda dr, s: dr.polygon([(6 * s, 120 * s), (22 * s, 128 * s), (16 * s, 150 * s), (4 * s, 146 * s)], fill=255))
    a = a * (1 - frag) + 0.62 * frag
    a[136:140, 33:37] = 1.0
    a = bloom(a, 0.95, 3, 0.3)
    return finish(a, rng, d * 0.6, amp=0.05)


# ---------------------------------------------------------------- slime, floor

def slime(rng, d):
    """Glossy alien resin grown over a segment, overhanging 16 px each side:
    lumps and sinews lit from above with wet glossy highlights."""
    w = 84
    yy, xx = np.mgrid[0:H, 0:w].astype(float)
    r = np.random.default_rng(23)
    # outline: the segment itself is covered fully, the overhang is ragged
    left = 1 + smooth_noise(r, H, 1, 16, 1)[:, 0] * 15
    right = 83 - smooth_noise(r, H, 1, 13, 1)[:, 0] * 15
    body = (xx >= left[:, None]) & (xx <= right[:, None])
    body |= (xx >= 16) & (xx < 68)
    # height field: many rounded lumps plus vertical sinews
    acc = np.zeros((H, w))
    k = 7.0
    for _ in range(55):
        cx, cy = r.uniform(4, 80), r.uniform(-6, H + 6)
        rad = r.uniform(3, 13)
        ry = rad * r.uniform(1.0, 2.2)
        b = np.sqrt(np.clip(1 - ((xx - cx) / rad) ** 2 - ((yy - cy) / ry) ** 2, 0, 1)) * rad / 13.0
        acc += np.exp(k * b) - 1
    for _ in range(7):
        x0 = r.uniform(10, 74)
        ph = r.uniform(0, 6.3)
        cxs = x0 + 6 * np.sin(yy / r.uniform(12, 30) + ph)
        sinew = np.clip(1 - np.abs(xx - cxs) / 2.4, 0, 1) ** 0.6 * 0.5
        acc += np.exp(k * sinew) - 1
    hgt = np.log1p(acc) / k          # soft union: lumps melt into each other
    hgt += smooth_noise(r, H, w, 6, 6, 2) * 0.12
    edge = blur(body * 1.0, 2.0)
    hgt = hgt * np.clip(edge * 1.8 - 0.2, 0, 1)
    hs = blur(hgt, 0.8)
    gy, gx = np.gradient(hs * 9.0)
    nz = 1.0 / np.sqrt(gx ** 2 + gy ** 2 + 1)
    nx, ny = -gx * nz, -gy * nz
    # light from above and a little to the left, viewer in front
    lx, ly, lz = -0.3, -0.75, 0.6
    ln = np.sqrt(lx * lx + ly * ly + lz * lz)
    diff = np.clip((nx * lx + ny * ly + nz * lz) / ln, 0, 1)
    hx, hy, hz = lx / ln, ly / ln, lz / ln + 1
    hn = np.sqrt(hx * hx + hy * hy + hz * hz)
    gloss = np.clip((nx * hx + ny * hy + nz * hz) / hn, 0, 1) ** 32
    # rim light from below-right, soft
    rim = np.clip(nx * 0.5 + ny * 0.6, 0, 1) ** 2 * 0.25
    cavity = np.clip(0.25 - hgt, 0, 0.25) * 2.0
    val = 0.07 + 0.46 * diff * (0.35 + 0.65 * np.clip(hgt * 1.4, 0, 1)) + rim + 1.1 * gloss - cavity * 0.5
    val = quantise(np.clip(val, 0.03, 1.0), 24 + int(24 * d))
    rgb = grey_rgb(val)
    # gaps between the strands: the wall behind shows through where the growth
    # is thinnest (black for hidden tiles, the glow of lit machinery otherwise)
    gaps = body & (hgt < 0.1) & (edge > 0.9)
    return apply_mask(rgb, body & ~gaps)


def floor(rng, d):
    """The floor strip: deck plates with grip ribs receding from the wall."""
    a = np.zeros((67, 52))
    rows = [0.06, 0.12, 0.2, 0.3]
    a[:4] = np.array(rows)[:, None]
    y = 4
    gap = 3
    val = 0.36
    while y < 67:
        a[y:y + gap] = val
        if y + gap < 67:
            a[y + gap] = 0.14
        if y + gap + 1 < 67:
            a[y + gap + 1] = val + 0.22
        y += gap + 2
        gap += 1
        val = min(0.74, val + 0.05)
    a[:, 0] = np.minimum(a[:, 0], 0.1)
    a[4:, 1] += 0.08
    return grey_rgb(np.clip(a, 0, 1))
