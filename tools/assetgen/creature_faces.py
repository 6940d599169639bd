"""Crew portraits (greyscale, the game tints them): six marines in helmets,
each with their own jaw, nose, hair and marks; five behind a clear visor,
one with the visor pushed up. And the alien head shown for the dead."""

import numpy as np

from creature_base import MAT_IDS, Canvas, render, rng_for

W, H = 185, 186

# per marine: jaw half-width, chin y, cheek half-width, nose (length, width,
# bend), brow ridge, eye spacing, mouth half-width, and their marks
CREW = [
    dict(jaw=42, chin=158, cheek=47, nose=(24, 8.0, 0), brow=1.6, eyes=18, mouth=15,
         scar="cheek", hair="sideburns", visor="down", mic=False, stubble=0.0, cigar=True),
    dict(jaw=34, chin=162, cheek=42, nose=(28, 5.5, 2.0), brow=1.2, eyes=16.5, mouth=13,
         scar=None, hair="moustache", visor="down", mic=True, stubble=0.0, long=True),
    dict(jaw=29, chin=152, cheek=41, nose=(20, 5.0, 0), brow=0.5, eyes=17, mouth=12,
         scar=None, hair="long", visor="up", mic=False, stubble=0.0, female=True,
         brow_tilt=-1.0),
    dict(jaw=47, chin=158, cheek=49, nose=(22, 10.0, -2.5), brow=2.4, eyes=18.5, mouth=16,
         scar="brow", hair="buzz", visor="down", mic=False, stubble=0.7),
    dict(jaw=39, chin=160, cheek=45, nose=(26, 7.5, 0.5), brow=1.9, eyes=17, mouth=14,
         scar=None, hair="beard", visor="down", mic=True, stubble=0.0, old=True),
    dict(jaw=39, chin=154, cheek=46, nose=(20, 6.5, 0), brow=1.0, eyes=17.5, mouth=13,
         scar="nose", hair="paint", visor="down", mic=False, stubble=0.0, patch=True),
]


