"""Drawing helpers shared by the interface and wall art: deterministic noise,
gradients, bevelled plates, rivets, supersampled shapes, colour ramps and a
writer that keeps every picture inside its catalogue byte budget."""

import os
import zlib

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

import catalogue
import pngout

MAGENTA = (255, 0, 255)

# Gunmetal ramp of the consoles, dark to light, and the phosphor green.
METAL_RAMP = [(0.0, (6, 7, 9)), (0.18, (18, 21, 25)), (0.38, (31, 35, 41)),
              (0.58, (52, 58, 66)), (0.78, (98, 106, 116)), (1.0, (214, 222, 230))]
GREEN_RAMP = [(0.0, (2, 10, 4)), (0.35, (0, 60, 10)), (0.7, (0, 175, 0)),
              (1.0, (190, 255, 170))]
AMBER = (255, 176, 0)


def rng_for(name):
    return np.random.default_rng(zlib.crc32(name.encode()))


def ramp(values, stops):
    """Maps an array of 0..1 values through colour stops to an HxWx3 float array."""
    v = np.clip(np.asarray(values, dtype=np.float64), 0.0, 1.0)
    xs = [s[0] for s in stops]
    out = np.zeros(v.shape + (3,))
    for c in range(3):
        out[..., c] = np.interp(v, xs, [s[1][c] for s in stops])
    return out


def metal(values):
    return ramp(values, METAL_RAMP)


def green(values):
    return ramp(values, GREEN_RAMP)


def grey_rgb(values):
    """0..1 greys to an HxWx3 array of 0..255."""
    g = np.clip(np.asarray(values, dtype=np.float64), 0, 1) * 255.0
    return np.repeat(g[..., None], 3, axis=2)


def vgrad(h, w, top, bottom, power=1.0):
    t = np.linspace(0.0, 1.0, h)[:, None] ** power
    return np.repeat(top + (bottom - top) * t, w, axis=1)


def hgrad(h, w, left, right):
    t = np.linspace(0.0, 1.0, w)[None, :]
    return np.repeat(left + (right - left) * t, h, axis=0)


def smooth_noise(rng, h, w, sy, sx, octaves=1):
    """Value noise: random grid of cell size (sy, sx) upsampled bicubically."""
    total = np.zeros((h, w))
    amp, norm = 1.0, 0.0
    for o in range(octaves):
        gy = max(2, int(h / sy) + 3)
        gx = max(2, int(w / sx) + 3)
        grid = rng.random((gy, gx)).astype(np.float32)
        img = Image.fromarray(grid, mode="F").resize((gx * int(sx), gy * int(sy)), Image.BICUBIC)
        a = np.asarray(img)[:h, :w]
        if a.shape != (h, w):
            a = np.pad(a, ((0, h - a.shape[0]), (0, w - a.shape[1])), mode="edge")
        total += amp * a
        norm += amp
        amp *= 0.5
        sy, sx = max(1, sy / 2), max(1, sx / 2)
    return total / norm


def brushed(rng, h, w, streak=40):
    """Brushed metal: fine streaks that run along x."""
    n = rng.standard_normal((h, w + streak))
    k = np.ones(streak) / streak
    rows = np.array([np.convolve(r, k, mode="valid")[:w] for r in n])
    return rows / (rows.std() + 1e-9)


def quantise(a, step):
    """Rounds 0..1 values to multiples of 1/step levels (fewer greys compress better)."""
    return np.round(a * step) / step


def cover(w, h, draw_fn, ss=4):
    """Coverage 0..1 of shapes drawn by draw_fn(ImageDraw, scale) at ss times the size."""
    img = Image.new("L", (w * ss, h * ss), 0)
    draw_fn(ImageDraw.Draw(img), ss)
    img = img.resize((w, h), Image.BOX)
    return np.asarray(img, dtype=np.float64) / 255.0


def blur(a, radius):
    """Separable Gaussian blur with edge padding."""
    a = np.asarray(a, dtype=np.float64)
    r = max(1, int(radius * 3))
    k = np.exp(-0.5 * (np.arange(-r, r + 1) / max(radius, 1e-3)) ** 2)
    k /= k.sum()
    p = np.pad(a, ((r, r), (0, 0)), mode="edge")
    a = sum(k[i] * p[i:i + a.shape[0]] for i in range(2 * r + 1))
    p = np.pad(a, ((0, 0), (r, r)), mode="edge")
    return sum(k[i] * p[:, i:i + a.shape[1]] for i in range(2 * r + 1))


def bevel_rect(a, x0, y0, x1, y1, face, light=0.18, dark=0.18, width=2):
    """Fills [x0, x1) x [y0, y1) with `face` and a bevel lit from above-left."""
    a[y0:y1, x0:x1] = face
    for i in range(width):
        f = 1.0 - i / width
        a[y0 + i, x0 + i:x1 - i] = face + light * f
        a[y0 + i:y1 - i, x0 + i] = face + light * 0.6 * f
        a[y1 - 1 - i, x0 + i:x1 - i] = face - dark * f
        a[y0 + i:y1 - i, x1 - 1 - i] = face - dark * 0.6 * f


