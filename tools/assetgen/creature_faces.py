"""Crew portraits (greyscale, the game tints them): six marines in helmets,
each with their own jaw, nose, hair and marks; five behind a clear visor,
one with the visor pushed up. And the alien head shown for the dead."""

import numpy as np

from creature_base import Canvas, render, rng_for

W, H = 185, 186

# per marine: jaw half-width, chin y, cheek width, nose (length, width, bend),
# brow height, eye spacing, mouth width, extras
CREW = [
    dict(jaw=40, chin=146, cheek=44, nose=(22, 7.5, 0), brow=1.6, eyes=17, mouth=15,
         scar="cheek", hair="sideburns", visor="down", mic=False, stubble=0.0),
    dict(jaw=33, chin=150, cheek=40, nose=(25, 5.5, 1.5), brow=1.2, eyes=16, mouth=13,
         scar=None, hair="moustache", visor="down", mic=True, stubble=0.0),
    dict(jaw=31, chin=143, cheek=39, nose=(18, 5.0, 0), brow=0.8, eyes=16.5, mouth=12,
         scar=None, hair="long", visor="up", mic=False, stubble=0.0, female=True),
    dict(jaw=44, chin=148, cheek=46, nose=(20, 9.5, -2.5), brow=2.2, eyes=17.5, mouth=16,
         scar="brow", hair="buzz", visor="down", mic=False, stubble=0.6),
    dict(jaw=37, chin=149, cheek=42, nose=(24, 7.0, 0.5), brow=1.8, eyes=16, mouth=14,
         scar=None, hair="beard", visor="down", mic=True, stubble=0.0, old=True),
    dict(jaw=36, chin=144, cheek=43, nose=(19, 6.5, 0), brow=1.0, eyes=17, mouth=13,
         scar="nose", hair="paint", visor="down", mic=False, stubble=0.0),
]


