"""Egg and its opened shells, the survivor, the acid pool and the shot blast."""

import numpy as np
from PIL import Image, ImageFilter

from creature_base import Canvas, render, rng_for, composite

V = np.array


# ---------------------------------------------------------------- egg

def _egg_body(cv, open_k, squash=0.0):
    """The leathery ovoid; open_k 0..1 how far the top has peeled away."""
    cx = 36
    top = 8 + open_k * 10 + squash * 20
    cy = (top + 84) / 2 + 4
    ry = (84 - top) / 2 + 2
    g = cv.new_group()
    cut = None
    if open_k > 0:
        cut = (0, -1, 0.72 - open_k * 0.5)
    cv.ellipse((cx, cy), 31 - squash * 2, ry, 0, mat="egg", group=g, cut=cut)
    # veins and wrinkles
    rng = rng_for("egg-veins")
    for k in range(9):
        x0 = 10 + k * 6.5 + rng.uniform(-2, 2)
        cv.ridge((x0, cy + ry * 0.8), (cx + (x0 - cx) * 0.6 + rng.uniform(-3, 3), cy - ry * 0.4),
                 1.8, 1.2)
    for k in range(4):
        yy = cy + ry * (0.1 + k * 0.18)
        cv.ridge((9 + k, yy), (63 - k, yy + 2), 2.0, -0.6)
    # roots and slime at the foot
    cv.ellipse((cx, 82), 30, 4, 0, mat="egg", shade=0.55)
    for k in (-1, 1):
        cv.capsule((cx + k * 18, 78), (cx + k * 33, 84), 3.5, 1.5, mat="egg", shade=0.6)
    return cy, ry, top


def egg_closed():
    cv = Canvas(72, 85)
    cy, ry, top = _egg_body(cv, 0)
    # the four lips at the top: lobes with a cross seam
    cx = 36
    for ang in (0, 90, 180, 270):
        a = np.radians(ang + 45)
        cv.bump((cx + np.cos(a) * 9, top + 13 + np.sin(a) * 5), 10, 7, 3.0)
    cv.paint_line([(cx - 15, top + 11), (cx + 15, top + 15)], 2, albedo=0.35)
    cv.paint_line([(cx + 2, top + 2), (cx - 1, top + 24)], 2, albedo=0.35)
    cv.paint_ellipse((cx, top + 13), 3, 2, mat="egg_inner", albedo=0.8)
    return render(cv)[0]


def egg_open(k):
    """k = 1 lips parting, 2 open wide, 3 an empty, sagging shell."""
    cv = Canvas(72, 85)
    cx = 36
    if k == 3:
        cy, ry, top = _egg_body(cv, 0.9, squash=0.9)
    else:
        cy, ry, top = _egg_body(cv, 0.35 * k)
    rim_y = cy - ry * (0.72 - (0.35 * k if k < 3 else 0.9) * 0.5)
    # dark wet inside of the opening
    cv.ellipse((cx, rim_y + 1), 20 + k * 3, 5 + k, 0, mat="egg_inner", shade=0.5)
    cv.ellipse((cx, rim_y + 2), 14 + k * 2, 3 + k * 0.6, 0, mat="egg_inner", shade=0.25)
    # four lips peeling outward
    open_a = [0.25, 0.9, 1.45][k - 1]
    for s in (-1, 1):
        for depth, shade in ((0, 0.75), (1, 1.0)):
            base = (cx + s * (8 + depth * 5), rim_y)
            a = -np.pi / 2 + s * open_a + s * depth * 0.2
            ln = 16 - depth * 2 if k < 3 else 11
            tip = (base[0] + np.cos(a) * ln, base[1] + np.sin(a) * ln + (4 if k == 3 else 0))
            mid = ((base[0] + tip[0]) / 2 + s * 2, (base[1] + tip[1]) / 2 - 2)
            pts = [(base[0] - 7, base[1] + 2), mid, tip, (mid[0] + s * 5, mid[1] + 3),
                   (base[0] + 7, base[1] + 2)]
            cv.poly(pts, mat="egg", soft=2.5, shade=shade)
            cv.paint_line([mid, tip], 1.2, mat="egg_inner", albedo=0.7)
    return render(cv)[0]


# ---------------------------------------------------------------- survivor

