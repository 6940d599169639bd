"""A small 2.5D painter for the creature art.

Shapes (tapered capsules, ellipsoids, pillowed polygons) are laid down in
painter's order into per-pixel buffers: coverage, surface normal, material,
part group, albedo and shade. A relief field adds bumps and dents that only
bend the normals (faces, ribs, veins). `render` then lights everything from
above with a soft rim light and glossy specular spots, maps each material
through its colour ramp, outlines the silhouette and the overlaps between
parts, and returns an RGB picture on the magenta mask.

Edges are hard (each pixel is in or out by its centre) so that no colour
blends into the mask. Levels are quantised to keep the pictures compressible."""

import zlib

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

MAGENTA = (255, 0, 255)


def rng_for(name):
    return np.random.default_rng(zlib.crc32(name.encode()))


def hexc(s):
    s = s.lstrip("#")
    return tuple(int(s[i:i + 2], 16) for i in (0, 2, 4))


# Materials: colour ramp (dark..light), specular colour, shininess, specular
# strength, rim strength.
MATERIALS = {
    "shell": ([(0.0, "#040609"), (0.25, "#0a0d12"), (0.5, "#151b23"), (0.75, "#222b35"),
               (0.9, "#2f3a47"), (1.0, "#44525f")], "#6fd0d0", 26.0, 0.95, 0.8),
    "shell_dull": ([(0.0, "#040508"), (0.3, "#0a0d12"), (0.6, "#141a21"), (0.85, "#1f2731"),
                    (1.0, "#2a3440")], "#4f9aa0", 14.0, 0.45, 0.45),
    "flesh": ([(0.0, "#1a0610"), (0.35, "#4a1634"), (0.7, "#803060"), (1.0, "#c06090")],
              "#ffc8e8", 30.0, 0.8, 0.2),
    "teeth": ([(0.0, "#3a4046"), (0.5, "#8a9498"), (0.8, "#c8d0cc"), (1.0, "#f0f4ec")],
              "#ffffff", 30.0, 0.6, 0.2),
    "bone": ([(0.0, "#2a2418"), (0.3, "#6a6048"), (0.6, "#a89a78"), (0.85, "#c8bc9a"),
              (1.0, "#e8e0c8")], "#e0fff8", 22.0, 0.7, 0.35),
    "bone_dark": ([(0.0, "#1c1810"), (0.4, "#4a4232"), (0.8, "#7a6e56"), (1.0, "#a09478")],
                  "#c0e0d8", 16.0, 0.4, 0.3),
    "egg": ([(0.0, "#141408"), (0.3, "#33331c"), (0.55, "#4a4a2a"), (0.8, "#6e6438"),
             (1.0, "#9a8a56")], "#e8f0c0", 20.0, 0.6, 0.3),
    "egg_inner": ([(0.0, "#1a0810"), (0.5, "#4a1a30"), (0.8, "#803060"), (1.0, "#b05a80")],
                  "#ffd0e0", 28.0, 0.7, 0.1),
    "suit": ([(0.0, "#2a0e04"), (0.35, "#803808"), (0.7, "#e07020"), (1.0, "#ffb060")],
             "#fff0d0", 10.0, 0.25, 0.25),
    "skin": ([(0.0, "#2a1810"), (0.4, "#7a5040"), (0.75, "#c89070"), (1.0, "#f0c8a8")],
             "#ffffff", 14.0, 0.25, 0.2),
    "hair": ([(0.0, "#0c0806"), (0.5, "#2a1c12"), (1.0, "#5a3c24")], "#c0a080", 8.0, 0.2, 0.2),
    "grey": ([(0.0, "#0c0c0c"), (0.3, "#3a3a3a"), (0.6, "#7a7a7a"), (0.85, "#b4b4b4"),
              (1.0, "#e6e6e6")], "#ffffff", 22.0, 0.55, 0.35),
    "grey_skin": ([(0.0, "#101010"), (0.35, "#505050"), (0.7, "#9a9a9a"), (1.0, "#dadada")],
                  "#ffffff", 10.0, 0.18, 0.25),
    "grey_dark": ([(0.0, "#060606"), (0.5, "#262626"), (1.0, "#565656")], "#d0d0d0",
                  18.0, 0.4, 0.3),
    "grey_glass": ([(0.0, "#080808"), (0.5, "#1e1e1e"), (1.0, "#464646")], "#ffffff",
                   40.0, 1.0, 0.4),
    "acid": ([(0.0, "#203800"), (0.4, "#60b010"), (0.75, "#a0ff20"), (1.0, "#f0ffa0")],
             "#ffffe0", 30.0, 0.9, 0.3),
}
MAT_IDS = {name: i + 1 for i, name in enumerate(MATERIALS)}


