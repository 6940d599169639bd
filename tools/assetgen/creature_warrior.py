"""The warrior: walk cycle (side view), attack lunge and death (front view),
corpse collapse (side view). Every frame is posed from one skeleton so the
frames stay consistent."""

import numpy as np

from creature_base import Canvas, composite, render

V = np.array


def ik(a, c, l1, l2, bend=1.0):
    """Knee of a two-bone limb from a to c; bend +1 puts the knee on the left
    of the a->c direction in screen space (y down), -1 on the right."""
    a, c = V(a, float), V(c, float)
    d = c - a
    dist = np.hypot(*d)
    dist = np.clip(dist, abs(l1 - l2) + 1e-3, l1 + l2 - 1e-3)
    u = d / max(np.hypot(*d), 1e-9)
    x = (l1 * l1 - l2 * l2 + dist * dist) / (2 * dist)
    h = np.sqrt(max(l1 * l1 - x * x, 0))
    perp = V([u[1], -u[0]]) * bend
    return tuple(a + u * x + perp * h)


def rot(p, centre, ang):
    a = np.radians(ang)
    x, y = p[0] - centre[0], p[1] - centre[1]
    return (centre[0] + x * np.cos(a) - y * np.sin(a), centre[1] + x * np.sin(a) + y * np.cos(a))


def lerp(a, b, t):
    return tuple(V(a, float) * (1 - t) + V(b, float) * t)


def fang(cv, base, tip, w, shade=1.0):
    """A pointed tooth: a narrow triangle from a root of half-width w."""
    d = V(tip, float) - V(base, float)
    n = V([-d[1], d[0]]) / max(np.hypot(*d), 1e-6) * w
    pts = [tuple(V(base) + n), tuple(V(tip)), tuple(V(base) - n)]
    cv.poly(pts, mat="teeth", soft=0.8, shade=shade, bias=(-0.2, -0.3))


# ---------------------------------------------------------------- side view

def side_skeleton(phase, dx=0.0, bob=0.0):
    """Walking pose; phase -1..1 swings the near leg back..forward."""
    hip = (60 + dx, 100 + bob)
    sk = {}
    sk["hip"] = hip
    sk["belly"] = (70 + dx, 88 + bob)
    sk["chest"] = (82 + dx, 70 + bob)
    sk["neck"] = (89 + dx, 47 + bob)
    sk["head"] = (99 + dx, 36 + bob)
    sk["head_ang"] = 20.0
    sk["jaw"] = 0.5
    # legs: toe contact points
    for name, ph, sh in (("leg_n", phase, 1.0), ("leg_f", -phase, 0.55)):
        toe_x = 70 + dx + ph * 24
        lift = max(0.0, -ph) * 0 + (6 if abs(ph) < 0.3 and name == "leg_f" else 0)
        toe = (toe_x + 6, 195 - lift)
        ankle = (toe_x - 6 - ph * 2, 168 - lift)
        knee = ik(hip, ankle, 38, 38, bend=-1.0)
        sk[name] = [hip, knee, ankle, toe]
    for name, ph in (("arm_n", -phase), ("arm_f", phase)):
        sh = (84 + dx, 66 + bob) if name == "arm_n" else (78 + dx, 64 + bob)
        wrist = (112 + dx + ph * 8, 112 + bob - abs(ph) * 4)
        elbow = ik(sh, wrist, 30, 30, bend=1.0)
        hand = (wrist[0] + 10 + ph * 2, wrist[1] + 10)
        sk[name] = [sh, elbow, wrist, hand]
    sk["tail"] = [(52 + dx, 104 + bob), (36 + dx, 116 + bob), (22 + dx, 134 + bob - phase * 3),
                  (12 + dx, 156 + bob - phase * 4), (8 + dx, 176 + bob - phase * 3),
                  (14 + dx, 190 + bob)]
    sk["spines"] = [((72 + dx, 64 + bob), (56 + dx, 44 + bob)),
                    ((68 + dx, 70 + bob), (50 + dx, 54 + bob)),
                    ((76 + dx, 60 + bob), (64 + dx, 38 + bob))]
    return sk