def survivor():
    cv = Canvas(49, 145)
    cx = 24
    # legs and boots
    for s in (-1, 1):
        g = cv.new_group()
        cv.capsule((cx + s * 6, 84), (cx + s * 7, 112), 6, 5, mat="suit", group=g)
        cv.capsule((cx + s * 7, 112), (cx + s * 8, 134), 5, 4.2, mat="suit", group=g)
        cv.ellipse((cx + s * 8.5, 139), 6, 5.5, 0, mat="grey_dark", group=g)
        cv.capsule((cx + s * 8, 135), (cx + s * 11, 142), 4.5, 3.5, mat="grey_dark", group=g)
    # left arm hanging
    g = cv.new_group()
    cv.capsule((cx - 11, 40), (cx - 15, 64), 4.6, 4, mat="suit", group=g)
    cv.capsule((cx - 15, 64), (cx - 15, 86), 4, 3.5, mat="suit", group=g)
    cv.ellipse((cx - 15, 90), 3.6, 4.5, 0, mat="skin", group=g)
    # torso
    g = cv.new_group()
    cv.ellipse((cx, 58), 13, 24, 0, mat="suit", group=g)
    cv.ellipse((cx, 84), 12, 10, 0, mat="suit", group=g)
    cv.ellipse((cx - 9, 40), 7, 6, 0, mat="suit", group=g)
    cv.ellipse((cx + 9, 40), 7, 6, 0, mat="suit", group=g)
    # reflective bands, belt, collar, zip and name patch
    cv.paint_poly([(cx - 13, 52), (cx + 13, 52), (cx + 13, 56), (cx - 13, 56)], mat="grey",
                  albedo=1.15)
    cv.paint_poly([(cx - 12, 75), (cx + 12, 75), (cx + 12, 79), (cx - 12, 79)],
                  mat="grey_dark")
    cv.paint_line([(cx, 36), (cx, 74)], 1, albedo=0.6)
    cv.paint_poly([(cx - 10, 44), (cx - 4, 44), (cx - 4, 48), (cx - 10, 48)], mat="grey")
    # raised right arm, waving
    g = cv.new_group()
    cv.capsule((cx + 10, 40), (cx + 19, 26), 4.8, 4.2, mat="suit", group=g)
    cv.capsule((cx + 19, 26), (cx + 20, 9), 4.2, 3.6, mat="suit", group=g)
    cv.ellipse((cx + 20, 6), 4.2, 5, 10, mat="skin", group=g)
    for k in range(4):
        cv.capsule((cx + 17.5 + k * 1.7, 4), (cx + 16 + k * 2.6, -1), 1.1, 1.0, mat="skin",
                   group=g)
    cv.capsule((cx + 16.5, 7), (cx + 13.5, 3), 1.2, 1.0, mat="skin", group=g)
    # neck and head
    g = cv.new_group()
    cv.capsule((cx, 30), (cx, 35), 4.5, 5, mat="skin", group=g)
    cv.ellipse((cx, 37), 9, 3.5, 0, mat="suit", group=cv.new_group())
    g = cv.new_group()
    cv.ellipse((cx - 1, 20), 8.5, 10.5, 0, mat="skin", group=g)
    cv.bump((cx - 1, 22), 2, 3, 1.5)
    cv.paint_ellipse((cx - 4.5, 19), 1.3, 1.0, albedo=0.3)
    cv.paint_ellipse((cx + 2.5, 19), 1.3, 1.0, albedo=0.3)
    cv.paint_line([(cx - 4, 26), (cx + 2, 26)], 1, albedo=0.55)
    # hair
    g = cv.new_group()
    cv.ellipse((cx - 1, 14), 9.5, 7, 0, mat="hair", group=g, cut=(0, 1, 0.25))
    cv.capsule((cx - 9, 14), (cx - 9.5, 22), 2.5, 1.5, mat="hair", group=g)
    cv.capsule((cx + 7, 14), (cx + 7.5, 20), 2.2, 1.2, mat="hair", group=g)
    return render(cv, inner_lines=0.6)[0]


# ---------------------------------------------------------------- acid

def acid():
    cv = Canvas(144, 27)
    rng = rng_for("acid")
    cv.ellipse((72, 14), 70, 11.5, 0, mat="acid", flat=0.3)
    for k in range(6):
        x = 18 + k * 22 + rng.uniform(-5, 5)
        cv.ellipse((x, 14 + rng.uniform(-4, 5)), rng.uniform(10, 16), rng.uniform(5, 8), 0,
                   mat="acid", flat=0.3)
    # ripples and bubbles
    for k in range(10):
        x, y = rng.uniform(14, 130), rng.uniform(6, 21)
        r = rng.uniform(1.5, 3.2)
        cv.ellipse((x, y), r, r * 0.75, 0, mat="acid")
    rgb, cov = render(cv, light=(-0.2, -0.9, 0.6), ambient=0.45, outline_mode="none",
                      inner_lines=0)
    # glow: a bright rim on the edge and a lighter core
    out = rgb.astype(np.float64)
    c = cov.astype(np.float64)
    inner = np.asarray(Image.fromarray((c * 255).astype(np.uint8)).filter(
        ImageFilter.MinFilter(3)), dtype=np.float64) / 255.0
    rim = (c > 0) & (inner < 0.5)
    out[rim] = (210, 255, 120)
    out = np.clip(out, 0, 255).astype(np.uint8)
    out[~cov] = (255, 0, 255)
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
