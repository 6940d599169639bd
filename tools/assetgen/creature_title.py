"""The title logo "PX-719": heavy stencilled gunmetal letters, bevelled and
riveted, with a green phosphor glow around them on transparent alpha."""

import numpy as np
from PIL import Image, ImageFilter

from creature_base import Canvas, render

W, H = 333, 121

# Glyph outlines in a 10 x 14 unit box, as lists of polygons; the gaps
# between polygons are the stencil bridges.
GLYPHS = {
    "P": [[(0, 0), (4.3, 0), (4.3, 14), (0, 14)],
          [(4.9, 0), (8.2, 0), (10, 1.8), (10, 6.6), (8.2, 8.4), (4.9, 8.4), (4.9, 5.4),
           (6.6, 5.4), (6.6, 3.0), (4.9, 3.0)]],
    "X": [[(0, 0), (3.4, 0), (10, 14), (6.6, 14)],
          [(6.6, 0), (10, 0), (7.05, 6.26), (5.35, 2.65)],
          [(2.95, 7.74), (4.65, 11.35), (3.4, 14), (0, 14)]],
    "-": [[(0.5, 5.6), (6.5, 5.6), (6.5, 8.4), (0.5, 8.4)]],
    "7": [[(0, 0), (4.4, 0), (4.4, 3.2), (0, 3.2)],
          [(5.0, 0), (10, 0), (10, 3.2), (5.6, 14), (2.2, 14), (6.3, 3.2), (5.0, 3.2)]],
    "1": [[(1.2, 2.2), (4.0, 0), (6.6, 0), (6.6, 14), (3.3, 14), (3.3, 4.2), (1.2, 5.0)]],
    "9": [[(1.8, 0), (4.7, 0), (4.7, 3.0), (3.4, 3.0), (3.4, 5.6), (4.7, 5.6), (4.7, 8.6),
           (1.8, 8.6), (0, 6.8), (0, 1.8)],
          [(5.3, 0), (8.2, 0), (10, 1.8), (10, 12.2), (8.2, 14), (1.2, 14), (1.2, 11),
           (6.6, 11), (6.6, 8.6), (5.3, 8.6), (5.3, 5.6), (6.6, 5.6), (6.6, 3.0), (5.3, 3.0)]],
}
ADV = {"P": 10, "X": 10, "-": 7, "7": 10, "1": 6.6, "9": 10}


def _layout(scale, x0, y0, gap):
    polys = []
    x = x0
    for ch in "PX-719":
        for poly in GLYPHS[ch]:
            polys.append([(x + px * scale, y0 + py * scale) for px, py in poly])
        x += (ADV[ch] + gap) * scale
    return polys, x


def title():
    gap = 1.3
    _, xend = _layout(1.0, 0, 0, gap)
    scale = (W - 22) / (xend - gap)
    width = (xend - gap) * scale
    x0 = (W - width) / 2
    y0 = (H - 14 * scale) / 2 - 2
    polys, _ = _layout(scale, x0, y0, gap)
    cv = Canvas(W, H)
    for k, poly in enumerate(polys):
        cv.poly(poly, mat="grey", soft=2.2, depth=1.6)
    # brushed streaks, panel seam and rivets on the letter faces
    yy = np.arange(H)[:, None] + np.zeros((1, W))
    # vertical sheen: bright upper band, darker toward the foot of the letters
    t = (yy - y0) / (14 * scale)
    sheen = 1.12 - 0.38 * t + 0.22 * np.exp(-((t - 0.22) / 0.08) ** 2)
    cv.albedo[cv.cov] *= sheen[cv.cov]
    seam = np.abs(yy - (y0 + 7.1 * scale)) < 0.6
    cv.albedo[seam & cv.cov] *= 0.55
    for poly in polys:
        xs = [p[0] for p in poly]
        ys = [p[1] for p in poly]
        for (rx, ry) in ((min(xs) + 5, min(ys) + 5), (min(xs) + 5, max(ys) - 5)):
            if cv.cov[int(ry), int(rx)] and cv.cov[int(ry) + 2, int(rx) + 2] and \
                    cv.cov[int(ry) - 2, int(rx) - 2]:
                cv.bump((rx, ry), 2.4, 2.4, 2.0)
                cv.paint_ellipse((rx + 0.8, ry + 0.8), 2.6, 2.6, albedo=0.8)
    rgb, cov = render(cv, light=(-0.3, -0.85, 0.5), inner_lines=0, levels=30,
                      rim_colour=(60, 200, 80))
    # gunmetal: cool the greys a little, vertical sheen
    metal = rgb.astype(np.float64)
    metal = metal * np.array([0.92, 0.98, 1.04])
    # glow: the letter mask blurred, in phosphor green, under the letters
    m = Image.fromarray((cov * 255).astype(np.uint8))
    g1 = np.asarray(m.filter(ImageFilter.GaussianBlur(5)), dtype=np.float64) / 255.0
    g2 = np.asarray(m.filter(ImageFilter.GaussianBlur(1.6)), dtype=np.float64) / 255.0
    glow_a = np.clip(g1 * 1.6 + g2 * 0.9, 0, 1)
    glow_a = np.round(glow_a * 16) / 16
    glow_rgb = np.zeros((H, W, 3)) + np.array([40, 255, 70])
    # bright green edge line just inside each letter
    edge = cov & ~np.asarray(m.filter(ImageFilter.MinFilter(3)), dtype=bool)
    metal[edge] = metal[edge] * 0.3 + np.array([60, 255, 90]) * 0.7
    rgb = np.where(cov[..., None], metal, glow_rgb)
    alpha = np.where(cov, 1.0, glow_a)
    out = np.dstack([np.clip(np.round(rgb), 0, 255), np.round(alpha * 255)]).astype(np.uint8)
    out[out[..., 3] == 0, :3] = 0
    return out