def _ramp_table(stops, n=256):
    xs = [s[0] for s in stops]
    cols = np.array([hexc(s[1]) for s in stops], dtype=np.float64)
    v = np.linspace(0, 1, n)
    return np.stack([np.interp(v, xs, cols[:, c]) for c in range(3)], axis=1)


RAMPS = {name: _ramp_table(m[0]) for name, m in MATERIALS.items()}


def _norm(v):
    n = np.sqrt((v ** 2).sum(axis=-1, keepdims=True))
    return v / np.maximum(n, 1e-9)


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.cov = np.zeros((h, w), bool)
        self.n = np.zeros((h, w, 3))
        self.n[..., 2] = 1.0
        self.mat = np.zeros((h, w), np.int16)
        self.group = np.zeros((h, w), np.int32)
        self.albedo = np.ones((h, w))
        self.shade = np.ones((h, w))
        self.gloss = np.ones((h, w))
        self.emit = np.zeros((h, w, 3))
        self.relief = np.zeros((h, w))
        self.line = np.zeros((h, w), bool)   # outline suppression off by default
        self._next_group = 1
        yy, xx = np.mgrid[0:h, 0:w]
        self.xx = xx + 0.5
        self.yy = yy + 0.5

    def new_group(self):
        self._next_group += 1
        return self._next_group

    def _box(self, x0, y0, x1, y1):
        ix0 = max(0, int(np.floor(x0)) - 1)
        iy0 = max(0, int(np.floor(y0)) - 1)
        ix1 = min(self.w, int(np.ceil(x1)) + 2)
        iy1 = min(self.h, int(np.ceil(y1)) + 2)
        if ix0 >= ix1 or iy0 >= iy1:
            return None
        return (slice(iy0, iy1), slice(ix0, ix1))

    def _write(self, sl, inside, nrm, mat, group, shade, albedo, gloss):
        if group is None:
            group = self.new_group()
        m = MAT_IDS[mat]
        c = self.cov[sl]
        c[inside] = True
        nn = self.n[sl]
        nn[inside] = nrm[inside]
        self.mat[sl][inside] = m
        self.group[sl][inside] = group
        self.shade[sl][inside] = shade
        self.albedo[sl][inside] = albedo
        self.gloss[sl][inside] = gloss
        self.relief[sl][inside] = 0.0
        return group

    def capsule(self, p0, p1, r0, r1=None, mat="shell", group=None, shade=1.0,
                ribs=None, albedo=1.0, gloss=1.0, flat=0.0):
        """A tapered round limb from p0 (radius r0) to p1 (radius r1). ribs =
        (period px, strength) puts ring ridges along it."""
        if r1 is None:
            r1 = r0
        (x0, y0), (x1, y1) = p0, p1
        rm = max(r0, r1)
        sl = self._box(min(x0, x1) - rm, min(y0, y1) - rm, max(x0, x1) + rm, max(y0, y1) + rm)
        if sl is None:
            return group
        px, py = self.xx[sl], self.yy[sl]
        dx, dy = x1 - x0, y1 - y0
        l2 = dx * dx + dy * dy
        if l2 < 1e-9:
            t = np.zeros_like(px)
        else:
            t = np.clip(((px - x0) * dx + (py - y0) * dy) / l2, 0.0, 1.0)
        cx, cy = x0 + t * dx, y0 + t * dy
        r = r0 + (r1 - r0) * t
        vx, vy = px - cx, py - cy
        d = np.sqrt(vx * vx + vy * vy)
        inside = d < r
        if not inside.any():
            return group
        rr = np.maximum(r, 1e-6)
        nx, ny = vx / rr, vy / rr
        m2 = np.clip(nx * nx + ny * ny, 0, 1)
        nz = np.sqrt(1 - m2) + flat
        if ribs is not None and l2 > 1e-9:
            period, amp = ribs
            ln = np.sqrt(l2)
            ax, ay = dx / ln, dy / ln
            s = np.sin(2 * np.pi * t * ln / period) * amp * np.sqrt(np.clip(1 - m2, 0, 1))
            nx = nx + ax * s
            ny = ny + ay * s
        nrm = _norm(np.stack([nx, ny, nz], axis=-1))
        return self._write(sl, inside, nrm, mat, group, shade, albedo, gloss)

    def chain(self, pts, radii, mat="shell", group=None, shade=1.0, ribs=None, albedo=1.0,
              gloss=1.0):
        """Capsules through a list of points, one part group for all."""
        if group is None:
            group = self.new_group()
        for i in range(len(pts) - 1):
            self.capsule(pts[i], pts[i + 1], radii[i], radii[i + 1], mat, group, shade,
                         ribs, albedo, gloss)
        return group

    def ellipse(self, c, rx, ry, ang=0.0, mat="shell", group=None, shade=1.0, ribs=None,
                albedo=1.0, gloss=1.0, flat=0.0, cut=None):
        """An ellipsoid seen from the front, rotated by ang degrees. ribs =
        (count across rx, strength) ridges across the long axis. cut = (nx, ny, off):
        keep only the side n.(p-c)/r < off."""
        cx, cy = c
        rm = max(rx, ry)
        sl = self._box(cx - rm, cy - rm, cx + rm, cy + rm)
        if sl is None:
            return group
        a = np.radians(ang)
        ca, sa = np.cos(a), np.sin(a)
        px, py = self.xx[sl] - cx, self.yy[sl] - cy
        u = (px * ca + py * sa) / rx
        v = (-px * sa + py * ca) / ry
        q = u * u + v * v
        inside = q < 1
        if cut is not None:
            inside &= (cut[0] * u + cut[1] * v) < cut[2]
        if not inside.any():
            return group
        nz = np.sqrt(np.clip(1 - q, 0, 1)) + flat
        # gradient of the ellipsoid, scaled to a unit sphere
        gu, gv = u, v
        if ribs is not None:
            count, amp = ribs
            s = np.sin(u * np.pi * count) * amp * np.sqrt(np.clip(1 - q, 0, 1))
            gu = gu + s
        nx = gu * ca - gv * sa
        ny = gu * sa + gv * ca
        nrm = _norm(np.stack([nx, ny, nz], axis=-1))
        return self._write(sl, inside, nrm, mat, group, shade, albedo, gloss)

    def ovoid(self, c, rx, ry, taper=0.15, mat="egg", group=None, shade=1.0, albedo=1.0,
              gloss=1.0, top_cut=None):
        """An egg shape: an ellipsoid whose width shrinks toward the bottom by
        `taper`. top_cut: rows above this y are left out."""
        cx, cy = c
        sl = self._box(cx - rx * (1 + taper), cy - ry, cx + rx * (1 + taper), cy + ry)
        if sl is None:
            return group
        px, py = self.xx[sl] - cx, self.yy[sl] - cy
        v = py / ry
        s = np.sqrt(np.clip(1 - v * v, 0, 1))
        w = rx * s * (1 - taper * v)
        u = px / np.maximum(w, 1e-6)
        inside = (np.abs(v) < 1) & (np.abs(u) < 1)
        if top_cut is not None:
            inside &= self.yy[sl] >= top_cut
        if not inside.any():
            return group
        X = u * s
        Z = s * np.sqrt(np.clip(1 - u * u, 0, 1))
        nrm = _norm(np.stack([X, v, Z + 0.05], axis=-1))
        return self._write(sl, inside, nrm, mat, group, shade, albedo, gloss)

    def poly(self, pts, mat="shell", group=None, shade=1.0, soft=4.0, albedo=1.0, gloss=1.0,
             bias=(0.0, 0.0), depth=1.0):
        """A filled polygon, pillowed: its normals lean out toward its edges
        over about `soft` pixels. bias tilts the whole face (nx, ny)."""
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        pad = soft * 2 + 3
        sl = self._box(min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)
        if sl is None:
            return group
        oy, ox = sl[0].start, sl[1].start
        hh, ww = sl[0].stop - oy, sl[1].stop - ox
        img = Image.new("L", (ww, hh), 0)
        ImageDraw.Draw(img).polygon([(x - ox - 0.5, y - oy - 0.5) for x, y in pts], fill=255)
        inside = np.asarray(img) > 127
        if not inside.any():
            return group
        if soft > 0:
            h = np.asarray(img.filter(ImageFilter.GaussianBlur(soft)), dtype=np.float64) / 255.0
            gy, gx = np.gradient(h)
            k = depth * soft * 2.2
            nx, ny = -gx * k + bias[0], -gy * k + bias[1]
        else:
            nx = np.full((hh, ww), bias[0])
            ny = np.full((hh, ww), bias[1])
        nrm = _norm(np.stack([nx, ny, np.ones_like(nx)], axis=-1))
        return self._write(sl, inside, nrm, mat, group, shade, albedo, gloss)

    # Relief and paint: change existing pixels only.
    def bump(self, c, rx, ry, height, ang=0.0, power=2.0):
        """Adds a smooth bump (negative height: a dent) to the relief."""
        cx, cy = c
        rm = max(rx, ry)
        sl = self._box(cx - rm, cy - rm, cx + rm, cy + rm)
        if sl is None:
            return
        a = np.radians(ang)
        ca, sa = np.cos(a), np.sin(a)
        px, py = self.xx[sl] - cx, self.yy[sl] - cy
        u = (px * ca + py * sa) / rx
        v = (-px * sa + py * ca) / ry
        q = np.clip(1 - (u * u + v * v), 0, 1)
        self.relief[sl] += height * q ** power

    def ridge(self, p0, p1, r, height):
        """A long bump along a segment (brows, scars, veins)."""
        (x0, y0), (x1, y1) = p0, p1
        sl = self._box(min(x0, x1) - r, min(y0, y1) - r, max(x0, x1) + r, max(y0, y1) + r)
        if sl is None:
            return
        px, py = self.xx[sl], self.yy[sl]
        dx, dy = x1 - x0, y1 - y0
        l2 = max(dx * dx + dy * dy, 1e-9)
        t = np.clip(((px - x0) * dx + (py - y0) * dy) / l2, 0, 1)
        d = np.hypot(px - x0 - t * dx, py - y0 - t * dy)
        q = np.clip(1 - d / r, 0, 1)
        self.relief[sl] += height * q * q

    def paint_ellipse(self, c, rx, ry, ang=0.0, albedo=None, mat=None, gloss=None,
                      emit=None):
        cx, cy = c
        rm = max(rx, ry)
        sl = self._box(cx - rm, cy - rm, cx + rm, cy + rm)
        if sl is None:
            return
        a = np.radians(ang)
        ca, sa = np.cos(a), np.sin(a)
        px, py = self.xx[sl] - cx, self.yy[sl] - cy
        u = (px * ca + py * sa) / rx
        v = (-px * sa + py * ca) / ry
        m = ((u * u + v * v) < 1) & self.cov[sl]
        self._paint(sl, m, albedo, mat, gloss, emit)

    def paint_line(self, pts, width, albedo=None, mat=None, gloss=None, emit=None):
        img = Image.new("L", (self.w, self.h), 0)
        ImageDraw.Draw(img).line([(x - 0.5, y - 0.5) for x, y in pts], fill=255,
                                 width=int(round(width)))
        m = (np.asarray(img) > 127) & self.cov
        self._paint((slice(None), slice(None)), m, albedo, mat, gloss, emit)

    def paint_poly(self, pts, albedo=None, mat=None, gloss=None, emit=None):
        img = Image.new("L", (self.w, self.h), 0)
        ImageDraw.Draw(img).polygon([(x - 0.5, y - 0.5) for x, y in pts], fill=255)
        m = (np.asarray(img) > 127) & self.cov
        self._paint((slice(None), slice(None)), m, albedo, mat, gloss, emit)

    def _paint(self, sl, m, albedo, mat, gloss, emit):
        if albedo is not None:
            self.albedo[sl][m] *= albedo
        if mat is not None:
            self.mat[sl][m] = MAT_IDS[mat]
        if gloss is not None:
            self.gloss[sl][m] = gloss
        if emit is not None:
            self.emit[sl][m] = emit