def draw_head_side(cv, c, ang, jaw, scale=1.0, shade=1.0):
    """Elongated ribbed skull pointing along ang (degrees, 0 = +x)."""
    g = cv.new_group()
    a = np.radians(ang)
    fx, fy = np.cos(a), np.sin(a)          # forward
    ux, uy = np.sin(a), -np.cos(a)         # up (perpendicular)
    s = scale

    def at(f, u):
        return (c[0] + fx * f * s + ux * u * s, c[1] + fy * f * s + uy * u * s)
    # lower jaw, opened by jaw
    ja = ang + 12 + jaw * 22
    jc = at(10, -8)
    ja_r = np.radians(ja)
    jend = (jc[0] + np.cos(ja_r) * 22 * s, jc[1] + np.sin(ja_r) * 22 * s)
    # mouth interior
    cv.ellipse(at(14, -6), 16 * s, (4 + jaw * 5) * s, ang + 6 + jaw * 10, mat="flesh",
               shade=0.8 * shade)
    cv.capsule(jc, jend, 6 * s, 3.5 * s, mat="shell", shade=0.9 * shade, ribs=(4 * s, 0.3))
    # lower teeth along the jaw
    for i in range(5):
        q = lerp(jc, jend, 0.3 + i * 0.14)
        fang(cv, q, (q[0] + 0.3 * s, q[1] - 3.8 * s), max(0.9, 1.0 * s), shade)
    # inner jaw peeking out
    if jaw > 0.5:
        ij = at(18, -7)
        tip = at(18 + 12 * (jaw - 0.3), -8)
        cv.capsule(ij, tip, 3 * s, 2.5 * s, mat="flesh", shade=shade)
        cv.capsule(tip, (tip[0] + 2 * s, tip[1] + 1.5 * s), 1.6 * s, 1.0 * s, mat="teeth")
    # cranium: a long dome, deepest over the jaws, tapering back to a point,
    # ribbed along its rear half
    pts = [at(26, -1), at(14, 2), at(-2, 6), at(-18, 9), at(-32, 11), at(-42, 12)]
    radii = [7 * s, 11 * s, 12.5 * s, 10.5 * s, 7.5 * s, 3.5 * s]
    cv.chain(pts, radii, mat="shell", group=g, shade=shade)
    for k in range(5):
        p = at(-8 - k * 6.5, 7 + k * 0.9)
        r = (10 - k * 1.4) * s
        cv.ridge((p[0] + ux * r, p[1] + uy * r), (p[0] - ux * r * 0.6, p[1] - uy * r * 0.6),
                 2.0 * s, 0.9)
    cv.ridge(at(24, 4), at(-38, 13), 2.2 * s, 1.2)
    # lip ridge, bared gum and the upper fangs below it
    cv.capsule(at(4, -5), at(28, -4), 2.4 * s, 1.8 * s, mat="shell", group=g, shade=shade)
    cv.capsule(at(7, -8), at(27, -6.5), 1.6 * s, 1.3 * s, mat="flesh", shade=shade * 0.9)
    for i in range(6):
        p = lerp(at(8, -8.5), at(27, -7), i / 5.0)
        ln = (4.6 - abs(i - 2.5) * 0.4) * s
        fang(cv, p, (p[0] + 0.4 * s, p[1] + ln), max(0.9, 1.1 * s), shade)
    return g


