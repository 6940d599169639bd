"""Egg and its opened shells, the survivor, the acid pool and the shot blast."""

import numpy as np
from PIL import Image, ImageFilter

from creature_base import Canvas, render, rng_for

V = np.array


# ---------------------------------------------------------------- egg

def _egg_body(cv, top, veins=True, shade=1.0, top_cut=None):
    """The leathery ovoid standing on its slimy foot, top at `top`."""
    g = cv.new_group()
    cy = (top + 83) / 2
    ry = (83 - top) / 2
    cv.ovoid((36, cy), 30.5, ry, 0.14, mat="egg", group=g, shade=shade, top_cut=top_cut)
    rng = rng_for("egg-veins")
    if veins:
        # veins wandering up from the foot, some forking
        for k in range(7):
            x = 10 + k * 8.7 + rng.uniform(-2, 2)
            y = 80.0
            pts = [(x, y)]
            ang = -np.pi / 2 + (x - 36) * 0.012
            while y > top + 16:
                ang += rng.uniform(-0.35, 0.35) - (x - 36) * 0.004
                x += np.cos(ang) * 5
                y += np.sin(ang) * 5
                pts.append((x, y))
                if rng.random() < 0.25 and y < 60:
                    break
            for a, b in zip(pts, pts[1:]):
                cv.ridge(a, b, 1.7, 1.7)
            cv.paint_line(pts, 1, albedo=0.8)
    # leathery creases across
    for k in range(3):
        yy = top + (83 - top) * (0.45 + k * 0.16)
        cv.ridge((4, yy + rng.uniform(-2, 2)), (68, yy + rng.uniform(-2, 2)), 2.2, -0.8)
    # slime and roots at the foot
    cv.ellipse((36, 82), 27, 3.4, 0, mat="egg", shade=0.5)
    for k in (-1, 1):
        cv.capsule((36 + k * 18, 79), (36 + k * 32, 84), 3.0, 1.4, mat="egg", shade=0.55)
    return g


def egg_closed():
    cv = Canvas(72, 85)
    top = 2
    _egg_body(cv, top)
    # the four lips: lobes around a cross seam on the top, seen from a little above
    c = (36, 14)
    for (dx, dy) in ((-10, -2), (10, -2), (-7, 5), (7, 5)):
        cv.bump((c[0] + dx, c[1] + dy), 10, 7, 3.5)
    seams = [((17, 15), c), ((55, 15), c), ((36, 3), c), ((36, 27), c)]
    for a, b in seams:
        cv.ridge(a, b, 2.4, -2.5)
        cv.paint_line([a, b], 1, albedo=0.45)
    cv.paint_ellipse(c, 2.5, 2, mat="egg_inner", albedo=0.9)
    return render(cv, light=(-0.3, -0.75, 0.6), ambient=0.12)[0]


def egg_open(k):
    """k = 1 lips parting, 2 folded wide open, 3 an empty shell sagging."""
    cv = Canvas(72, 85)
    top = 2
    rim = [12, 16, 34][k - 1]
    if k == 3:
        g = cv.new_group()
        cv.ovoid((36, 58), 32, 26, 0.1, group=g, shade=0.85, top_cut=rim)
    else:
        _egg_body(cv, top, veins=(k == 1), top_cut=rim)
    cx = 36
    # dark wet hollow inside the opening
    rw = [17, 22, 22][k - 1]
    cv.ellipse((cx, rim + 1), rw, 4 + k, 0, mat="egg_inner", shade=0.6)
    cv.ellipse((cx, rim + 2), rw * 0.7, 2.5 + k * 0.7, 0, mat="egg_inner", shade=0.22)
    # the lips: rounded leathery flaps, lifted (k 1), folded out (k 2), limp (k 3)
    flaps = {
        1: [((cx - 11, rim - 5), 9, 6, -70, 0.85), ((cx + 11, rim - 5), 9, 6, 70, 0.85),
            ((cx, rim - 7), 8, 5, 0, 0.7)],
        2: [((cx, rim - 9), 10, 7, 0, 0.65), ((cx - 21, rim - 6), 11, 6.5, -40, 0.9),
            ((cx + 21, rim - 6), 11, 6.5, 40, 0.9), ((cx, rim + 8), 12, 7, 0, 1.0)],
        3: [((cx, rim - 6), 9, 5, 0, 0.6), ((cx - 24, rim + 2), 11, 5.5, -15, 0.85),
            ((cx + 24, rim + 2), 11, 5.5, 15, 0.85), ((cx, rim + 9), 12, 6, 0, 0.95)],
    }[k]
    for c, rx, ry, ang, shade in flaps:
        g = cv.new_group()
        cv.ellipse(c, rx, ry, ang, mat="egg", group=g, shade=shade,
                   ribs=(3, 0.25) if k < 3 else None)
        if k >= 2:
            cv.paint_ellipse((c[0], c[1] + (ry * 0.3 if c[1] < rim else -ry * 0.3)), rx * 0.6,
                             ry * 0.5, ang, mat="egg_inner", albedo=0.7)
    return render(cv, light=(-0.3, -0.75, 0.6), ambient=0.12, levels=[24, 16, 10][k - 1])[0]


