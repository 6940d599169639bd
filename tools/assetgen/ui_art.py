"""The interface and the station walls: launcher, fonts, menus, frames, HUD,
minimap and compass pieces, wall tiles, doors, panels, slime and floor.
generate(out_dir) writes every one of them into out_dir/gfx."""

import numpy as np

import ui_font
import ui_hud
import ui_walls
from ui_base import Writer, rng_for


def generate(out_dir, verbose=False):
    w = Writer(out_dir)

    # launcher
    w.fit("sm_back.png", lambda d: ui_hud.sm_back(rng_for("sm_back"), d))
    w.save("sm_tab.png", ui_hud.sm_tab())
    idx, pal = ui_hud.sm_ticker()
    w.save("sm_ticker.png", idx, pal)
    w.save("startblack.png", np.full((32, 32, 3), (6, 10, 8), np.uint8))

    # fonts
    w.save("font.png", ui_font.large_font())
    w.save("font2.png", ui_font.small_font())
    w.save("numbers.png", ui_font.number_font())

    # menus
    w.fit("backer.png", lambda d: ui_hud.backer(rng_for("backer"), d))
    w.save("mouse.png", ui_hud.mouse_pointer())
    w.save("black.png", np.zeros((32, 32, 3), np.uint8))
    w.save("bord_corner.png", ui_hud.bord_corner())
    w.save("bord_line.png", ui_hud.bord_line())

    # play screen frames
    w.fit("board.png", lambda d: ui_hud.board(rng_for("board"), d))
    w.fit("board2_1.png", lambda d: ui_hud.board2_lower(rng_for("board2_1"), d))
    w.fit("board2_2.png", lambda d: ui_hud.board2_side(rng_for("board2_2"), d))
    w.save("splitter.png", ui_hud.splitter(None, 0))
    w.save("flash.png", np.full((32, 32, 3), 255, np.uint8))
    w.save("targ_1.png", ui_hud.crosshair(52, 52, False))
    w.save("targ_2.png", ui_hud.crosshair(50, 52, True))

    # walls
    w.save("floor.png", ui_walls.floor(None, 0))
    w.fit("slime.png", lambda d: ui_walls.slime(rng_for("slime"), d))
    for n, fn in enumerate(ui_walls.TILES, 1):
        name = "tile_%d" % n
        w.fit(name + ".png", lambda d, fn=fn, name=name: fn(rng_for(name), d))
    door = w.fit("tile_door1.png", lambda d: ui_walls.door_closed(rng_for("tile_door1"), d))
    w.save("tile_door.png", door)
    w.fit("tile_door2.png", lambda d: ui_walls.panel_intact(rng_for("tile_door2"), d))
    w.fit("tile_door3.png", lambda d: ui_walls.door_broken(rng_for("tile_door3"), d))
    w.fit("tile_door4.png", lambda d: ui_walls.panel_destroyed(rng_for("tile_door4"), d))

    # minimap and compass
    w.save("mm_back.png", ui_hud.mm_back())
    w.save("mm_room.png", ui_hud.mm_room())
    w.save("mm_you.png", ui_hud.arrow_left(20, colour=(255, 235, 120)))
    w.save("mm_hori.png", ui_hud.mm_conn(6, 20))
    w.save("mm_vert.png", ui_hud.mm_conn(20, 6))
    w.first_fitting("musti.png", ui_hud.musti_variants())
    w.save("indicator.png", ui_hud.indicator())
    w.save("bald.png", ui_hud.bald())

    # crew panel
    w.save("bar_st.png", ui_hud.bar_fill(154, 12, False))
    w.save("bar_stx.png", ui_hud.bar_trough(154, 12, False))
    w.save("bar_am.png", ui_hud.bar_fill(24, 186, True))
    w.save("bar_amx.png", ui_hud.bar_trough(24, 186, True))
    w.save("tab.png", ui_hud.tab_frame(200, 120, 3))
    w.save("tab2.png", ui_hud.tab_frame(124, 74, 2))
    w.fit("nametab.png", lambda d: ui_hud.lcd_plate(376, 57, rng_for("nametab")))
    w.fit("scoretab.png", lambda d: ui_hud.lcd_plate(376, 73, rng_for("scoretab")))
    w.fit("pausetab.png", lambda d: ui_hud.lcd_plate(164, 64, rng_for("pausetab")))
    w.save("viiva.png", ui_hud.viiva())
    w.save("piste.png", ui_hud.piste())
    w.save("piste2.png", np.full((2, 2, 3), 255, np.uint8))
    w.save("dot.png", ui_hud.dot())
    w.fit("ekg.png", lambda d: ui_hud.ekg())

    # status panel doors
    w.fit("slider_left.png", lambda d: ui_hud.blast_door(422, rng_for("slider_left"), d, False))
    w.fit("slider_right.png", lambda d: ui_hud.blast_door(421, rng_for("slider_right"), d, True))

    if verbose:
        for name, natural, size in w.report:
            print("%-28s %7d / %7d" % (name, natural, size))
    for name, why in w.failures:
        print("DOES NOT FIT:", name, why)
    if w.failures:
        raise SystemExit("some pictures do not fit their byte budgets")
    return w.report


if __name__ == "__main__":
    import os
    import sys
    here = os.path.dirname(os.path.abspath(__file__))
    generate(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data"), True)
