"""The three bitmap fonts: a squared, chamfered station lettering drawn from
stroke paths. Glyphs are light grey to white (the game tints them) with a
dark rim and a one-pixel drop shadow, top-left in their cells on magenta.

Stroke paths use coordinates 0..1 across and down the glyph's stroke centres;
c and d are the corner chamfer in x and y units."""

import numpy as np
from PIL import Image, ImageDraw

from ui_base import MAGENTA

# Advance widths by frame, shared by the large and the small font.
ADVANCE = [10, 20, 20, 17, 19, 17, 16, 20, 20, 9, 20, 20, 16, 23, 20, 19, 19, 19, 21, 17,
           19, 18, 17, 23, 18, 17, 19, 23, 6, 11, 17, 18, 21, 24, 21, 25, 22, 28, 25, 28, 0]


def _o(c, d):
    return [(0, d), (c, 0), (1 - c, 0), (1, d), (1, 1 - d), (1 - c, 1), (c, 1), (0, 1 - d), (0, d)]


def glyph_paths(ch, c, d):
    m = 0.48
    P = {
        "A": [[(0, 1), (0, d), (c, 0), (1 - c, 0), (1, d), (1, 1)], [(0, 0.56), (1, 0.56)]],
        "B": [[(0, 1), (0, 0), (1 - c, 0), (1, d), (1, m - d * 0.7), (1 - c, m), (0, m)],
              [(1 - c, m), (1, m + d * 0.7), (1, 1 - d), (1 - c, 1), (0, 1)]],
        "C": [[(1, 0), (c, 0), (0, d), (0, 1 - d), (c, 1), (1, 1)]],
        "D": [[(0, 0), (1 - c, 0), (1, d), (1, 1 - d), (1 - c, 1), (0, 1), (0, 0)]],
        "E": [[(1, 0), (0, 0), (0, 1), (1, 1)], [(0, m), (0.78, m)]],
        "F": [[(1, 0), (0, 0), (0, 1)], [(0, m), (0.78, m)]],
        "G": [[(1, 0), (c, 0), (0, d), (0, 1 - d), (c, 1), (1, 1), (1, 0.55), (0.5, 0.55)]],
        "H": [[(0, 0), (0, 1)], [(1, 0), (1, 1)], [(0, m), (1, m)]],
        "I": [[(0, 0), (1, 0)], [(0.5, 0), (0.5, 1)], [(0, 1), (1, 1)]],
        "J": [[(0.25, 0), (1, 0), (1, 1 - d), (1 - c, 1), (c, 1), (0, 1 - d), (0, 0.68)]],
        "K": [[(0, 0), (0, 1)], [(1, 0), (0.42, m), (0, m)], [(0.42, m), (1, 1)]],
        "L": [[(0, 0), (0, 1), (1, 1)]],
        "M": [[(0, 1), (0, 0), (0.5, 0.55), (1, 0), (1, 1)]],
        "N": [[(0, 1), (0, 0), (1, 1), (1, 0)]],
        "O": [_o(c, d)],
        "P": [[(0, 1), (0, 0), (1 - c, 0), (1, d), (1, 0.52 - d), (1 - c, 0.52), (0, 0.52)]],
        "Q": [_o(c, d), [(0.55, 0.72), (1, 1)]],
        "R": [[(0, 1), (0, 0), (1 - c, 0), (1, d), (1, 0.5 - d), (1 - c, 0.5), (0, 0.5)],
              [(0.45, 0.5), (1, 1)]],
        "S": [[(1, 0), (c, 0), (0, d), (0, m - d), (c, m), (1 - c, m), (1, m + d), (1, 1 - d),
               (1 - c, 1), (0, 1)]],
        "T": [[(0, 0), (1, 0)], [(0.5, 0), (0.5, 1)]],
        "U": [[(0, 0), (0, 1 - d), (c, 1), (1 - c, 1), (1, 1 - d), (1, 0)]],
        "V": [[(0, 0), (0, 0.45), (0.5, 1), (1, 0.45), (1, 0)]],
        "W": [[(0, 0), (0, 1), (0.5, 0.6), (1, 1), (1, 0)]],
        "X": [[(0, 0), (1, 1)], [(1, 0), (0, 1)]],
        "Y": [[(0, 0), (0.5, 0.5), (1, 0)], [(0.5, 0.5), (0.5, 1)]],
        "Z": [[(0, 0), (1, 0), (0, 1), (1, 1)]],
        "&": [[(1, 1), (0.18, 0.42), (0.18, 0.1), (0.32, 0), (0.58, 0), (0.7, 0.1), (0.7, 0.28),
               (0, 0.66), (0, 0.9), (0.12, 1), (0.62, 1), (1, 0.62)]],
        ".": [[(0.5, 1), (0.5, 1)]],
        ":": [[(0.5, 0.3), (0.5, 0.3)], [(0.5, 1), (0.5, 1)]],
        "1": [[(0.1, 0.18), (0.55, 0), (0.55, 1)], [(0.1, 1), (1, 1)]],
        "2": [[(0, 0), (1 - c, 0), (1, d), (1, m - d), (1 - c, m), (c, m), (0, m + d), (0, 1),
               (1, 1)]],
        "3": [[(0, 0), (1 - c, 0), (1, d), (1, m - d), (1 - c, m), (0.3, m)],
              [(1 - c, m), (1, m + d), (1, 1 - d), (1 - c, 1), (0, 1)]],
        "4": [[(0.72, 1), (0.72, 0), (0, 0.66), (0, 0.7), (1, 0.7)]],
        "5": [[(1, 0), (0, 0), (0, 0.45), (1 - c, 0.45), (1, 0.45 + d), (1, 1 - d), (1 - c, 1),
               (0, 1)]],
        "6": [[(1, 0), (c, 0), (0, d), (0, 1 - d), (c, 1), (1 - c, 1), (1, 1 - d), (1, 0.5 + d),
               (1 - c, 0.5), (0, 0.5)]],
        "7": [[(0, 0), (1, 0), (1, 0.18), (0.38, 1)]],
        "8": [[(c, m), (0, m - d), (0, d), (c, 0), (1 - c, 0), (1, d), (1, m - d), (1 - c, m),
               (c, m), (0, m + d), (0, 1 - d), (c, 1), (1 - c, 1), (1, 1 - d), (1, m + d),
               (1 - c, m)]],
        "9": [[(0, 1), (1 - c, 1), (1, 1 - d), (1, d), (1 - c, 0), (c, 0), (0, d), (0, 0.5 - d),
               (c, 0.5), (1, 0.5)]],
        "0": [_o(c, d), [(0.78, 0.2), (0.22, 0.8)]],
        "-": [[(0, 0.5), (1, 0.5)]],
    }
    return P[ch]


