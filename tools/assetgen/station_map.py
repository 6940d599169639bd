"""The station map, data/game.map: 255 rooms on a 25 x 50 grid.

Layout: a spine along row 14 from the entry (room 1, east) to the hive
(room 248) and the west exit (room 255); a north-south axis along column 27
from the north exit (176, above the power room 174) to the south exit (183).
Five wings grow off the axes, one room kind each, so kinds form sectors:

    rows 1..13, cols 13..26  green  hydroponics       (kind 3)
    rows 1..6,  cols 28..50  cyan   laboratories      (kind 4)
    rows 7..13, cols 28..50  blue   quarters          (kind 2)
    rows 15..24, cols 13..26 blue   stores, quarters  (kind 2)
    rows 15..24, cols 28..50 red    engineering       (kind 1)
    rows 3..24, cols 5..12   brown  the hive's warren (kind 5)

Wings are grown as branching corridors (dead ends), then extra passages are
opened between neighbouring rooms to make loops. Two bulkheads on the spine
force a detour through the wings. Room ids follow the order in which a
breadth-first walk from the entry meets them, the fixed ids excepted.
Everything comes from one seeded generator."""

import os
import struct
from collections import deque

import numpy as np

ROWS, COLS, FIELDS = 25, 50, 100
MAGIC = 414
SEED = 4

SPINE_ROW = 14
AXIS_COL = 27

FIXED = {
    (14, 50): 1, (14, 49): 2, (14, 42): 28, (14, 36): 69, (2, 27): 174,
    (1, 27): 176, (24, 27): 183, (14, 5): 255, (14, 9): 248,
}
ENTRY, HIVE = (14, 50), (14, 9)

# Sealed outer exits: (cell, wall, door offset) of the doors a new game adds.
OUTER_EXITS = [((1, 27), 1, 4), ((14, 5), 2, 28), ((24, 27), 3, 36), ((14, 50), 4, 56)]

# Cells that must stay solid: the north exit room connects only downward.
SOLID = {(1, 26), (1, 28)}

# name, kind, rows, cols, wing rooms to grow
SECTORS = [
    ("hydroponics", 3, (1, 13), (13, 26), 34),
    ("quarters", 2, (7, 13), (28, 50), 23),
    ("labs", 4, (1, 6), (28, 50), 33),
    ("stores", 2, (15, 24), (13, 26), 23),
    ("engineering", 1, (15, 24), (28, 50), 44),
    ("warren", 5, (3, 24), (5, 12), 29),
]
KIND_COUNTS = {1: 44, 2: 107, 3: 34, 4: 33, 5: 37}

# Door offsets per wall (segment offset of the door in the 64-segment ring).
DOOR_CHOICES = {1: (4, 8), 2: (24, 28), 3: (36, 40), 4: (56, 60)}
DOOR_FIELD = {1: 22, 2: 23, 3: 6, 4: 7}
DIRS = {1: (-1, 0), 2: (0, -1), 3: (1, 0), 4: (0, 1)}

# ---- wall decoration -------------------------------------------------------
# The wall tiles (width in segments, 1 unless listed):
#   1 riveted plates     2 ribbed wall      3 plate with a seam  4 plain plate
#   5 waist band         6 vent grille      7 two pipes          8 hazard band
#   9 storage locker    10 girder          11 mesh over machinery
#  14 pipe junction     15 cable trough    16 gauge panel      21 air duct
#  22 buttress          24 sector sign     25 caged lamp
# lit machinery, visible through slime:
#  12 three-screen console (3)  13 window (3)  17 server rack (2)
#  18 control desk (2)  19 monitor wall (3)  20 reactor core (3)
#  23 stasis tubes (3)
TILE_WIDTH = {12: 3, 13: 3, 19: 3, 20: 3, 23: 3, 17: 2, 18: 2}