# ---------------------------------------------------------------- survivor

def survivor():
    cv = Canvas(49, 145)
    cx = 23
    # legs in the jumpsuit, boots
    for s in (-1, 1):
        g = cv.new_group()
        cv.poly([(cx + s * 1, 80), (cx + s * 12, 80), (cx + s * 11.5, 112), (cx + s * 10.5, 134),
                 (cx + s * 3.5, 134), (cx + s * 2.5, 112), (cx + s * 0.5, 88)], mat="suit",
                group=g, soft=3)
        cv.paint_poly([(cx + s * 2.6, 118), (cx + s * 11.4, 118), (cx + s * 11.3, 121),
                       (cx + s * 2.7, 121)], mat="grey", albedo=1.1)
        cv.poly([(cx + s * 3, 133), (cx + s * 11, 133), (cx + s * 12, 139),
                 (cx + s * (15 if s > 0 else 14), 141), (cx + s * (15 if s > 0 else 14), 145),
                 (cx + s * 2.5, 145)], mat="grey_dark", group=g, soft=2)
    # left arm hanging
    g = cv.new_group()
    cv.capsule((cx - 12, 40), (cx - 15, 64), 4.6, 4.0, mat="suit", group=g)
    cv.capsule((cx - 15, 64), (cx - 15.5, 84), 4.0, 3.5, mat="suit", group=g)
    cv.paint_line([(cx - 19, 58), (cx - 11, 58)], 2, mat="grey", albedo=1.1)
    cv.ellipse((cx - 15.5, 88), 3.5, 4.5, 0, mat="skin", group=g)
    # torso
    g = cv.new_group()
    cv.poly([(cx - 13, 36), (cx + 13, 36), (cx + 15, 42), (cx + 12, 66), (cx + 12, 84),
             (cx - 12, 84), (cx - 12, 66), (cx - 15, 42)], mat="suit", group=g, soft=4)
    cv.bump((cx - 5, 50), 7, 8, 3.0)
    cv.bump((cx + 5, 50), 7, 8, 3.0)
    # reflective band, belt and buckle, zip, chest patch and radio
    cv.paint_poly([(cx - 14, 55), (cx + 14, 55), (cx + 13, 58.5), (cx - 13, 58.5)], mat="grey",
                  albedo=1.15)
    cv.paint_poly([(cx - 12, 72), (cx + 12, 72), (cx + 12, 76), (cx - 12, 76)], mat="grey_dark")
    cv.paint_poly([(cx - 2, 72), (cx + 2, 72), (cx + 2, 76), (cx - 2, 76)], mat="grey", albedo=1.2)
    cv.paint_line([(cx, 37), (cx, 71)], 1, albedo=0.65)
    cv.paint_poly([(cx - 10, 43), (cx - 4, 43), (cx - 4, 48), (cx - 10, 48)], mat="grey")
    cv.paint_line([(cx - 7, 80), (cx - 7, 84)], 1, albedo=0.6)
    cv.paint_line([(cx + 7, 80), (cx + 7, 84)], 1, albedo=0.6)
    # raised right arm, waving
    g = cv.new_group()
    cv.capsule((cx + 11, 40), (cx + 19, 25), 4.8, 4.2, mat="suit", group=g)
    cv.capsule((cx + 19, 25), (cx + 20, 10), 4.2, 3.6, mat="suit", group=g)
    cv.paint_line([(cx + 16, 30), (cx + 23, 32)], 2, mat="grey", albedo=1.1)
    cv.ellipse((cx + 20.5, 6.5), 4.0, 4.6, 12, mat="skin", group=g)
    for k in range(4):
        cv.capsule((cx + 18 + k * 1.6, 4), (cx + 16.6 + k * 2.5, 0.6), 1.05, 0.95, mat="skin",
                   group=g)
    cv.capsule((cx + 17, 7.5), (cx + 13.8, 4), 1.2, 1.0, mat="skin", group=g)
    # collar, neck and head
    g = cv.new_group()
    cv.capsule((cx, 29), (cx, 35), 4.2, 4.8, mat="skin", group=g)
    cv.poly([(cx - 8, 34), (cx + 8, 34), (cx + 5, 39), (cx, 37), (cx - 5, 39)], mat="suit",
            soft=2)
    g = cv.new_group()
    cv.ellipse((cx, 19), 8.2, 10.5, 0, mat="skin", group=g)
    cv.bump((cx + 0.5, 21), 1.8, 3.2, 1.6)
    cv.bump((cx, 26), 4, 2, 0.8)
    for s in (-1, 1):
        cv.paint_ellipse((cx + s * 3.3, 18.5), 1.5, 0.9, albedo=1.2, mat="grey")
        cv.paint_ellipse((cx + s * 3.1, 18.6), 0.8, 0.8, albedo=0.15)
    cv.paint_line([(cx - 5, 16), (cx - 2, 15.5)], 1, albedo=0.5)
    cv.paint_line([(cx + 2, 15.5), (cx + 5, 16)], 1, albedo=0.5)
    cv.paint_line([(cx - 2.5, 25), (cx + 2.5, 25)], 1, albedo=0.55)
    # hair
    g = cv.new_group()
    cv.ellipse((cx, 13.5), 9.2, 6.5, 0, mat="hair", group=g, cut=(0, 1, 0.35))
    cv.capsule((cx - 8.3, 13), (cx - 8.6, 21), 2.2, 1.4, mat="hair", group=g)
    cv.capsule((cx + 8.3, 13), (cx + 8.6, 19), 2.0, 1.2, mat="hair", group=g)
    return render(cv, inner_lines=0.6)[0]