def marine(i):
    p = CREW[i]
    rng = rng_for("face%d" % i)
    cv = Canvas(W, H)
    cx = 92.5
    ey = 96                      # eye line
    nl, nw, nb = p["nose"]
    my = ey + nl + 13            # mouth line
    chin = p["chin"]
    # shoulders: armour plates and the collar ring
    for s in (-1, 1):
        cv.poly([(cx + s * 30, 160), (cx + s * 88, 164), (cx + s * 96, 186), (cx + s * 26, 186)],
                mat="grey", soft=5, shade=0.75)
        cv.paint_line([(cx + s * 40, 172), (cx + s * 84, 175)], 2, albedo=0.6)
        cv.bump((cx + s * 80, 178), 3, 3, 2.0)
    cv.ellipse((cx, 192), 60, 28, 0, mat="grey_dark", shade=0.9)
    # neck
    cv.capsule((cx, 146), (cx, 180), p["jaw"] * 0.68, p["jaw"] * 0.75, mat="grey_skin",
               shade=0.78)
    cv.bump((cx, 166), 7, 14, -2.0)
    g = cv.new_group()
    cv.poly([(cx - 44, 168), (cx - 30, 160), (cx, 164), (cx + 30, 160), (cx + 44, 168),
             (cx + 40, 186), (cx - 40, 186)], mat="grey", group=g, soft=4, shade=0.7)
    cv.ridge((cx - 40, 170), (cx + 40, 170), 2.5, 2.0)
    for s in (-1, 1):
        cv.bump((cx + s * 34, 176), 2.5, 2.5, 2.0)
    # ears
    for s in (-1, 1):
        cv.ellipse((cx + s * (p["cheek"] + 2), ey + 8), 7, 13, 0, mat="grey_skin", shade=0.85)
    # the head: one pillowed outline (temples into the jaw), rounded by a broad bump
    pts = []
    for k in range(11):
        a = np.pi + np.pi * k / 10.0
        pts.append((cx + np.cos(a) * p["cheek"], ey + np.sin(a) * 56))
    for k in range(19):
        t = k / 18.0
        a = np.pi * t
        w = p["cheek"] + (p["jaw"] - p["cheek"]) * min(1.0, abs(np.sin(a)) * 1.6)
        pts.append((cx + np.cos(a) * w, ey + 8 + np.sin(a) ** 1.3 * (chin - ey - 8)))
    pts = pts[10:] + pts[:10]
    cv.poly(pts, mat="grey_skin", soft=6)
    cv.bump((cx, ey + 14), p["cheek"] + 8, 70, 30.0, power=1.0)
    skin = cv.mat == MAT_IDS["grey_skin"]
    mott = _smooth_noise(rng_for("skin%d" % i), H, W, 3)
    cv.albedo[skin] *= 1 + np.round(mott[skin] * 3) / 3 * 0.05
    # sockets, brows, cheekbones
    e = p["eyes"]
    for s in (-1, 1):
        cv.bump((cx + s * e, ey + 1), 12, 8.5, -6.0)
        cv.bump((cx + s * (e + 1), ey - 10), 14, 5, p["brow"] * 2.4)
        cv.bump((cx + s * (e + 9), ey + 17), 16, 10, 1.8)
        cv.bump((cx + s * (e + 4), ey + 30), 10, 8, -2.0)
    # nose: bridge, tip, wings
    cv.ridge((cx + nb * 0.2, ey - 6), (cx + nb, ey + nl - 5), nw * 0.95, 4.5)
    cv.bump((cx + nb, ey + nl - 4), nw, 5.5, 4.5)
    for s in (-1, 1):
        cv.bump((cx + nb + s * nw * 0.9, ey + nl - 1), nw * 0.55, 4, 2.4)
    # mouth, chin, jaw hollows
    mw = p["mouth"]
    cv.bump((cx, my - 4), 5, 4, -1.5)
    lip = 1.5 if p.get("female") else 1.0
    cv.bump((cx, my - 2), mw, 3.2 * lip, 2.2 * lip)
    cv.bump((cx, my + 3.5), mw * 0.85, 3.8 * lip, 2.8 * lip)
    cv.bump((cx, chin - 11), p["jaw"] * 0.42, 8, 4.5 if not p.get("female") else 2.5)
    cv.bump((cx, my + 11), mw * 0.8, 3, -1.6)
    for s in (-1, 1):
        cv.ridge((cx + s * (mw + 5), my - 12), (cx + s * (mw + 2), my + 3), 3.5, -0.8)
    # eyes: whites, iris, pupil, catch light, lids
    for s in (-1, 1):
        x = cx + s * e
        cv.paint_ellipse((x, ey + 1), 6.8, 3.3, albedo=1.3, gloss=0.3)
        cv.paint_ellipse((x + s * 0.4, ey + 1), 3.2, 3.2, albedo=0.38)
        cv.paint_ellipse((x + s * 0.4, ey + 1), 1.5, 1.5, albedo=0.35)
        cv.paint_ellipse((x - 1.1, ey - 0.3), 0.8, 0.8, albedo=6.0)
        cv.paint_line([(x - 7.5, ey - 2.4), (x, ey - 3.6), (x + 7.5, ey - 2.4)], 1.6,
                      albedo=0.45)
        cv.paint_line([(x - 6, ey + 4.6), (x + 6, ey + 4.6)], 1, albedo=0.85)
        bw = 0.42 if not p.get("old") else 0.8
        bh = 2.8 if not p.get("female") else 2.3
        tilt = p.get("brow_tilt", 2.5)
        inner, outer = x - s * 7, x + s * 10
        mid = x + s * 2
        cv.paint_poly([(inner, ey - 11 + tilt), (mid, ey - 12 - (1.5 if tilt < 0 else 0)),
                       (outer, ey - 11), (outer, ey - 11 + bh * 0.7),
                       (mid, ey - 12 + bh - (1.5 if tilt < 0 else 0)), (inner, ey - 11 + tilt + bh)],
                      albedo=bw)
        if p.get("female"):
            cv.paint_line([(x - 7.5, ey - 2.6), (x, ey - 3.8), (x + 8.5, ey - 3.2)], 2.2,
                          albedo=0.35)
    cv.paint_line([(cx - mw, my), (cx - mw * 0.4, my + 0.8), (cx, my + 1.2),
                   (cx + mw * 0.4, my + 0.8), (cx + mw, my)], 2, albedo=0.35)
    cv.paint_ellipse((cx, my + 3.5), mw * 0.75, 2.4 * lip, albedo=0.88 if lip == 1.0 else 0.75)
    if p.get("female"):
        cv.paint_ellipse((cx, my - 2), mw * 0.8, 2.4, albedo=0.8)
    for s in (-1, 1):
        cv.paint_ellipse((cx + nb + s * nw * 0.5, ey + nl - 1), 2.2, 1.4, albedo=0.4)
    if p.get("old"):
        for k in range(3):
            cv.ridge((cx - 28, ey - 22 + k * 5), (cx + 28, ey - 22 + k * 5), 1.5, -0.9)
        for s in (-1, 1):
            for k in range(2):
                cv.ridge((cx + s * (e + 8), ey + 1 + k * 3), (cx + s * (e + 14), ey + 3 + k * 5),
                         1.1, -0.9)
            cv.ridge((cx + s * (nw + 4), ey + nl), (cx + s * (mw + 4), my + 6), 1.6, -1.4)
    yy, xx = np.mgrid[0:H, 0:W] + 0.5
    if p["stubble"]:
        dots = rng.random((H, W)) < 0.4
        m = (yy > my - 9) & (((xx - cx) / (p["jaw"] + 2)) ** 2 + ((yy - my - 2) / (chin - my + 2)) ** 2 < 1.0)
        m &= ~((np.abs(yy - my - 1) < 3) & (np.abs(xx - cx) < mw))
        cv.albedo[m & dots & cv.cov] *= 0.72
    hair = p["hair"]
    if hair == "moustache":
        cv.paint_poly([(cx - mw - 3, my + 1), (cx - 4, my - 7), (cx + 4, my - 7),
                       (cx + mw + 3, my + 1), (cx + mw + 4, my + 6), (cx + mw - 2, my + 1),
                       (cx, my - 2), (cx - mw + 2, my + 1), (cx - mw - 4, my + 6)], albedo=0.3)
    if hair == "beard":
        m = (yy > my - 8) & (((xx - cx) / (p["jaw"] + 3)) ** 2 + ((yy - my) / (chin - my + 4)) ** 2 < 1.0)
        mouth = (np.abs(yy - my - 1) < 2.5) & (np.abs(xx - cx) < mw - 1)
        dots = rng.random((H, W)) < 0.5
        cv.albedo[m & ~mouth & cv.cov] *= np.where(dots, 0.45, 0.62)[m & ~mouth & cv.cov]
        cv.paint_line([(cx - mw, my), (cx + mw, my)], 3, albedo=0.35)
    if hair == "sideburns":
        for s in (-1, 1):
            cv.paint_poly([(cx + s * (p["cheek"] - 1), 76), (cx + s * (p["cheek"] - 8), 76),
                           (cx + s * (p["cheek"] - 7), ey + 16), (cx + s * (p["cheek"] - 1), ey + 14)],
                          albedo=0.42)
    if hair == "paint":
        for s in (-1, 1):
            for k in range(2):
                cv.paint_line([(cx + s * (e - 6), ey + 9 + k * 5), (cx + s * (e + 10), ey + 8 + k * 5)],
                              2.5, albedo=0.3)
    scars = {"cheek": ((cx - 36, ey - 4), (cx - 18, ey + 26)),
             "brow": ((cx + 8, ey - 26), (cx + 24, ey + 2)),
             "nose": ((cx - 22, ey + 12), (cx + 16, ey + 4))}
    if p["scar"]:
        a, b = scars[p["scar"]]
        cv.ridge(a, b, 2.4, 2.0)
        cv.paint_line([a, b], 1.5, albedo=1.35)
        for t in (0.25, 0.5, 0.75):
            q = (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
            d = np.array(b) - np.array(a)
            n = np.array([-d[1], d[0]]) / np.hypot(*d) * 3
            cv.paint_line([(q[0] - n[0], q[1] - n[1]), (q[0] + n[0], q[1] + n[1])], 1, albedo=1.2)
    if hair == "long":
        for s in (-1, 1):
            g = cv.new_group()
            cv.poly([(cx + s * 26, 60), (cx + s * 50, 62), (cx + s * 55, 128), (cx + s * 50, 162),
                     (cx + s * 40, 140), (cx + s * 38, 84)], mat="grey_dark", group=g, soft=4)
            for k in range(4):
                cv.paint_line([(cx + s * (34 + k * 4), 70), (cx + s * (39 + k * 3.5), 150)], 1,
                              albedo=1.5)
        cv.poly([(cx - 34, 62), (cx + 30, 62), (cx + 12, 76), (cx - 4, 70), (cx - 22, 80)],
                mat="grey_dark", soft=3)
    if p.get("patch"):
        x = cx - e
        cv.paint_line([(cx - p["cheek"], ey - 16), (cx + p["cheek"], ey - 30)], 3, mat="grey_dark")
        cv.paint_line([(cx - p["cheek"], ey + 4), (x - 6, ey + 2)], 3, mat="grey_dark")
        g = cv.new_group()
        cv.ellipse((x, ey + 1), 9, 7.5, -8, mat="grey_dark", group=g)
    if p.get("cigar"):
        g = cv.new_group()
        a = (cx + mw * 0.55, my + 1)
        b = (cx + mw + 16, my + 9)
        cv.capsule(a, b, 2.6, 2.4, mat="grey_skin", group=g, shade=0.55)
        cv.paint_line([(b[0] - 4, b[1] - 2), (b[0] - 4, b[1] + 2.5)], 1, albedo=0.5)
        cv.paint_ellipse(b, 2.4, 2.4, albedo=1.0, emit=(110, 110, 110))
    # helmet: shell over the head, ear guards, brim
    g = cv.new_group()
    cv.ellipse((cx, 70), 66, 64, 0, mat="grey", group=g, cut=(0, 1, -0.02), albedo=0.82)
    # camouflage blotches of the helmet cover, each marine's own
    shell = cv.group == g
    blot = _smooth_noise(rng_for("camo%d" % i), H, W, 9)
    cv.albedo[shell & (blot > 0.35)] *= 0.8
    cv.albedo[shell & (blot < -0.35)] *= 1.12
    cv.poly([(cx - 68, 66), (cx + 68, 66), (cx + 64, 76), (cx - 64, 76)], mat="grey", group=g,
            soft=3, shade=0.7)
    cv.ridge((cx, 10), (cx, 62), 5, 2.5)
    cv.ridge((cx - 66, 68), (cx + 66, 68), 3.0, 2.5)
    rng2 = rng_for("helmet%d" % i)
    for k in range(7):
        x = cx - 50 + k * 16 + rng2.uniform(-4, 4)
        y = 26 + abs(k - 3) * 7 + rng2.uniform(-4, 4)
        cv.bump((x, y), 5, 3.5, -1.0)
    for k in range(3):
        x0, y0 = cx + rng2.uniform(-45, 40), rng2.uniform(20, 55)
        cv.paint_line([(x0, y0), (x0 + rng2.uniform(6, 14), y0 + rng2.uniform(-3, 3))], 1,
                      albedo=1.25)
    for s in (-1, 1):
        for y in (60, ):
            cv.bump((cx + s * 56, y), 2.5, 2.5, 1.8)
    # crew number stencil on the helmet front
    cv.paint_poly([(cx - 10, 30), (cx + 10, 30), (cx + 10, 46), (cx - 10, 46)], albedo=0.5)
    _digit(cv, cx, 33, i + 1)
    for s in (-1, 1):
        g = cv.new_group()
        cv.poly([(cx + s * 52, 70), (cx + s * 66, 72), (cx + s * 64, 122), (cx + s * 54, 128),
                 (cx + s * 50, 110)], mat="grey_dark", group=g, soft=4)
        cv.ellipse((cx + s * 58, 98), 5, 10, 0, mat="grey", group=g, shade=0.95)
    if p["mic"]:
        cv.capsule((cx + 56, 118), (cx + 28, my + 4), 2.2, 1.8, mat="grey_dark")
        cv.ellipse((cx + 26, my + 5), 5, 4, 0, mat="grey_dark")
    # chin strap
    for s in (-1, 1):
        cv.capsule((cx + s * 54, 122), (cx + s * p["jaw"] * 0.72, chin - 5), 2.3, 2.3,
                   mat="grey_dark")
    cv.capsule((cx - p["jaw"] * 0.72, chin - 5), (cx + p["jaw"] * 0.72, chin - 5), 2.3,
               2.3, mat="grey_dark")
    if p["visor"] == "up":
        g = cv.new_group()
        cv.ellipse((cx, 44), 58, 26, 0, mat="grey_glass", group=g, cut=(0, 1, 0.62))
        cv.paint_line([(cx - 34, 30), (cx - 8, 26)], 3, albedo=2.4)
        for s in (-1, 1):
            cv.ellipse((cx + s * 58, 60), 6, 6, 0, mat="grey_dark")
    # shadow of the helmet brim across the brow
    brim = (yy > 74) & (yy < 74 + 7 + 3 * np.cos((xx - cx) / 40.0)) & (cv.mat == MAT_IDS["grey_skin"])
    cv.albedo[brim] *= 0.72
    rgb, cov = render(cv, light=(-0.35, -0.6, 0.72), inner_lines=0.7, levels=48,
                      rim_colour=(60, 60, 60), ambient=0.24, cavity=0.6)
    rgb = rgb.astype(np.float64)
    if p["visor"] == "down":
        # clear visor: dims what is behind it, glare bands, a bright rim
        q = ((xx - cx) / 62.0) ** 2 + ((yy - 70) / 62.0) ** 2
        vm = (q < 1) & (yy > 77) & cov
        rgb[vm] = rgb[vm] * 0.8 + 8
        band = (xx - cx) * 0.6 + (yy - 90)
        glare = vm & (band > -36) & (band < -25)
        rgb[glare] = rgb[glare] * 0.7 + 60
        glare2 = vm & (band > -19) & (band < -16)
        rgb[glare2] = rgb[glare2] * 0.8 + 36
        rim = vm & (q > 0.92)
        rgb[rim] = rgb[rim] * 0.4 + 100
        for s in (-1, 1):
            cv2 = Canvas(W, H)
            cv2.ellipse((cx + s * 60, 84), 6, 6, 0, mat="grey_dark")
            hinge, hc = render(cv2, light=(-0.35, -0.6, 0.72))
            rgb[hc] = hinge[hc]
    # lifted mid greys: the portrait is tinted by a single room colour and
    # must stay readable even in blue
    g = np.clip(rgb.mean(axis=2) * 1.08 + 4, 0, 255)
    g = np.round(255 * (g / 255) ** 0.72)
    g = np.clip(g, 0, 254).astype(np.uint8)
    out = np.repeat(g[..., None], 3, axis=2)
    out[~cov] = (255, 0, 255)
    return out


def _smooth_noise(rng, h, w, cell):
    """Value noise in -1..1 with features about `cell` pixels across."""
    gh, gw = h // cell + 3, w // cell + 3
    grid = rng.uniform(-1, 1, (gh, gw))
    yy = np.arange(h) / cell
    xx = np.arange(w) / cell
    y0 = yy.astype(int)
    x0 = xx.astype(int)
    fy = (yy - y0)[:, None]
    fx = (xx - x0)[None, :]
    fy = fy * fy * (3 - 2 * fy)
    fx = fx * fx * (3 - 2 * fx)
    a = grid[y0][:, x0]
    b = grid[y0][:, x0 + 1]
    c = grid[y0 + 1][:, x0]
    d = grid[y0 + 1][:, x0 + 1]
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy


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
    """A warrior's head in profile filling the frame: the long ribbed skull,
    gums drawn back from both rows of teeth, the inner jaw thrust out."""
    cv = Canvas(W, H)
    # back tubes and the neck
    for a, b in (((30, 176), (2, 150)), ((44, 186), (14, 178)), ((22, 160), (0, 124))):
        cv.capsule(a, b, 9, 5, mat="shell", ribs=(7, 0.3), shade=0.5)
    g = cv.new_group()
    cv.capsule((36, 200), (96, 120), 27, 17, mat="shell", group=g, shade=0.62)
    for k in range(6):
        cv.ridge((22 + k * 10, 180 - k * 12), (62 + k * 8, 196 - k * 12), 3, 1.6)
    # lower jaw, dropped open
    g = cv.new_group()
    cv.poly([(98, 122), (122, 132), (164, 156), (166, 166), (146, 170), (110, 156), (94, 138)],
            mat="shell", group=g, soft=4, shade=0.85)
    # mouth interior
    cv.poly([(106, 118), (174, 120), (162, 156), (120, 136)], mat="flesh", soft=3, shade=0.4)
    # inner jaw, thrust out
    g = cv.new_group()
    cv.capsule((116, 132), (166, 134), 7.5, 6.5, mat="flesh", group=g, shade=0.95)
    cv.ellipse((169, 134), 8.5, 8, 0, mat="shell", group=g, shade=1.0)
    for k in range(4):
        cv.capsule((173 + k * 0.8, 127.5 + k * 3.6), (181, 128.5 + k * 3.4), 1.5, 0.6,
                   mat="teeth")
    # lower teeth and gums
    cv.capsule((118, 140), (162, 157), 3.4, 3.2, mat="flesh", shade=0.8)
    rng = rng_for("alien-teeth")
    for k in range(8):
        t = k / 7.0
        x, y = 121 + t * 40, 139 + t * 16
        ln = rng.uniform(8, 12)
        cv.capsule((x, y), (x + 2.0, y - ln), 2.3, 0.5, mat="teeth")
    # skull: long dome, face plate, upper gums and teeth
    g = cv.new_group()
    cv.ellipse((72, 54), 100, 40, 28, mat="shell", group=g)
    cv.poly([(120, 76), (168, 102), (176, 116), (170, 121), (116, 118), (104, 100)], mat="shell",
            group=g, soft=5)
    for k in range(8):
        t = k / 11.0
        cx, cy = 4 + t * 110, 18 + t * 58
        cv.ridge((cx - 6, cy + 16), (cx + 10, cy - 18), 2.6, 1.3)
    cv.ridge((0, 14), (150, 96), 4, 2.6)
    cv.bump((140, 104), 10, 5, -2.5)
    cv.capsule((116, 116), (172, 119), 3.4, 3.0, mat="flesh", shade=0.85)
    for k in range(10):
        x = 118 + k * 5.6
        ln = rng.uniform(8, 13)
        cv.capsule((x, 117), (x + 1.5, 117 + ln), 2.3, 0.5, mat="teeth")
    # drool
    for a, b in (((140, 126), (142, 152)), ((156, 127), (157, 150)), ((128, 124), (127, 142))):
        cv.capsule(a, b, 1.1, 0.9, mat="flesh", shade=1.5)
        cv.ellipse((b[0], b[1] + 1), 2.0, 2.6, 0, mat="flesh", shade=1.5)
    rgb, cov = render(cv, light=(-0.3, -0.7, 0.65), levels=48)
    g = rgb.astype(np.float64) @ np.array([0.3, 0.4, 0.3])
    g = np.clip(g * 1.7 + 10, 0, 255)
    g = np.clip(255 * (g / 255) ** 0.85, 0, 254)
    out = np.repeat(np.round(g).astype(np.uint8)[..., None], 3, axis=2)
    out[~cov] = (255, 0, 255)
    return out
