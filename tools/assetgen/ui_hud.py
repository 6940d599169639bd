"""Consoles, frames and instruments: the play-screen boards, the status-panel
blast doors, the crew-panel plates, bars, minimap pieces, compass, crosshairs,
menu background, launcher and the small masks. Untinted pieces are gunmetal
with green phosphor screens, amber labels and small red lamps."""

import numpy as np
from PIL import ImageDraw

from ui_base import (AMBER, MAGENTA, apply_mask, avoid, bevel_rect, blur, brushed, cover,
                     green, grey_rgb, inset_rect, metal, quantise, rivet, rng_for, screw,
                     smooth_noise, to_u8)
import ui_font

VIEW = (122, 67, 902, 342)   # x0, y0, x1, y1 (exclusive) of the one-player view


def grain(rng, h, w, amp, step=160, streak=60):
    if amp <= 0:
        return np.zeros((h, w))
    return quantise(brushed(rng, h, w, streak) * amp, step)


def lamp_rgb(rgb, cx, cy, r, colour, glow=2.5):
    """A small round status lamp with a soft glow."""
    h, w = rgb.shape[:2]
    yy, xx = np.mgrid[0:h, 0:w]
    d = np.sqrt((xx - cx) ** 2 + (yy - cy) ** 2)
    g = np.clip(1 - d / (r * glow * 2), 0, 1) ** 2 * 0.6
    core = np.clip(r + 0.5 - d, 0, 1)
    col = np.array(colour, float)
    hot = np.minimum(255, col * 0.6 + 150)
    rgb[:] = rgb * (1 - g[..., None]) + (rgb + col * 0.8) * g[..., None] * 1.0
    rgb[:] = np.minimum(rgb, 255)
    top = (yy < cy) & (d < r * 0.6)
    c = np.where(top[..., None], hot, col)
    rgb[:] = rgb * (1 - core[..., None]) + c * core[..., None]


