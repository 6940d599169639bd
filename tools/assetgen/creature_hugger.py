"""The hugger: a low, pale, eight-legged crawler with a long tail. Side view
walk and corpse, front view leap and death."""

import numpy as np

from creature_base import Canvas, render

V = np.array


def _leg(cv, pts, shade, mat="bone", r0=3.4, r1=1.3):
    """A long jointed finger: smooth bone segments with knuckle knobs."""
    n = len(pts)
    g = cv.new_group()
    radii = list(np.linspace(r0, r1, n))
    cv.chain(pts, radii, mat=mat, shade=shade, group=g)
    for p, r in zip(pts[1:-1], radii[1:-1]):
        cv.ellipse(p, r * 1.25, r * 1.2, 0, mat=mat, shade=shade * 0.95, group=g)
    for i in range(n - 1):
        a, b = pts[i], pts[i + 1]
        m = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
        cv.ridge(a, m, radii[i] * 0.5, 0.8)


def side(cv, phase, x0=0.0, tail_w=1.0, wide=False, dead=0.0):
    """phase 0..1 steps the legs; dead > 0 lays it on its back with the legs
    curled up over the body (more dead, tighter)."""
    bx = 165 + x0
    body_y = 17 if not dead else 26
    # tail: long, ribbed, tapering to the left, lying low
    pts = []
    for i in range(13):
        t = i / 12.0
        x = 130 + x0 - t * 128 * tail_w
        y = 24 + np.sin(t * 7.0 + phase * 6.28) * 4.5 * t
        if dead:
            y = 30 + np.sin(t * 5.0 + 1.0) * 3 * t * (1.4 - dead)
        pts.append((x, min(y, 35)))
    cv.chain(pts, list(np.linspace(6.5, 1.6, len(pts))), mat="bone_dark", ribs=(4.0, 0.5),
             shade=0.95)
    reach = 248 if wide else 240
    for side_k, shade in ((0, 0.55), (1, 1.0)):
        if side_k == 1:
            g = cv.new_group()
            # the body: a bony palm-shaped sac, plated across
            ry = 14.5 if not dead else 10.5
            cv.ellipse((bx, body_y), 38, ry, 4 if not dead else -2, mat="bone", group=g)
            cv.ellipse((bx + 27, body_y + 2), 13, ry * 0.7, 20, mat="bone", group=g)
            cv.ellipse((bx - 22, body_y + 2), 16, ry * 0.72, -8, mat="bone", group=g, shade=0.9)
            for k in range(6):
                xx = bx - 28 + k * 11
                cv.ridge((xx, body_y - ry + 2), (xx + 4, body_y + ry * 0.4), 2.6, 1.8)
            cv.ridge((bx - 30, body_y - 3), (bx + 32, body_y - 1), 2.5, -1.2)
            if not dead:
                cv.paint_ellipse((bx + 31, body_y + 10), 6, 3, mat="flesh", albedo=0.8)
                for k in range(3):
                    cv.paint_line([(bx - 6 + k * 7, body_y + 3), (bx - 3 + k * 7, body_y + 10)],
                                  1.6, mat="flesh", albedo=0.7)
            else:
                # belly up: the pink underside and its sheath
                cv.paint_ellipse((bx, body_y - 6), 26, 4, mat="flesh", albedo=0.8)
                cv.paint_ellipse((bx + 4, body_y - 6), 8, 3, mat="flesh", albedo=1.1)
        for j in range(4):
            root = (bx - 22 + j * 16, body_y + 4)
            if dead:
                root = (bx - 26 + j * 17 + side_k * 6, body_y - 6)
                k = j + side_k * 4
                out = (j - 1.5) * (9 - 5 * dead) + [3, -4, 5, -2, -5, 4, -3, 2][k]
                h = (18 - 7 * dead) + [0, 4, -2, 3, 2, -3, 4, 0][k]
                knee = (root[0] + out, max(3.0, root[1] - h))
                a = np.radians(-60 + [20, -30, 40, -10, 10, -40, 30, 0][k] + 120 * dead)
                ln = 11 - 3 * dead
                d = 1 if out >= 0 else -1
                mid = (knee[0] + d * np.cos(a) * ln, knee[1] + np.sin(a) * ln + 4)
                tip = (mid[0] - d * 3 * dead, mid[1] + 5 + 2 * dead)
                _leg(cv, [root, knee, mid, tip], shade, r0=3.0, r1=1.1)
                continue
            ph = phase * 2 * np.pi + j * 1.7 + side_k * np.pi
            lift = max(0.0, np.sin(ph)) * 5
            spread = [-44, -20, 18, 0][j] + np.cos(ph) * 7
            if j == 3:
                spread = min(reach - bx - 2, 62 + np.cos(ph) * 6)
            tip = (bx + spread, 36.5 - lift)
            knee = (bx + spread * 0.5 - 2 + j * 2, 3.5 + lift * 0.2 + (j % 2) * 2)
            mid = (bx + spread * 0.85, 22 - lift)
            if side_k == 0:
                knee = (knee[0] + 5, knee[1] + 2)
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
    for d in (0.3, 1.0):
        cv = Canvas(243, 38)
        side(cv, 0.2, dead=d)
        cv.paint_ellipse((150, 30), 8, 3, mat="acid", gloss=1.0)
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
    # eight long fingers spread wide, their tips curling in as if to grab
    for s in (-1, 1):
        for j in range(4):
            base_a = -66 + j * 40
            a = np.radians(tilt * s + base_a)
            a_open = a * (1 - 0.45 * curl)
            ln = 70 * (1 - 0.55 * curl)
            root = (cx + s * 22 * np.cos(a), cy + 16 * np.sin(a))
            knee = (root[0] + s * np.cos(a_open) * ln * 0.5,
                    root[1] + np.sin(a_open) * ln * 0.5 - 6)
            inward = 1.0 if base_a < 0 else -1.0
            if j == 2:
                inward = 0.4
            b = a_open + inward * (0.7 + 1.2 * curl)
            mid = (knee[0] + s * np.cos(b) * ln * 0.34, knee[1] + np.sin(b) * ln * 0.34)
            c2 = b + inward * (0.8 + curl)
            tip = (mid[0] + s * np.cos(c2) * ln * 0.22, mid[1] + np.sin(c2) * ln * 0.22)
            _leg(cv, [root, knee, mid, tip], 0.95, r0=5.0, r1=1.4)
    # air sacs bulging at the sides
    for s in (-1, 1):
        cv.ellipse((cx + s * 27, cy + 4), 10, 13, s * 10, mat="bone_dark", shade=0.9)
    g = cv.new_group()
    cv.ellipse((cx, cy), 31, 24, tilt, mat="bone", group=g)
    # plates of the underside ringing the centre
    for k in range(10):
        a = k * np.pi / 5 + 0.3
        cv.ridge((cx + np.cos(a) * 8, cy + np.sin(a) * 6),
                 (cx + np.cos(a) * 28, cy + np.sin(a) * 21), 2.6, 1.6)
    cv.bump((cx, cy), 9, 7, -3.0)
    # the proboscis tip in the middle of the plates
    cv.ellipse((cx, cy + 1), 4.5, 3.5, 0, mat="flesh", shade=1.0)
    cv.paint_ellipse((cx, cy + 1.5), 1.6, 1.2, albedo=0.3)
    for s in (-1, 1):
        for k in range(3):
            cv.paint_line([(cx + s * 15, cy - 8 + k * 7), (cx + s * 22, cy - 10 + k * 7)], 1.6,
                          mat="flesh", albedo=0.6)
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
