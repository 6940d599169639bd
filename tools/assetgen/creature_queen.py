"""The queen: massive, a wide ridged crest over her head, two great arms and
two small chest arms, a heavy tail. Side view walk, front view attack and
death."""

import numpy as np

from creature_base import Canvas, render
from creature_warrior import draw_head_side, ik, lerp, rot

V = np.array


def crest_side(cv, base, ang, length, height, shade=1.0):
    """The crest seen from the side: a long shield sweeping back and up from
    the skull, scalloped along its rim, ridged toward the skull."""
    a = np.radians(ang)
    bx, by = base
    back = (-np.cos(a), -np.sin(a))
    up = (-np.sin(a) * -1, -np.cos(a))
    pts = []
    n = 9
    for i in range(n + 1):
        t = i / n
        # upper rim: bulges upward, with scallops
        h = height * (np.sin(t * np.pi * 0.9 + 0.15)) * (1.0 + 0.12 * np.cos(t * 28))
        pts.append((bx + back[0] * length * t + up[0] * h, by + back[1] * length * t + up[1] * h))
    for i in range(n, -1, -1):
        t = i / n
        h = -height * 0.28 * np.sin(t * np.pi)
        pts.append((bx + back[0] * length * t + up[0] * h, by + back[1] * length * t + up[1] * h))
    g = cv.poly(pts, soft=5, shade=shade, bias=(0.1, -0.25))
    for i in range(1, 8):
        t = i / 8.5
        h = height * np.sin(t * np.pi * 0.9 + 0.15)
        p0 = (bx + back[0] * length * t * 0.3, by + back[1] * length * t * 0.3)
        p1 = (bx + back[0] * length * t + up[0] * h * 0.92, by + back[1] * length * t + up[1] * h * 0.92)
        cv.ridge(p0, p1, 3.0, 2.2)
    return g


def draw_limb(cv, pts, radii, shade, claws=3, claw_len=16, ribs=(7, 0.13)):
    g = cv.new_group()
    cv.chain(pts, radii, group=g, shade=shade, ribs=ribs)
    for p, r in zip(pts[1:-1], radii[1:-1]):
        cv.ellipse(p, r * 1.1, r * 1.05, 0, group=g, shade=shade)
        cv.paint_ellipse(p, r * 0.4, r * 0.4, mat="flesh", albedo=0.85)
    wr = V(pts[-1], float)
    d = wr - V(pts[-2], float)
    d = d / max(np.hypot(*d), 1e-6)
    p = V([-d[1], d[0]])
    for k in np.linspace(-1, 1, claws):
        b = wr + p * k * radii[-1] * 0.8
        m = b + d * claw_len * 0.55 + p * k * 3
        t = m + d * claw_len * 0.5 + p * (k * 2 + 3)
        cv.capsule(tuple(b), tuple(m), radii[-1] * 0.5, radii[-1] * 0.38, group=g, shade=shade)
        cv.capsule(tuple(m), tuple(t), radii[-1] * 0.38, 0.8, group=g, shade=shade)