def hazard_rgb(rgb, x0, y0, x1, y1, period=16):
    yy, xx = np.mgrid[y0:y1, x0:x1]
    s = ((xx + yy) // (period // 2)) % 2
    amber = np.array([200, 138, 0], float)
    dark = np.array([20, 20, 18], float)
    blk = np.where(s[..., None] == 0, amber, dark)
    blk[0] = blk[0] * 1.25
    blk[-1] = blk[-1] * 0.5
    rgb[y0:y1, x0:x1] = np.minimum(blk, 255)


def screen_rgb(rgb, x0, y0, x1, y1, grid=0, level=0.25):
    """A dark phosphor screen with a faint grid and scanlines."""
    h, w = y1 - y0, x1 - x0
    yy, xx = np.mgrid[0:h, 0:w]
    v = np.full((h, w), level * 0.5)
    v += 0.06 * (yy % 3 == 0)
    if grid:
        v += 0.14 * ((xx % grid == 0) | (yy % grid == 0))
    v += 0.12 * (1 - np.abs(yy / max(1, h - 1) - 0.35))
    rgb[y0:y1, x0:x1] = green(np.clip(v, 0, 1))


def frame_rgb(rgb, x0, y0, x1, y1, width=3):
    """A metal lip around a recess (light below, shadow above: the recess is lit from above)."""
    for i in range(width):
        f = 1 - i / width
        rgb[y0 + i, x0 + i:x1 - i] = rgb[y0 + i, x0 + i:x1 - i] * (1 - 0.6 * f)
        rgb[y0 + i:y1 - i, x0 + i] = rgb[y0 + i:y1 - i, x0 + i] * (1 - 0.45 * f)
        rgb[y1 - 1 - i, x0 + i:x1 - i] = np.minimum(255, rgb[y1 - 1 - i, x0 + i:x1 - i] * (1 + 0.7 * f) + 10)
        rgb[y0 + i:y1 - i, x1 - 1 - i] = np.minimum(255, rgb[y0 + i:y1 - i, x1 - 1 - i] * (1 + 0.35 * f) + 5)


def label_rgb(rgb, x0, y0, x1, y1, colour=AMBER):
    """A small painted label plate with stencil bars."""
    c = np.array(colour, float)
    rgb[y0:y1, x0:x1] = c * 0.75
    rgb[y0, x0:x1] = np.minimum(255, c * 1.05)
    rgb[y1 - 1, x0:x1] = c * 0.35
    for x in range(x0 + 3, x1 - 4, 6):
        rgb[y0 + 2:y1 - 2, x:x + 3] = c * 0.25


def plate_grey(h, w, rng, face=0.5, amp=0.03, bevel=3):
    a = np.full((h, w), face) + grain(rng, h, w, amp)
    bevel_rect(a, 0, 0, w, h, face, 0.22, 0.26, bevel)
    a[bevel:h - bevel, bevel:w - bevel] += grain(rng, h - 2 * bevel, w - 2 * bevel, amp)
    return a


def vent(a, x0, y0, x1, y1, pitch=4):
    inset_rect(a, x0, y0, x1, y1, 0.2, 0.12, 1)
    for y in range(y0 + 2, y1 - 1, pitch):
        a[y, x0 + 2:x1 - 2] = 0.05
        a[y + 1, x0 + 2:x1 - 2] = 0.5


def pipe_h(a, cy, width, x0, x1, bright=0.8, dark=0.12):
    ys = np.arange(width)
    u = (ys + 0.5) / width * 2 - 1
    prof = dark + (bright - dark) * np.clip(1 - (u + 0.35) ** 2, 0, 1) ** 0.8
    y0 = int(cy - width // 2)
    a[y0:y0 + width, x0:x1] = prof[:, None]


def pipe_v(a, cx, width, y0, y1, bright=0.8, dark=0.12):
    xs = np.arange(width)
    u = (xs + 0.5) / width * 2 - 1
    prof = dark + (bright - dark) * np.clip(1 - (u + 0.35) ** 2, 0, 1) ** 0.8
    x0 = int(cx - width // 2)
    a[y0:y1, x0:x0 + width] = prof[None, :]


# ------------------------------------------------------------------ board

def crew_slot(a, x, y):
    """The recess of one crew tab: name strip, room-number window, stamina trough."""
    inset_rect(a, x + 4, y + 4, x + 196, y + 116, 0.3, 0.16, 2)
    inset_rect(a, x + 14, y + 9, x + 186, y + 38, 0.14, 0.1, 2)      # name
    inset_rect(a, x + 40, y + 42, x + 160, y + 86, 0.1, 0.1, 2)      # room number
    inset_rect(a, x + 19, y + 90, x + 181, y + 108, 0.12, 0.1, 2)    # stamina bar 154 x 12 at +23, +94
    for cx, cy in ((x + 10, y + 10), (x + 190, y + 10), (x + 10, y + 110), (x + 190, y + 110)):
        rivet(a, cx, cy, 2)


def board(rng, d):
    W, Hh = 1024, 768
    amp = 0.03 * d
    a = np.full((Hh, W), 0.42) + grain(rng, Hh, W, amp)
    # large plates with seams
    bevel_rect(a, 0, 0, W, 67, 0.44, 0.2, 0.28, 3)
    bevel_rect(a, 0, 0, 122, 342, 0.44, 0.2, 0.28, 3)
    bevel_rect(a, 902, 0, 1024, 342, 0.44, 0.2, 0.28, 3)
    bevel_rect(a, 0, 342, W, Hh, 0.4, 0.2, 0.3, 3)
    for plate in ((0, 0, 122, 342), (902, 0, 1024, 342), (0, 0, 1024, 67)):
        x0, y0, x1, y1 = plate
        a[y0 + 3:y1 - 3, x0 + 3:x1 - 3] += grain(rng, y1 - y0 - 6, x1 - x0 - 6, amp)
    # side pillars: pipes running down, vents, bolts
    for side in (0, 1):
        x0 = 0 if side == 0 else 902
        bevel_rect(a, x0 + 14, 78, x0 + 108, 330, 0.36, 0.14, 0.22, 2)
        vent(a, x0 + 26, 92, x0 + 96, 150, 4)
        pipe_v(a, x0 + 40, 14, 160, 330)
        pipe_v(a, x0 + 80, 10, 160, 330, 0.7)
        for y in (190, 290):
            pipe_v(a, x0 + 40, 18, y, y + 8, 0.9, 0.2)
            pipe_v(a, x0 + 80, 14, y + 20, y + 28, 0.9, 0.2)
        for y in range(20, 340, 40):
            rivet(a, x0 + 7, y, 2.2)
            rivet(a, x0 + 115, y, 2.2)
    # top header: vents either side of the compass socket
    for x0 in (150, 800):
        vent(a, x0, 14, x0 + 74, 52, 4)
    for x in range(20, 1010, 48):
        rivet(a, x, 8, 2)
        rivet(a, x, 59, 2)
    inset_rect(a, 470, 4, 554, 62, 0.22, 0.16, 3)          # compass socket, calm
    inset_rect(a, 248, 8, 442, 58, 0.3, 0.12, 2)
    inset_rect(a, 582, 8, 776, 58, 0.3, 0.12, 2)
    # lower console bays
    inset_rect(a, 20, 370, 250, 752, 0.34, 0.18, 3)
    inset_rect(a, 775, 370, 1005, 752, 0.34, 0.18, 3)
    for col in (0, 1):
        for k in range(3):
            crew_slot(a, 35 + 755 * col, 385 + 119 * k)
    inset_rect(a, 304, 386, 720, 748, 0.28, 0.2, 3)          # crew panel bay
    inset_rect(a, 318, 398, 706, 462, 0.2, 0.1, 2)           # nametab seat
    inset_rect(a, 318, 658, 706, 738, 0.2, 0.1, 2)           # scoretab seat
    inset_rect(a, 408, 458, 614, 660, 0.1, 0.16, 4)          # face monitor
    inset_rect(a, 330, 461, 402, 656, 0.1, 0.12, 2)          # bio-trace screen
    inset_rect(a, 621, 461, 693, 656, 0.1, 0.12, 2)          # ammunition gauge, mirror of the trace
    # between the bays: vents and pipes
    for x0 in (258, 728):
        vent(a, x0 + 4, 396, x0 + 36, 500, 4)
        pipe_v(a, x0 + 20, 12, 510, 740)
        for y in (540, 640):
            pipe_v(a, x0 + 20, 16, y, y + 8, 0.9, 0.2)
    for x in range(12, 1020, 40):
        rivet(a, x, 354, 2)
    a = a + grain(rng, a.shape[0], a.shape[1], 0.03 * d, 60, 120)   # brushed finish over every plate
    rgb = metal(np.clip(a, 0, 1))
    # view lip: a bright bevelled edge around the viewing window, with bolted
    # corner plates just outside it
    frame_rgb(rgb, VIEW[0] - 6, VIEW[1] - 6, VIEW[2] + 6, VIEW[3] + 6, 6)
    for cx, cy, sx, sy in ((VIEW[0] - 6, VIEW[1] - 6, -1, -1), (VIEW[2] + 6, VIEW[1] - 6, 1, -1),
                           (VIEW[0] - 6, VIEW[3] + 6, -1, 1), (VIEW[2] + 6, VIEW[3] + 6, 1, 1)):
        g = np.full((14, 14), 0.62)
        bevel_rect(g, 0, 0, 14, 14, 0.6, 0.25, 0.3, 2)
        rivet(g, 7, 7, 2.4)
        px, py = cx - sx * 3, cy - sy * 3            # over the corner of the lip
        rgb[py - 7:py + 7, px - 7:px + 7] = metal(np.clip(g, 0, 1))
    # screens and accents
    screen_rgb(rgb, 332, 463, 400, 654, grid=12)
    screen_rgb(rgb, 411, 461, 611, 657, grid=0, level=0.1)
    screen_rgb(rgb, 623, 463, 691, 654, grid=0, level=0.1)
    # gauge ticks either side of the ammunition bar (x 643..666, bottom at 651)
    for i in range(13):
        y = 651 - int(i * 185 / 12)
        ln = 7 if i % 4 == 0 else 4
        rgb[y:y + 2, 641 - ln:641] = (40, 170, 60)
        rgb[y:y + 2, 668:668 + ln] = (40, 170, 60)
    for col in (0, 1):
        for k in range(3):
            x, y = 35 + 755 * col, 385 + 119 * k
            screen_rgb(rgb, x + 16, y + 11, x + 184, y + 36, level=0.06)
            screen_rgb(rgb, x + 42, y + 44, x + 158, y + 84, grid=0, level=0.1)
    screen_rgb(rgb, 251, 11, 439, 55, grid=8, level=0.16)
    screen_rgb(rgb, 585, 11, 773, 55, grid=8, level=0.16)
    # a sector read-out on the right header screen: bars and a wave
    for i in range(14):
        hgt = int(6 + 14 * abs(np.sin(i * 1.7)))
        rgb[50 - hgt:50, 594 + i * 7:599 + i * 7] = (40, 170, 60)
    xs = np.arange(694, 768)
    ys = (33 + 9 * np.sin((xs - 694) * 0.26) * np.cos((xs - 694) * 0.05)).astype(int)
    rgb[ys, xs] = (150, 255, 150)
    rgb[ys + 1, xs] = (40, 150, 60)
    hazard_rgb(rgb, 0, 756, 1024, 768, 16)
    hazard_rgb(rgb, 20, 334, 102, 340, 10)
    hazard_rgb(rgb, 922, 334, 1004, 340, 10)
    label_rgb(rgb, 24, 40, 100, 52)
    label_rgb(rgb, 924, 40, 1000, 52)
    label_rgb(rgb, 260, 720, 296, 730)
    label_rgb(rgb, 730, 720, 766, 730)
    for x in (236, 248, 776, 788):
        lamp_rgb(rgb, x, 33, 3, (230, 30, 20) if x in (236, 788) else (0, 220, 40))
    for x, c in ((275, (230, 30, 20)), (749, (230, 30, 20)), (275, (0, 220, 40)), (749, (0, 220, 40))):
        pass
    lamp_rgb(rgb, 275, 370, 3, (230, 30, 20))
    lamp_rgb(rgb, 749, 370, 3, (230, 30, 20))
    lamp_rgb(rgb, 360, 376, 2.5, (0, 220, 40))
    lamp_rgb(rgb, 664, 376, 2.5, AMBER)
    # stencilled station mark on the header
    # the station mark glowing on the left header screen
    sheet = ui_font.large_font()
    title = np.zeros_like(rgb)
    ui_font.blit_text(title, sheet, "PX-719", 346, 18, (255, 255, 255), centred=True)
    lum = title[..., 1] / 255.0
    rgb[8:60, 248:442] += blur(lum, 3)[8:60, 248:442, None] * np.array([0, 140, 40])
    rgb = np.where((lum > 0)[..., None], np.array([120, 255, 140.0]) * lum[..., None] + np.array([0, 25, 0]), rgb)
    out = avoid(rgb, MAGENTA)
    out[VIEW[1]:VIEW[3], VIEW[0]:VIEW[2]] = MAGENTA
    return out


def board2_lower(rng, d):
    """The lower console of the two-player screen (1024 x 254 at y 514)."""
    W, Hh = 1024, 254
    amp = 0.03 * d
    oy = 514
    a = np.full((Hh, W), 0.4) + grain(rng, Hh, W, amp)
    bevel_rect(a, 0, 0, W, Hh, 0.4, 0.22, 0.3, 3)
    # crew tabs: two columns of three, 124 x 74 at (54 + 792 col, 531 + 74 k)
    for col in (0, 1):
        x0 = 54 + 792 * col
        inset_rect(a, x0 - 8, 531 - oy - 6, x0 + 132, 531 - oy + 3 * 74 + 4, 0.34, 0.18, 3)
        for k in range(3):
            x, y = x0, 531 + 74 * k - oy
            inset_rect(a, x + 3, y + 3, x + 121, y + 71, 0.3, 0.14, 2)
            inset_rect(a, x + 10, y + 5, x + 114, y + 22, 0.12, 0.1, 1)
            inset_rect(a, x + 24, y + 24, x + 104, y + 54, 0.1, 0.1, 1)
            inset_rect(a, x + 13, y + 57, x + 110, y + 69, 0.12, 0.1, 1)
    # the two crew panels, a = -70 and 222
    for ax in (-70, 222):
        inset_rect(a, ax + 314, 534 - oy, ax + 560, 746 - oy, 0.28, 0.2, 3)
        inset_rect(a, ax + 378, 578 - oy, ax + 496, 697 - oy, 0.1, 0.14, 3)     # face
        inset_rect(a, ax + 322, 576 - oy, ax + 372, 694 - oy, 0.1, 0.12, 2)     # trace
        inset_rect(a, ax + 500, 576 - oy, ax + 548, 694 - oy, 0.1, 0.12, 2)     # ammo
    # centre divider and side details
    inset_rect(a, 494, 20, 530, 240, 0.26, 0.12, 2)
    for y in range(30, 230, 10):
        a[y, 498:526] = 0.08
    for x in range(14, 1012, 40):
        rivet(a, x, 9, 2)
        rivet(a, x, 244, 2)
    a = a + grain(rng, a.shape[0], a.shape[1], 0.03 * d, 60, 120)   # brushed finish over every plate
    rgb = metal(np.clip(a, 0, 1))
    for ax in (-70, 222):
        screen_rgb(rgb, ax + 324, 578 - oy, ax + 370, 692 - oy, grid=10)
        screen_rgb(rgb, ax + 381, 581 - oy, ax + 493, 694 - oy, level=0.1)
        screen_rgb(rgb, ax + 502, 578 - oy, ax + 546, 692 - oy, level=0.1)
    for col in (0, 1):
        for k in range(3):
            x, y = 54 + 792 * col, 531 + 74 * k - oy
            screen_rgb(rgb, x + 26, y + 26, x + 102, y + 52, level=0.1)
            screen_rgb(rgb, x + 12, y + 7, x + 112, y + 20, level=0.06)
    hazard_rgb(rgb, 0, 246, 1024, 254, 14)
    lamp_rgb(rgb, 512, 14, 3, (230, 30, 20))
    return avoid(rgb, MAGENTA)


def board2_side(rng, d):
    """The left strip of the two-player screen; drawn mirrored on the right too."""
    W, Hh = 122, 516
    a = np.full((Hh, W), 0.42) + grain(rng, Hh, W, 0.03 * d)
    bevel_rect(a, 0, 0, W, Hh, 0.42, 0.2, 0.28, 3)
    for y0 in (0, 258):
        bevel_rect(a, 14, y0 + 14, 108, y0 + 244, 0.36, 0.14, 0.22, 2)
        vent(a, 26, y0 + 26, 96, y0 + 80, 4)
        pipe_v(a, 40, 14, y0 + 90, y0 + 236)
        pipe_v(a, 80, 10, y0 + 90, y0 + 236, 0.7)
        pipe_v(a, 40, 18, y0 + 150, y0 + 158, 0.9, 0.2)
        pipe_v(a, 80, 14, y0 + 170, y0 + 178, 0.9, 0.2)
    for y in range(16, 510, 40):
        rivet(a, 7, y, 2.2)
        rivet(a, 115, y, 2.2)
    a = a + grain(rng, a.shape[0], a.shape[1], 0.03 * d, 60, 120)   # brushed finish over every plate
    rgb = metal(np.clip(a, 0, 1))
    # the lip of the views on the inner (right) edge
    for i in range(6):
        f = 1 - i / 6
        rgb[:, W - 1 - i] = rgb[:, W - 1 - i] * (1 - 0.5 * f)
    hazard_rgb(rgb, 20, 246, 102, 252, 10)
    hazard_rgb(rgb, 20, 504, 102, 510, 10)
    for y0 in (0, 258):
        lamp_rgb(rgb, 61, y0 + 232, 3, (230, 30, 20))
    return avoid(rgb, MAGENTA)


def splitter(rng, d):
    """A steel bar between the two views (rows only: it compresses to nothing)."""
    prof = np.array([0.12, 0.55, 0.85, 0.7, 0.55, 0.45, 0.38, 0.3, 0.2, 0.08])
    a = np.repeat(prof[:, None], 780, axis=1)
    return avoid(metal(a), MAGENTA)


# ------------------------------------------------------------------ status panel doors

def blast_door(w, rng, d, right):
    Hh = 275
    a = np.full((Hh, w), 0.44) + grain(rng, Hh, w, 0.035 * d)
    bevel_rect(a, 0, 0, w, Hh, 0.44, 0.22, 0.3, 4)
    a[4:Hh - 4, 4:w - 4] += grain(rng, Hh - 8, w - 8, 0.03 * d)
    cx = (w - 180) if right else 180     # counters sit 180 px in from the outer edge
    # horizontal reinforcing ribs top and bottom
    for y in (10, 258):
        bevel_rect(a, 8, y, w - 8, y + 9, 0.52, 0.2, 0.28, 2)
    # counter plate: a recess behind the two titles and tabs
    inset_rect(a, cx - 158, 20, cx + 158, 256, 0.26, 0.18, 4)
    a[136:139, cx - 150:cx + 150] = 0.12
    a[139, cx - 150:cx + 150] = 0.45
    for x in (cx - 151, cx + 151):
        for y in (28, 128, 148, 248):
            rivet(a, x, y, 2.2)
    # edge rows of rivets
    for y in range(26, 256, 22):
        rivet(a, 12, y, 2.2)
        rivet(a, w - 13, y, 2.2)
    # the meeting edge: the right door's lip overlaps the left door by 63 px
    if right:
        bevel_rect(a, 0, 0, 60, Hh, 0.5, 0.25, 0.3, 3)
        for y in range(20, 260, 30):
            bevel_rect(a, 40, y, 58, y + 16, 0.62, 0.2, 0.3, 2)
    else:
        vent(a, w - 56, 30, w - 12, 120, 4)
        vent(a, w - 56, 150, w - 12, 240, 4)
    # wear: grime collecting toward the bottom, a few bright scratches
    yy = np.arange(Hh)[:, None]
    a -= quantise(np.clip((yy - 150) / 125.0, 0, 1) * 0.1 * smooth_noise(rng, Hh, w, 30, 40), 100)
    for _ in range(int(18 * d)):
        x0, y0 = rng.uniform(10, w - 30), rng.uniform(10, Hh - 10)
        ln, ang = rng.uniform(6, 22), rng.uniform(-0.5, 0.5)
        for t in np.arange(0, ln, 0.7):
            x, y = int(x0 + t * np.cos(ang)), int(y0 + t * np.sin(ang))
            if 0 <= x < w and 0 <= y < Hh:
                a[y, x] += 0.12
    for y in (14, 262):
        for x in range(30, w - 20, 34):
            screw(a, x, y, 2.2, 0.55)
    a = a + grain(rng, a.shape[0], a.shape[1], 0.03 * d, 60, 120)   # brushed finish over every plate
    rgb = metal(np.clip(a, 0, 1))
    hazard_rgb(rgb, 62 if right else 8, 259, w - 8 if right else 340, 266, 12)
    if right:
        hazard_rgb(rgb, 6, 6, 36, Hh - 6, 18)
        for y in (12, 263):
            lamp_rgb(rgb, 49, y, 2.5, (230, 30, 20))
    else:
        hazard_rgb(rgb, 342, 8, 356, Hh - 8, 18)
    return avoid(rgb, MAGENTA)


# ------------------------------------------------------------------ crew-panel plates

def lcd_plate(w, h, rng, screen_inset=6, screen_level=0.1):
    a = np.full((h, w), 0.44)
    bevel_rect(a, 0, 0, w, h, 0.44, 0.25, 0.3, 3)
    inset_rect(a, screen_inset - 2, screen_inset - 2, w - screen_inset + 2, h - screen_inset + 2, 0.2, 0.1, 2)
    for x, y in ((5, 5), (w - 6, 5), (5, h - 6), (w - 6, h - 6)):
        rivet(a, x, y, 1.6)
    rgb = metal(np.clip(a, 0, 1))
    x0, y0, x1, y1 = screen_inset, screen_inset, w - screen_inset, h - screen_inset
    yy = np.arange(y1 - y0)[:, None]
    v = screen_level + 0.05 * (1 - yy / (y1 - y0)) + 0.03 * (yy % 3 == 0)
    rgb[y0:y1, x0:x1] = green(np.repeat(np.clip(v, 0, 1), x1 - x0, axis=1))
    return avoid(rgb, MAGENTA)


def tab_frame(w, h, thick):
    """The highlight around the controlled crew tab: bracketed frame, open centre."""
    a = np.zeros((h, w))
    op = np.zeros((h, w), bool)
    t = thick
    op[:t], op[-t:], op[:, :t], op[:, -t:] = True, True, True, True
    a[op] = 0.8
    a[0, :], a[:, 0] = 1.0, 1.0
    a[h - 1, :], a[:, w - 1] = 0.45, 0.45
    # corner brackets, brighter and thicker
    L = w // 5
    for (ys, xs) in ((slice(0, 2 * t), slice(0, L)), (slice(0, L), slice(0, 2 * t)),
                     (slice(0, 2 * t), slice(w - L, w)), (slice(0, L), slice(w - 2 * t, w)),
                     (slice(h - 2 * t, h), slice(0, L)), (slice(h - L, h), slice(0, 2 * t)),
                     (slice(h - 2 * t, h), slice(w - L, w)), (slice(h - L, h), slice(w - 2 * t, w))):
        op[ys, xs] = True
        a[ys, xs] = np.maximum(a[ys, xs], 0.95)
    return apply_mask(grey_rgb(a), op)


def bar_fill(w, h, vertical):
    """A bar body in greys (tinted by its fill colour): glossy, lit from above."""
    n = w if vertical else h
    u = np.linspace(0, 1, n)
    prof = 0.62 + 0.38 * np.clip(1 - np.abs(u - 0.3) * 2.2, 0, 1)
    prof[0] = 0.35
    prof[-1] = 0.3
    a = np.repeat(prof[None, :], h, 0) if vertical else np.repeat(prof[:, None], w, 1)
    return grey_rgb(a)


def bar_trough(w, h, vertical):
    a = np.full((h, w), 0.14)
    inset_rect(a, 0, 0, w, h, 0.12, 0.1, 1)
    if vertical:
        for y in range(h - 1, 0, -15):
            a[y, 2:w - 2] = 0.28
    else:
        for x in range(14, w - 1, 14):
            a[2:h - 2, x] = 0.26
    rgb = metal(a)
    return avoid(rgb, MAGENTA)


# ------------------------------------------------------------------ minimap and compass

def mm_back():
    a = np.full((96, 96), 0.4)
    bevel_rect(a, 0, 0, 96, 96, 0.42, 0.25, 0.3, 3)
    inset_rect(a, 5, 5, 91, 91, 0.1, 0.15, 2)
    for x, y in ((3, 3), (92, 3), (3, 92), (92, 92)):
        pass
    rgb = metal(a)
    rgb[7:89, 7:89] = green(np.full((82, 82), 0.08))
    return avoid(rgb, MAGENTA)


def musti_variants():
    """The dark backing of the minimap cells, drawn at 75 % over the view. Its
    budget leaves room for nothing but a flat fill: plain black first, then
    faint scan grids in case a budget ever allows one."""
    yield np.zeros((84, 84, 3), np.uint8)
    for pitch in (26, 13, 6, 3):
        for b in range(1, 14):
            rgb = np.zeros((84, 84, 3))
            rgb[::pitch, :] = (0, b, 0)
            yield avoid(rgb, MAGENTA)


def mm_room():
    a = np.full((20, 20), 0.62)
    bevel_rect(a, 0, 0, 20, 20, 0.62, 0.35, 0.4, 2)
    inset_rect(a, 5, 5, 15, 15, 0.45, 0.1, 1)
    return grey_rgb(a)


def mm_conn(w, h):
    a = np.full((h, w), 0.78)
    if w > h:
        a[0] = 0.95
        a[-1] = 0.4
    else:
        a[:, 0] = 0.95
        a[:, -1] = 0.4
    return grey_rgb(a)


def arrow_left(size, body=0.55, colour=(255, 255, 255), outline=(10, 10, 10)):
    """A solid arrow pointing left, outlined, on magenta."""
    s = size

    def shape(dr, k, grow=0):
        g = grow * k
        pts = [(1 * k - g, s / 2 * k), (s * 0.52 * k, 2 * k - g), (s * 0.52 * k, s * 0.32 * k - g / 2),
               ((s - 2) * k + g, s * 0.32 * k - g / 2), ((s - 2) * k + g, s * 0.68 * k + g / 2),
               (s * 0.52 * k, s * 0.68 * k + g / 2), (s * 0.52 * k, (s - 2) * k + g)]
        dr.polygon(pts, fill=255)

    inner = cover(s, s, lambda dr, k: shape(dr, k)) > 0.45
    outer = cover(s, s, lambda dr, k: shape(dr, k, 1.6)) > 0.3
    yy = np.arange(s)[:, None] / s
    col = np.array(colour, float)
    shade = (1.1 - 0.35 * yy)[..., None] * col
    rgb = np.where(inner[..., None], np.minimum(255, shade), np.array(outline, float))
    return apply_mask(rgb, outer | inner)


def bald():
    """Compass base: a dark disc with a lit bezel ring and four ticks, real alpha."""
    s = 38
    yy, xx = np.mgrid[0:s, 0:s]
    cx = cy = 19.0
    d = np.sqrt((xx + 0.5 - cx) ** 2 + (yy + 0.5 - cy) ** 2)
    alpha = quantise(np.clip(18.6 - d, 0, 1), 4)
    rgb = np.zeros((s, s, 3))
    rgb[:] = (8, 30, 14)
    ring = (d > 15.2) & (d < 17.4)
    rgb[ring] = (60, 150, 70)
    rgb[ring & (yy < 12)] = (130, 220, 130)
    rgb[d >= 17.4] = (20, 60, 26)
    for x0, y0, x1, y1 in ((18, 3, 20, 9), (18, 29, 20, 35), (3, 18, 9, 20), (29, 18, 35, 20)):
        rgb[y0:y1, x0:x1] = (140, 240, 140)
    alpha = np.where(alpha > 0, np.maximum(alpha, 0.25), 0)
    return np.dstack([to_u8(rgb), to_u8(alpha * 255)])


def indicator():
    """Compass needle pointing left: a bright amber blade, a steel tail and hub,
    outlined dark so it reads over any wall."""
    s = 24

    def blade(dr, k, g=0.0):
        dr.polygon([((1 - g) * k, 12 * k), ((13 + g) * k, (5.5 - g) * k), ((13 + g) * k, (18.5 + g) * k)], fill=255)

    def tail(dr, k, g=0.0):
        dr.polygon([(12 * k, (8.5 - g) * k), ((22.5 + g) * k, (10 - g) * k), ((22.5 + g) * k, (14 + g) * k),
                    (12 * k, (15.5 + g) * k)], fill=255)

    def hub(dr, k, g=0.0):
        dr.ellipse([(9 - g) * k, (9 - g) * k, (15 + g) * k, (15 + g) * k], fill=255)

    b, t, hb = [cover(s, s, f) > 0.4 for f in (blade, tail, hub)]
    outline = np.zeros((s, s), bool)
    for f in (blade, tail, hub):
        outline |= cover(s, s, lambda dr, k, f=f: f(dr, k, 1.2)) > 0.3
    yy = np.arange(s)[:, None, None]
    rgb = np.zeros((s, s, 3))
    rgb[:] = (12, 12, 10)
    amber = np.where(yy < 12, np.array([255, 226, 110.0]), np.array([214, 140, 0.0]))
    steel = np.where(yy < 12, np.array([150, 160, 170.0]), np.array([80, 88, 98.0]))
    rgb = np.where(b[..., None], amber, rgb)
    rgb = np.where((t & ~b)[..., None], steel, rgb)
    rgb = np.where(hb[..., None], np.array([215, 220, 225.0]), rgb)
    return apply_mask(rgb, outline | b | t | hb)


# ------------------------------------------------------------------ crosshairs and small bits

def crosshair(w, h, firing):
    cx, cy = w / 2, h / 2

    def shape(dr, k):
        r = (15 if not firing else 12) * k
        for a0 in (20, 110, 200, 290):
            dr.arc([(cx * k - r), (cy * k - r), (cx * k + r), (cy * k + r)], a0, a0 + 50, fill=255, width=int(2.5 * k))
        L0, L1 = (19 if not firing else 15) * k, (25 if not firing else 24) * k
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            dr.line([(cx * k + dx * L0, cy * k + dy * L0), (cx * k + dx * L1, cy * k + dy * L1)], fill=255, width=int(2.5 * k))
        dr.ellipse([(cx - 1.6) * k, (cy - 1.6) * k, (cx + 1.6) * k, (cy + 1.6) * k], fill=255)
        if firing:
            for ang in range(45, 360, 90):
                t = np.deg2rad(ang)
                dr.line([(cx * k + np.cos(t) * 5 * k, cy * k + np.sin(t) * 5 * k),
                         (cx * k + np.cos(t) * 11 * k, cy * k + np.sin(t) * 11 * k)], fill=255, width=int(2 * k))

    c = cover(w, h, shape)
    body = c > 0.4
    halo = blur(body * 1.0, 1.0) > 0.12
    rgb = np.zeros((h, w, 3))
    col = np.array([215, 255, 215.0]) if not firing else np.array([255, 255, 230.0])
    rgb[:] = np.array([10, 30, 12.0])
    rgb = np.where(body[..., None], col * (0.8 + 0.2 * c[..., None]), rgb)
    return apply_mask(rgb, body | halo)


def mouse_pointer():
    s = 26
    c = 13

    def shape(dr, k):
        dr.ellipse([(c - 8) * k, (c - 8) * k, (c + 8) * k, (c + 8) * k], outline=255, width=int(2 * k))
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            dr.line([(c + dx * 4) * k, (c + dy * 4) * k, (c + dx * 12) * k, (c + dy * 12) * k], fill=255, width=int(2 * k))
        dr.rectangle([(c - 1) * k, (c - 1) * k, (c + 1) * k, (c + 1) * k], fill=255)

    cov = cover(s, s, shape)
    body = cov > 0.4
    halo = blur(body * 1.0, 0.9) > 0.15
    rgb = np.zeros((s, s, 3))
    rgb[:] = (0, 30, 0)
    rgb = np.where(body[..., None], np.array([90, 255, 90.0]), rgb)
    return apply_mask(rgb, body | halo)


def dot():
    s = 9
    yy, xx = np.mgrid[0:s, 0:s]
    d = np.sqrt((xx - 4) ** 2 + (yy - 4) ** 2)
    v = np.clip(1 - d / 5.0, 0, 1) * 0.6 + 0.4
    return apply_mask(grey_rgb(v), d <= 4.2)


def piste():
    a = np.array([[0.7, 1.0, 0.7], [1.0, 1.0, 1.0], [0.7, 1.0, 0.7]])
    op = np.array([[False, True, False], [True, True, True], [False, True, False]])
    return apply_mask(grey_rgb(a), op)


def viiva():
    """A thin lit rail beside the face monitor."""
    prof = np.array([0.15, 0.85, 0.55, 0.2])
    a = np.repeat(prof[None, :], 207, axis=0)
    rgb = metal(a)
    rgb[:, 1] = (60, 200, 60)
    rgb[:3], rgb[-3:] = rgb[:3] * 0.5, rgb[-3:] * 0.5
    return avoid(rgb, MAGENTA)


def ekg():
    """A strip of recorded heartbeat on phosphor grid (kept with the set)."""
    w, h = 72, 372
    yy, xx = np.mgrid[0:h, 0:w]
    v = 0.06 + 0.12 * ((xx % 12 == 0) | (yy % 12 == 0))
    rgb = green(v)
    x = np.full(h, 36.0)
    for i in range(h):
        p = i % 62
        if p in (20, 21):
            x[i] = 36 - 14
        elif p in (22, 23):
            x[i] = 36 + 22
        elif p in (24,):
            x[i] = 36 - 6
    for i in range(h):
        lo, hi = sorted((int(x[i]), int(x[i - 1]) if i else int(x[i])))
        rgb[i, lo:hi + 2] = (150, 255, 130)
    return avoid(rgb, MAGENTA)


# ------------------------------------------------------------------ menus

def bord_line():
    stripes = [(0, 80, 0), (0, 175, 0), (120, 255, 120), (0, 175, 0), (0, 80, 0)]
    a = np.zeros((5, 5, 3))
    for y, c in enumerate(stripes):
        a[y] = c
    return avoid(a, MAGENTA)


def bord_corner():
    stripes = [(0, 80, 0), (0, 175, 0), (120, 255, 120), (0, 175, 0), (0, 80, 0)]
    a = np.zeros((5, 5, 3))
    for y in range(5):
        for x in range(5):
            a[y, x] = stripes[min(x, y)]
    return avoid(a, MAGENTA)


def backer(rng, d):
    """The menu background: a long, dim station corridor traced per pixel, ribbed
    walls with pipes, ceiling light panels, a grated floor and a bulkhead at the
    far end glowing green; dark in the middle where the menu box sits."""
    W, Hh, ss = 512, 384, 2
    yy, xx = np.mgrid[0:Hh * ss, 0:W * ss].astype(float)
    f = 1.1 * W * ss / 2
    dx = (xx + 0.5 - W * ss / 2) / f
    dy = (yy + 0.5 - Hh * ss * 0.5) / f
    hw, hh = 1.0, 0.75                           # corridor half width and height
    tx = hw / np.maximum(np.abs(dx), 1e-6)
    ty = hh / np.maximum(np.abs(dy), 1e-6)
    wall = tx < ty
    z = np.minimum(tx, ty)
    zend = 16.0
    endw = z > zend
    z = np.minimum(z, zend)
    u = np.where(wall, dy * z / hh, dx * z / hw)  # -1..1 across the surface
    fr1 = z % 1.0
    fr2 = (z / 2.0) % 1.0
    v = np.zeros_like(z)
    # walls: plates, ribs every two units, a dark band and two pipes
    wv = 0.34 + 0.04 * (np.floor(z) % 2)
    wv = np.where(fr1 < 0.03, 0.12, wv)
    rib = fr2 < 0.1
    wv = np.where(rib, 0.55 - fr2 * 2.5, wv)
    wv = np.where((u > 0.12) & (u < 0.26), wv * 0.6, wv)
    for pu, pr in ((-0.62, 0.05), (-0.5, 0.035)):
        t = (u - pu) / pr
        wv = np.where(np.abs(t) < 1, 0.25 + 0.45 * np.clip(1 - (t + 0.4) ** 2, 0, 1), wv)
    wv = np.where(u > 0.8, 0.22, wv)
    # ceiling: light panels between the ribs
    ceil = (~wall) & (dy < 0)
    cv = np.where(rib, 0.45, 0.24)
    lit = ceil & (np.abs(u) < 0.3) & (fr2 > 0.35) & (fr2 < 0.75) & (z > 2.6)
    # floor: grating with a centre walkway and reflections of the lights
    flo = (~wall) & (dy > 0)
    grate = ((np.floor(u * 14) + np.floor(z * 6)) % 2 == 0)
    fv = 0.16 + 0.1 * grate
    fv = np.where(rib, 0.42, fv)
    fv = np.where(np.abs(u) < 0.35, 0.28 + 0.04 * (fr1 < 0.05), fv)
    refl = flo & (np.abs(u) < 0.3) & (fr2 > 0.35) & (fr2 < 0.75) & (z > 2.6)
    fv = np.where(refl, fv + 0.12, fv)
    v = np.where(wall, wv, np.where(ceil, cv, fv))
    v = np.where(lit, 1.0, v)
    # light falls from each ceiling panel onto the walls near it
    near_light = np.clip(1 - np.abs(fr2 - 0.55) * 3, 0, 1) * np.clip(1 - np.abs(u + 1) * 0.8, 0, 1)
    v = v + np.where(wall, near_light * 0.15 * (u < 0), 0)
    # far end: a bulkhead with a lit door
    ex = dx * zend / hw
    ey = dy * zend / hh
    door = endw & (np.abs(ex) < 0.32) & (ey > -0.55)
    window = endw & (np.abs(ex) < 0.16) & (ey > -0.4) & (ey < -0.05)
    v = np.where(endw, 0.2, v)
    v = np.where(door, 0.3, v)
    fog = 1 - np.exp(-z / 8.0)
    v = v * (1 - fog) + 0.07 * fog
    v = np.where(lit, 0.35 + 0.65 * (1 - fog), v)
    img = metal(np.clip(v, 0, 1))
    img *= np.array([0.86, 0.97, 1.06])
    gwin = np.where(window, 1.0, 0.0)
    img = np.where(window[..., None], np.array([70, 230, 110.0]), img)
    # red warning lamps on the left wall every four units
    lamp = wall & (dx < 0) & (np.abs(u + 0.05) < 0.04) & ((z % 4.0) < 0.12) & (z < zend)
    img = np.where(lamp[..., None], np.array([240, 50, 30.0]), img)
    # guide lights along both floor edges, one per deck plate
    guide = flo & (np.abs(u) > 0.9) & (np.abs(u) < 0.97) & (fr1 > 0.45) & (fr1 < 0.6) & (z < zend)
    img = np.where(guide[..., None], np.array([255, 176, 40.0]) * (1 - fog[..., None] * 0.6), img)
    lamp = lamp | guide
    # downsample, then glows
    img = img.reshape(Hh, ss, W, ss, 3).mean(axis=(1, 3))
    gwin = gwin.reshape(Hh, ss, W, ss).mean(axis=(1, 3))
    lampm = lamp.reshape(Hh, ss, W, ss).mean(axis=(1, 3))
    litm = lit.reshape(Hh, ss, W, ss).mean(axis=(1, 3))
    img += blur(gwin, 8)[..., None] * np.array([10, 140, 50]) * 1.4
    img += blur(lampm, 3)[..., None] * np.array([200, 30, 10]) * 1.2
    img += blur(litm, 5)[..., None] * np.array([60, 80, 95]) * 0.8
    # vignette, grain, and fewer levels so it packs
    ry, rx = np.mgrid[0:Hh, 0:W]
    rr = np.sqrt(((rx - W / 2) / (W / 2)) ** 2 + ((ry - Hh / 2) / (Hh / 2)) ** 2)
    img *= np.clip(1.15 - 0.45 * rr, 0.3, 1)[..., None]
    img += grain(rng, Hh, W, 2.0 * d, 2, 8)[..., None]
    img = np.round(img / 2) * 2
    return avoid(np.clip(img, 0, 255), MAGENTA)


# ------------------------------------------------------------------ launcher

def sm_back(rng, d):
    W, Hh = 480, 360
    a = np.full((Hh, W), 0.4) + grain(rng, Hh, W, 0.04 * d)
    bevel_rect(a, 0, 0, W, Hh, 0.42, 0.25, 0.32, 5)
    a[5:Hh - 5, 5:W - 5] += grain(rng, Hh - 10, W - 10, 0.03 * d)
    # title bar
    inset_rect(a, 12, 10, 446, 88, 0.22, 0.16, 3)
    # button bay
    inset_rect(a, 64, 98, 416, 344, 0.26, 0.2, 4)
    for y in (137, 196, 255, 314):
        inset_rect(a, 80, y - 33, 400, y + 33, 0.16, 0.1, 2)
    # side details: vents and pipes
    for x0 in (18, 424):
        vent(a, x0, 104, x0 + 38, 200, 4)
        pipe_v(a, x0 + 19, 12, 210, 340)
        for y in (240, 300):
            pipe_v(a, x0 + 19, 16, y, y + 8, 0.9, 0.2)
    for x in range(14, 470, 32):
        rivet(a, x, 95, 2)
        rivet(a, x, 351, 2)
    a = a + grain(rng, a.shape[0], a.shape[1], 0.03 * d, 60, 120)   # brushed finish over every plate
    rgb = metal(np.clip(a, 0, 1))
    screen_rgb(rgb, 15, 13, 443, 85, grid=10, level=0.14)
    # title "PX-719" large on the screen with a green glow
    cov = ui_font.title_cover("PX-719", 50, 9, 8, 9)
    lum = np.zeros((Hh, W))
    th, tw = cov.shape
    x0 = 229 - tw // 2
    lum[24:24 + th, x0:x0 + tw] = np.where(cov > 0.35, 0.75 + 0.25 * cov, 0)
    g = blur(lum, 4)
    rgb += g[..., None] * np.array([0, 160, 40]) * 1.2
    rgb = np.where((lum > 0)[..., None], np.array([140, 255, 150.0]) * lum[..., None] + np.array([0, 30, 0]), rgb)
    for x, c in ((30, (230, 30, 20)), (42, AMBER), (54, (0, 220, 40))):
        lamp_rgb(rgb, x, 76, 2.5, c)
    hazard_rgb(rgb, 70, 347, 410, 355, 14)
    return avoid(np.minimum(rgb, 255), (0, 0, 0))


def sm_tab():
    """A launcher button plate; rows of equal pixels so it fits its 974 bytes."""
    w, h = 310, 59
    a = np.full((h, w), 0.36)
    bevel_rect(a, 0, 0, w, h, 0.38, 0.3, 0.3, 3)
    inset_rect(a, 8, 8, w - 8, h - 8, 0.14, 0.12, 2)
    for x, y in ((4, 4), (w - 5, 4), (4, h - 5), (w - 5, h - 5)):
        pass
    rgb = metal(np.clip(a, 0, 1))
    yy = np.arange(10, h - 10)[:, None]
    rgb[10:h - 10, 10:w - 10] = green(np.repeat(0.06 + 0.04 * (1 - (yy - 10) / 39.0), w - 20, 1))
    return avoid(rgb, (255, 255, 255))


def sm_ticker():
    """The close box, normal and hovered, as a palette strip."""
    pal = [(255, 255, 255), (12, 14, 16), (60, 66, 74), (140, 148, 156), (120, 20, 16),
           (230, 60, 40), (255, 200, 180), (30, 34, 40)]
    idx = np.zeros((17, 34), np.uint8)
    for f in (0, 1):
        x0 = f * 17
        cell = np.full((17, 17), 7, np.uint8)
        cell[0, :] = 3
        cell[:, 0] = 3
        cell[16, :] = 1
        cell[:, 16] = 1
        cell[1:16, 1:16] = 2 if f == 0 else 4
        cell[1, 1:16] = 3 if f == 0 else 5
        for i in range(4, 13):
            for j in (i, 16 - i):
                col = 3 if f == 0 else 6
                cell[i, j] = col
                cell[i, j + 1 if j < 15 else j] = col
        idx[:, x0:x0 + 17] = cell
    return idx, pal