# ---------------------------------------------------------------- acid

def acid():
    """A flat pool of glowing acid seen at a low angle: an irregular splash
    outline with a bright rim, a glowing core, ripples and a few bubbles."""
    w, h = 144, 27
    rng = rng_for("acid")
    yy, xx = np.mgrid[0:h, 0:w] + 0.5
    q = ((xx - 72) / 66.0) ** 2 + ((yy - 13.5) / 11.5) ** 2
    mask = ((xx - 72) / 62.0) ** 2 + ((yy - 13.5) / 10.0) ** 2 < 1
    blobs = []
    for k in range(10):
        a = k * 2 * np.pi / 10 + rng.uniform(-0.2, 0.2)
        bx = 72 + np.cos(a) * rng.uniform(44, 56)
        by = 13.5 + np.sin(a) * rng.uniform(5, 7)
        rx, ry = rng.uniform(10, 16), rng.uniform(4.5, 6.5)
        blobs.append((bx, by, rx, ry))
    qq = np.ones_like(q) * 9
    for bx, by, rx, ry in blobs:
        qb = ((xx - bx) / rx) ** 2 + ((yy - by) / ry) ** 2
        mask |= qb < 1
        qq = np.minimum(qq, qb)
    # drops splashed around the pool
    for bx, by, r in ((5, 19, 1.6), (139, 9, 1.4), (118, 24.5, 1.3)):
        if not mask[int(by), int(bx)]:
            mask |= ((xx - bx) / (r * 1.7)) ** 2 + ((yy - by) / r) ** 2 < 1
    mask[0, :] = mask[-1, :] = False
    m_img = Image.fromarray((mask * 255).astype(np.uint8))
    e1 = np.asarray(m_img.filter(ImageFilter.MinFilter(3))) > 127
    e2 = np.asarray(m_img.filter(ImageFilter.MinFilter(5))) > 127
    e3 = np.asarray(m_img.filter(ImageFilter.MinFilter(7))) > 127
    core = np.clip(1 - q, 0, 1)
    v = 0.45 + 0.4 * core
    ripple = np.sin((yy - 14) * 1.6 + np.sin(xx * 0.15) * 1.5) * core
    v += np.where(ripple > 0.55, 0.12, 0.0)
    v = np.round(v * 10) / 10
    stops = [(0.0, (20, 60, 0)), (0.45, (90, 180, 10)), (0.7, (160, 255, 32)),
             (0.9, (215, 255, 110)), (1.0, (245, 255, 200))]
    xs = [s[0] for s in stops]
    out = np.zeros((h, w, 3))
    for c in range(3):
        out[..., c] = np.interp(v, xs, [s[1][c] for s in stops])
    # rim: brightest at the edge, a darker band just inside it
    band = e2 & ~e3
    out[band] = out[band] * 0.8
    rim = mask & ~e1
    out[rim] = (225, 255, 130)
    # reflections of the lights overhead
    for bx, by, rx in ((52, 9.5, 14), (88, 10.5, 9), (70, 17, 6)):
        refl = (((xx - bx) / rx) ** 2 + ((yy - by) / 0.9) ** 2 < 1) & e2
        out[refl] = out[refl] * 0.4 + np.array([250, 255, 210]) * 0.6
    # bubbles: dark ring, bright glint
    for k in range(11):
        bx, by = rng.uniform(16, 128), rng.uniform(8, 20)
        if not e3[int(by), int(bx)]:
            continue
        r = rng.uniform(1.2, 2.6)
        d = np.hypot((xx - bx) / 1.4, yy - by)
        ring = (d < r) & (d > r - 0.9)
        out[ring & mask] = (70, 140, 10)
        out[(np.abs(xx - bx + r * 0.5) < 0.6) & (np.abs(yy - by + r * 0.4) < 0.6)] = (250, 255, 220)
    out = np.clip(np.round(out), 0, 255).astype(np.uint8)
    out[~mask] = (255, 0, 255)
    return out