def side_frame(phase, bob):
    cv = Canvas(355, 267)
    hip = (150, 140 + bob)
    chest = (222, 104 + bob)
    neck = (250, 86 + bob)
    head = (292, 84 + bob)
    far, near = 0.5, 1.0
    # far limbs
    for name, ph, sh in (("f", -phase, far), ("n", phase, near)):
        if name == "n":
            continue
        toe = (170 + ph * 40, 264)
        ankle = (150 + ph * 36, 226)
        knee = ik(hip, ankle, 70, 60, bend=-1)
        draw_limb(cv, [hip, knee, ankle, toe], [20, 13, 8, 6], sh, claws=3, claw_len=14)
    sh_f = (228, 98 + bob)
    wr = (300 + phase * 10, 190 + bob)
    draw_limb(cv, [sh_f, ik(sh_f, wr, 56, 56, 1), wr], [13, 9, 7], far, claws=4, claw_len=22)
    # tail
    pts = [(138, 148 + bob), (108, 164 + bob), (78, 188 + bob), (50, 214 + bob - phase * 4),
           (26, 236 + bob - phase * 5), (10, 250 + bob), (4, 230 + bob), (10, 212 + bob)]
    cv.chain(pts, [18, 15, 12, 9.5, 7, 5, 3, 1.5], ribs=(7, 0.5), shade=0.85)
    # back spines
    for k in range(5):
        a = lerp(hip, chest, 0.2 + k * 0.17)
        cv.capsule((a[0], a[1] - 16), (a[0] - 26 + k * 2, a[1] - 52 + k * 3), 6, 2.5,
                   ribs=(5, 0.35), shade=0.75)
    # crest sweeping back over the body
    crest_side(cv, (296, 88 + bob), 15, 214, 64, shade=0.95)
    # torso
    g = cv.new_group()
    cv.ellipse(hip, 34, 28, 20, group=g, ribs=(6, 0.1))
    belly = lerp(hip, chest, 0.5)
    cv.ellipse((belly[0], belly[1] + 6), 40, 30, -30, group=g, ribs=(7, 0.14))
    cv.ellipse(chest, 34, 28, -45, group=g, ribs=(6, 0.12))
    cv.capsule(chest, neck, 18, 14, group=g, ribs=(6, 0.35))
    cv.paint_ellipse((belly[0] + 10, belly[1] + 22), 20, 7, -30, mat="flesh", albedo=0.7)
    # near leg
    toe = (170 + phase * 40, 264)
    ankle = (150 + phase * 36, 226)
    knee = ik(hip, ankle, 70, 60, bend=-1)
    draw_limb(cv, [(hip[0] + 4, hip[1] + 6), knee, ankle, toe], [24, 15, 9, 7], near, claws=3,
              claw_len=16)
    # small chest arms
    s0 = (238, 128 + bob)
    w0 = (272 - phase * 6, 168 + bob)
    draw_limb(cv, [s0, (258, 154 + bob), w0], [7, 5, 4], 0.85, claws=3, claw_len=10)
    # head
    draw_head_side(cv, head, 22, 0.7, scale=1.75)
    # near great arm
    sh_n = (222, 108 + bob)
    wr = (308 - phase * 12, 204 + bob)
    draw_limb(cv, [sh_n, ik(sh_n, wr, 58, 58, 1), wr], [15, 10, 8], near, claws=4, claw_len=24)
    return render(cv)[0]


def walk_frames():
    return [side_frame(1.0, 2), side_frame(0.0, -3), side_frame(-1.0, 2)]


# ---------------------------------------------------------------- front

def crest_front(cv, c, w, h, tilt, shade=0.9):
    """A wide fan behind the head, scalloped, with ridges radiating from it."""
    pts = []
    n = 15
    for i in range(n + 1):
        t = i / n
        a = np.pi * (1.05 + 0.9 * t) - np.pi * 0.05
        r = 1.0 + 0.08 * (i % 2)
        pts.append(rot((c[0] + np.cos(a) * w * r, c[1] + np.sin(a) * h * r), c, tilt))
    pts.append(rot((c[0] + w * 0.35, c[1] + h * 0.35), c, tilt))
    pts.append(rot((c[0] - w * 0.35, c[1] + h * 0.35), c, tilt))
    cv.poly(pts, soft=6, shade=shade, bias=(0, -0.15))
    for i in range(1, n):
        a = np.pi * (1.05 + 0.9 * i / n) - np.pi * 0.05
        p1 = rot((c[0] + np.cos(a) * w * 0.95, c[1] + np.sin(a) * h * 0.95), c, tilt)
        cv.ridge(rot((c[0], c[1] + 10), c, tilt), p1, 3.5, 2.4)


