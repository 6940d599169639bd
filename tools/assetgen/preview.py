#!/usr/bin/python3
"""Writes previews of the art into docs/art: a labelled contact sheet of every
picture in data/gfx (masked colours shown as a checkerboard) and mock screens
composed the way the game draws them: a room of each kind, a menu and the
launcher. Usage: preview.py [--data DIR] [--out DIR]"""

import argparse
import os
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import catalogue  # noqa: E402
import ui_font    # noqa: E402

MASKS = {"sm_back.png": (0, 0, 0), "sm_tab.png": (255, 255, 255),
         "sm_ticker.png": (255, 255, 255), "startblack.png": (255, 255, 255)}
ROOM_COLOURS = {1: (150, 0, 0), 2: (0, 0, 150), 3: (0, 150, 0), 4: (0, 150, 150), 5: (100, 70, 25)}
MINIMAP_COLOURS = {1: (255, 0, 0), 2: (0, 0, 255), 3: (0, 255, 0), 4: (0, 255, 255), 5: (225, 150, 50)}
ADV = ui_font.ADVANCE
LARGE_FRAMES = {c: i for i, c in enumerate(ui_font.LARGE_CHARS) if c}


class Pictures:
    """Loads data/gfx pictures as RGBA float arrays with the game's masks."""

    def __init__(self, gfx):
        self.gfx = gfx
        self.cache = {}

    def has(self, name):
        return os.path.exists(os.path.join(self.gfx, name))

    def get(self, name):
        if name not in self.cache:
            im = Image.open(os.path.join(self.gfx, name))
            if im.mode == "P":
                im = im.convert("RGB")
            if im.mode == "RGBA":
                a = np.asarray(im, dtype=np.float64)
            else:
                rgb = np.asarray(im.convert("RGB"), dtype=np.float64)
                key = MASKS.get(name, (255, 0, 255))
                alpha = np.where(np.all(rgb == key, axis=-1), 0.0, 255.0)
                a = np.dstack([rgb, alpha])
            self.cache[name] = a
        return self.cache[name]