def draw_side(cv, sk, hurt=0.0, acid_wounds=()):
    far = 0.5
    # far arm and leg
    draw_arm(cv, sk["arm_f"], far)
    draw_leg(cv, sk["leg_f"], far)
    # tail
    tail = sk["tail"]
    n = len(tail)
    radii = list(np.linspace(8, 1.6, n))
    cv.chain(tail, radii, mat="shell", ribs=(5.0, 0.45), shade=0.85)
    tip = tail[-1]
    prev = tail[-2]
    d = V(tip) - V(prev)
    d = d / max(np.hypot(*d), 1e-6)
    p = (-d[1], d[0])
    cv.poly([(tip[0] + p[0] * 4, tip[1] + p[1] * 4), (tip[0] + d[0] * 9, tip[1] + d[1] * 9),
             (tip[0] - p[0] * 4, tip[1] - p[1] * 4)], mat="shell", soft=1.5, shade=0.9)
    # dorsal tubes
    for a, b in sk["spines"]:
        cv.capsule(a, b, 4.0, 2.2, mat="shell", shade=0.8, ribs=(4.0, 0.35))
    # torso: pelvis, ribbed belly and chest, neck
    g = cv.new_group()
    cv.ellipse(sk["hip"], 12, 10, 30, mat="shell", group=g, shade=0.95)
    cv.chain([sk["hip"], sk["belly"], sk["chest"]], [12, 13.5, 15.5], mat="shell", group=g,
             ribs=(5.0, 0.45))
    back = lerp(sk["belly"], sk["chest"], 0.5)
    d = V(sk["chest"]) - V(sk["hip"])
    ang = np.degrees(np.arctan2(d[1], d[0]))
    up = V([d[1], -d[0]]) / max(np.hypot(*d), 1e-6)
    cv.ellipse(tuple(V(back) + up * 5), 20, 11, ang, mat="shell", group=g, ribs=(5, 0.3))
    cv.ellipse(sk["chest"], 18, 14, ang, mat="shell", group=g, ribs=(4, 0.3))
    # the neck runs up into the underside of the skull
    ha = np.radians(sk["head_ang"])
    into = (sk["head"][0] - np.cos(ha) * 4 + np.sin(ha) * 4,
            sk["head"][1] - np.sin(ha) * 4 + np.cos(ha) * 4)
    cv.chain([sk["chest"], sk["neck"], into], [8.5, 6.5, 6], mat="shell", group=g,
             ribs=(4.0, 0.5))
    # wet joints
    cv.paint_ellipse(sk["belly"], 6, 4, -40, mat="flesh", albedo=0.8)
    for w in acid_wounds:
        cv.paint_ellipse(w[0], w[1], w[1] * 0.7, 0, mat="acid", gloss=1.0)
    draw_leg(cv, sk["leg_n"], 1.0)
    draw_head_side(cv, sk["head"], sk["head_ang"], sk["jaw"], shade=1.0)
    draw_arm(cv, sk["arm_n"], 1.0)


def draw_leg(cv, leg, shade):
    hip, knee, ankle, toe = leg
    g = cv.new_group()
    cv.capsule(hip, knee, 11, 6.5, mat="shell", group=g, shade=shade)
    cv.capsule(knee, ankle, 6.5, 3.5, mat="shell", group=g, shade=shade, ribs=(5, 0.25))
    cv.ellipse(knee, 6.5, 5.5, 0, mat="shell", group=g, shade=shade)
    # heel spur
    cv.capsule(ankle, (ankle[0] - 6, ankle[1] + 3), 3, 1.2, mat="shell", group=g, shade=shade)
    cv.capsule(ankle, toe, 3.5, 2.5, mat="shell", group=g, shade=shade)
    # toes
    for k in (-1, 0, 1):
        cv.capsule(toe, (toe[0] + 7 + k * 2, toe[1] + 1 - abs(k)), 2.0, 0.9, mat="shell",
                   group=g, shade=shade * 0.95)
    cv.paint_ellipse(knee, 2.5, 2.5, mat="flesh", albedo=0.9)


def draw_arm(cv, arm, shade):
    sh, el, wr, hand = arm
    g = cv.new_group()
    cv.capsule(sh, el, 6.5, 4.2, mat="shell", group=g, shade=shade, ribs=(5, 0.2))
    cv.capsule(el, wr, 4.0, 3.0, mat="shell", group=g, shade=shade, ribs=(4, 0.25))
    cv.ellipse(el, 4.5, 4.0, 0, mat="shell", group=g, shade=shade)
    d = V(hand, float) - V(wr, float)
    ln = max(np.hypot(*d), 1e-6)
    d = d / ln
    p = V([-d[1], d[0]])
    cv.ellipse(wr, 4.5, 3.5, np.degrees(np.arctan2(d[1], d[0])), mat="shell", group=g,
               shade=shade)
    for k in (-1, 0, 1):
        base = V(wr) + d * 3 + p * k * 2.5
        mid = base + d * ln * 0.55 + p * k * 3
        tip = mid + d * ln * 0.5 + p * (k * 1.5 + 2)
        cv.capsule(tuple(base), tuple(mid), 1.9, 1.4, mat="shell", group=g, shade=shade)
        cv.capsule(tuple(mid), tuple(tip), 1.4, 0.6, mat="shell", group=g, shade=shade)