LIGHT = _norm(np.array([-0.3, -0.8, 0.52]))
RIM = _norm(np.array([0.55, -0.45, -0.7]))


def render(cv, light=LIGHT, levels=28, outline=(3, 4, 6), inner_lines=0.45,
           relief_k=1.0, ambient=0.16, rim_colour=(70, 130, 150), outline_mode="dark",
           spec_levels=8, cavity=0.0):
    """Lights the canvas; returns (rgb uint8 HxWx3 with magenta outside, coverage).
    cavity darkens the hollows of the relief (sockets, creases) by that much."""
    n = cv.n.copy()
    if relief_k:
        gy, gx = np.gradient(cv.relief)
        n[..., 0] -= gx * relief_k * n[..., 2]
        n[..., 1] -= gy * relief_k * n[..., 2]
        n = _norm(n)
    L = _norm(np.asarray(light, dtype=np.float64))
    H = _norm(L + np.array([0, 0, 1.0]))
    diff = np.clip((n * L).sum(-1), 0, 1)
    inten = (ambient + (1 - ambient) * diff) * cv.shade * cv.albedo
    if cavity:
        r = cv.relief
        blur = (np.roll(r, 2, 0) + np.roll(r, -2, 0) + np.roll(r, 2, 1) + np.roll(r, -2, 1)) / 4
        hollow = np.clip((blur - r) * 0.25, 0, 1)
        inten = inten * (1 - cavity * hollow)
    inten = np.clip(inten, 0, 1)
    if levels:
        inten = np.round(inten * (levels - 1)) / (levels - 1)
    ndh = np.clip((n * H).sum(-1), 0, 1)
    rim = np.clip((n * RIM).sum(-1), 0, 1) ** 2
    top = np.clip(-n[..., 1], 0, 1)
    rim = np.maximum(rim, (1 - np.clip(n[..., 2], 0, 1)) ** 3 * top)
    out = np.zeros((cv.h, cv.w, 3))
    for name, (stops, spec_c, shin, spec_s, rim_s) in MATERIALS.items():
        m = (cv.mat == MAT_IDS[name]) & cv.cov
        if not m.any():
            continue
        idx = np.clip((inten[m] * 255).astype(int), 0, 255)
        col = RAMPS[name][idx]
        sp = (ndh[m] ** shin) * spec_s * cv.gloss[m] * np.minimum(1.0, cv.shade[m] * 1.3)
        if spec_levels:
            sp = np.round(sp * spec_levels) / spec_levels
        col = col + sp[:, None] * (np.array(hexc(spec_c)) - col) * 0.85
        r = np.round(rim[m] * 4) / 4 * rim_s * cv.gloss[m] * cv.shade[m]
        col = col + r[:, None] * np.array(rim_colour) * 0.8
        out[m] = col
    out += cv.emit
    cov = cv.cov
    # lines between parts: darken the front part where it meets one behind
    if inner_lines:
        g = np.where(cov, cv.group, 0)
        edge = np.zeros_like(cov)
        for dy, dx in ((0, 1), (0, -1), (1, 0), (-1, 0)):
            nb = np.roll(np.roll(g, dy, 0), dx, 1)
            edge |= (nb > 0) & (nb < g) & (cv.mat != MAT_IDS["acid"])
        out[edge & cov] *= inner_lines
    outer = np.zeros_like(cov)
    pc = np.pad(cov, 1)
    for dy, dx in ((0, 1), (0, -1), (1, 0), (-1, 0)):
        outer |= ~pc[1 + dy:1 + dy + cv.h, 1 + dx:1 + dx + cv.w]
    outer &= cov
    if outline_mode == "dark":
        out[outer] = out[outer] * 0.35 + np.array(outline) * 0.65
    out = np.clip(np.round(out), 0, 255).astype(np.uint8)
    return finish(out, cov), cov


def finish(rgb, cov):
    """Puts the mask outside the coverage; keeps opaque pixels off magenta."""
    rgb = rgb.copy()
    mag = (rgb[..., 0] == 255) & (rgb[..., 1] == 0) & (rgb[..., 2] == 255)
    rgb[mag & cov] = (254, 0, 254)
    rgb[~cov] = MAGENTA
    return rgb


def composite(rgb_list):
    """Layers RGB pictures on the mask, later over earlier."""
    out = rgb_list[0].copy()
    for r in rgb_list[1:]:
        m = ~((r[..., 0] == 255) & (r[..., 1] == 0) & (r[..., 2] == 255))
        out[m] = r[m]
    return out


def coverage(rgb):
    return ~((rgb[..., 0] == 255) & (rgb[..., 1] == 0) & (rgb[..., 2] == 255))