def front_frame(top, arms, small, jaw, tilt=0.0, slump=0.0, crouch=0.0, splash=(), inner=0.0,
                levels=28):
    from creature_warrior import draw_head_front
    cv = Canvas(365, 410)
    cx = 182
    head_c = (cx, top + 105 + slump * 0.8)
    chest = (cx, top + 185 + slump * 0.6)
    hip = (cx, top + 290 + crouch * 0.5)
    foot_y = 406
    # tail out to one side
    cv.chain([(cx + 10, hip[1]), (cx + 70, hip[1] + 20), (cx + 120, hip[1] + 60),
              (cx + 150, hip[1] + 100), (cx + 160, hip[1] + 120)], [16, 12, 8, 5, 2],
             ribs=(7, 0.45), shade=0.5)
    crest_front(cv, (head_c[0], head_c[1] - 10), 150, 100, tilt)
    # legs
    for sx in (-1, 1):
        knee = (hip[0] + sx * (52 + crouch * 0.3), hip[1] + (foot_y - hip[1]) * 0.4)
        ankle = (hip[0] + sx * 40, foot_y - 36)
        foot = (hip[0] + sx * 54, foot_y - 6)
        draw_limb(cv, [(hip[0] + sx * 20, hip[1]), knee, ankle, foot], [26, 16, 10, 7], 0.72,
                  claws=3, claw_len=16)
    # torso
    g = cv.new_group()
    cv.ellipse(hip, 48, 28, 0, group=g, shade=0.85)
    belly = lerp(chest, hip, 0.55)
    cv.ellipse(belly, 44, (hip[1] - chest[1]) * 0.5, 0, group=g, shade=0.9)
    for k in range(6):
        y = belly[1] - 40 + k * 14
        cv.ridge((belly[0] - 28, y), (belly[0] + 28, y), 4.5, 1.6)
    cv.ellipse(chest, 60, 54, 0, group=g)
    for k in range(6):
        y = chest[1] - 26 + k * 12
        w = 44 - k * 4
        cv.ridge((chest[0] - w, y - 4), (chest[0] - 5, y + 7), 4.5, 2.0)
        cv.ridge((chest[0] + w, y - 4), (chest[0] + 5, y + 7), 4.5, 2.0)
    cv.paint_ellipse((belly[0], belly[1] + 10), 9, 26, mat="flesh", albedo=0.6)
    for sx in (-1, 1):
        cv.ellipse((chest[0] + sx * 54, chest[1] - 32), 30, 24, sx * 20, group=g)
    # small chest arms
    for side, hand in zip((-1, 1), small):
        s0 = (chest[0] + side * 26, chest[1] + 20)
        el = ((s0[0] + hand[0]) / 2 + side * 8, (s0[1] + hand[1]) / 2 + 6)
        draw_limb(cv, [s0, el, hand], [10, 8, 6], 0.95, claws=3, claw_len=16)
    draw_head_front(cv, head_c, jaw, tilt, s=1.9, inner=inner)
    for c, r in splash:
        cv.paint_ellipse(c, r, r * 0.8, mat="acid", gloss=1.0)
        cv.paint_ellipse((c[0] + r * 0.3, c[1] + r * 1.6), r * 0.3, r * 0.9, mat="acid")
    # great arms
    for side, hand in zip((-1, 1), arms):
        sh = (chest[0] + side * 60, chest[1] - 32)
        el = ((sh[0] + hand[0]) / 2 + side * 26, (sh[1] + hand[1]) / 2 + 20)
        draw_limb(cv, [sh, el, hand], [22, 15, 12], 1.0, claws=4, claw_len=36)
    return render(cv, levels=levels)[0]


def attack_frames():
    return [front_frame(0, ((36, 150), (329, 156)), ((140, 262), (224, 262)), 0.6),
            front_frame(6, ((58, 200), (307, 194)), ((132, 250), (232, 256)), 1.0, crouch=10,
                        inner=1.0)]


def death_frames():
    return [
        front_frame(0, ((20, 90), (345, 110)), ((128, 250), (236, 250)), 1.0, tilt=-12,
                    splash=[((160, 200), 14), ((200, 230), 9)]),
        front_frame(14, ((30, 70), (330, 170)), ((130, 270), (240, 240)), 1.0, tilt=18,
                    slump=16, crouch=16, splash=[((170, 210), 16), ((150, 240), 10)]),
        front_frame(46, ((50, 300), (320, 270)), ((140, 300), (226, 296)), 0.8, tilt=-28,
                    slump=50, crouch=40, splash=[((176, 250), 16), ((200, 280), 10)]),
        front_frame(84, ((60, 380), (310, 370)), ((150, 340), (218, 340)), 0.6, tilt=40,
                    slump=90, crouch=70, splash=[((180, 290), 18), ((160, 320), 10)], levels=16),
    ]