def walk_frames():
    out = []
    for phase, bob in ((1.0, 1.0), (0.0, -2.0), (-1.0, 1.0)):
        cv = Canvas(140, 197)
        sk = side_skeleton(phase, 0, bob)
        draw_side(cv, sk)
        out.append(render(cv)[0])
    return out


# ---------------------------------------------------------------- corpses

def corpse_pose(k):
    """k = 0 staggering, 1 on its knees, 2 falling forward, 3 lying."""
    dx = 31
    if k == 0:
        sk = side_skeleton(0.4, dx, 4)
        sk["head"] = (sk["head"][0] - 6, sk["head"][1] + 6)
        sk["head_ang"] = -25
        sk["jaw"] = 1.0
        sk["arm_n"][2] = (sk["arm_n"][2][0] - 14, sk["arm_n"][2][1] - 30)
        sk["arm_n"][3] = (sk["arm_n"][2][0] - 2, sk["arm_n"][2][1] - 14)
        sk["arm_n"][1] = ik(sk["arm_n"][0], sk["arm_n"][2], 30, 30, bend=1.0)
        return sk
    # keyed poses, drawn in the corpse frame (202 wide)
    kneel = {
        "hip": (86, 140), "belly": (98, 130), "chest": (114, 118), "neck": (124, 108),
        "head": (138, 100), "head_ang": 40, "jaw": 0.8,
        "leg_n": [(86, 140), (112, 166), (92, 186), (70, 195)],
        "leg_f": [(86, 140), (104, 168), (82, 186), (62, 195)],
        "arm_n": [(116, 114), (128, 140), (140, 166), (152, 178)],
        "arm_f": [(110, 112), (126, 134), (146, 156), (158, 162)],
        "tail": [(78, 144), (60, 156), (44, 170), (30, 184), (16, 190), (4, 186)],
        "spines": [((104, 112), (90, 94)), ((98, 118), (82, 104)), ((110, 108), (100, 88))],
    }
    lying = {
        "hip": (78, 176), "belly": (98, 178), "chest": (122, 178), "neck": (142, 180),
        "head": (168, 181), "head_ang": 8, "jaw": 1.0,
        "leg_n": [(78, 176), (104, 186), (80, 192), (58, 194)],
        "leg_f": [(78, 176), (98, 166), (74, 170), (54, 172)],
        "arm_n": [(124, 180), (146, 190), (170, 194), (186, 193)],
        "arm_f": [(118, 172), (136, 160), (154, 168), (166, 176)],
        "tail": [(70, 180), (50, 184), (32, 188), (18, 190), (8, 186), (2, 178)],
        "spines": [((110, 172), (98, 156)), ((102, 172), (88, 160)), ((118, 172), (110, 154))],
    }
    if k == 1:
        return kneel
    if k == 3:
        return lying
    t = 0.55
    sk = {}
    for key in kneel:
        a, b = kneel[key], lying[key]
        if isinstance(a, (int, float)):
            sk[key] = a * (1 - t) + b * t
        elif key == "spines":
            sk[key] = [(lerp(p[0], q[0], t), lerp(p[1], q[1], t)) for p, q in zip(a, b)]
        elif isinstance(a, list):
            sk[key] = [lerp(p, q, t) for p, q in zip(a, b)]
        else:
            sk[key] = lerp(a, b, t)
    sk["head_ang"] = 25
    return sk


