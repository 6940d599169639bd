"""The hugger: a low, pale, eight-legged crawler with a long tail. Side view
walk and corpse, front view leap and death."""

import numpy as np

from creature_base import Canvas, render

V = np.array


def _leg(cv, pts, shade, mat="bone", r0=3.2, r1=1.2):
    n = len(pts)
    cv.chain(pts, list(np.linspace(r0, r1, n)), mat=mat, shade=shade, ribs=(3.5, 0.35))
    for p in pts[1:-1]:
        cv.ellipse(p, r0 * 0.8, r0 * 0.8, 0, mat=mat, shade=shade * 0.95)


def side(cv, phase, x0=0.0, tail_w=1.0, wide=False, dead=0.0):
    """phase 0..1 steps the legs; dead 0..1 flips it and curls the legs."""
    bx, by = 165 + x0, 17
    body_y = by + dead * 8
    # tail: long, ribbed, tapering to the left, lying low
    pts = []
    for i in range(13):
        t = i / 12.0
        x = 130 + x0 - t * 128 * tail_w
        y = 24 + np.sin(t * 7.0 + phase * 6.28) * 4.5 * t + dead * 6 * t
        y = min(y, 35)
        pts.append((x, y))
    cv.chain(pts, list(np.linspace(6.5, 1.6, len(pts))), mat="bone_dark", ribs=(4.0, 0.5),
             shade=0.95)
    # far legs (darker), then body, then near legs
    reach = 248 if wide else 240
    for side_k, shade in ((0, 0.55), (1, 1.0)):
        if side_k == 1:
            g = cv.new_group()
            # the body: a bony palm-shaped sac, ridged across
            cv.ellipse((bx, body_y), 38, 14.5, 4, mat="bone", group=g, ribs=(5, 0.22))
            cv.ellipse((bx + 26, body_y + 2), 14, 10, 20, mat="bone", group=g)
            cv.ellipse((bx - 20, body_y + 3), 16, 10, -8, mat="bone", group=g, shade=0.9)
            cv.paint_ellipse((bx + 30, body_y + 10), 6, 3, mat="flesh", albedo=0.8)
            for k in range(5):
                xx = bx - 24 + k * 12
                cv.ridge((xx, body_y - 12), (xx + 3, body_y + 6), 2.2, 1.4)
            # gill slits
            for k in range(3):
                cv.paint_line([(bx - 6 + k * 7, body_y + 2), (bx - 3 + k * 7, body_y + 9)], 1.6,
                              mat="flesh", albedo=0.7)
        for j in range(4):
            ph = phase * 2 * np.pi + j * 1.7 + side_k * np.pi
            lift = max(0.0, np.sin(ph)) * 5
            root = (bx - 22 + j * 16, body_y + 4)
            if dead > 0:
                ang = -0.6 - j * 0.3 + side_k * 0.2
                ln = 22 * (1 - 0.5 * dead)
                knee = (root[0] + np.cos(ang - 0.6) * ln * 0.6, root[1] - 8 * dead - 6)
                tip = (knee[0] + (j - 1.5) * 4, max(2.0, knee[1] + 9 - 12 * dead))
                mid = ((knee[0] + tip[0]) / 2 + 3, (knee[1] + tip[1]) / 2 - 3)
                _leg(cv, [root, knee, mid, tip], shade)
                continue
            spread = [-40, -18, 18, reach - bx - 4][j] + np.cos(ph) * 7
            if j == 3:
                spread = min(reach - bx - 2, 62 + np.cos(ph) * 6)
            tip = (bx + spread, 36 - lift)
            knee = (bx + spread * 0.55 - 2, body_y - 13 - lift * 0.5 - (j % 2) * 2)
            mid = (bx + spread * 0.85, 24 - lift)
            if side_k == 0:
                knee = (knee[0] + 4, knee[1] + 3)
            _leg(cv, [root, knee, mid, tip], shade)


def walk_frames():
    out = []
    for k, (ph, w) in enumerate(((0.0, 243), (0.33, 243), (0.66, 251))):
        cv = Canvas(w, 38)
        side(cv, ph, wide=(w == 251))
        out.append(render(cv)[0])
    return out


def corpse_frames():
    out = []
    for d in (0.6, 1.0):
        cv = Canvas(243, 38)
        side(cv, 0.2, dead=d)
        cv.paint_ellipse((170, 26), 10, 4, mat="acid", gloss=1.0)
        out.append(render(cv)[0])
    return out


def front(cv, curl, tail_sw=0.0, splash=(), tilt=0.0, cy=77):
    """The hugger spread out and flying at the face, seen from below."""
    cx = 77
    # tail hanging and curling down
    pts = []
    for i in range(12):
        t = i / 11.0
        pts.append((cx + np.sin(t * 5 + tail_sw) * 18 * t + tail_sw * 6 * t,
                    cy + 18 + t * (183 - cy - 22) * (1 - curl * 0.4)))
    cv.chain(pts, list(np.linspace(7, 1.8, len(pts))), mat="bone_dark", ribs=(4, 0.5))
    # eight legs fanning out, tips curling toward the viewer
    for s in (-1, 1):
        for j in range(4):
            a = np.radians(tilt + (-62 + j * 38) * 1.0)
            a_open = a * (1 - 0.45 * curl)
            ln = 62 * (1 - 0.55 * curl)
            root = (cx + s * 18 * np.cos(a), cy + 12 * np.sin(a) - 2)
            knee = (root[0] + s * np.cos(a_open) * ln * 0.55, root[1] + np.sin(a_open) * ln * 0.55
                    - 10)
            b = a_open + (0.9 + 1.3 * curl) * (1 if j < 2 else 0.7)
            mid = (knee[0] + s * np.cos(b) * ln * 0.35, knee[1] + np.sin(b) * ln * 0.35)
            c2 = b + 0.9 + curl
            tip = (mid[0] + s * np.cos(c2) * ln * 0.22, mid[1] + np.sin(c2) * ln * 0.22)
            _leg(cv, [root, knee, mid, tip], 0.95, r0=4.5, r1=1.5)
    g = cv.new_group()
    cv.ellipse((cx, cy), 30, 25, tilt, mat="bone", group=g, ribs=(4, 0.18))
    for k in range(5):
        yy = cy - 16 + k * 8
        cv.ridge((cx - 24, yy), (cx + 24, yy), 2.4, 1.2)
    # underside: the pink proboscis sheath and gill slits
    cv.ellipse((cx, cy + 6), 9, 12, 0, mat="flesh", shade=0.95)
    cv.ellipse((cx, cy + 4), 4, 6, 0, mat="flesh", shade=1.2)
    for s in (-1, 1):
        for k in range(3):
            cv.paint_line([(cx + s * 13, cy - 8 + k * 7), (cx + s * 21, cy - 10 + k * 7)], 1.6,
                          mat="flesh", albedo=0.7)
    for c, r in splash:
        cv.paint_ellipse(c, r, r * 0.8, mat="acid", gloss=1.0)


def attack_frames():
    cv = Canvas(154, 183)
    front(cv, 0.0)
    return [render(cv)[0]]


def death_frames():
    out = []
    for k, (curl, sw, tilt) in enumerate(((0.25, 0.8, 8), (0.5, 1.6, -14), (0.75, 2.4, 20),
                                          (1.0, 3.0, 0))):
        cv = Canvas(154, 183)
        front(cv, curl, sw, splash=[((70 + k * 3, 70), 6 + k), ((88, 86), 4)], tilt=tilt,
              cy=77 + k * 6)
        out.append(render(cv)[0])
    return out