# Per room kind: narrow tiles with weights, the centrepieces a wall may
# carry and how likely, and the tiles that frame doors.
THEMES = {
    # engineering: machinery, gauges, pipes, the reactor
    1: dict(narrow={11: 4, 16: 3, 14: 3, 7: 3, 15: 2, 8: 2, 6: 2, 1: 2, 2: 1},
            centre=[20, 18, 12, 17], centre_p=0.8, frames=[10, 22, 24]),
    # corridors and quarters: plain plates, lockers, lamps, the odd window
    2: dict(narrow={4: 4, 3: 4, 5: 3, 1: 2, 2: 2, 9: 2, 25: 2, 6: 1, 21: 1},
            centre=[13, 18, 13, 17], centre_p=0.3, frames=[24, 22, 25]),
    # hydroponics: pipes and ducts, lamps over the tanks
    3: dict(narrow={7: 4, 14: 3, 15: 3, 21: 2, 6: 2, 25: 3, 5: 2, 1: 1},
            centre=[23, 13, 23], centre_p=0.55, frames=[25, 22, 10]),
    # laboratories: screens, consoles, instruments
    4: dict(narrow={16: 3, 3: 3, 4: 2, 5: 2, 24: 1, 25: 2, 15: 2, 6: 1},
            centre=[19, 12, 23, 17, 18], centre_p=0.8, frames=[24, 22]),
    # the warren: stores and lockers, bare girders, hazard marks
    5: dict(narrow={9: 4, 8: 3, 1: 3, 10: 2, 2: 2, 11: 2, 6: 2, 22: 1},
            centre=[13, 18], centre_p=0.15, frames=[10, 22, 8]),
}

# Rooms with a role of their own get their own walls.
SPECIAL = {
    # the entry airlock and the three other outer exits
    1: dict(narrow={8: 2, 4: 2, 1: 2, 25: 2, 9: 1}, centre=[18], centre_p=0.5, frames=[8, 24]),
    176: dict(narrow={8: 2, 4: 2, 1: 2, 25: 2}, centre=[13], centre_p=0.5, frames=[8]),
    183: dict(narrow={8: 2, 4: 2, 1: 2, 25: 2}, centre=[13], centre_p=0.5, frames=[8]),
    255: dict(narrow={8: 2, 1: 2, 2: 2, 25: 2}, centre=[13], centre_p=0.5, frames=[8]),
    # supply: lockers and racks
    28: dict(narrow={9: 6, 8: 2, 4: 1}, centre=[17], centre_p=0.9, frames=[24]),
    # the command centre
    69: dict(narrow={16: 3, 24: 2, 3: 2, 25: 1}, centre=[19, 12, 18], centre_p=1.0, frames=[22]),
    # the power room: the reactor on every wall
    174: dict(narrow={11: 3, 14: 2, 16: 2, 7: 2}, centre=[20], centre_p=1.0, frames=[10]),
    # the hive: stasis tubes and machinery under the growth
    248: dict(narrow={11: 3, 15: 2, 6: 2, 21: 1}, centre=[23, 12], centre_p=1.0, frames=[22]),
}


def _in_rect(cell, rows, cols):
    return rows[0] <= cell[0] <= rows[1] and cols[0] <= cell[1] <= cols[1]


def _neighbours(cell):
    r, c = cell
    for d, (dr, dc) in DIRS.items():
        yield d, (r + dr, c + dc)


def _edge(a, b):
    return (a, b) if a < b else (b, a)


