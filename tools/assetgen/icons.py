"""Application icons: the warrior's head from the dead-crew portrait, lit in
the consoles' phosphor green, on a rounded gunmetal plate with a green
bezel. Writes data/icons/px719_{48,128,256}.png (RGBA, transparent corners)."""

import os

import numpy as np
from PIL import Image, ImageDraw

import creature_faces
import pngout
import ui_base

SIZES = (48, 128, 256)
SUPERSAMPLE = 4          # the plate's rounded outline is drawn at this scale
CORNER = 0.19            # corner radius, as a fraction of the icon size
BEZEL = 0.035            # width of the green bezel, as a fraction of the size
HEAD_SCALE = 1.02        # the head's frame, as a fraction of the plate inside
PLATE_TOP = np.array([38.0, 44.0, 52.0])
PLATE_BOTTOM = np.array([8.0, 10.0, 13.0])
BEZEL_COLOUR = np.array([40.0, 200.0, 60.0])


def _rounded_mask(size, inset):
    """Coverage (0..1) of a rounded square `inset` pixels inside the icon."""
    k = SUPERSAMPLE
    img = Image.new("L", (size * k, size * k), 0)
    r = max(1.0, (CORNER * size - inset)) * k
    box = [inset * k, inset * k, (size - inset) * k - 1, (size - inset) * k - 1]
    ImageDraw.Draw(img).rounded_rectangle(box, radius=r, fill=255)
    img = img.resize((size, size), Image.BOX)
    return np.asarray(img, np.float64) / 255.0


def _head(size):
    """The portrait as (rgb, alpha) at `size` x `size`: grey levels mapped
    through the phosphor ramp, the mask colour made transparent."""
    grey = creature_faces.alien_face()
    cov = ~np.all(grey == (255, 0, 255), axis=-1)
    value = np.where(cov, grey[..., 0] / 255.0, 0.0)
    # premultiplied resampling keeps the mask colour out of the edges
    planes = []
    for plane in (value * cov, cov.astype(np.float64)):
        img = Image.fromarray(np.round(plane * 255).astype(np.uint8), "L")
        img = img.resize((size, size), Image.LANCZOS)
        planes.append(np.asarray(img, np.float64) / 255.0)
    shade, alpha = planes
    value = np.where(alpha > 0, shade / np.maximum(alpha, 1e-6), 0.0)
    return ui_base.green(value * 1.05), np.clip(alpha, 0.0, 1.0)


def _place(layer, y0, x0, size):
    """`layer` with its top left corner at (x0, y0) on a `size` square,
    cut to the square; zero where it does not reach."""
    out = np.zeros((size, size) + layer.shape[2:])
    ly, lx = max(0, -y0), max(0, -x0)
    oy, ox = max(0, y0), max(0, x0)
    hh = min(layer.shape[0] - ly, size - oy)
    ww = min(layer.shape[1] - lx, size - ox)
    out[oy:oy + hh, ox:ox + ww] = layer[ly:ly + hh, lx:lx + ww]
    return out


def icon(size):
    """The icon at `size` pixels as an HxWx4 uint8 array."""
    outer = _rounded_mask(size, 0)
    bezel = max(1.0, BEZEL * size)
    inner = _rounded_mask(size, bezel)
    t = np.linspace(0.0, 1.0, size)[:, None, None]
    plate = np.broadcast_to(PLATE_TOP + (PLATE_BOTTOM - PLATE_TOP) * t, (size, size, 3))
    rgb = plate * inner[..., None] + BEZEL_COLOUR * (1.0 - inner[..., None])
    head_size = int(round((size - 2 * bezel) * HEAD_SCALE))
    head_rgb, head_alpha = _head(head_size)
    # the head sits in the lower right, the skull and neck running off the plate
    y0 = x0 = size - int(round(bezel)) - head_size
    a = _place(head_alpha, y0, x0, size)
    h = _place(head_rgb, y0, x0, size)
    a *= inner
    rgb = rgb * (1.0 - a[..., None]) + h * a[..., None]
    out = np.zeros((size, size, 4), np.uint8)
    out[..., :3] = np.clip(np.round(rgb), 0, 255).astype(np.uint8)
    out[..., 3] = np.clip(np.round(outer * 255), 0, 255).astype(np.uint8)
    out[out[..., 3] == 0, :3] = 0
    return out


def generate(out_dir):
    folder = os.path.join(out_dir, "icons")
    os.makedirs(folder, exist_ok=True)
    for size in SIZES:
        with open(os.path.join(folder, "px719_%d.png" % size), "wb") as f:
            f.write(b"".join(pngout.encode_png(icon(size))))