class Screen:
    """A 2D drawing layer: tint colour, alpha, scale with mirroring, a frame grid
    and a clip rectangle, as the game's drawing calls use them."""

    def __init__(self, w, h):
        self.px = np.zeros((h, w, 3))
        self.clip = (0, 0, w, h)

    def draw(self, pic, x, y, handle=(0, 0), colour=(255, 255, 255), alpha=1.0,
             scale=(1.0, 1.0), frame=None, cell=None):
        src = pic
        if frame is not None:
            cw, ch = cell
            cols = pic.shape[1] // cw
            fx, fy = (frame % cols) * cw, (frame // cols) * ch
            src = pic[fy:fy + ch, fx:fx + cw]
        sx, sy = scale
        hx, hy = handle
        if sx < 0:
            src = src[:, ::-1]
            hx = src.shape[1] - hx
        if abs(abs(sx) - 1) > 1e-6 or abs(sy - 1) > 1e-6:
            nw = max(1, int(round(src.shape[1] * abs(sx))))
            nh = max(1, int(round(src.shape[0] * sy)))
            im = Image.fromarray(np.clip(src, 0, 255).astype(np.uint8), "RGBA").resize((nw, nh), Image.BILINEAR)
            src = np.asarray(im, dtype=np.float64)
            hx, hy = hx * abs(sx), hy * sy
        x0, y0 = int(round(x - hx)), int(round(y - hy))
        h, w = src.shape[:2]
        cx0, cy0, cx1, cy1 = self.clip
        ax0, ay0 = max(x0, cx0), max(y0, cy0)
        ax1, ay1 = min(x0 + w, cx1), min(y0 + h, cy1)
        if ax0 >= ax1 or ay0 >= ay1:
            return
        part = src[ay0 - y0:ay1 - y0, ax0 - x0:ax1 - x0]
        rgb = part[..., :3] * np.array(colour, float) / 255.0
        a = part[..., 3:4] / 255.0 * alpha
        dst = self.px[ay0:ay1, ax0:ax1]
        self.px[ay0:ay1, ax0:ax1] = dst * (1 - a) + np.minimum(rgb, 255) * a

    def text(self, font, s, x, y, colour, centred=True, kind="large", alpha=1.0):
        if kind == "large":
            cell, spacing, start = (29, 35), 8, 2
        else:
            cell, spacing, start = (23, 28), 4, 1
        frames = [LARGE_FRAMES.get(c, 0) for c in s.upper()]
        total = sum(ADV[f] + spacing for f in frames)
        off = start - total // 2 if centred else 0
        for f in frames:
            if kind == "small" and f > 26:
                f = 0
            self.draw(font, int(x + 0.5 + off), y, colour=colour, frame=f, cell=cell, alpha=alpha)
            off += ADV[f] + spacing

    def text_scaled(self, font, s, x, y, colour, kind="large"):
        cell, spacing, start = ((29, 35), 8, 2) if kind == "large" else ((23, 28), 4, 1)
        frames = [LARGE_FRAMES.get(c, 0) for c in s.upper()]
        total = 0
        for f in frames:
            total = int(total + (ADV[f] + spacing) * 0.66)
        off = start - total // 2
        for f in frames:
            self.draw(font, int(x + 0.5 + off), y, colour=colour, frame=f, cell=cell, scale=(0.66, 0.66))
            off = int(off + (ADV[f] + spacing) * 0.66)

    def number_scaled(self, font, s, x, y, colour, digits=3):
        s = s.rjust(digits, "0")
        total = 0
        for _ in s:
            total = int(total + 35 * 0.66)
        off = -((total - 5) // 2)
        for c in s:
            f = 10 if c == "-" else int(c)
            self.draw(font, int(x + 0.5 + off), y, colour=colour, frame=f, cell=(31, 40), scale=(0.66, 0.66))
            off = int(off + 35 * 0.66)

    def number(self, font, s, x, y, colour, digits=3):
        s = s.rjust(digits, "0")
        total = 37 * len(s)
        off = -((total - 6) // 2)
        for c in s:
            f = 10 if c == "-" else int(c)
            self.draw(font, int(x + 0.5 + off), y, colour=colour, frame=f, cell=(31, 40))
            off += 37

    def image(self):
        return Image.fromarray(np.clip(np.round(self.px), 0, 255).astype(np.uint8), "RGB")


def checker(w, h, size=8):
    yy, xx = np.mgrid[0:h, 0:w]
    c = ((xx // size + yy // size) % 2).astype(float)
    v = 90 + 50 * c
    return np.dstack([v, v, v])


def contact_sheet(pics, out, width=1600):
    """Every picture at 1:1 (the largest scaled down to fit), packed on shelves
    by height, each with its name and size above it."""
    font = ImageFont.load_default()
    cells = []
    for n in sorted(catalogue.IMAGES):
        if not pics.has(n):
            continue
        a = pics.get(n)
        h, w = a.shape[:2]
        k = min(1.0, 520 / w, 400 / h)
        label = "%s %dx%d" % (n, w, h)
        cells.append((n, a, k, max(int(w * k), 6 * len(label) + 4), int(h * k)))
    cells.sort(key=lambda c: (-c[4], c[0]))
    placed, x, y, shelf = [], 10, 0, 0
    for n, a, k, cw, ch in cells:
        if x + cw > width - 10:
            x, y, shelf = 10, y + shelf, 0
        placed.append((n, a, k, x, y))
        x += cw + 14
        shelf = max(shelf, ch + 26)
    sheet = Image.new("RGB", (width, y + shelf + 6), (28, 30, 34))
    dr = ImageDraw.Draw(sheet)
    for n, a, k, x, y in placed:
        h, w = a.shape[:2]
        src = a
        if k != 1.0:
            src = np.asarray(Image.fromarray(a.astype(np.uint8), "RGBA").resize((int(w * k), int(h * k)), Image.BILINEAR), float)
        hh, ww = src.shape[:2]
        al = src[..., 3:4] / 255.0
        comp = checker(ww, hh) * (1 - al) + src[..., :3] * al
        sheet.paste(Image.fromarray(comp.astype(np.uint8), "RGB"), (x, y + 16))
        dr.text((x, y + 3), "%s %dx%d" % (n, w, h), fill=(200, 220, 200), font=font)
    sheet.save(out, optimize=True)


def tint(c, k):
    return tuple(v * k for v in c)


ROOM_WALLS = {
    # segment tiles of the ring part shown in each mock (codes, 0 = covered by the previous)
    1: [1, 6, 12, 0, 0, 9, 8, 50, 0, 0, 0, 22, 16, 17, 0, 4, 3],
    2: [2, 19, 0, 0, 7, 14, 50, 0, 0, 0, 25, 11, 18, 0, 5, 10],
    3: [21, 15, 20, 0, 0, 24, 50, 0, 0, 0, 1, 23, 0, 0, 6, 3],
    4: [9, 13, 0, 0, 22, 8, 50, 0, 0, 0, 10, 17, 0, 14, 2, 4],
    5: [25, 7, 11, 23, 0, 0, 50, 0, 0, 0, 16, 12, 0, 0, 21, 1],
}
DOOR_STATE = {1: (0, 0), 2: (0, 0), 3: (1, 0), 4: (0, 1), 5: (1, 1)}
SLIMED = {1: (0, 5, 13), 2: (1, 2, 3, 12), 3: (2, 3, 4, 14), 4: (1, 13), 5: (3, 4, 5, 6, 14)}


def mock_room(pics, kind, out):
    scr = Screen(1024, 768)
    colour = ROOM_COLOURS[kind]
    S = 0
    scr.clip = (122, 67, 902, 342)
    walls = ROOM_WALLS[kind]
    door_seg = walls.index(50)
    broken, panel_broken = DOOR_STATE[kind]
    for s, code in enumerate(walls):
        x = 122 + s * 52 - 26 - S
        if code and code != 50 and (s not in SLIMED[kind] or code in (12, 13, 17, 18, 19, 20, 23)):
            scr.draw(pics.get("tile_%d.png" % code), x, 67, colour=colour)
    bx = 122 + door_seg * 52 - 26 - S
    scr.draw(pics.get("tile_door3.png" if broken else "tile_door1.png"), bx, 67, colour=colour)
    scr.draw(pics.get("tile_door4.png" if panel_broken else "tile_door2.png"), bx + 156, 67, colour=colour)
    for s in SLIMED[kind]:
        scr.draw(pics.get("slime.png"), 122 + s * 52 - 26 - S, 67, handle=(16, 0), colour=colour)
    for s in range(len(walls)):
        scr.draw(pics.get("floor.png"), 122 + s * 52 - 26 - S, 275, colour=colour)
    if pics.has("alien_1.png") and kind in (1, 3, 5):
        scr.draw(pics.get("alien_1.png"), 250 + 90 * kind, 110, handle=(70, 0), scale=(1 if kind != 3 else -1, 1))
    if pics.has("egg.png") and kind == 2:
        scr.draw(pics.get("egg.png"), 700, 216, handle=(36, 0))
    if pics.has("hugger_1.png") and kind == 4:
        scr.draw(pics.get("hugger_1.png"), 600, 264, handle=(121, 0))
    scr.draw(pics.get("targ_1.png"), 470, 200, handle=(26, 26))
    # minimap
    scr.draw(pics.get("mm_back.png"), 802, 69)
    scr.draw(pics.get("musti.png"), 809, 76, alpha=0.75)
    kinds = [[kind, 2, 0], [1, kind, 3], [0, 5, kind]]
    for i in range(3):
        for j in range(3):
            k = kinds[j][i]
            if not k:
                continue
            dx, dy = 814 + i * 26, 81 + j * 26
            scr.draw(pics.get("mm_room.png"), dx, dy, colour=MINIMAP_COLOURS[k])
            if i < 2 and kinds[j][i + 1]:
                scr.draw(pics.get("mm_hori.png"), dx + 20, dy)
            if j < 2 and kinds[j + 1][i]:
                scr.draw(pics.get("mm_vert.png"), dx, dy + 20)
    scr.draw(pics.get("mm_you.png"), 850, 117, handle=(10, 10))
    scr.clip = (0, 0, 1024, 768)
    # HUD
    scr.draw(pics.get("board.png"), 0, 0)
    scr.draw(pics.get("bald.png"), 512, 28, handle=(19, 19), alpha=0.5)
    scr.draw(pics.get("indicator.png"), 512, 28, handle=(12, 12))
    font = pics.get("font.png")
    font2 = pics.get("font2.png")
    nums = pics.get("numbers.png")
    scr.draw(pics.get("nametab.png"), 324, 401)
    scr.text(font, "TARLOW", 511, 412, (0, 255, 0))
    for x in (326, 405):
        scr.draw(pics.get("viiva.png"), x, 458)
    for x in (617, 697):
        scr.draw(pics.get("viiva.png"), x, 458, scale=(-1, 1))
    face = "face_%d.png" % kind
    if pics.has(face):
        scr.draw(pics.get(face), 511, 559, handle=(92, 93), colour=tint(ROOM_COLOURS[kind], 175 / 150))
    f = 0.7
    scr.draw(pics.get("bar_amx.png"), 655, 652, handle=(12, 186))
    bar = (int(min(255, (1 - f) * 510)), int(min(255, f * 510)), 0)
    scr.draw(pics.get("bar_am.png"), 655, 652, handle=(12, 186), scale=(1, f), colour=bar)
    trace = 32 + 14 * np.sin(np.arange(185) * 0.35) * (np.arange(185) % 40 < 20)
    for i in range(1, 185):
        scr.draw(pics.get("piste.png"), int(trace[i]) + 335, 465 + i, colour=(255, 255, 0))
    scr.draw(pics.get("scoretab.png"), 324, 661)
    scr.number(nums, "12500", 512, 678, (0, 255, 0), 8)
    names = ["TARLOW", "DESSEN", "BRANN", "QUAILE", "MOREAUX", "VORNE"]
    for i in range(6):
        col, k = (0, i) if i < 3 else (755, i - 3)
        if i == 0:
            scr.draw(pics.get("tab.png"), 35 + col, 385 + 119 * k, colour=(255, 255, 0))
        scr.text(font2, names[i], 134 + col, 397 + 119 * k, (255, 0, 0), kind="small")
        scr.number(nums, str([1, 2, 2, 5, 1, 28][i]), 134 + col, 431 + 119 * k, (255, 100, 100), 3)
        st = [1.0, 0.8, 0.5, 0.15, 0.9, 0.6][i]
        scr.draw(pics.get("bar_stx.png"), 58 + col, 479 + 119 * k)
        bar = (int(min(255, (1 - st) * 510)), int(min(255, st * 510)), 0)
        scr.draw(pics.get("bar_st.png"), 58 + col, 479 + 119 * k, scale=(st, 1), colour=bar)
    scr.image().save(out)


def mock_panel(pics, out):
    """The room behind the closed status-panel doors with the counters."""
    scr = Screen(1024, 768)
    font = pics.get("font.png")
    nums = pics.get("numbers.png")
    L, R = 122, 902
    scr.draw(pics.get("slider_left.png"), L, 67)
    scr.draw(pics.get("slider_right.png"), R, 67, handle=(421, 0))
    for x, t1, t2, v1, v2 in ((L + 180, "WARRIORS", "EGGS & HUG.", "12", "7"), (R - 180, "QUEENS", "ATTACK WAVE", "1", "3")):
        scr.text(font, t1, x, 89, (255, 255, 255))
        scr.draw(pics.get("pausetab.png"), x, 132, handle=(82, 0))
        scr.number(nums, v1, x, 144, (150, 150, 255))
        scr.text(font, t2, x, 213, (255, 255, 255))
        scr.draw(pics.get("pausetab.png"), x, 256, handle=(82, 0))
        scr.number(nums, v2, x, 268, (150, 150, 255))
    scr.draw(pics.get("board.png"), 0, 0)
    scr.image().save(out)


def mock_two(pics, out):
    scr = Screen(1024, 768)
    for oy, kind in ((0, 2), (258, 4)):
        scr.clip = (122, oy, 902, oy + 258)
        for s in range(16):
            code = [1, 6, 12, 0, 0, 9, 8, 22, 16, 17, 0, 4, 3, 2, 25, 10][s]
            if code:
                scr.draw(pics.get("tile_%d.png" % code), 122 + s * 52, oy, colour=ROOM_COLOURS[kind])
            scr.draw(pics.get("floor.png"), 122 + s * 52, oy + 208, colour=ROOM_COLOURS[kind])
    scr.clip = (0, 0, 1024, 768)
    scr.draw(pics.get("board2_1.png"), 0, 514)
    scr.draw(pics.get("board2_2.png"), 0, 0)
    scr.draw(pics.get("board2_2.png"), 1024, 0, scale=(-1, 1))
    scr.draw(pics.get("splitter.png"), 122, 258, handle=(0, 5))
    font = pics.get("font.png")
    font2 = pics.get("font2.png")
    nums = pics.get("numbers.png")
    s = (0.6, 0.6)
    for p, a in ((1, -70), (2, 222)):
        scr.draw(pics.get("nametab.png"), a + 324, 543, scale=s)
        scr.text_scaled(font, ["TARLOW", "QUAILE"][p - 1], a + 434, 548, (0, 255, 0))
        for x in (a + 325, a + 372):
            scr.draw(pics.get("viiva.png"), x, 575, scale=s)
        for x in (a + 500, a + 548):
            scr.draw(pics.get("viiva.png"), x, 575, scale=(-0.6, 0.6))
        face = "face_%d.png" % (1 if p == 1 else 4)
        if pics.has(face):
            scr.draw(pics.get(face), a + 436, 637, handle=(92, 93), scale=s, colour=(0, 0, 175) if p == 1 else (0, 175, 175))
        scr.draw(pics.get("bar_amx.png"), a + 523, 693, handle=(12, 186), scale=s)
        scr.draw(pics.get("bar_am.png"), a + 523, 693, handle=(12, 186), scale=(0.6, 0.6 * 0.8), colour=(102, 255, 0))
        tr = 32 + 10 * np.sin(np.arange(185) * 0.5)
        for i in range(74, 185):
            scr.draw(pics.get("piste2.png"), a + int(tr[i]) + 316, 507 + i, colour=(255, 255, 0))
        scr.draw(pics.get("scoretab.png"), a + 324, 696, scale=s)
        scr.number_scaled(nums, "4500", a + 433, 705, (0, 255, 0), 8)
    names = ["TARLOW", "DESSEN", "BRANN", "QUAILE", "MOREAUX", "VORNE"]
    for i in range(6):
        col, k = (0, i) if i < 3 else (792, i - 3)
        if i in (0, 3):
            scr.draw(pics.get("tab2.png"), 54 + col, 531 + 74 * k, colour=(255, 255, 0) if i == 0 else (0, 255, 255))
        scr.text_scaled(font2, names[i], 114 + col, 538 + 74 * k, (255, 0, 0), kind="small")
        scr.number_scaled(nums, str(i + 1), 114 + col, 561 + 74 * k, (255, 100, 100), 3)
        scr.draw(pics.get("bar_stx.png"), 70 + col, 590 + 74 * k, scale=s)
        scr.draw(pics.get("bar_st.png"), 70 + col, 590 + 74 * k, scale=(0.6 * 0.7, 0.6), colour=(153, 255, 0))
    scr.image().save(out)


def mock_menu(pics, out):
    scr = Screen(1024, 768)
    scr.draw(pics.get("backer.png"), 0, 0, scale=(2, 2))
    if pics.has("title.png"):
        t = pics.get("title.png")
        scr.draw(t, 512, 70, handle=(t.shape[1] / 2, t.shape[0] / 2))
    # the bordered box of the main menu: 380 x 244 centred at (512, 384)
    x, y, w, h = 322, 262, 380, 244
    scr.draw(pics.get("black.png"), x, y, scale=(w / 32, h / 32), alpha=0.9)
    line = pics.get("bord_line.png")
    scr.draw(line, x, y, scale=(w / 5, 1))
    scr.draw(np.rot90(line, 2), x, y + h - 5, scale=(w / 5, 1))
    scr.draw(np.rot90(line, -1), x + w - 5, y, scale=(1, h / 5))
    scr.draw(np.rot90(line, 1), x, y, scale=(1, h / 5))
    corner = pics.get("bord_corner.png")
    for k, (cx, cy) in enumerate(((x, y), (x + w - 5, y), (x + w - 5, y + h - 5), (x, y + h - 5))):
        scr.draw(np.rot90(corner, -k), cx, cy)
    font = pics.get("font.png")
    scr.text(font, "MAIN MENU", 512, 207, (255, 255, 0))
    for i, (label, grey) in enumerate((("NEW GAME", 255), ("CONTINUE GAME", 33), ("OPTIONS", 100), ("QUIT", 100))):
        scr.text(font, label, 512, 277 + 60 * i, (grey, grey, grey))
    scr.draw(pics.get("mouse.png"), 600, 300, handle=(13, 13))
    scr.image().save(out)


def mock_launcher(pics, out):
    scr = Screen(480, 360)
    scr.draw(pics.get("sm_back.png"), 0, 0)
    tk = pics.get("sm_ticker.png")
    scr.draw(tk[:, :17], 457, 6)
    tab = pics.get("sm_tab.png")
    for i, y in enumerate((137, 196, 255, 314)):
        scr.draw(tab, 240, y, handle=(155, 29), colour=(100, 100, 100) if i == 2 else (255, 255, 255))
    font = pics.get("font.png")
    scr.text(font, "RUN GAME", 240, 121, (0, 255, 0))
    scr.text(font, "CHANGE MODE", 240, 180, (0, 150, 0))
    scr.text(font, "OPENGL", 240, 239, (255, 255, 0))
    scr.text(font, "QUIT", 240, 298, (0, 150, 0))
    scr.image().save(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--data", default=os.path.join(HERE, "..", "..", "data"))
    ap.add_argument("--out", default=os.path.join(HERE, "..", "..", "docs", "art"))
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    pics = Pictures(os.path.join(args.data, "gfx"))
    contact_sheet(pics, os.path.join(args.out, "contact_sheet.png"))
    for kind in range(1, 6):
        mock_room(pics, kind, os.path.join(args.out, "mock_room_kind%d.png" % kind))
    mock_panel(pics, os.path.join(args.out, "mock_panel.png"))
    mock_two(pics, os.path.join(args.out, "mock_two_players.png"))
    mock_menu(pics, os.path.join(args.out, "mock_menu.png"))
    mock_launcher(pics, os.path.join(args.out, "mock_launcher.png"))


if __name__ == "__main__":
    main()