class Station:
    def __init__(self, seed=SEED):
        self.rng = np.random.default_rng(seed)
        self.kind = {}        # cell -> room kind
        self.sector = {}      # cell -> sector name (or "spine"/"axis")
        self.edges = set()    # passages, as sorted cell pairs

    # -- layout --------------------------------------------------------------
    def add(self, cell, kind, sector):
        assert cell not in self.kind and cell not in SOLID
        assert 1 <= cell[0] <= 24 and 5 <= cell[1] <= 50
        self.kind[cell] = kind
        self.sector[cell] = sector

    def build_axes(self):
        for c in range(5, 51):
            self.add((SPINE_ROW, c), 5 if c <= 12 else 2, "spine")
        for c in range(5, 50):
            self.edges.add(_edge((SPINE_ROW, c), (SPINE_ROW, c + 1)))
        for r in range(1, 25):
            if r != SPINE_ROW:
                self.add((r, AXIS_COL), 2, "axis")
        for r in range(1, 24):
            self.edges.add(_edge((r, AXIS_COL), (r + 1, AXIS_COL)))

    def grow_sector(self, name, kind, rows, cols, target):
        """Grows `target` rooms inside the sector as a few branching
        corridors, each starting from a room outside the sector (the axes
        or a wing grown before), spread along the sector's border."""
        rng = self.rng
        attach = []   # (outside room, first wing cell, direction)
        for cell in sorted(self.kind):
            for d, n in _neighbours(cell):
                if _in_rect(n, rows, cols) and n not in self.kind and n not in SOLID:
                    attach.append((cell, n, d))
        # spread the branches along the sector's longer side
        wide = cols[1] - cols[0] >= rows[1] - rows[0]
        attach.sort(key=lambda a: (a[1][1], a[1][0]) if wide else (a[1][0], a[1][1]))
        grown = []

        def free(n, parent, crowd):
            if not _in_rect(n, rows, cols) or n in self.kind or n in SOLID:
                return False
            around = sum(1 for _, m in _neighbours(n) if m in self.kind and m != parent)
            return around <= crowd

        def place(parent, n):
            self.add(n, kind, name)
            self.edges.add(_edge(parent, n))
            grown.append(n)

        def grow_branch(active, budget, crowd, reach=0):
            made = 0
            while active and made < budget:
                i = len(active) - 1 if rng.random() < 0.7 else int(rng.integers(len(active)))
                cell, came = active[i]
                dirs = [1, 2, 3, 4]
                rng.shuffle(dirs)
                # a branch first runs straight out as a corridor, then wanders
                if rng.random() < (0.92 if made < reach else 0.45):
                    dirs.remove(came)
                    dirs.insert(0, came)
                # now and then a room may touch a second one: halls and loops
                room_crowd = crowd + (1 if rng.random() < 0.25 else 0)
                for d in dirs:
                    n = (cell[0] + DIRS[d][0], cell[1] + DIRS[d][1])
                    if free(n, cell, room_crowd):
                        place(cell, n)
                        active.append((n, d))
                        made += 1
                        break
                else:
                    active.pop(i)
            return made

        closers = target // 6
        branches = max(2, target // 6)
        chunk = len(attach) / float(branches)
        left = target - closers
        for b in range(branches):
            if left <= 0:
                break
            lo, hi = int(b * chunk), max(int(b * chunk) + 1, int((b + 1) * chunk))
            cand = [attach[i] for i in range(lo, hi)]
            cand = [cand[i] for i in rng.permutation(len(cand))]
            for parent, n, d in cand:
                if free(n, parent, 0):
                    place(parent, n)
                    left -= 1
                    budget = min(left, int(round(left / float(branches - b))) - 1 +
                                 int(rng.integers(-1, 3)))
                    left -= grow_branch([(n, d)], max(0, budget), 0, int(rng.integers(2, 6)))
                    break
        # whatever is left grows off the sector's own rooms, crowding more
        # as free space runs out
        crowd = 0
        tries = 0
        while left > 0:
            if grown:
                cell = grown[int(rng.integers(len(grown)))]
                made = grow_branch([(cell, int(rng.integers(1, 5)))], min(left, 3), crowd)
            else:
                parent, n, d = attach[int(rng.integers(len(attach)))]
                made = 0
                if free(n, parent, crowd):
                    place(parent, n)
                    made = 1
            left -= made
            tries = 0 if made else tries + 1
            if tries > 300:
                crowd += 1
                tries = 0
        # loop closers: a room in a gap between two rooms that are far apart
        # through the station joins them
        for _ in range(closers):
            best = []
            dist_cache = {}
            for r in range(rows[0], rows[1] + 1):
                for c in range(cols[0], cols[1] + 1):
                    n = (r, c)
                    if n in self.kind or n in SOLID:
                        continue
                    near = [m for _, m in _neighbours(n) if m in self.kind and m != (1, AXIS_COL)]
                    if len(near) < 2 or not any(self.sector[m] == name for m in near):
                        continue
                    a = near[0]
                    if a not in dist_cache:
                        dist_cache[a] = self.distances(a)[0]
                    far = max(dist_cache[a].get(m, 999) for m in near[1:])
                    best.append((far, n, near))
            if not best:
                n = None
            else:
                top = max(b[0] for b in best)
                pool = [b for b in best if b[0] >= min(top, 6)]
                far, n, near = pool[int(rng.integers(len(pool)))]
            if n is None:
                cell = grown[int(rng.integers(len(grown)))]
                while grow_branch([(cell, int(rng.integers(1, 5)))], 1, 3) == 0:
                    cell = grown[int(rng.integers(len(grown)))]
                continue
            self.add(n, kind, name)
            grown.append(n)
            for m in near:
                self.edges.add(_edge(n, m))
        return grown

    def add_loops(self):
        rng = self.rng
        for cell in sorted(self.kind):
            for d in (3, 4):
                n = (cell[0] + DIRS[d][0], cell[1] + DIRS[d][1])
                if n not in self.kind or _edge(cell, n) in self.edges:
                    continue
                if (1, AXIS_COL) in (cell, n):
                    continue
                same = self.sector[cell] == self.sector[n]
                axis = {self.sector[cell], self.sector[n]} & {"spine", "axis"}
                p = 0.3 if same else (0.12 if axis else 0.1)
                if rng.random() < p:
                    self.edges.add(_edge(cell, n))

    def distances(self, start, edges=None):
        edges = self.edges if edges is None else edges
        adj = {c: [] for c in self.kind}
        for a, b in sorted(edges):
            adj[a].append(b)
            adj[b].append(a)
        dist = {start: 0}
        q = deque([start])
        order = []
        while q:
            c = q.popleft()
            order.append(c)
            for n in sorted(adj[c]):
                if n not in dist:
                    dist[n] = dist[c] + 1
                    q.append(n)
        return dist, order

    def add_bulkheads(self):
        """Closes the spine at two places where a detour through the wings
        exists and is not too long."""
        for cols in ((38, 41), (15, 19)):
            for c in range(cols[0], cols[1]):
                e = _edge((SPINE_ROW, c), (SPINE_ROW, c + 1))
                rest = self.edges - {e}
                dist, _ = self.distances((SPINE_ROW, c), rest)
                if len(dist) == len(self.kind) and dist[(SPINE_ROW, c + 1)] <= 10:
                    self.edges = rest
                    break

    def assign_ids(self):
        _, order = self.distances(ENTRY)
        assert len(order) == len(self.kind) == 255, (len(order), len(self.kind))
        used = set(FIXED.values())
        ids = {}
        nxt = 1
        for cell in order:
            if cell in FIXED:
                ids[cell] = FIXED[cell]
                continue
            while nxt in used:
                nxt += 1
            ids[cell] = nxt
            used.add(nxt)
        self.ids = ids

    def spawn_weights(self):
        d_entry, _ = self.distances(ENTRY)
        d_hive, _ = self.distances(HIVE)
        weights = {}
        for cell in self.kind:
            rid = self.ids[cell]
            if rid <= 3:
                weights[cell] = 0
                continue
            if rid == 248:
                weights[cell] = 170
                continue
            a, b = d_entry[cell], d_hive[cell]
            t = a / float(a + b)
            w = 3 + 140 * t ** 1.6 + self.rng.integers(-4, 5)
            weights[cell] = int(min(160, max(1, round(w))))
        self.weights = weights

    # -- doors and walls -----------------------------------------------------
    def doors(self, cell):
        """wall -> True for every wall of the cell with a passage."""
        out = {}
        for d, n in _neighbours(cell):
            if n in self.kind and _edge(cell, n) in self.edges:
                out[d] = True
        return out

    def build_walls(self):
        rng = self.rng
        self.door_at = {}
        self.walls = {}
        exits = {(cell, wall): off for cell, wall, off in OUTER_EXITS}
        for cell in sorted(self.kind):
            offsets = {}
            for d in self.doors(cell):
                offsets[d] = int(DOOR_CHOICES[d][int(rng.integers(2))])
            self.door_at[cell] = offsets
            places = dict(offsets)
            for (ec, ew), off in exits.items():
                if ec == cell:
                    assert ew not in offsets
                    places[ew] = off
            self.walls[cell] = self.decorate(cell, places)

    def decorate(self, cell, places):
        """The 64 wall-tile codes of a room: 50 and three 0s on each door
        body and 0 on its panel segment; between the doors, runs of tiles
        from the room's own small palette, framed at the doors, with a lit
        centrepiece on some walls and mirrored flanks."""
        rng = self.rng
        theme = SPECIAL.get(self.ids[cell], THEMES[self.kind[cell]])
        tiles = sorted(theme["narrow"])
        weights = np.array([theme["narrow"][t] for t in tiles], dtype=float)
        k = min(4, len(tiles))
        palette = [int(t) for t in rng.choice(tiles, size=k, replace=False, p=weights / weights.sum())]
        pal_w = np.array([theme["narrow"][t] for t in palette], dtype=float)
        pal_w /= pal_w.sum()
        frame = int(theme["frames"][int(rng.integers(len(theme["frames"])))])
        ring = [None] * 64
        for d, o in places.items():
            ring[o] = 50
            ring[o + 1] = ring[o + 2] = ring[o + 3] = 0
        # one wall of each room is its feature wall, likelier to get machinery
        feature = int(rng.integers(1, 5))
        for w in range(1, 5):
            lo = (w - 1) * 16
            s = lo
            while s < lo + 16:
                if ring[s] is not None:
                    s += 1
                    continue
                e = s
                while e < lo + 16 and ring[e] is None:
                    e += 1
                beside_door = (s > lo and ring[s - 1] is not None,
                               e < lo + 16 and ring[e] is not None)
                p = min(1.0, theme["centre_p"] * (1.5 if w == feature else 0.8))
                items = self.fill_run(e - s, theme, palette, pal_w, frame, beside_door,
                                      rng.random() < p)
                k = s
                for t in items:
                    ring[k] = t
                    for j in range(1, TILE_WIDTH.get(t, 1)):
                        ring[k + j] = 0
                    k += TILE_WIDTH.get(t, 1)
                assert k == e
                s = e
        return ring

    def fill_run(self, length, theme, palette, pal_w, frame, beside_door, want_centre):
        """Tiles for a free run of `length` segments: door frames on the
        sides next to doors, a lit centrepiece, mirrored flanks."""
        rng = self.rng
        left, right = [], []
        if beside_door[0] and length >= 1:
            left.append(frame)
            length -= 1
        if beside_door[1] and length >= 1:
            right.append(frame)
            length -= 1
        centre = []
        if want_centre:
            fits = [t for t in theme["centre"] if TILE_WIDTH[t] <= length]
            if fits:
                centre = [int(fits[int(rng.integers(len(fits)))])]
                length -= TILE_WIDTH[centre[0]]

        def narrow():
            return palette[int(rng.choice(len(palette), p=pal_w))]

        flank = [narrow() for _ in range(length // 2)]
        # the odd segment sits beside the centre
        middle = [narrow()] if length % 2 else []
        return left + flank + centre + middle + flank[::-1] + right

    # -- output --------------------------------------------------------------
    def grid(self):
        g = np.zeros((ROWS, COLS, FIELDS), dtype=np.int32)
        for cell in self.kind:
            r, c = cell
            rec = g[r - 1, c - 1]
            rec[0] = self.ids[cell]
            rec[1] = self.kind[cell]
            below, right = (r + 1, c), (r, c + 1)
            rec[3] = 1 if _edge(cell, below) in self.edges and below in self.kind else 0
            rec[4] = 1 if _edge(cell, right) in self.edges and right in self.kind else 0
            for d, field in DOOR_FIELD.items():
                rec[field - 1] = self.door_at[cell].get(d, 0)
            rec[29] = self.weights[cell]
            rec[36:100] = self.walls[cell]
        return g


def build(seed=SEED):
    st = Station(seed)
    st.build_axes()
    for name, kind, rows, cols, target in SECTORS:
        st.grow_sector(name, kind, rows, cols, target)
    st.add_loops()
    st.add_bulkheads()
    counts = {}
    for k in st.kind.values():
        counts[k] = counts.get(k, 0) + 1
    assert counts == KIND_COUNTS, counts
    st.assign_ids()
    st.spawn_weights()
    st.build_walls()
    return st


def map_bytes(seed=SEED):
    st = build(seed)
    data = struct.pack("<i", MAGIC) + st.grid().astype("<i4").tobytes()
    assert len(data) == 500004
    return data


def generate(out_dir):
    with open(os.path.join(out_dir, "game.map"), "wb") as f:
        f.write(map_bytes())


if __name__ == "__main__":
    # a text preview of the layout: one letter per room kind
    # (R red, B blue, G green, C cyan, M brown), "." for solid cells
    st = build()
    for r in range(1, 25):
        print("".join(" RBGCM"[st.kind[(r, c)]] if (r, c) in st.kind else "."
                      for c in range(5, 51)))
    degree = {c: 0 for c in st.kind}
    for a, b in st.edges:
        degree[a] += 1
        degree[b] += 1
    dist, _ = st.distances(ENTRY)
    print("passages %d, loops %d, dead ends %d, doors from the entry to the hive %d"
          % (len(st.edges), len(st.edges) - len(st.kind) + 1,
             sum(1 for v in degree.values() if v == 1), dist[HIVE]))