def inset_rect(a, x0, y0, x1, y1, face, depth=0.15, width=2):
    """A recess: shadow at the top-left inner edge, light at the bottom-right."""
    a[y0:y1, x0:x1] = face
    for i in range(width):
        f = 1.0 - i / width
        a[y0 + i, x0 + i:x1 - i] = face - depth * f
        a[y0 + i:y1 - i, x0 + i] = face - depth * 0.7 * f
        a[y1 - 1 - i, x0 + i:x1 - i] = face + depth * 0.8 * f
        a[y0 + i:y1 - i, x1 - 1 - i] = face + depth * 0.5 * f


def rivet(a, cx, cy, r=2.0, base=None, hi=0.3, lo=0.25):
    """A domed rivet head lit from above with a soft shadow below it."""
    h, w = a.shape
    y0, y1 = int(max(0, cy - r - 2)), int(min(h, cy + r + 3))
    x0, x1 = int(max(0, cx - r - 2)), int(min(w, cx + r + 3))
    if y0 >= y1 or x0 >= x1:
        return
    yy, xx = np.mgrid[y0:y1, x0:x1]
    dx, dy = xx - cx, yy - cy
    d = np.sqrt(dx * dx + dy * dy)
    # shadow cast downward
    sd = np.sqrt(dx * dx + (dy - 1.2) ** 2)
    shadow = np.clip(r + 0.8 - sd, 0, 1) * (d > r - 0.3)
    a[y0:y1, x0:x1] -= shadow * lo
    inside = np.clip(r + 0.5 - d, 0, 1)
    b = base if base is not None else a[y0:y1, x0:x1]
    shade = b + hi * (-dy / max(r, 1)) * 0.8 + hi * 0.25 - lo * 0.15 * (dx / max(r, 1))
    a[y0:y1, x0:x1] = a[y0:y1, x0:x1] * (1 - inside) + shade * inside


def screw(a, cx, cy, r=2.5, base=0.5):
    rivet(a, cx, cy, r, base)
    xi, yi = int(round(cx)), int(round(cy))
    if 0 <= yi < a.shape[0]:
        a[yi, max(0, xi - int(r) + 1):xi + int(r)] = base - 0.25


def to_u8(rgb):
    return np.clip(np.round(rgb), 0, 255).astype(np.uint8)


def avoid(rgb, colour):
    """Nudges opaque pixels away from a mask colour so they stay opaque."""
    rgb = to_u8(rgb).copy()
    m = np.all(rgb == np.array(colour, np.uint8), axis=-1)
    if colour == (0, 0, 0):
        rgb[m] = (1, 1, 1)
    elif colour == (255, 255, 255):
        rgb[m] = (254, 254, 254)
    else:
        rgb[m, 1] = 1
    return rgb


def apply_mask(rgb, opaque, colour=MAGENTA):
    """Opaque where `opaque` is true, the mask colour elsewhere."""
    rgb = avoid(rgb, colour)
    rgb[~opaque] = colour
    return rgb


class Writer:
    """Writes catalogue images into out_dir/gfx and keeps a report of sizes."""

    def __init__(self, out_dir):
        self.gfx = os.path.join(out_dir, "gfx")
        os.makedirs(self.gfx, exist_ok=True)
        self.report = []
        self.failures = []

    def check(self, name, pixels, palette=None):
        w, h, colour, size, _ = catalogue.IMAGES[name]
        ch = {"rgb": 3, "rgba": 4}.get(colour)
        if colour == "palette":
            assert palette is not None and pixels.shape == (h, w), (name, pixels.shape)
        else:
            assert pixels.shape == (h, w, ch), (name, pixels.shape, (h, w, ch))
        return size

    def save(self, name, pixels, palette=None):
        pixels = np.ascontiguousarray(pixels, dtype=np.uint8)
        size = self.check(name, pixels, palette)
        try:
            pngout.write_png(os.path.join(self.gfx, name), pixels, size, palette)
        except pngout.TooLarge as e:
            self.failures.append((name, str(e)))
            return
        self.report.append((name, pngout.natural_png_size(pixels, palette), size))

    def first_fitting(self, name, candidates):
        """Saves the first candidate picture that fits its budget exactly; for
        tiny budgets where a padding chunk cannot close the gap."""
        size = catalogue.IMAGES[name][3]
        for px in candidates:
            px = np.ascontiguousarray(px, dtype=np.uint8)
            n = pngout.natural_png_size(px)
            if n == size or n + 12 <= size:
                self.save(name, px)
                return px
        self.failures.append((name, "no candidate fits"))

    def fit(self, name, make, levels=(1.0, 0.8, 0.6, 0.45, 0.3, 0.2, 0.1, 0.0)):
        """make(detail) -> pixels; tries decreasing detail until the picture fits
        its byte budget, then coarser colour steps as a last resort."""
        size = catalogue.IMAGES[name][3]
        last = None
        for d in levels:
            px = np.ascontiguousarray(make(d), dtype=np.uint8)
            self.check(name, px)
            if pngout.natural_png_size(px) + 12 <= size or pngout.natural_png_size(px) == size:
                if d != levels[0]:
                    self.report.append((name + " (detail %.2f)" % d, 0, 0))
                self.save(name, px)
                return px
            last = px
        for step in (4, 8, 16, 32, 64):
            q = (last.astype(np.int32) // step) * step + step // 2
            q = np.where(last == 255, 255, np.where(last == 0, 0, q)).astype(np.uint8)
            if pngout.natural_png_size(q) + 12 <= size:
                self.report.append((name + " (quantised %d)" % step, 0, 0))
                self.save(name, q)
                return q
        self.failures.append((name, "%d bytes at least" % pngout.natural_png_size(q)))
        return q