def marine(i):
    p = CREW[i]
    rng = rng_for("face%d" % i)
    cv = Canvas(W, H)
    cx = 92.5
    # armour collar and shoulders
    cv.ellipse((cx, 196), 96, 44, 0, mat="grey_dark")
    cv.ellipse((cx - 70, 182), 30, 20, -10, mat="grey", shade=0.8)
    cv.ellipse((cx + 70, 182), 30, 20, 10, mat="grey", shade=0.8)
    cv.ellipse((cx, 176), 46, 16, 0, mat="grey_dark", shade=0.9)
    # neck
    cv.capsule((cx, 140), (cx, 172), p["jaw"] * 0.72, p["jaw"] * 0.8, mat="grey_skin", shade=0.7)
    # ears
    for s in (-1, 1):
        cv.ellipse((cx + s * (p["cheek"] + 2), 98), 7, 12, 0, mat="grey_skin", shade=0.85)
    # head: one pillowed outline, cranium arc into the jaw, rounded by a broad bump
    pts = []
    for k in range(13):
        a = np.pi + np.pi * k / 12.0
        pts.append((cx + np.cos(a) * p["cheek"], 92 + np.sin(a) * 52))
    for k in range(21):
        t = k / 20.0
        a = np.pi * t
        w = p["cheek"] + (p["jaw"] - p["cheek"]) * np.sin(a * 0.5 + 0.0) ** 0.5
        x = cx + np.cos(a) * (p["jaw"] if 0.15 < t < 0.85 else (p["jaw"] + p["cheek"]) / 2)
        y = 100 + np.sin(a) * (p["chin"] - 100)
        pts.append((x, y))
    pts = [pts[12]] + pts[13:] + pts[:12]
    cv.poly(pts, mat="grey_skin", soft=6)
    cv.bump((cx, 100), p["cheek"] + 6, 62, 26.0, power=1.0)
    # relief: sockets, brows, cheekbones, nose, mouth, chin
    e = p["eyes"]
    ey = 88
    for s in (-1, 1):
        cv.bump((cx + s * e, ey + 1), 11, 8, -5.0)
        cv.bump((cx + s * (e + 2), ey - 9), 13, 4.5, p["brow"] * 2.2)
        cv.bump((cx + s * (e + 9), ey + 17), 11, 7, 3.0)
    nl, nw, nb = p["nose"]
    cv.ridge((cx + nb * 0.3, ey - 4), (cx + nb, ey + nl - 4), nw * 0.7, 5.0)
    cv.bump((cx + nb, ey + nl - 3), nw, 5, 4.0)
    for s in (-1, 1):
        cv.bump((cx + nb + s * nw * 0.8, ey + nl - 1), nw * 0.5, 3.5, 2.0)
    my = ey + nl + 12
    mw = p["mouth"]
    cv.bump((cx, my - 3), mw, 3.4, 2.2)
    cv.bump((cx, my + 3), mw * 0.85, 3.6, 2.6)
    cv.bump((cx, p["chin"] - 10), p["jaw"] * 0.45, 8, 4.5 if not p.get("female") else 2.5)
    cv.ridge((cx - mw - 4, my - 10), (cx - mw - 1, my + 4), 2.5, -1.5)
    cv.ridge((cx + mw + 4, my - 10), (cx + mw + 1, my + 4), 2.5, -1.5)
    # eyes
    for s in (-1, 1):
        x = cx + s * e
        cv.paint_ellipse((x, ey + 1), 6.5, 3.2, albedo=1.25)
        cv.paint_ellipse((x + s * 0.5, ey + 1), 3.0, 3.0, albedo=0.35)
        cv.paint_ellipse((x + s * 0.5, ey + 1), 1.4, 1.4, albedo=0.3)
        cv.paint_line([(x - 7, ey - 2.5), (x + 7, ey - 2.5)], 1.5, albedo=0.55)
        # eyebrows
        bw = 0.45 if not p.get("old") else 0.75
        cv.paint_poly([(x - s * 3 - 6, ey - 8), (x + s * 9, ey - 10), (x + s * 9, ey - 7),
                       (x - s * 3 - 6, ey - 5)], albedo=bw)
    cv.paint_line([(cx - mw, my), (cx, my + 1), (cx + mw, my)], 2, albedo=0.35)
    for s in (-1, 1):
        cv.paint_ellipse((cx + nb + s * nw * 0.5, ey + nl - 1), 2.0, 1.4, albedo=0.4)
    if p.get("old"):
        for k in range(3):
            cv.ridge((cx - 30, 64 + k * 5), (cx + 30, 64 + k * 5), 1.5, -0.8)
        for s in (-1, 1):
            cv.ridge((cx + s * (e + 8), ey + 2), (cx + s * (e + 13), ey + 6), 1.2, -0.8)
    if p["stubble"]:
        img = rng.random((H, W)) < 0.35
        m = np.zeros((H, W), bool)
        yy, xx = np.mgrid[0:H, 0:W]
        m = ((yy > my - 10) & (((xx - cx) / p["jaw"]) ** 2 + ((yy - 120) / 30.0) ** 2 < 1.0))
        cv.albedo[m & img & cv.cov] *= 0.78
    # hair
    hair = p["hair"]
    if hair == "moustache":
        cv.paint_poly([(cx - mw - 2, my - 2), (cx - 3, my - 7), (cx + 3, my - 7),
                       (cx + mw + 2, my - 2), (cx + mw + 3, my + 4), (cx, my - 2),
                       (cx - mw - 3, my + 4)], albedo=0.35)
    if hair == "beard":
        cv.paint_poly([(cx - mw - 3, my - 3), (cx + mw + 3, my - 3), (cx + mw + 6, my + 8),
                       (cx + p["jaw"] * 0.7, p["chin"] - 10), (cx, p["chin"] + 1),
                       (cx - p["jaw"] * 0.7, p["chin"] - 10), (cx - mw - 6, my + 8)],
                      albedo=0.7)
        cv.paint_line([(cx - mw, my), (cx + mw, my)], 3, albedo=0.3)
    if hair == "sideburns":
        for s in (-1, 1):
            cv.paint_poly([(cx + s * (p["cheek"] - 1), 74), (cx + s * (p["cheek"] - 8), 74),
                           (cx + s * (p["cheek"] - 7), 104), (cx + s * (p["cheek"] - 1), 102)],
                          albedo=0.4)
    if hair == "paint":
        for s in (-1, 1):
            for k in range(2):
                cv.paint_line([(cx + s * (e - 5), ey + 8 + k * 5), (cx + s * (e + 9), ey + 8 + k * 5)],
                              2.5, albedo=0.3)
    if p["scar"] == "cheek":
        cv.ridge((cx - 34, 90), (cx - 16, 118), 2.2, 1.8)
        cv.paint_line([(cx - 34, 90), (cx - 16, 118)], 1.5, albedo=1.3)
    if p["scar"] == "brow":
        cv.ridge((cx + 8, 66), (cx + 24, 94), 2.0, 1.8)
        cv.paint_line([(cx + 8, 66), (cx + 24, 94)], 1.5, albedo=1.35)
    if p["scar"] == "nose":
        cv.ridge((cx - 20, 100), (cx + 14, 92), 2.0, 1.6)
        cv.paint_line([(cx - 20, 100), (cx + 14, 92)], 1.5, albedo=1.3)
    if hair == "long":
        for s in (-1, 1):
            g = cv.new_group()
            cv.poly([(cx + s * 30, 56), (cx + s * 50, 60), (cx + s * 54, 120), (cx + s * 48, 150),
                     (cx + s * 40, 126), (cx + s * 38, 80)], mat="grey_dark", group=g, soft=4)
            for k in range(4):
                cv.paint_line([(cx + s * (36 + k * 4), 66), (cx + s * (40 + k * 3), 140)], 1,
                              albedo=1.4)
    # helmet: shell over the head, ear pieces, brim
    g = cv.new_group()
    cv.ellipse((cx, 66), 60, 56, 0, mat="grey", group=g, cut=(0, 1, 0.12 if hair != "long" else 0.05))
    cv.ellipse((cx, 74), 58, 14, 0, mat="grey", group=g, shade=0.85, cut=(0, 1, 0.6))
    rng2 = rng_for("helmet%d" % i)
    for k in range(5):
        x = cx - 40 + k * 20 + rng2.uniform(-3, 3)
        cv.bump((x, 28 + abs(k - 2) * 6), 6, 4, -1.2)
    cv.ridge((cx - 54, 62), (cx + 54, 62), 3.0, 2.0)
    cv.paint_line([(cx - 57, 66), (cx + 57, 66)], 2, albedo=0.5)
    # crew number stencil on the helmet front
    cv.paint_poly([(cx - 10, 34), (cx + 10, 34), (cx + 10, 48), (cx - 10, 48)], albedo=0.55)
    _digit(cv, cx, 36, i + 1)
    for s in (-1, 1):
        g = cv.new_group()
        cv.ellipse((cx + s * 54, 98), 11, 20, 0, mat="grey_dark", group=g)
        cv.ellipse((cx + s * 55, 98), 6, 11, 0, mat="grey", group=g, shade=0.9)
    if p["mic"]:
        cv.capsule((cx + 54, 112), (cx + 26, 130), 2.4, 2.0, mat="grey_dark")
        cv.ellipse((cx + 24, 131), 5, 4, 0, mat="grey_dark")
    # chin strap
    for s in (-1, 1):
        cv.capsule((cx + s * 50, 110), (cx + s * p["jaw"] * 0.7, p["chin"] - 4), 2.2, 2.2,
                   mat="grey_dark")
    cv.capsule((cx - p["jaw"] * 0.7, p["chin"] - 4), (cx + p["jaw"] * 0.7, p["chin"] - 4), 2.2,
               2.2, mat="grey_dark")
    if p["visor"] == "up":
        g = cv.new_group()
        cv.ellipse((cx, 40), 52, 22, 0, mat="grey_glass", group=g, cut=(0, 1, 0.55))
        cv.paint_line([(cx - 30, 28), (cx - 10, 26)], 3, albedo=2.2)
    rgb, cov = render(cv, light=(-0.35, -0.6, 0.72), inner_lines=0.7, levels=48,
                      rim_colour=(60, 60, 60))
    rgb = rgb.astype(np.float64)
    if p["visor"] == "down":
        # clear visor: darkens what is behind it, a glare streak across
        yy, xx = np.mgrid[0:H, 0:W] + 0.5
        q = ((xx - cx) / 57.0) ** 2 + ((yy - 64) / 60.0) ** 2
        vm = (q < 1) & (yy > 67) & cov
        rgb[vm] = rgb[vm] * 0.78 + 6
        band = (xx - cx) * 0.6 + (yy - 84)
        glare = vm & (band > -34) & (band < -22)
        rgb[glare] = rgb[glare] * 0.75 + 52
        glare2 = vm & (band > -16) & (band < -13)
        rgb[glare2] = rgb[glare2] * 0.8 + 34
        rim = vm & (q > 0.9)
        rgb[rim] = rgb[rim] * 0.45 + 70
    g = np.round(rgb.mean(axis=2))
    g = np.clip(g, 0, 254).astype(np.uint8)
    out = np.repeat(g[..., None], 3, axis=2)
    out[~cov] = (255, 0, 255)
    return out