def corpse_frames():
    out = []
    wounds = [[((104, 86), 5)], [((112, 124), 5)], [((108, 150), 5)], [((112, 176), 5)]]
    for k in range(4):
        cv = Canvas(202, 197)
        sk = corpse_pose(k)
        draw_side(cv, sk, acid_wounds=wounds[k])
        if k >= 2:
            # acid blood pooling under the body
            n = 26 if k == 3 else 14
            cv2 = Canvas(202, 197)
            cv2.ellipse((118, 194), n * 2.2, 4.5, 0, mat="acid", flat=0.6)
            pool = render(cv2, outline_mode="none", inner_lines=0)[0]
            body = render(cv)[0]
            out.append(composite([pool, body]))
            continue
        out.append(render(cv)[0])
    return out


# ---------------------------------------------------------------- front view

def draw_front(cv, cx, top, arms, jaw, lean=0.0, tilt=0.0, crouch=0.0, splash=(), slump=0.0,
               inner=0.0, tail_side=1):
    """The warrior coming at the viewer, centred on cx. top: y of the skull
    top. arms: (left hand, right hand) positions; tilt turns the head
    (degrees); crouch bends the knees, slump folds the trunk."""
    hx = cx + lean
    chest = (cx + lean * 0.5, top + 92 + slump * 0.6)
    head_c = (hx, top + 40 + slump * 0.9)
    belly = (cx + lean * 0.2, chest[1] + 42 - slump * 0.3)
    hip = (cx, max(belly[1] + 24, top + 162 + crouch * 0.5))
    foot_y = 312
    ts = tail_side
    # tail sweeping out behind on one side
    cv.chain([(hip[0] + ts * 6, hip[1]), (hip[0] + ts * 34, hip[1] + 18),
              (hip[0] + ts * 56, hip[1] + 48), (hip[0] + ts * 66, hip[1] + 84),
              (hip[0] + ts * 62, hip[1] + 116), (hip[0] + ts * 70, hip[1] + 128)],
             [8, 6.5, 5, 3.5, 2.2, 1.0], ribs=(5, 0.45), shade=0.55)
    # dorsal tubes behind the shoulders
    for sx in (-1, 1):
        for ox, oy in ((18, -34), (30, -22), (8, -42)):
            a = (chest[0] + sx * 12, chest[1] - 18)
            b = (chest[0] + sx * (12 + ox), chest[1] - 18 + oy)
            cv.capsule(a, b, 4.5, 2.4, ribs=(4, 0.35), shade=0.5)
    # legs, bent, feet apart
    for sx in (-1, 1):
        kx = hip[0] + sx * (38 + crouch * 0.25)
        knee = (kx, hip[1] + (foot_y - hip[1]) * 0.42)
        ankle = (hip[0] + sx * 24, foot_y - 36 + crouch * 0.1)
        foot = (hip[0] + sx * 32, foot_y - 6)
        g = cv.new_group()
        cv.capsule((hip[0] + sx * 12, hip[1]), knee, 14, 8.5, group=g, shade=0.75)
        cv.ellipse(knee, 9, 8.5, 0, group=g, shade=0.8)
        cv.capsule(knee, ankle, 8, 4.5, group=g, shade=0.72, ribs=(5, 0.25))
        cv.capsule(ankle, foot, 5, 3.5, group=g, shade=0.7)
        for k in (-1, 0, 1):
            cv.capsule(foot, (foot[0] + sx * 4 + k * 7, foot[1] + 6), 2.6, 1.0, group=g,
                       shade=0.7)
        cv.paint_ellipse(knee, 3, 3, mat="flesh", albedo=0.9)
    # torso: pelvis, abdomen, ribcage
    g = cv.new_group()
    cv.ellipse(hip, 22, 13, 0, group=g, shade=0.85)
    cv.ellipse(belly, 15, (hip[1] - chest[1]) * 0.45 + 4, lean * 0.2, group=g, shade=0.9,
               ribs=None)
    for k in range(4):
        y = belly[1] - 14 + k * 9
        cv.ridge((belly[0] - 12, y), (belly[0] + 12, y), 3.0, 1.4)
    cv.ellipse(chest, 27, 30 - slump * 0.15, 0, group=g)
    for k in range(5):
        y = chest[1] - 14 + k * 8
        w = 23 - k * 2.5
        cv.ridge((chest[0] - w, y - 3), (chest[0] - 3, y + 5), 3.2, 1.8)
        cv.ridge((chest[0] + w, y - 3), (chest[0] + 3, y + 5), 3.2, 1.8)
    cv.ridge((chest[0], chest[1] - 24), (chest[0], belly[1] + 20), 3, -1.2)
    cv.paint_ellipse((belly[0], belly[1] + 2), 3.5, 9, mat="flesh", albedo=0.45)
    # shoulders
    for sx in (-1, 1):
        cv.ellipse((chest[0] + sx * 24, chest[1] - 20), 13, 11, sx * 20, group=g)
    draw_head_front(cv, head_c, jaw, tilt, inner=inner)
    for c, r in splash:
        cv.paint_ellipse(c, r, r * 0.8, mat="acid", gloss=1.0)
        cv.paint_ellipse((c[0] + r * 0.3, c[1] + r * 1.6), r * 0.3, r * 0.9, mat="acid",
                         gloss=1.0)
    # arms reaching forward
    for side, hand in zip((-1, 1), arms):
        sh = (chest[0] + side * 28, chest[1] - 18)
        el = ((sh[0] + hand[0]) / 2 + side * 16, (sh[1] + hand[1]) / 2 + 12)
        g = cv.new_group()
        cv.capsule(sh, el, 9, 6.5, group=g, ribs=(6, 0.2))
        cv.ellipse(el, 7, 6.5, 0, group=g)
        cv.capsule(el, hand, 6.5, 4.5, group=g, ribs=(5, 0.25))
        cv.paint_ellipse(el, 3, 3, mat="flesh", albedo=0.9)
        d = V(hand) - V(el)
        d = d / max(np.hypot(*d), 1e-6)
        p = V([-d[1], d[0]])
        cv.ellipse(hand, 7.5, 6.5, 0, group=g)
        for k in (-1.5, -0.5, 0.5, 1.5):
            b = V(hand) + d * 4 + p * k * 4
            m = b + d * 12 + p * k * 5
            t = m + d * 11 + p * k * 3 + V([0, 5])
            cv.capsule(tuple(b), tuple(m), 2.8, 2.1, group=g)
            cv.capsule(tuple(m), tuple(t), 2.1, 0.7, group=g)


