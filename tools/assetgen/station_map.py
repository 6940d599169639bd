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
SEED = 719414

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
# Tile vocabulary the walls are composed from (width in segments):
#   plain panels 3, 4, 5, 22; ribs and frames 2, 10, 24, 25;
#   pipes and conduits 1, 6, 7, 8, 9; grilles, vents, lockers, small
#   consoles 11, 14, 15, 16, 21;
#   lit machinery that shows through slime: 17 and 18 (two segments),
#   12, 13, 19, 20, 23 (three segments).
TILE_WIDTH = {12: 3, 13: 3, 19: 3, 20: 3, 23: 3, 17: 2, 18: 2}
PLAIN = [3, 4, 5, 22]
FRAMES = [2, 10, 24, 25]
PIPES = [1, 6, 7, 8, 9]
DETAIL = [11, 14, 15, 16, 21]

# Per room kind: weights of the narrow groups, the centrepieces a wall may
# carry, the chance that a wall gets one, and the frame tile beside doors.
THEMES = {
    # engineering: reactors, machinery, pipes everywhere
    1: dict(groups=[(PLAIN, 2), (FRAMES, 2), (PIPES, 5), (DETAIL, 3)],
            centre=[20, 18, 12, 20, 18], centre_p=0.85, frame=[10, 2]),
    # corridors and quarters: plain panels, the odd screen or window
    2: dict(groups=[(PLAIN, 6), (FRAMES, 3), (PIPES, 1), (DETAIL, 2)],
            centre=[13, 17, 23], centre_p=0.35, frame=[2, 24]),
    # hydroponics: pipes, vents, growth-tank windows
    3: dict(groups=[(PLAIN, 2), (FRAMES, 1), (PIPES, 5), (DETAIL, 2)],
            centre=[13, 19, 13, 17], centre_p=0.6, frame=[25, 10]),
    # laboratories: screens and consoles
    4: dict(groups=[(PLAIN, 4), (FRAMES, 2), (PIPES, 1), (DETAIL, 3)],
            centre=[19, 23, 17, 12], centre_p=0.8, frame=[24, 2]),
    # the warren: stores and lockers, bare panels, little power
    5: dict(groups=[(PLAIN, 4), (FRAMES, 2), (PIPES, 2), (DETAIL, 4)],
            centre=[18, 13], centre_p=0.2, frame=[25, 24]),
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

        def grow_branch(active, budget, crowd):
            made = 0
            while active and made < budget:
                i = len(active) - 1 if rng.random() < 0.7 else int(rng.integers(len(active)))
                cell, came = active[i]
                dirs = [1, 2, 3, 4]
                rng.shuffle(dirs)
                if rng.random() < 0.45:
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
                    left -= grow_branch([(n, d)], max(0, budget), 0)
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
        rng = self.rng
        theme = THEMES[self.kind[cell]]
        ring = [None] * 64
        for d, o in places.items():
            ring[o] = 50
            ring[o + 1] = ring[o + 2] = ring[o + 3] = 0
        # one wall of each room is its feature wall, likelier to get machinery
        feature = int(rng.integers(1, 5))
        frame = int(theme["frame"][int(rng.integers(len(theme["frame"])))])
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
                p = theme["centre_p"] * (1.4 if w == feature else 0.8)
                items = self.fill_run(e - s, theme, frame, beside_door, rng.random() < p)
                k = s
                for t in items:
                    ring[k] = t
                    for j in range(1, TILE_WIDTH.get(t, 1)):
                        ring[k + j] = 0
                    k += TILE_WIDTH.get(t, 1)
                assert k == e
                s = e
        return ring

    def pick_narrow(self, theme):
        rng = self.rng
        groups = theme["groups"]
        w = np.array([g[1] for g in groups], dtype=float)
        g = groups[int(rng.choice(len(groups), p=w / w.sum()))][0]
        return int(g[int(rng.integers(len(g)))])

    def fill_run(self, length, theme, frame, beside_door, want_centre):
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
        flank = [self.pick_narrow(theme) for _ in range(length // 2)]
        # the odd segment sits beside the centre
        middle = [self.pick_narrow(theme)] if length % 2 else []
        body = flank + centre + middle + flank[::-1]
        return left + body + right[::-1]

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
    import sys
    st = build()
    rows = []
    for r in range(1, 25):
        line = ""
        for c in range(5, 51):
            line += ".#"[(r, c) in st.kind] if (r, c) not in st.kind else "ZRBGCM"[st.kind[(r, c)]]
        rows.append(line)
    print("\n".join(rows))
    sys.exit(0)