SEG = {1: "bc", 2: "abged", 3: "abgcd", 4: "fgbc", 5: "afgcd", 6: "afgedc"}


def _digit(cv, cx, y, n):
    """A small seven-segment stencil number."""
    w, h = 8, 10
    x0 = cx - w / 2
    segs = {"a": [(x0, y), (x0 + w, y)], "b": [(x0 + w, y), (x0 + w, y + h / 2)],
            "c": [(x0 + w, y + h / 2), (x0 + w, y + h)], "d": [(x0, y + h), (x0 + w, y + h)],
            "e": [(x0, y + h / 2), (x0, y + h)], "f": [(x0, y), (x0, y + h / 2)],
            "g": [(x0, y + h / 2), (x0 + w, y + h / 2)]}
    for s in SEG[n]:
        cv.paint_line(segs[s], 2, albedo=3.0)


def alien_face():
    from creature_warrior import draw_head_front
    cv = Canvas(W, H)
    cx = 92.5
    # shoulders and tubes
    for s in (-1, 1):
        for k, (ox, oy) in enumerate(((40, -40), (60, -20), (20, -50))):
            cv.capsule((cx + s * 40, 150), (cx + s * (40 + ox), 150 + oy), 9, 5, mat="shell",
                       ribs=(6, 0.4), shade=0.6)
        cv.ellipse((cx + s * 60, 178), 34, 22, s * 15, mat="shell", ribs=(5, 0.3), shade=0.8)
    cv.capsule((cx, 140), (cx, 190), 26, 34, mat="shell", ribs=(7, 0.5), shade=0.8)
    draw_head_front(cv, (cx, 72), jaw=1.0, s=2.15, inner=1.0)
    rgb, cov = render(cv, light=(-0.3, -0.7, 0.65), levels=48)
    g = rgb.astype(np.float64) @ np.array([0.35, 0.4, 0.25])
    g = np.clip(g * 1.5 + 8, 0, 254)
    out = np.repeat(np.round(g).astype(np.uint8)[..., None], 3, axis=2)
    out[~cov] = (255, 0, 255)
    return out
