"""Preview sheets of the creature art: every picture on a mid grey and on the
room tints, at 1x and 2x; the crew faces in the five room tints."""

import numpy as np
from PIL import Image

WALLS = [(128, 128, 128), (150, 0, 0), (0, 0, 150), (0, 150, 0), (0, 150, 150), (100, 70, 25),
         (12, 12, 12)]
TINTS = [(255, 0, 0), (0, 0, 255), (0, 255, 0), (0, 255, 255), (225, 150, 50)]


def to_rgba(a):
    if a.shape[2] == 4:
        return a
    m = (a[..., 0] == 255) & (a[..., 1] == 0) & (a[..., 2] == 255)
    alpha = np.where(m, 0, 255).astype(np.uint8)
    return np.dstack([a, alpha])


def _wall(w, h, col):
    """A wall-like background: the tint with some darker panel seams."""
    g = np.full((h, w), 0.85)
    g[:, ::52] = 0.45
    g[::69, :] = 0.55
    yy = np.arange(h)[:, None] / max(h, 1)
    g = g * (0.8 + 0.2 * np.cos(yy * 7))
    return (g[..., None] * np.array(col)[None, None, :]).astype(np.uint8)


def sheet(pictures, scale=1, walls=WALLS, pad=6):
    """pictures: list of HxWx3 (magenta mask) or HxWx4 arrays; one row per wall colour."""
    w = sum(p.shape[1] * scale + pad for p in pictures) + pad
    hrow = max(p.shape[0] for p in pictures) * scale + pad
    out = np.zeros((hrow * len(walls) + pad, w, 3), np.uint8)
    for r, col in enumerate(walls):
        y0 = r * hrow + pad
        bg = _wall(w, hrow, col)
        out[y0 - pad:y0 - pad + hrow] = bg
        x = pad
        for p in pictures:
            rgba = to_rgba(p)
            if scale != 1:
                rgba = np.repeat(np.repeat(rgba, scale, 0), scale, 1)
            h, ww = rgba.shape[:2]
            a = rgba[..., 3:4] / 255.0
            reg = out[y0:y0 + h, x:x + ww].astype(np.float64)
            out[y0:y0 + h, x:x + ww] = (reg * (1 - a) + rgba[..., :3] * a).astype(np.uint8)
            x += ww + pad
    return out


def face_sheet(faces):
    rows = []
    bg = (24, 27, 31)
    for tint in TINTS:
        row = []
        for f in faces:
            rgba = to_rgba(f).astype(np.float64)
            rgb = rgba[..., :3] * np.array(tint) / 255.0
            a = rgba[..., 3:4] / 255.0
            row.append((rgb * a + np.array(bg) * (1 - a)).astype(np.uint8))
            row.append(np.full((f.shape[0], 6, 3), bg, np.uint8))
        rows.append(np.concatenate(row, axis=1))
        rows.append(np.full((6, rows[-1].shape[1], 3), bg, np.uint8))
    return np.concatenate(rows, axis=0)


def save(path, arr):
    Image.fromarray(arr).save(path)