def draw_head_front(cv, c, jaw, tilt=0.0, s=1.0, inner=0.0):
    """Long skull seen from the front, foreshortened: a tall glossy dome whose
    lower end opens into a snarling mouth over a dropped chin."""
    x, y = c

    def R(px, py):
        return rot((x + px * s, y + py * s), c, tilt)
    mh = 6 + jaw * 16
    top = 13
    # chin and lower jaw, dropped by jaw
    cv.poly([R(-16, top), R(16, top), R(13, top + 12 + mh), R(5, top + 18 + mh),
             R(-5, top + 18 + mh), R(-13, top + 12 + mh)], soft=3 * s, shade=0.85)
    # the dome, reaching down to the mouth
    g = cv.new_group()
    cv.ellipse(R(0, -10), 21 * s, 36 * s, tilt, group=g)
    for k in range(6):
        yy = -34 + k * 6.0
        w = 19 * np.sqrt(max(0.0, 1 - ((yy + 10) / 36.0) ** 2))
        cv.ridge(R(-w, yy + 5), R(-5, yy), 2.4 * s, 1.5)
        cv.ridge(R(w, yy + 5), R(5, yy), 2.4 * s, 1.5)
    cv.ridge(R(0, -44), R(0, 4), 3.2 * s, 2.0)
    for sx in (-1, 1):
        cv.bump(R(sx * 11, 3), 7 * s, 4.5 * s, -3.0)
        cv.paint_ellipse(R(sx * 11, 4), 5 * s, 2.6 * s, tilt, albedo=0.5)
        cv.ridge(R(sx * 18, 0), R(sx * 14, top + 2), 2.4 * s, 2.0)
    # snarl: gums drawn back from two rows of long teeth, a wet interior
    cv.poly([R(-15, top - 2), R(15, top - 2), R(12, top + mh * 0.6), R(7, top + mh + 3),
             R(-7, top + mh + 3), R(-12, top + mh * 0.6)], mat="flesh", soft=2 * s, shade=0.5)
    cv.ellipse(R(0, top + mh * 0.55), 9 * s, (mh * 0.35 + 1.5) * s, tilt, mat="flesh",
               shade=0.25)
    cv.capsule(R(-14, top + 1), R(14, top + 1), 2.4 * s, 2.4 * s, mat="flesh", shade=0.9)
    cv.capsule(R(-12, top + mh + 1), R(12, top + mh + 1), 2.2 * s, 2.2 * s, mat="flesh",
               shade=0.8)
    for k in range(-4, 5):
        up = -0.22 * k * k                  # the rows arc up toward the corners
        ln = 8.5 - 0.9 * abs(k)
        p = R(k * 3.3, top + 1 + up * 0.6)
        cv.capsule(p, R(k * 3.1, top + 1 + up * 0.6 + ln), 1.6 * s, 0.35 * s, mat="teeth")
        q = R(k * 2.6, top + mh + 1 + up * 0.5)
        cv.capsule(q, R(k * 2.5, top + mh + 1 + up * 0.5 - ln * 0.75), 1.5 * s, 0.35 * s,
                   mat="teeth")
    cv.capsule(R(-8, top + 4), R(-7, top + mh - 1), 0.7 * s, 0.7 * s, mat="flesh", shade=1.4)
    cv.capsule(R(9, top + 4), R(8, top + mh - 2), 0.6 * s, 0.6 * s, mat="flesh", shade=1.4)
    if inner > 0:
        r = 4 + inner * 2.5
        cv.capsule(R(0, top + mh * 0.5 + 3), R(0, top + mh * 0.5), r * 0.7 * s, r * s,
                   mat="flesh", shade=1.05)
        cv.ellipse(R(0, top + mh * 0.5), r * s, r * 0.85 * s, 0, mat="shell", shade=1.0)
        for k in (-1, 0, 1):
            cv.capsule(R(k * 2.4, top + mh * 0.5 + 1), R(k * 2.4, top + mh * 0.5 + 4.5),
                       1.1 * s, 0.5 * s, mat="teeth")