def render_glyph(ch, w, h, stroke, chamfer, ss=6):
    """Coverage (h x w, 0..1) of one glyph whose strokes fill exactly w x h."""
    img = Image.new("L", (w * ss, h * ss), 0)
    dr = ImageDraw.Draw(img)
    t = stroke * ss
    W, H = w * ss, h * ss
    c = chamfer / max(1.0, (w - stroke))
    d = chamfer / max(1.0, (h - stroke))

    def pt(p):
        return (t / 2 + p[0] * (W - t), t / 2 + p[1] * (H - t))

    for path in glyph_paths(ch, c, d):
        pts = [pt(p) for p in path]
        for i, p in enumerate(pts):
            prev = pts[i - 1] if i > 0 else None
            nxt = pts[i + 1] if i + 1 < len(pts) else None
            straight = all(q is None or abs(q[0] - p[0]) < 1e-6 or abs(q[1] - p[1]) < 1e-6
                           for q in (prev, nxt))
            r = t / 2
            if straight:
                dr.rectangle([p[0] - r, p[1] - r, p[0] + r - 1, p[1] + r - 1], fill=255)
            else:
                dr.ellipse([p[0] - r, p[1] - r, p[0] + r - 1, p[1] + r - 1], fill=255)
        for a, b in zip(pts, pts[1:]):
            dr.line([a, b], fill=255, width=int(round(t)))
    img = img.resize((w, h), Image.BOX)
    return np.asarray(img, dtype=np.float64) / 255.0


