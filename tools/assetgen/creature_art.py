"""Creature art: the warrior, hugger and queen frames, eggs, the survivor,
acid, the shot blast, the crew portraits and the title logo. Writes each
picture to data/gfx/ at its catalogue size and byte count, and preview
sheets to docs/art/."""

import os

import numpy as np

import catalogue
import pngout
import creature_faces
import creature_hugger
import creature_misc
import creature_preview
import creature_queen
import creature_title
import creature_warrior

MAGENTA = np.array([255, 0, 255], np.uint8)


def posterise(pixels, step):
    """Rounds colour channels to multiples of `step`, keeping the mask colour
    and never turning an opaque pixel into it."""
    p = pixels.copy()
    rgb = p[..., :3]
    mask = np.all(rgb == MAGENTA, axis=-1) if p.shape[2] == 3 else None
    q = np.clip(np.round(rgb.astype(np.float64) / step) * step, 0, 255).astype(np.uint8)
    if mask is not None:
        hit = np.all(q == MAGENTA, axis=-1) & ~mask
        q[hit] = (254, 0, 254)
        q[mask] = MAGENTA
    p[..., :3] = q
    return p


def fit(pixels, budget):
    """The picture as drawn if it fits its byte budget, else the least
    posterised version that does."""
    if pngout.natural_png_size(pixels) + 12 <= budget:
        return pixels
    for step in (2, 3, 4, 5, 6, 8, 10, 12, 16):
        p = posterise(pixels, step)
        if pngout.natural_png_size(p) + 12 <= budget:
            return p
    raise pngout.TooLarge("cannot fit in %d bytes" % budget)


def build():
    pics = {}
    for i, a in enumerate(creature_warrior.walk_frames(), 1):
        pics["alien_%d.png" % i] = a
    for i, a in enumerate(creature_warrior.attack_frames(), 1):
        pics["alien_a%d.png" % i] = a
    for i, a in enumerate(creature_warrior.death_frames(), 1):
        pics["alien_d%d.png" % i] = a
    for i, a in enumerate(creature_warrior.corpse_frames(), 1):
        pics["alien_c%d.png" % i] = a
    for i, a in enumerate(creature_hugger.walk_frames(), 1):
        pics["hugger_%d.png" % i] = a
    pics["hugger_a1.png"] = creature_hugger.attack_frames()[0]
    for i, a in enumerate(creature_hugger.death_frames(), 1):
        pics["hugger_d%d.png" % i] = a
    for i, a in enumerate(creature_hugger.corpse_frames(), 1):
        pics["hugger_c%d.png" % i] = a
    for i, a in enumerate(creature_queen.walk_frames(), 1):
        pics["queen_%d.png" % i] = a
    for i, a in enumerate(creature_queen.attack_frames(), 1):
        pics["queen_a%d.png" % i] = a
    for i, a in enumerate(creature_queen.death_frames(), 1):
        pics["queen_d%d.png" % i] = a
    pics["egg.png"] = creature_misc.egg_closed()
    for i in range(1, 4):
        pics["egg_c%d.png" % i] = creature_misc.egg_open(i)
    pics["pimo.png"] = creature_misc.survivor()
    pics["acid_1.png"] = creature_misc.acid()
    pics["blast.png"] = creature_misc.blast()
    for i in range(6):
        pics["face_%d.png" % (i + 1)] = creature_faces.marine(i)
    pics["face_alien.png"] = creature_faces.alien_face()
    pics["title.png"] = creature_title.title()
    return pics


def check_shape(name, pixels):
    w, h, colour, _, _ = catalogue.IMAGES[name]
    channels = {"rgb": 3, "rgba": 4}[colour]
    assert pixels.shape == (h, w, channels), (name, pixels.shape, (h, w, channels))


def generate(out_dir):
    pics = build()
    gfx = os.path.join(out_dir, "gfx")
    os.makedirs(gfx, exist_ok=True)
    final = {}
    for name, pixels in sorted(pics.items()):
        check_shape(name, pixels)
        budget = catalogue.IMAGES[name][3]
        p = fit(pixels, budget)
        pngout.write_png(os.path.join(gfx, name), p, budget)
        final[name] = p
    # preview sheets only when writing the project's own data/ (not a scratch
    # directory such as the reproducibility check's)
    repo = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    if os.path.abspath(out_dir) == os.path.join(repo, "data"):
        write_previews(final, os.path.join(repo, "docs", "art"))


def write_previews(p, docs):
    docs = os.path.abspath(docs)
    os.makedirs(docs, exist_ok=True)
    S = creature_preview
    walls = S.WALLS
    warrior = [p["alien_%d.png" % i] for i in (1, 2, 3)] + \
              [p["alien_c%d.png" % i] for i in (1, 2, 3, 4)]
    S.save(os.path.join(docs, "creatures_warrior.png"), S.sheet(warrior, 1, walls))
    S.save(os.path.join(docs, "creatures_warrior_2x.png"), S.sheet(warrior[:4], 2, walls[:3]))
    front = [p["alien_a1.png"], p["alien_a2.png"]] + [p["alien_d%d.png" % i] for i in (1, 2, 3, 4)]
    S.save(os.path.join(docs, "creatures_warrior_front.png"), S.sheet(front, 1, walls))
    hug = [p["hugger_%d.png" % i] for i in (1, 2, 3)] + [p["hugger_c1.png"], p["hugger_c2.png"]]
    S.save(os.path.join(docs, "creatures_hugger.png"), S.sheet(hug, 2, walls))
    hugf = [p["hugger_a1.png"]] + [p["hugger_d%d.png" % i] for i in (1, 2, 3, 4)]
    S.save(os.path.join(docs, "creatures_hugger_front.png"), S.sheet(hugf, 1, walls))
    queen = [p["queen_%d.png" % i] for i in (1, 2, 3)]
    S.save(os.path.join(docs, "creatures_queen.png"), S.sheet(queen, 1, walls))
    qf = [p["queen_a1.png"], p["queen_a2.png"]] + [p["queen_d%d.png" % i] for i in (1, 2, 3, 4)]
    S.save(os.path.join(docs, "creatures_queen_front.png"), S.sheet(qf, 1, walls[:3]))
    misc = [p["egg.png"]] + [p["egg_c%d.png" % i] for i in (1, 2, 3)] + \
           [p["pimo.png"], p["acid_1.png"], p["blast.png"]]
    S.save(os.path.join(docs, "creatures_misc.png"), S.sheet(misc, 2, walls))
    faces = [p["face_%d.png" % i] for i in range(1, 7)] + [p["face_alien.png"]]
    S.save(os.path.join(docs, "creatures_faces.png"), S.face_sheet(faces))
    S.save(os.path.join(docs, "creatures_title.png"),
           S.sheet([p["title.png"]], 2, [(8, 10, 12), (40, 44, 50)]))