def attack_frames():
    out = []
    for k in range(2):
        cv = Canvas(172, 315)
        if k == 0:
            draw_front(cv, 86, 4, ((18, 70), (154, 74)), jaw=0.55, lean=-2)
        else:
            draw_front(cv, 86, 10, ((30, 102), (142, 96)), jaw=1.0, lean=3, crouch=8,
                       inner=1.0)
        out.append(render(cv)[0])
    return out


def death_frames():
    out = []
    poses = [
        dict(top=0, arms=((10, 36), (162, 44)), jaw=1.0, lean=-6, tilt=-16, crouch=0,
             splash=[((80, 104), 8), ((98, 120), 5)]),
        dict(top=8, arms=((18, 20), (154, 74)), jaw=1.0, lean=10, tilt=26, crouch=14,
             splash=[((80, 110), 10), ((98, 128), 7)], slump=8),
        dict(top=30, arms=((26, 176), (146, 150)), jaw=0.8, lean=-10, tilt=-34, crouch=34,
             splash=[((82, 140), 10), ((70, 156), 6)], slump=34),
        dict(top=56, arms=((24, 236), (150, 226)), jaw=0.6, lean=12, tilt=52, crouch=60,
             splash=[((90, 168), 11), ((102, 186), 7)], slump=62),
    ]
    for sp in poses:
        cv = Canvas(172, 315)
        draw_front(cv, 86, sp["top"], sp["arms"], sp["jaw"], lean=sp["lean"], tilt=sp["tilt"],
                   crouch=sp["crouch"], splash=sp["splash"], slump=sp.get("slump", 0))
        out.append(render(cv)[0])
    return out