def shade_glyph(cov, top=1.0, bottom=0.72, threshold=0.38):
    """Turns coverage into grey pixels lit from above with a darker rim, plus a
    one-pixel shadow down-right. Returns (grey 0..1, opaque mask)."""
    h, w = cov.shape
    solid = cov >= threshold
    t = np.linspace(0, 1, h)[:, None]
    face = top + (bottom - top) * t
    # inner highlight on the upper edge of each stroke
    up = np.zeros_like(solid)
    up[1:] = solid[:-1]
    edge_top = solid & ~up
    grey = np.repeat(face, w, axis=1) * (0.55 + 0.45 * np.clip((cov - threshold) / (1 - threshold), 0, 1))
    grey = np.where(edge_top, np.minimum(1.0, grey + 0.12), grey)
    shadow = np.zeros_like(solid)
    shadow[1:, 1:] = solid[:-1, :-1]
    shadow &= ~solid
    out = np.where(solid, grey, 0.09)
    return out, solid | shadow


def font_sheet(cols, rows, cw, ch, frames, draw_frame):
    sheet = np.zeros((rows * ch, cols * cw, 3), np.uint8)
    sheet[:] = MAGENTA
    for i in range(cols * rows):
        if i >= frames:
            continue
        cell = draw_frame(i)
        if cell is None:
            continue
        grey, opaque = cell
        hh, ww = grey.shape
        g = np.clip(np.round(grey * 255), 1, 255).astype(np.uint8)
        y0, x0 = (i // cols) * ch, (i % cols) * cw
        block = sheet[y0:y0 + hh, x0:x0 + ww]
        block[opaque] = np.repeat(g[..., None], 3, axis=2)[opaque]
    return sheet


LARGE_CHARS = [None] + [chr(65 + i) for i in range(26)] + ["&", ".", ":"] + \
    [str(i) for i in range(1, 10)] + ["0"]


def _glyph_cell(ch, frame, extra, height, stroke, chamfer, cell_w, cell_h, y0):
    adv = ADVANCE[frame]
    w = min(adv + extra, cell_w - 1)
    if ch in ".:":
        w = stroke
    cov = render_glyph(ch, w, height, stroke, chamfer)
    grey, opaque = shade_glyph(cov)
    g = np.zeros((cell_h, cell_w))
    o = np.zeros((cell_h, cell_w), bool)
    x0 = 1 if ch in ".:" else 0
    g[y0:y0 + height, x0:x0 + w] = grey
    o[y0:y0 + height, x0:x0 + w] = opaque[:, :w]
    # the drop shadow column/row just outside the glyph box
    sh = np.zeros((cell_h, cell_w), bool)
    solid = cov >= 0.38
    sh[y0 + 1:y0 + height + 1, x0 + 1:x0 + w + 1] = solid
    sh &= ~o
    o |= sh
    g[sh] = 0.09
    return g, o


def large_font():
    """font.png: 5 x 8 cells of 29 x 35; letters advance + 3 wide, 30 tall."""
    def frame(i):
        ch = LARGE_CHARS[i]
        if ch is None:
            return None
        digit = ch.isdigit()
        return _glyph_cell(ch, i, 1 if digit else 3, 30, 5, 4.5, 29, 35, 1)
    return font_sheet(5, 8, 29, 35, 40, frame)


def small_font():
    """font2.png: 5 x 6 cells of 23 x 28; letters as wide as their advance, 22 tall."""
    def frame(i):
        if i == 0 or i > 26:
            return None
        return _glyph_cell(chr(64 + i), i, -1, 22, 4, 3.5, 23, 28, 2)
    return font_sheet(5, 6, 23, 28, 30, frame)


def number_font():
    """numbers.png: 11 cells of 31 x 40: 0..9 and minus, 26 wide and 36 tall."""
    chars = [str(i) for i in range(10)] + ["-"]

    def frame(i):
        ch = chars[i]
        w, h = (26, 36)
        cov = render_glyph(ch, w if ch != "1" else 20, h, 6, 5.5)
        if ch == "-":
            cov = render_glyph("-", 20, h, 6, 0)
        grey, opaque = shade_glyph(cov, 1.0, 0.75)
        g = np.zeros((40, 31))
        o = np.zeros((40, 31), bool)
        hh, ww = grey.shape
        x0 = 2 + (26 - ww) // 2
        g[2:2 + hh, x0:x0 + ww] = grey
        o[2:2 + hh, x0:x0 + ww] = opaque
        sh = np.zeros_like(o)
        sh[3:3 + hh, x0 + 1:x0 + ww + 1] = cov >= 0.38
        sh &= ~o
        o |= sh
        g[sh] = 0.09
        return g, o
    return font_sheet(11, 1, 31, 40, 11, frame)


def text_width(s, spacing=8):
    total = 0
    for chh in s.upper():
        f = LARGE_CHARS.index(chh) if chh in LARGE_CHARS[1:] else 0
        total += ADVANCE[f] + spacing
    return total


def blit_text(canvas_rgb, sheet, s, x, y, colour, centred=True, cell=(29, 35), spacing=8,
              start=2, chars=LARGE_CHARS, cols=5):
    """Draws text from a font sheet as the game does: tinted greys, magenta skipped."""
    cw, chh = cell
    tot = (text_width(s, spacing) + s.count("-") * 16) if centred else 0
    off = (start - tot // 2) if centred else 0
    H, W = canvas_rgb.shape[:2]
    for c in s.upper():
        if c == "-":
            # the large font has no dash: a bar of stroke height for titles
            px = int(x + 0.5 + off)
            bar = np.array(colour, float) * 0.92
            canvas_rgb[y + 13:y + 18, px + 1:px + 15] = bar
            canvas_rgb[y + 18, px + 2:px + 16] = np.array(colour, float) * 0.09
            off += 20 + spacing - 4
            continue
        f = chars.index(c) if c in chars[1:] else 0
        sx, sy = (f % cols) * cw, (f // cols) * chh
        g = sheet[sy:sy + chh, sx:sx + cw]
        m = ~np.all(g == MAGENTA, axis=-1)
        px = int(x + 0.5 + off)
        for yy in range(chh):
            ty = y + yy
            if not 0 <= ty < H:
                continue
            for xx in range(cw):
                tx = px + xx
                if m[yy, xx] and 0 <= tx < W:
                    canvas_rgb[ty, tx] = np.clip(g[yy, xx].astype(float) * np.array(colour) / 255.0, 0, 255)
        off += ADVANCE[f] + spacing


def title_cover(text, height, stroke, chamfer, gap):
    """Coverage of a word in the station lettering at any height (for logos on
    consoles): each glyph as wide as its advance scaled to the height."""
    k = height / 30.0
    parts = []
    for ch in text.upper():
        if ch == " ":
            parts.append(np.zeros((height, int(10 * k))))
            continue
        f = LARGE_CHARS.index(ch) if ch in LARGE_CHARS[1:] else None
        w = int(round((ADVANCE[f] + (1 if ch.isdigit() else 3)) * k)) if f is not None else int(20 * k)
        parts.append(render_glyph(ch, w, height, stroke, chamfer))
        parts.append(np.zeros((height, gap)))
    return np.hstack(parts[:-1])
