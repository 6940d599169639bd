"""The catalogue of every embedded picture and sound: file name, pixel size,
colour type, frame grid and exact byte count. The generator and the asset
tests both read it."""

# name -> (width, height, colour, bytes, (cell_w, cell_h, frames) or None)
# colour: "rgb", "rgba" or "palette"
IMAGES = {
    "sm_back.png": (480, 360, "rgb", 159412, None),
    "sm_tab.png": (310, 59, "rgb", 974, None),
    "sm_ticker.png": (34, 17, "palette", 352, (17, 17, 2)),
    "startblack.png": (32, 32, "rgb", 156, None),
    "font.png": (145, 280, "rgb", 23979, (29, 35, 40)),
    "font2.png": (115, 168, "rgb", 10659, (23, 28, 30)),
    "numbers.png": (341, 40, "rgb", 5423, (31, 40, 11)),
    "backer.png": (512, 384, "rgb", 142123, None),
    "title.png": (333, 121, "rgba", 10968, None),
    "mouse.png": (26, 26, "rgb", 729, None),
    "black.png": (32, 32, "rgb", 156, None),
    "bord_corner.png": (5, 5, "rgb", 185, None),
    "bord_line.png": (5, 5, "rgb", 174, None),
    "board.png": (1024, 768, "rgb", 157663, None),
    "board2_1.png": (1024, 254, "rgb", 55035, None),
    "board2_2.png": (122, 516, "rgb", 21028, None),
    "splitter.png": (780, 10, "rgb", 268, None),
    "floor.png": (52, 67, "rgb", 339, None),
    "flash.png": (32, 32, "rgb", 200, None),
    "blast.png": (69, 74, "rgba", 11875, None),
    "targ_1.png": (52, 52, "rgb", 1986, None),
    "targ_2.png": (50, 52, "rgb", 1826, None),
    "slime.png": (84, 208, "rgb", 16652, None),
    "tile_door.png": (156, 208, "rgb", 6734, None),
    "tile_door1.png": (156, 208, "rgb", 6734, None),
    "tile_door2.png": (52, 208, "rgb", 2048, None),
    "tile_door3.png": (156, 208, "rgb", 14042, None),
    "tile_door4.png": (52, 208, "rgb", 3119, None),
    "mm_back.png": (96, 96, "rgb", 964, None),
    "mm_room.png": (20, 20, "rgb", 548, None),
    "mm_you.png": (20, 20, "rgb", 324, None),
    "mm_hori.png": (6, 20, "rgb", 225, None),
    "mm_vert.png": (20, 6, "rgb", 226, None),
    "musti.png": (84, 84, "rgb", 173, None),
    "indicator.png": (24, 24, "rgb", 665, None),
    "bald.png": (38, 38, "rgba", 886, None),
    "bar_st.png": (154, 12, "rgb", 276, None),
    "bar_stx.png": (154, 12, "rgb", 279, None),
    "bar_am.png": (24, 186, "rgb", 388, None),
    "bar_amx.png": (24, 186, "rgb", 342, None),
    "tab.png": (200, 120, "rgb", 934, None),
    "tab2.png": (124, 74, "rgb", 797, None),
    "nametab.png": (376, 57, "rgb", 1027, None),
    "scoretab.png": (376, 73, "rgb", 1134, None),
    "pausetab.png": (164, 64, "rgb", 810, None),
    "face_alien.png": (185, 186, "rgb", 26777, None),
    "viiva.png": (4, 207, "rgb", 300, None),
    "piste.png": (3, 3, "rgb", 156, None),
    "piste2.png": (2, 2, "rgb", 149, None),
    "dot.png": (9, 9, "rgb", 245, None),
    "ekg.png": (72, 372, "rgb", 2334, None),
    "slider_left.png": (422, 275, "rgb", 25141, None),
    "slider_right.png": (421, 275, "rgb", 24325, None),
    "alien_a1.png": (172, 315, "rgb", 18727, None),
    "alien_a2.png": (172, 315, "rgb", 18729, None),
    "hugger_1.png": (243, 38, "rgb", 7052, None),
    "hugger_2.png": (243, 38, "rgb", 6348, None),
    "hugger_3.png": (251, 38, "rgb", 7081, None),
    "hugger_a1.png": (154, 183, "rgb", 16403, None),
    "hugger_c1.png": (243, 38, "rgb", 5919, None),
    "hugger_c2.png": (243, 38, "rgb", 3890, None),
    "queen_a1.png": (365, 410, "rgb", 58037, None),
    "queen_a2.png": (365, 410, "rgb", 57972, None),
    "egg.png": (72, 85, "rgb", 5724, None),
    "pimo.png": (49, 145, "rgb", 7236, None),
    "acid_1.png": (144, 27, "rgb", 3470, None),
}