# ---------------------------------------------------------------- blast

def blast():
    w, h = 69, 74
    yy, xx = np.mgrid[0:h, 0:w]
    dx, dy = xx + 0.5 - w / 2, yy + 0.5 - h / 2
    r = np.hypot(dx, dy)
    a = np.arctan2(dy, dx)
    rng = rng_for("blast")
    # spiky outline: rays of varying length
    rays = np.zeros_like(r)
    for k in range(11):
        ang = k * 2 * np.pi / 11 + rng.uniform(-0.2, 0.2)
        ln = rng.uniform(24, 34)
        width = rng.uniform(0.09, 0.16)
        d = np.angle(np.exp(1j * (a - ang)))
        rays = np.maximum(rays, ln * np.clip(1 - np.abs(d) / width, 0, 1) ** 1.5)
    reach = np.maximum(15.0 + 3 * np.cos(a * 5 + 1.0), rays)
    t = np.clip(r / reach, 0, 1.5)
    # colour: white core -> yellow -> orange -> deep red at the edge
    stops = [(0.0, (255, 255, 255)), (0.22, (255, 252, 215)), (0.45, (255, 226, 90)),
             (0.7, (255, 150, 30)), (1.0, (200, 60, 10)), (1.5, (120, 20, 0))]
    col = np.zeros((h, w, 3))
    xs = [s[0] for s in stops]
    for ch in range(3):
        col[..., ch] = np.interp(t, xs, [s[1][ch] for s in stops])
    alpha = np.clip(1.15 - t ** 1.6, 0, 1)
    # a soft orange halo filling the picture
    halo = 0.5 * np.clip(1 - r / 34.0, 0, 1) ** 1.4
    col = np.where((alpha < halo)[..., None], np.array([255, 140, 30]) * 1.0, col)
    alpha = np.maximum(alpha, halo)
    alpha *= np.clip((34 - r) / 4, 0, 1)
    alpha = np.round(alpha * 32) / 32
    # sparks
    for k in range(14):
        ang = rng.uniform(0, 2 * np.pi)
        dist = rng.uniform(18, 31)
        sx, sy = w / 2 + np.cos(ang) * dist, h / 2 + np.sin(ang) * dist
        d = np.hypot(xx + 0.5 - sx, yy + 0.5 - sy)
        s = np.clip(1.6 - d, 0, 1)
        col = col * (1 - s[..., None]) + np.array([255, 240, 160]) * s[..., None]
        alpha = np.maximum(alpha, s)
    out = np.dstack([np.clip(np.round(col), 0, 255), np.round(alpha * 255)]).astype(np.uint8)
    out[out[..., 3] == 0, :3] = 0
    return out