for i, b in enumerate([28519, 30494, 33149, 31081, 31588, 32539], 1):
    IMAGES["face_%d.png" % i] = (185, 186, "rgb", b, None)
for i, b in enumerate([13105, 12293, 13733], 1):
    IMAGES["alien_%d.png" % i] = (140, 197, "rgb", b, None)
for i, b in enumerate([16681, 11803, 10308, 8668], 1):
    IMAGES["alien_c%d.png" % i] = (202, 197, "rgb", b, None)
for i, b in enumerate([17762, 17568, 16323, 17027], 1):
    IMAGES["alien_d%d.png" % i] = (172, 315, "rgb", b, None)
for i, b in enumerate([16321, 14365, 12469, 5900], 1):
    IMAGES["hugger_d%d.png" % i] = (154, 183, "rgb", b, None)
for i, b in enumerate([35481, 33397, 36732], 1):
    IMAGES["queen_%d.png" % i] = (355, 267, "rgb", b, None)
for i, b in enumerate([56592, 51661, 40118, 28984], 1):
    IMAGES["queen_d%d.png" % i] = (365, 410, "rgb", b, None)
for i, b in enumerate([4677, 3151, 1840], 1):
    IMAGES["egg_c%d.png" % i] = (72, 85, "rgb", b, None)

TILE_BYTES = [3606, 2188, 1311, 866, 1236, 3453, 3314, 3325, 3516, 2177, 3808, 5814, 2141,
              4421, 4054, 4466, 4568, 6143, 5465, 7343, 4029, 1862, 5490, 2148, 2452]
TILE_WIDTH = {12: 156, 13: 156, 19: 156, 20: 156, 23: 156, 17: 104, 18: 104}
for n, b in enumerate(TILE_BYTES, 1):
    IMAGES["tile_%d.png" % n] = (TILE_WIDTH.get(n, 52), 208, "rgb", b, None)

# name -> (sample rate, bits, bytes); mono PCM, 44-byte header
SOUNDS = {
    "tick.wav": (22050, 16, 10022),
    "shoot_1.wav": (22050, 16, 40254),
    "shoot_2.wav": (22050, 16, 41006),
    "shoot_3.wav": (22050, 8, 21258),
    "attack_1.wav": (44100, 16, 90160),
    "attack_2.wav": (22050, 16, 57916),
    "attack_3.wav": (22050, 16, 105674),
    "death_1.wav": (44100, 16, 95116),
    "death_2.wav": (22050, 16, 32300),
    "death_3.wav": (11025, 8, 24190),
    "alert_high_1.wav": (56000, 16, 76722),
    "alert_high_2.wav": (56000, 16, 68364),
    "alert_high_3.wav": (56000, 16, 60006),
    "alert_high_4.wav": (56000, 16, 51648),
    "alert_high_5.wav": (56000, 16, 43290),
    "alert_low.wav": (40000, 16, 42552),
    "pausein.wav": (22050, 16, 53016),
    "pauseout.wav": (22050, 16, 33502),
    "rescue.wav": (22050, 16, 34516),
}

# Images the drawing code tints: drawn in greys.
TINTED = ({"tile_%d.png" % n for n in range(1, 26)} |
          {"tile_door.png", "tile_door1.png", "tile_door2.png", "tile_door3.png",
           "tile_door4.png", "slime.png", "floor.png", "font.png", "font2.png",
           "numbers.png", "mm_room.png", "tab.png", "tab2.png", "bar_st.png",
           "bar_am.png"} |
          {"face_%d.png" % n for n in range(1, 7)} | {"face_alien.png"})

assert len(IMAGES) == 122, len(IMAGES)
assert len(IMAGES) + len(SOUNDS) == 141
