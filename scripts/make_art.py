#!/usr/bin/env python3
"""Builds the game's sprite sheets from the SVG sources in game/assets/art/src/.

For every atlas it lays the sprites out on one sheet, rasterises the sheet with rsvg-convert and
writes game/assets/art/<atlas>.png and <atlas>.json (the sprite atlas format: rects in pixels
from the image's bottom left, pivots as fractions of the rect).

The sources keep each sprite as a group in <defs>, id = sprite name. The gun and effect sources
are drawn in world units with y up (each group flips y), every gun part in the frame's local
space, so the parts line up by construction: a sprite's rectangle in that space follows from
its size, its pivot and where the pivot sits. The UI source is drawn in pixels, y down, each
sprite with its top left at the origin. The visible part of a source file is only an assembled
view for editing; the sheets take nothing but the groups.

Each sprite is drawn 2 px beyond its rect on the sheet (into the gap between sprites), so that
filtering at a sprite's edge samples the drawing's own continuation instead of empty sheet. A
sheet drawn smaller than its pixels (the long guns' at rest) is mipmapped by the renderer: it is
laid out on a sheet whose sides are powers of two (what GL ES 2 and WebGL 1 mipmap) with 8 px of
bleed, gap and margin, so that the smaller levels of one sprite take little of its neighbours.

    python3 scripts/make_art.py                    # rebuild every atlas
    python3 scripts/make_art.py --preview /tmp/x   # also compose previews from the built sheets

The gun sheets get a normal map beside them (<atlas>_normals.png, named by the atlas's "normals"):
the shape of each part's surface, made by scripts/art/normals.py from the part's drawing, its hint
in SURFACES below and its optional companion groups in the source, NAME.height (greys as height,
black a recess, white raised) and NAME.shine (greys as shininess).
"""
import argparse
import base64
import json
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib
from pathlib import Path


def numpy_python():
    """The normal maps need numpy (Debian's python3-numpy). Where the Python running this lacks it
    (another Python earlier on PATH), the script runs again under the next python3 on PATH that
    has it."""
    try:
        import numpy  # noqa: F401
        return
    except ImportError:
        pass
    import os
    here = os.path.realpath(sys.executable)
    for folder in os.environ.get("PATH", "").split(os.pathsep):
        candidate = os.path.join(folder, "python3")
        if not os.access(candidate, os.X_OK) or os.path.realpath(candidate) == here:
            continue
        if subprocess.run([candidate, "-c", "import numpy"], capture_output=True).returncode == 0:
            os.execv(candidate, [candidate] + sys.argv)
    raise SystemExit("make_art: numpy not found for any python3 on PATH; run scripts/setup (python3-numpy)")


numpy_python()
import numpy as np  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parent / "art"))
from normals import FLAT, Hint, read_png, shade, sprite_surface, write_png  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
ART = ROOT / "game" / "assets" / "art"
SRC = ART / "src"

SVG_NS = "http://www.w3.org/2000/svg"
XLINK_NS = "http://www.w3.org/1999/xlink"
ET.register_namespace("", SVG_NS)
ET.register_namespace("xlink", XLINK_NS)

# px drawn beyond each rect, and as much of nothing between two sprites' bleeds and between a
# bleed and the sheet's edge
BLEED = 2
MIP_BLEED = 8  # the same on a mipmapped sheet
MAX_SIDE = 4096  # px: no sheet is larger either way (what phones' GPUs take)


class Sprite:
    """A sprite of `size` (source units) whose pivot (fractions) sits at `at` in the source.

    `density` below 1 rasterises it with fewer pixels than its atlas's density gives: only for
    images drawn at their layout's size whatever the sprite's pixels (the UI's, and the guns'
    menu pictures, which the menu's sheet is cut from). A `plain` sprite is drawn without the
    source's fine detail (its elements of class "detail": wood grain, stippling, bevel lines,
    screws), too fine to show at a menu picture's size, where it would only make the sheet larger."""

    def __init__(self, name, size, pivot=(0.5, 0.5), at=(0.0, 0.0), density=1.0, plain=False):
        self.name = name
        self.size = size
        self.pivot = pivot
        self.at = at
        self.density = density
        self.plain = plain

    def source_box(self, y_up):
        """The sprite's rectangle in the source's SVG user space: x, y (top), width, height."""
        w, h = self.size
        if not y_up:
            return (0.0, 0.0, w, h)
        left = self.at[0] - self.pivot[0] * w
        top = self.at[1] + (1 - self.pivot[1]) * h
        return (left, -top, w, h)


class Atlas:
    def __init__(self, name, ppu, sprites, y_up=True, source=None, mipmapped=False):
        self.name = name
        self.ppu = ppu
        self.sprites = sprites
        self.y_up = y_up
        self.source = source or name  # the SVG in src/ holding the sprites' groups
        self.mipmapped = mipmapped  # a power-of-two sheet with wide bleeds (module docstring)

    @property
    def bleed(self):
        return MIP_BLEED if self.mipmapped else BLEED


MENU_PPU = 200  # px a unit of the guns' pictures in the menu


def menu_picture(ppu):
    """The gun's picture for the menu, on a sheet of `ppu` px a unit: drawn at MENU_PPU."""
    return Sprite("icon", (1.8, 0.9), density=MENU_PPU / ppu, plain=True)


def frame_pivot(height, below):
    """Pivot fraction for a frame sprite that reaches `below` units under the frame's centre."""
    return (0.5, below / height)


# Sizes, pivots and attachment points are the art contract's, with two departures that keep
# every attachment point where it was: the frames reach further down (1.625 and 1.5 high rather
# than 1.25 and 1.2) so that the trigger guard can enclose the trigger, and the revolver's barrel
# is 0.52 high rather than 0.34, reaching higher, so that it can be as thick as a real one and
# carry a rib, its bore still on y 0.30 where the muzzle flash comes out.
# The two revolvers' parts are rasterised at 400 px a unit: their zoomed views show a unit at 630
# (six-shot) to 760 (snub) px on a 2400x1080 screen. The other guns' parts are rasterised at about
# the size their zoomed views show them on a 2400x1080 screen (the densest of the phones' zoomed
# views but the widest): 600 to 700 px a unit, so that a texel is drawn at most 1.2 px wide (1.24
# for the hunting revolver, whose parts would not fit a 2048 px sheet any denser;
# `TheZoomedGunsShowTheirArtSharp` in tests/controls prints the figures). At rest they show a unit
# at 135 to 420 px, so their sheets are mipmapped. Their menu pictures keep 200 px a unit: the
# menu's sheet is cut from these at the pictures' own pixels, and what the menu loads must not grow.
ATLASES = [
    Atlas("revolver", 400, [
        Sprite("rev_frame", (2.8, 1.625), frame_pivot(1.625, 1.0)),
        Sprite("rev_barrel", (1.6, 0.52), (0.0, 0.24 / 0.52), (1.40, 0.30)),
        Sprite("rev_grip", (1.05, 1.7), (0.75, 0.95), (-0.90, -0.35)),
        Sprite("rev_cylinder_0", (1.0, 0.78), (0.5, 0.5), (0.20, 0.12)),
        Sprite("rev_cylinder_1", (1.0, 0.78), (0.5, 0.5), (0.20, 0.12)),
        Sprite("rev_cylinder_2", (1.0, 0.78), (0.5, 0.5), (0.20, 0.12)),
        Sprite("rev_trigger", (0.30, 0.55), (0.5, 1.0), (-0.25, -0.30)),
        Sprite("rev_hammer", (0.50, 0.55), (0.6, 0.15), (-0.95, 0.30)),
        Sprite("rev_face", (0.36, 0.80), (0.5, 0.5), (-0.29, 0.12)),
        Sprite("rev_head", (0.11, 0.23)),
    ]),
    Atlas("snub", 400, [
        Sprite("snub_frame", (2.4, 1.5), frame_pivot(1.5, 0.9)),
        Sprite("snub_barrel", (0.9, 0.42), (0.0, 0.5), (1.20, 0.30)),
        Sprite("snub_grip", (0.95, 1.5), (0.75, 0.95), (-0.75, -0.30)),
        Sprite("snub_cylinder_0", (0.95, 0.80), (0.5, 0.5), (0.15, 0.10)),
        Sprite("snub_cylinder_1", (0.95, 0.80), (0.5, 0.5), (0.15, 0.10)),
        Sprite("snub_cylinder_2", (0.95, 0.80), (0.5, 0.5), (0.15, 0.10)),
        Sprite("snub_trigger", (0.28, 0.45), (0.5, 0.5), (-0.20, -0.50)),
        Sprite("snub_face", (0.36, 0.80), (0.5, 0.5), (-0.31, 0.10)),
        Sprite("snub_head", (0.11, 0.23)),
    ]),
    # Each gun's shadow on the wall and the light its shot throws on it: soft, so 50 px a unit
    # serves.
    Atlas("revolver_fx", 50, [
        Sprite("rev_shadow", (5.4, 3.4), (0.5, 0.5), (0.6, -0.5)),
        Sprite("rev_lit", (5.4, 3.4), (0.5, 0.5), (0.6, -0.5)),
    ], source="revolver"),
    Atlas("snub_fx", 50, [
        Sprite("snub_shadow", (4.2, 3.0), (0.5, 0.5), (0.3, -0.5)),
        Sprite("snub_lit", (4.2, 3.0), (0.5, 0.5), (0.3, -0.5)),
    ], source="snub"),
    Atlas("effects", 200, [
        Sprite("flash", (2.0, 1.3), (0.3, 0.5)),
        Sprite("smoke", (0.7, 0.7)),
        Sprite("shell", (0.5, 0.215)),
        Sprite("round", (0.20, 0.55)),
    ]),
    # The guns of the other weapons and gadgets, each on its own sheet with its menu icon.
    Atlas("launcher", 600, [
        Sprite("gl_receiver", (2.24, 1.3), (1.62 / 2.24, 0.6)),
        Sprite("gl_barrel", (2.4, 0.6), (0.0, 0.5)),
        Sprite("gl_trigger", (0.2, 0.35), (0.5, 1.0)),
        Sprite("gl_grenade", (0.62, 0.32)),
        Sprite("gl_tray", (1.34, 0.56)),
        Sprite("gl_hint", (0.68, 0.26)),
        menu_picture(600),
    ], mipmapped=True),
    # The launcher's explosion and the puff of its shot: soft, shown at up to 2.5 units across
    # while the camera looks up, so 250 px a unit serves.
    Atlas("launcher_fx", 250, [
        Sprite("gl_fire_0", (1.0, 1.0)),
        Sprite("gl_fire_1", (1.0, 1.0)),
        Sprite("gl_smoke", (1.0, 1.0)),
        Sprite("gl_glow", (1.0, 1.0)),
        Sprite("gl_spark", (0.16, 0.16)),
    ], source="launcher"),
    Atlas("two_barrel", 600, [
        Sprite("tb_stock", (2.8, 0.9), (2.4 / 2.8, 0.6 / 0.9)),
        Sprite("tb_barrels", (3.08, 0.72), (0.58 / 3.08, 0.36 / 0.72)),
        Sprite("tb_hull", (0.72, 0.2), (0.14 / 0.72, 0.5)),
        Sprite("tb_crimp", (0.1, 0.17)),
        menu_picture(600),
    ], mipmapped=True),
    Atlas("carbine", 600, [
        Sprite("cb_stock", (2.3, 0.7), (2.28 / 2.3, 0.58 / 0.7)),
        Sprite("cb_receiver", (1.14, 0.4), (0.52 / 1.14, 0.22 / 0.4)),
        Sprite("cb_barrel", (2.84, 0.38), (0.02 / 2.84, 0.24 / 0.38)),
        Sprite("cb_lever", (0.7, 0.3), (0.6 / 0.7, 0.24 / 0.3)),
        Sprite("cb_hammer", (0.24, 0.28), (0.16 / 0.24, 0.04 / 0.28)),
        Sprite("cb_trigger", (0.1, 0.2), (0.05 / 0.1, 0.18 / 0.2)),
        Sprite("cb_gate", (0.34, 0.14), (0.32 / 0.34, 0.5)),
        Sprite("cb_light", (0.62, 0.24), (0.32 / 0.62, 0.12 / 0.24)),
        Sprite("cb_beam", (2.4, 1.2), (0.0, 0.5)),
        Sprite("cb_led", (0.1, 0.1)),
        menu_picture(600),
    ], mipmapped=True),
    Atlas("hunter", 600, [
        Sprite("hr_frame", (1.5, 1.04), (0.82 / 1.5, 0.68 / 1.04)),
        Sprite("hr_barrel", (2.34, 0.56), (0.02 / 2.34, 0.28 / 0.56)),
        Sprite("hr_grip", (0.8, 1.36), (0.54 / 0.8, 1.04 / 1.36)),
        Sprite("hr_cylinder_0", (0.88, 0.7)),
        Sprite("hr_cylinder_1", (0.88, 0.7)),
        Sprite("hr_cylinder_2", (0.88, 0.7)),
        Sprite("hr_hammer", (0.36, 0.4), (0.26 / 0.36, 0.06 / 0.4)),
        Sprite("hr_trigger", (0.16, 0.34), (0.08 / 0.16, 0.32 / 0.34)),
        Sprite("hr_stock", (1.74, 0.86), (1.66 / 1.74, 0.7 / 0.86)),
        Sprite("hr_latch", (0.16, 0.16)),
        Sprite("hr_face", (0.32, 0.70)),
        Sprite("hr_head", (0.10, 0.20)),
        menu_picture(600),
    ], mipmapped=True),
    # The self-loading pistol and the pump-action shotgun: every part centred on its place in the
    # frame's space (the hammer and triggers on their pins).
    Atlas("pistol", 600, [
        Sprite("pt_frame", (2.76, 1.72), (0.5, 0.5), (-0.02, -0.76)),
        Sprite("pt_slide", (2.62, 0.46), (0.5, 0.5), (0.15, 0.23)),
        Sprite("pt_barrel", (1.9, 0.26), (0.5, 0.5), (0.47, 0.21)),
        Sprite("pt_hammer", (0.3, 0.42), (0.2 / 0.3, 0.08 / 0.42), (-1.12, 0.08)),
        Sprite("pt_trigger", (0.14, 0.3), (0.06 / 0.14, 0.28 / 0.3), (-0.02, -0.2)),
        Sprite("pt_magazine", (0.66, 1.46), (0.5, 0.5), (-0.97, -0.93)),
        Sprite("pt_case", (0.22, 0.12)),
        menu_picture(600),
    ], mipmapped=True),
    Atlas("pump", 700, [
        Sprite("sg_stock", (2.2, 0.94), (0.5, 0.5), (-1.54, -0.29)),
        Sprite("sg_receiver", (1.3, 0.77), (0.5, 0.5), (0.13, -0.165)),
        Sprite("sg_trigger", (0.13, 0.28), (0.06 / 0.13, 0.26 / 0.28), (-0.12, -0.22)),
        Sprite("sg_barrel", (2.76, 0.24), (0.5, 0.5), (2.06, 0.12)),
        Sprite("sg_tube", (2.38, 0.24), (0.5, 0.5), (1.87, -0.08)),
        Sprite("sg_pump", (1.08, 0.32), (0.5, 0.5), (1.4, -0.1)),
        Sprite("sg_shell", (0.54, 0.18)),
        menu_picture(700),
    ], mipmapped=True),
    # The background has a sheet of its own at 50 px a unit: it is the
    # largest texture by far, its soft wall loses little at 50 px a unit, and it is opaque all
    # over, so it is drawn without blending. It reaches from the world origin as far as the
    # fitted gun views do on phones from 4:3 to 21:9 in either orientation.
    Atlas("backdrop", 50, [Sprite("bg", (14.6, 15.9), (0.5, 7.6 / 15.9))], source="effects"),
    # The controls come on three sheets, each loaded when first shown: what the gun scenes show
    # all the time, their options menu, and the first scene's buttons.
    Atlas("hud", 1, [
        Sprite("btn_fire", (320, 320)),
        Sprite("btn_reload", (220, 220)),
        Sprite("btn_zoom", (220, 220)),
        Sprite("btn_options", (160, 160)),
        Sprite("btn_back", (160, 160)),
        Sprite("btn_share", (160, 160)),
        Sprite("btn_cue", (280, 280)),
        Sprite("icon_round", (48, 90)),
    ], y_up=False, source="ui"),
    Atlas("options", 1, [
        Sprite("panel", (800, 1100), density=0.5),
        Sprite("toggle_box", (90, 90)),
        Sprite("toggle_check", (90, 90)),
        Sprite("slider_track", (600, 40)),
        Sprite("slider_handle", (80, 80)),
    ], y_up=False, source="ui"),
    Atlas("title", 1, [Sprite("menu_button", (800, 200))], y_up=False, source="ui"),
    # The main menu and the customisation: the menu's images, and the pieces the gun scenes add.
    Atlas("menu", 1, [
        Sprite("panel", (900, 1100), density=0.5),
        Sprite("entry", (960, 230), density=0.5),
        Sprite("button", (400, 160)),
        Sprite("shade", (16, 16)),
        Sprite("scroll_track", (24, 400)),
        Sprite("scroll_handle", (24, 120)),
        Sprite("rail_ui", (160, 36)),
        Sprite("btn_rate", (160, 160)),
        Sprite("btn_more", (160, 160)),
        Sprite("btn_info", (160, 160)),
        Sprite("icon_revolver", (400, 200)),
        Sprite("icon_snub", (320, 200)),
    ] + [Sprite(f"plate_{i}", (72, 160)) for i in range(4)]
      + [Sprite(f"swatch_{i}", (120, 120)) for i in range(4)]
      + [Sprite(f"sight_ui_{i}", (26, 34)) for i in range(3)], y_up=False),
    Atlas("custom", 200, [Sprite(f"plate_{i}", (0.35, 0.8)) for i in range(4)] + [
        Sprite("rail", (1.05, 0.12)),
        Sprite("sight_0", (0.15, 0.25)),
        Sprite("sight_1", (0.2, 0.25)),
        Sprite("sight_2", (0.15, 0.25)),
    ]),
    # The long guns' customisation: the finished inlay a gun scene lays on a stock or receiver,
    # and the menu's swatches of the same finishes.
    Atlas("custom_long", 200, [Sprite(f"panel_{i}", (0.9, 0.3)) for i in range(4)]
          + [Sprite(f"swatch_{i}", (0.6, 0.6)) for i in range(4)]),
]


# What each gun part's surface is, for its normal map (scripts/art/normals.py): a plate with
# rounded edges unless `round` names the axis it is round across (`bands`: where its tubes lie
# across that axis, in source units), its material's shininess, how much of its drawing's fine
# detail is pressed in. Atlases without an entry get no normal map; sprites without one on a
# sheet that has it (effects, menu icons) are flat there.
STEEL, WOOD = Hint("steel"), Hint("wood", bevel=0.05, grain=1.0)


def revolver_parts(prefix, tube, rod, cylinder, grip, stub=None, hammer=True):
    """A revolver's parts: `tube`, `rod`, `cylinder`: where the barrel, the ejector rod and the
    cylinder lie across y; `stub`: where the frame's own front of the barrel lies along x."""
    stub = (tube + stub,) if stub else ()
    parts = {f"{prefix}_frame": Hint("steel", bevel=0.03, round="y" if stub else "", bands=stub),
            f"{prefix}_barrel": Hint("steel", round="y", bands=(tube, rod) if rod else (tube,)),
            f"{prefix}_grip": grip,
            **{f"{prefix}_cylinder_{k}": Hint("steel", round="y", bands=(cylinder,)) for k in range(3)},
            f"{prefix}_trigger": STEEL, f"{prefix}_hammer": STEEL,
            f"{prefix}_face": Hint("steel", bevel=0.03, grain=1.0),
            f"{prefix}_head": Hint("brass", bevel=0.02)}
    if not hammer:
        del parts[f"{prefix}_hammer"]
    return parts


SURFACES = {
    "revolver": revolver_parts("rev", (0.145, 0.455), (0.08, 0.14), (-0.262, 0.502),
                               Hint("wood", bevel=0.06, grain=1.0), stub=(0.96, 1.46)),
    "snub": revolver_parts("snub", (0.105, 0.445), None, (-0.292, 0.492),
                           Hint("rubber", bevel=0.06, grain=1.0), stub=(0.93, 1.26),
                           hammer=False),
    "hunter": {**revolver_parts("hr", (-0.14, 0.14), None, (-0.38, 0.38), WOOD),
               "hr_barrel": Hint("steel", round="y"), "hr_stock": STEEL, "hr_latch": STEEL},
    "launcher": {"gl_receiver": Hint("steel", bevel=0.03),
                 "gl_barrel": Hint("steel", round="y", bands=((-0.17, 0.19, 0.0, 2.18),
                                                              (-0.21, 0.23, 2.18, 2.38))),
                 "gl_trigger": STEEL, "gl_grenade": Hint("brass", round="y"),
                 "gl_tray": Hint("plastic", bevel=0.04)},
    "two_barrel": {"tb_stock": WOOD, "tb_barrels": Hint("steel", round="y", bands=((0.0, 0.2), (-0.2, 0.0))),
                   "tb_hull": Hint("plastic", round="y"), "tb_crimp": Hint("plastic", round="y")},
    "carbine": {"cb_stock": WOOD, "cb_receiver": Hint("brass", bevel=0.03),
                "cb_barrel": Hint("steel", round="y", bands=((-0.06, 0.07), (-0.155, -0.055))), "cb_lever": STEEL, "cb_hammer": STEEL,
                "cb_trigger": STEEL, "cb_gate": STEEL, "cb_light": Hint("plastic", bevel=0.03)},
    "pistol": {"pt_frame": Hint("steel", bevel=0.03), "pt_slide": Hint("steel", bevel=0.03),
               "pt_barrel": Hint("bright", round="y"), "pt_hammer": STEEL, "pt_trigger": STEEL,
               "pt_magazine": STEEL, "pt_case": Hint("brass", round="y")},
    "pump": {"sg_stock": WOOD, "sg_receiver": Hint("steel", bevel=0.03), "sg_trigger": STEEL,
             "sg_barrel": Hint("steel", round="y"), "sg_tube": Hint("steel", round="y"),
             "sg_pump": Hint("wood", round="y", grain=1.0), "sg_shell": Hint("plastic", round="y")},
    "custom": {**{f"plate_{i}": Hint(m, bevel=0.05, grain=1.0)
                  for i, m in enumerate(("wood", "plastic", "rubber", "steel"))},
               "rail": STEEL, "sight_0": STEEL, "sight_1": STEEL, "sight_2": STEEL},
    "custom_long": {f"panel_{i}": Hint("plastic", bevel=0.02, grain=1.0) for i in range(4)},
}


def px(value, ppu):
    """A length in pixels; the contract's sizes are whole pixels at their atlas's density."""
    p = value * ppu
    if abs(p - round(p)) > 1e-6:
        raise SystemExit(f"make_art: {value} units is not a whole number of pixels at {ppu} px/unit")
    return int(round(p))


def pack(sizes, width, bleed=BLEED, order=None):
    """Skyline packing, tallest first (or in `order`), each rect where its bottom is highest
    (lowest y from the top), then leftmost, in as many rows as it takes: positions (x, y from the
    top) of each rect, and the sheet's height, each rect with `bleed` around it and as much
    between two bleeds and between a bleed and the sheet's edge. A rect is tried at the left end
    of each segment of the skyline, and at its right end too when `order` is given."""
    pad = 1.5 * bleed  # each rect owns this much around it, so that two bleeds keep `bleed` apart
    edge = 2 * bleed - pad  # so that the outermost bleed stays `bleed` from the sheet's edge
    both_ends = order is not None
    if order is None:
        order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0], i))
    skyline = [(edge, width - edge, edge)]  # segments (x0, x1, y of the filled part's bottom)
    placed = [None] * len(sizes)
    bottom = 0
    for i in order:
        w, h = sizes[i][0] + 2 * pad, sizes[i][1] + 2 * pad
        best = None
        starts = [x0 for x0, _, _ in skyline]
        if both_ends:
            starts += [x1 - w for _, x1, _ in skyline if x1 - w >= edge]
        for start in starts:
            if start + w > width - edge + 1e-9:
                continue
            top = max(y for x0, x1, y in skyline if x1 > start and x0 < start + w)
            if best is None or (top + h, start) < (best[1] + h, best[0]):
                best = (start, top)
        if best is None:
            return None, None
        x, y = best
        placed[i] = (int(x + pad), int(y + pad))
        bottom = max(bottom, y + h)
        cut = []
        for x0, x1, sy in skyline:
            if x1 <= x or x0 >= x + w:
                cut.append((x0, x1, sy))
                continue
            if x0 < x:
                cut.append((x0, x, sy))
            if x1 > x + w:
                cut.append((x + w, x1, sy))
        cut.append((x, x + w, y + h))
        skyline = sorted(cut)
    return placed, int(bottom + edge)


def layout(atlas):
    """The smallest sheet (then the squarest) that holds the atlas's sprites: any width and height
    a multiple of 4 px, or powers of two for a mipmapped atlas, at most MAX_SIDE either way."""
    sizes = [(px(s.size[0], atlas.ppu * s.density), px(s.size[1], atlas.ppu * s.density))
             for s in atlas.sprites]
    if atlas.mipmapped:
        widths = [1 << n for n in range(6, MAX_SIDE.bit_length())]
    else:
        widths = range(64, MAX_SIDE + 1, 4)
    # A mipmapped sheet, large and rounded up to powers of two, also tries the sprites widest
    # first and largest first, placed at either end of the skyline's segments.
    orders = [None]
    if atlas.mipmapped:
        n = range(len(sizes))
        orders += [sorted(n, key=lambda i: (-sizes[i][1], -sizes[i][0], i)),
                   sorted(n, key=lambda i: (-sizes[i][0], -sizes[i][1], i)),
                   sorted(n, key=lambda i: (-sizes[i][0] * sizes[i][1], i))]
    best = None
    for width in widths:
        for order in orders:
            placed, height = pack(sizes, width, atlas.bleed, order)
            if placed is None:
                continue
            height = 1 << (height - 1).bit_length() if atlas.mipmapped else -(-height // 4) * 4
            if height > MAX_SIDE:
                continue
            key = (width * height, max(width, height))
            if best is None or key < best[0]:
                best = (key, (width, height, placed))
    if best is None:
        raise SystemExit(f"make_art: the sprites of '{atlas.name}' do not fit a {MAX_SIDE} px sheet")
    return best[1], sizes


def read_source(atlas):
    path = SRC / f"{atlas.source}.svg"
    try:
        tree = ET.parse(path)
    except (OSError, ET.ParseError) as e:
        raise SystemExit(f"make_art: cannot read {path}: {e}")
    defs = tree.getroot().find(f"{{{SVG_NS}}}defs")
    if defs is None:
        raise SystemExit(f"make_art: {path} has no <defs> holding the sprites")
    ids = {el.get("id") for el in defs}
    missing = [s.name for s in atlas.sprites if s.name not in ids]
    if missing:
        raise SystemExit(f"make_art: {path} lacks the sprite groups {', '.join(missing)}")
    return defs


def num(v):
    return f"{v:.6f}".rstrip("0").rstrip(".")


PLAIN = "plain-"  # the prefix of the ids in the copy of a source's defs without its fine detail


def plain_defs(defs):
    """A copy of `defs` without the elements of class "detail", every id and reference to one
    prefixed with PLAIN, so that it can sit beside the original in one sheet."""
    copy = ET.fromstring(ET.tostring(defs))
    for parent in list(copy.iter()):
        for child in list(parent):
            if "detail" in child.get("class", "").split():
                parent.remove(child)
    href = f"{{{XLINK_NS}}}href"
    for el in copy.iter():
        if el.get("id"):
            el.set("id", PLAIN + el.get("id"))
        if el.get(href, "").startswith("#"):
            el.set(href, "#" + PLAIN + el.get(href)[1:])
        for key, value in el.attrib.items():
            if "url(#" in value:
                el.set(key, value.replace("url(#", "url(#" + PLAIN))
    return copy


def sheet_svg(atlas, defs, sheet, sizes, companion=""):
    """The sheet's SVG; with `companion` (".height", ".shine"), each sprite's companion group in
    its place instead (sprites without one left empty)."""
    width, height, placed = sheet
    ids = {el.get("id") for el in defs}
    parts = [f'<svg xmlns="{SVG_NS}" xmlns:xlink="{XLINK_NS}" width="{width}" height="{height}" '
             f'viewBox="0 0 {width} {height}">',
             ET.tostring(defs, encoding="unicode")]
    if any(sprite.plain for sprite in atlas.sprites):
        parts.append(ET.tostring(plain_defs(defs), encoding="unicode"))
    for sprite, (w, h), (x, y) in zip(atlas.sprites, sizes, placed):
        if sprite.name + companion not in ids:
            continue
        bx, by, bw, bh = sprite.source_box(atlas.y_up)
        bleed = atlas.bleed
        b = bleed / (atlas.ppu * sprite.density)  # the bleed in source units
        parts.append(
            f'<svg x="{x - bleed}" y="{y - bleed}" width="{w + 2 * bleed}" height="{h + 2 * bleed}" '
            f'viewBox="{num(bx - b)} {num(by - b)} {num(bw + 2 * b)} {num(bh + 2 * b)}" '
            f'preserveAspectRatio="none"><use xlink:href="#{PLAIN if sprite.plain else ""}'
            f'{sprite.name}{companion}"/></svg>')
    parts.append("</svg>")
    return "\n".join(parts)


def recompress_png(data):
    """The same PNG with its image data deflated at the highest level (smaller, same pixels)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("make_art: rsvg-convert did not produce a PNG")
    chunks, pos, idat = [], 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IDAT":
            idat += body
        else:
            chunks.append((kind, body))
    out = [data[:8]]

    def chunk(kind, body):
        crc = zlib.crc32(kind + body) & 0xFFFFFFFF
        out.append(struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc))

    for kind, body in chunks:
        if kind == b"IEND":
            chunk(b"IDAT", zlib.compress(zlib.decompress(idat), 9))
        chunk(kind, body)
    return b"".join(out)


def rasterise(svg_text, what):
    try:
        result = subprocess.run(["rsvg-convert", "--format", "png"], input=svg_text.encode(),
                                capture_output=True, check=False)
    except FileNotFoundError:
        raise SystemExit("make_art: rsvg-convert not found; run scripts/setup (librsvg2-bin)")
    if result.returncode != 0:
        raise SystemExit(f"make_art: rsvg-convert failed on {what}: {result.stderr.decode().strip()}")
    return result.stdout


def atlas_json(atlas, sheet, sizes, normals=None):
    width, height, placed = sheet
    lines = []
    for sprite, (w, h), (x, y) in zip(atlas.sprites, sizes, placed):
        rect = [x, height - y - h, w, h]
        pivot = ", ".join(num(round(p, 6)) for p in sprite.pivot)
        lines.append(f'  "{sprite.name}": {{"rect": {json.dumps(rect)}, "pivot": [{pivot}]}}')
    beside = f' "normals": "{normals}",' if normals else ""
    return (f'{{"image": "{atlas.name}.png",{beside} "pixelsPerUnit": {atlas.ppu},\n "sprites": {{\n'
            + ",\n".join(lines) + "\n }}\n")


def companion(atlas, defs, sheet, sizes, suffix):
    """The sheet's companion picture (every sprite's NAME<suffix> group in its place) as RGBA
    pixels, or None when no sprite has one."""
    ids = {el.get("id") for el in defs}
    if not any(s.name + suffix in ids for s in atlas.sprites):
        return None
    svg = sheet_svg(atlas, defs, sheet, sizes, suffix)
    return read_png(rasterise(svg, f"{atlas.source}.svg ({suffix[1:]})"))


def texel_bands(sprite, hint, ppu, offset):
    """The hint's bands (source units) as texel indices of the sprite's picture, whose rectangle
    starts `offset` texels in: first and last across the round axis, then along the other."""
    left, top = sprite.source_box(True)[0], -sprite.source_box(True)[1]

    def across_y(lo, hi):
        return int(round((top - hi) * ppu)) + offset, int(round((top - lo) * ppu)) - 1 + offset

    def across_x(lo, hi):
        return int(round((lo - left) * ppu)) + offset, int(round((hi - left) * ppu)) - 1 + offset

    first, second = (across_y, across_x) if hint.round == "y" else (across_x, across_y)
    return [first(*band[:2]) + (second(*band[2:]) if len(band) == 4 else ()) for band in hint.bands]


def build_normals(atlas, defs, sheet, sizes, png):
    """Writes the atlas's normal map and returns its file name, or None for an atlas without one."""
    hints = SURFACES.get(atlas.name)
    path = ART / f"{atlas.name}_normals.png"
    if hints is None:
        path.unlink(missing_ok=True)
        return None
    unknown = sorted(set(hints) - {s.name for s in atlas.sprites})
    if unknown:
        raise SystemExit(f"make_art: SURFACES names sprites that '{atlas.name}' lacks: {', '.join(unknown)}")
    colour = read_png(png)
    relief = companion(atlas, defs, sheet, sizes, ".height")
    gloss = companion(atlas, defs, sheet, sizes, ".shine")
    width, height, placed = sheet
    out = np.empty((height, width, 4), np.uint8)
    out[:] = FLAT
    for sprite, (w, h), (x, y) in zip(atlas.sprites, sizes, placed):
        hint = hints.get(sprite.name)
        if hint is None:
            continue
        keep = int(hint.bevel * atlas.ppu) + 4
        bleed = atlas.bleed
        box = (slice(y - bleed, y + h + bleed), slice(x - bleed, x + w + bleed))

        def cut(image):
            if image is None:
                return None
            return np.pad(image[box], ((keep, keep), (keep, keep), (0, 0)), mode="edge")

        bands = texel_bands(sprite, hint, atlas.ppu, keep + bleed)
        out[box] = sprite_surface(cut(colour), hint, atlas.ppu, keep, cut(relief), cut(gloss), bands)
    path.write_bytes(write_png(out))
    return path.name


def build(atlas):
    defs = read_source(atlas)
    sheet, sizes = layout(atlas)
    png = recompress_png(rasterise(sheet_svg(atlas, defs, sheet, sizes), f"{atlas.source}.svg"))
    (ART / f"{atlas.name}.png").write_bytes(png)
    normals = build_normals(atlas, defs, sheet, sizes, png)
    (ART / f"{atlas.name}.json").write_text(atlas_json(atlas, sheet, sizes, normals))
    return sheet[0], sheet[1], len(png)


# The first scene's pictures of the other sheets' sprites, cut from those sheets once they are
# built (each with its bleed, at its own pixels): the menu fetches this one small sheet instead of
# every gun's. (sheet, sprite there, name here)
CUTOUTS = {
    "menu_pictures": [("launcher", "icon", "icon_launcher"), ("two_barrel", "icon", "icon_two_barrel"),
                      ("carbine", "icon", "icon_carbine"), ("hunter", "icon", "icon_hunter"),
                      ("pistol", "icon", "icon_pistol"), ("pump", "icon", "icon_pump"),
                      ("hud", "btn_reload", "btn_reload")]
    + [("custom_long", f"{kind}_{i}", f"{kind}_{i}") for kind in ("panel", "swatch") for i in range(4)],
}


def build_cutout(name, pieces):
    sheets = {sheet: Sheet(sheet) for sheet, _, _ in pieces}
    sizes = [tuple(sheets[sheet].sprites[sprite]["rect"][2:]) for sheet, sprite, _ in pieces]
    fake = Atlas(name, 1, [Sprite(new, size) for (_, _, new), size in zip(pieces, sizes)], y_up=False)
    sheet = layout(fake)[0]
    width, height, placed = sheet
    parts = [f'<svg xmlns="{SVG_NS}" xmlns:xlink="{XLINK_NS}" width="{width}" height="{height}" '
             f'viewBox="0 0 {width} {height}"><defs>'
             + "".join(sheet_def(s) for s in sheets.values()) + "</defs>"]
    lines = []
    for (src, sprite, new), (w, h), (x, y) in zip(pieces, sizes, placed):
        from_sheet = sheets[src]
        sx, sy, _, _ = from_sheet.sprites[sprite]["rect"]
        top = from_sheet.height - sy - h
        parts.append(f'<svg x="{x - BLEED}" y="{y - BLEED}" width="{w + 2 * BLEED}" '
                     f'height="{h + 2 * BLEED}" viewBox="{sx - BLEED} {top - BLEED} {w + 2 * BLEED} '
                     f'{h + 2 * BLEED}"><use xlink:href="#sheet_{from_sheet.id}"/></svg>')
        pivot = ", ".join(num(round(p, 6)) for p in from_sheet.sprites[sprite]["pivot"])
        lines.append(f'  "{new}": {{"rect": {json.dumps([x, height - y - h, w, h])}, '
                     f'"pivot": [{pivot}]}}')
    parts.append("</svg>")
    png = recompress_png(rasterise("\n".join(parts), name))
    (ART / f"{name}.png").write_bytes(png)
    (ART / f"{name}.json").write_text(f'{{"image": "{name}.png", "pixelsPerUnit": {MENU_PPU},\n "sprites": {{\n'
                                      + ",\n".join(lines) + "\n }}\n")
    return width, height, len(png)


# ---- previews: composed from the built sheets and JSON, the way the game places the sprites ----

class Sheet:
    def __init__(self, name):
        doc = json.loads((ART / f"{name}.json").read_text())
        png = (ART / doc["image"]).read_bytes()
        self.width, self.height = struct.unpack(">II", png[16:24])
        self.ppu = doc["pixelsPerUnit"]
        self.sprites = doc["sprites"]
        self.href = "data:image/png;base64," + base64.b64encode(png).decode()
        self.id = name


def place(sheet, name, pos, angle=0.0, scale=1.0):
    """SVG for sprite `name` with its pivot at world `pos` (y up), turned `angle` degrees about z."""
    x, y, w, h = sheet.sprites[name]["rect"]
    fx, fy = sheet.sprites[name]["pivot"]
    top = sheet.height - y - h
    uw, uh = w / sheet.ppu * scale, h / sheet.ppu * scale
    return (f'<g transform="translate({num(pos[0])} {num(-pos[1])}) rotate({num(-angle)})">'
            f'<svg x="{num(-fx * uw)}" y="{num(-(1 - fy) * uh)}" width="{num(uw)}" '
            f'height="{num(uh)}" viewBox="{x} {top} {w} {h}" preserveAspectRatio="none">'
            f'<use xlink:href="#sheet_{sheet.id}"/></svg></g>')


def sheet_def(sheet):
    return (f'<image id="sheet_{sheet.id}" width="{sheet.width}" height="{sheet.height}" '
            f'xlink:href="{sheet.href}"/>')


GUNS = {
    # parts' object, (sprite, local position, sortingOrder); origin: where the scene puts "parts"
    "revolver": {"origin": (-0.65, 1.0), "prefix": "rev", "rounds": 6,
                 "parts": [("grip", (-0.90, -0.35), 1), ("barrel", (1.40, 0.30), 2),
                           ("trigger", (-0.25, -0.30), 2), ("hammer", (-0.95, 0.30), 2),
                           ("frame", (0.0, 0.0), 3), ("cylinder_0", (0.20, 0.12), 4)],
                 "muzzle": (3.0, 0.30), "reload_drop": 0.70},
    "snub": {"origin": (-0.3, 1.0), "prefix": "snub", "rounds": 5,
             "parts": [("grip", (-0.75, -0.30), 1), ("barrel", (1.20, 0.30), 2),
                       ("trigger", (-0.20, -0.50), 2), ("frame", (0.0, 0.0), 3),
                       ("cylinder_0", (0.15, 0.10), 4)],
             "muzzle": (2.1, 0.30), "reload_drop": 0.70},
}


def gun_parts(gun, pose):
    """(sprite, position, angle, order) of a gun's parts in `pose`: rest, fire or reload."""
    gun_layout = GUNS[gun]
    out = []
    for part, pos, order in gun_layout["parts"]:
        angle, sprite = 0.0, f"{gun_layout['prefix']}_{part}"
        if pose == "fire":
            if part == "trigger" and gun == "revolver":
                angle = -25.0
            elif part == "trigger":
                pos = (pos[0] - 0.18, pos[1])
            elif part == "hammer":
                angle = 35.0
            elif part == "cylinder_0":
                sprite = f"{gun_layout['prefix']}_cylinder_1"
        if pose == "reload" and part == "cylinder_0":
            pos = (pos[0], pos[1] - gun_layout["reload_drop"])
        out.append((sprite, pos, angle, order))
    return sorted(out, key=lambda p: p[3])


def preview_gun(gun, pose, out_dir):
    sheet = Sheet(gun)
    ppu = 200
    x0, y0, x1, y1 = -2.0, -2.1, 3.4, 1.0
    body = [place(sheet, s, p, a) for s, p, a, _ in gun_parts(gun, pose)]
    svg = (f'<svg xmlns="{SVG_NS}" xmlns:xlink="{XLINK_NS}" width="{int((x1 - x0) * ppu)}" '
           f'height="{int((y1 - y0) * ppu)}" viewBox="{x0} {-y1} {x1 - x0} {y1 - y0}">'
           f'<defs>{sheet_def(sheet)}</defs><rect x="{x0}" y="{-y1}" width="{x1 - x0}" '
           f'height="{y1 - y0}" fill="#1c1f24"/>{"".join(body)}</svg>')
    (out_dir / f"{gun}_{pose}.png").write_bytes(rasterise(svg, f"preview {gun} {pose}"))


def preview_scene(gun, pose, out_dir):
    """The phone's view (1080x1920, orthographic size 5) with the background, gun and controls."""
    sheets = {n: Sheet(n) for n in (gun, "effects", "backdrop", "hud")}
    gun_layout = GUNS[gun]
    ox, oy = gun_layout["origin"]
    world = [place(sheets["backdrop"], "bg", (0, 0))]
    for s, p, a, _ in gun_parts(gun, pose):
        world.append(place(sheets[gun], s, (ox + p[0], oy + p[1]), a))
    if pose == "fire":
        mx, my = ox + gun_layout["muzzle"][0], oy + gun_layout["muzzle"][1]
        world.append(place(sheets["effects"], "smoke", (mx + 0.6, my + 0.1), scale=1.4))
        world.append(place(sheets["effects"], "flash", (mx, my)))
        world.append(place(sheets["effects"], "shell", (0.6, -1.2), 40))
    n = gun_layout["rounds"]
    for i in range(n):
        world.append(place(sheets["effects"], "round", (0.3 * (i - (n - 1) / 2), 3.75)))
    ui = sheets["hud"]

    def image(name, x, y, w, h):
        rx, ry, rw, rh = ui.sprites[name]["rect"]
        top = ui.height - ry - rh
        return (f'<svg x="{x}" y="{y}" width="{w}" height="{h}" viewBox="{rx} {top} {rw} {rh}" '
                f'preserveAspectRatio="none"><use xlink:href="#sheet_{ui.id}"/></svg>')

    screen = [image("btn_fire", 740, 1580, 300, 300), image("icon_round", 62, 1560, 48, 90),
              image("btn_reload", 40, 1660, 220, 220), image("btn_zoom", 510, 1640, 200, 200),
              image("btn_options", 900, 30, 150, 150), image("btn_back", 30, 30, 150, 150)]
    svg = (f'<svg xmlns="{SVG_NS}" xmlns:xlink="{XLINK_NS}" width="1080" height="1920" '
           f'viewBox="0 0 1080 1920"><defs>{"".join(sheet_def(s) for s in sheets.values())}</defs>'
           f'<rect width="1080" height="1920" fill="#121214"/>'
           f'<g transform="translate(540 960) scale(192)">{"".join(world)}</g>{"".join(screen)}</svg>')
    (out_dir / f"scene_{gun}_{pose}.png").write_bytes(rasterise(svg, f"scene {gun}"))


def preview_ui(out_dir):
    ui, title, fx = Sheet("options"), Sheet("title"), Sheet("backdrop")
    toggle = ['<rect width="1080" height="1920" fill="#121214"/>',
              f'<g transform="translate(540 960) scale(192)">{place(fx, "bg", (0, 0))}</g>']

    def image(name, x, y, w, h, sheet=ui):
        rx, ry, rw, rh = sheet.sprites[name]["rect"]
        top = sheet.height - ry - rh
        return (f'<svg x="{x}" y="{y}" width="{w}" height="{h}" viewBox="{rx} {top} {rw} {rh}" '
                f'preserveAspectRatio="none"><use xlink:href="#sheet_{sheet.id}"/></svg>')

    toggle.append(image("panel", 130, 280, 820, 1120))
    for i in range(5):
        y = 480 + i * 130
        toggle.append(image("toggle_box", 225, y, 90, 90))
        if i % 2 == 0:
            toggle.append(image("toggle_check", 225, y, 90, 90))
    toggle.append(image("slider_track", 240, 1200, 600, 70))
    toggle.append(image("slider_handle", 480, 1195, 80, 80))
    toggle.append(image("menu_button", 140, 1500, 800, 200, title))
    svg = (f'<svg xmlns="{SVG_NS}" xmlns:xlink="{XLINK_NS}" width="1080" height="1920" '
           f'viewBox="0 0 1080 1920"><defs>{sheet_def(ui)}{sheet_def(title)}{sheet_def(fx)}</defs>'
           f'{"".join(toggle)}</svg>')
    (out_dir / "ui_options.png").write_bytes(rasterise(svg, "ui preview"))


# ---- lit previews: each part shaded from its normal map, lit from the upper left ----

BACKGROUND = (28, 31, 36)
SCENES = ROOT / "game" / "scenes"
GUN_ROOTS = {"launcher": "launcher gun"}  # the object holding each gun's parts, "parts" elsewhere


def over_background(rgba):
    a = rgba[..., 3:4] / 255.0
    out = rgba.copy()
    out[..., :3] = np.rint(rgba[..., :3] * a + np.array(BACKGROUND) * (1 - a)).astype(np.uint8)
    out[..., 3] = 255
    return out


def scene_parts(gun):
    """(atlas, sprite, position, angle, scale) of the sprites under the gun scene's parts that
    show at rest, in draw order: the objects' positions, turns about z and scales composed, as
    the scene file places them. Objects turned out of the screen's plane (the case emitters) and
    inactive ones are left out, with what is under them."""
    path = SCENES / f"{gun}.json"
    if not path.is_file():
        return []
    root = GUN_ROOTS.get(gun, "parts")
    roots = [o for o in json.loads(path.read_text()).get("objects", []) if o.get("name") == root]
    found = []

    def walk(node, pos, angle, scale):
        rot = node.get("rotation", [0, 0, 0])
        if not node.get("active", True) or abs(rot[0]) > 1e-9 or abs(rot[1]) > 1e-9:
            return
        lx, ly = node.get("position", [0, 0, 0])[:2]
        c, s_ = np.cos(np.radians(angle)), np.sin(np.radians(angle))
        pos = (pos[0] + scale * (c * lx - s_ * ly), pos[1] + scale * (s_ * lx + c * ly))
        angle, scale = angle + rot[2], scale * node.get("scale", [1, 1, 1])[0]
        for comp in node.get("components", []):
            image = comp.get("image", "")
            if comp.get("type") == "SpriteRenderer" and image.startswith("game/assets/art/"):
                found.append((comp.get("sortingOrder", 0), len(found), Path(image).stem,
                              comp["sprite"], pos, angle, scale))
        for child in node.get("children", []):
            walk(child, pos, angle, scale)

    for root in roots:
        walk(root, (0.0, 0.0), 0.0, 1.0)
    return [f[2:] for f in sorted(found)]


def turned_normals(encoded, angle):
    """The normal map with every normal turned `angle` degrees about z (a sprite drawn turned)."""
    if abs(angle) < 1e-9:
        return encoded
    n = encoded[..., :3] / 255.0 * 2 - 1
    c, s_ = np.cos(np.radians(angle)), np.sin(np.radians(angle))
    x, y = n[..., 0] * c - n[..., 1] * s_, n[..., 0] * s_ + n[..., 1] * c
    out = encoded.copy()
    out[..., 0] = np.clip(np.rint((0.5 + 0.5 * x) * 255), 0, 255)
    out[..., 1] = np.clip(np.rint((0.5 + 0.5 * y) * 255), 0, 255)
    return out


def preview_lit(name, out_dir):
    """The sheet lit from its normal map, and the gun of that name assembled as its scene places
    its parts: as drawn, lit, and lit in one grey (the normals' shape alone)."""
    doc = json.loads((ART / f"{name}.json").read_text())
    colour = read_png((ART / doc["image"]).read_bytes())
    encoded = read_png((ART / doc["normals"]).read_bytes())
    (out_dir / f"lit_{name}_sheet.png").write_bytes(write_png(over_background(shade(colour, encoded))))
    parts = [p for p in scene_parts(name) if p[1] in SURFACES.get(p[0], {})]
    if not parts:
        return
    # The assembly is drawn three times by rsvg: in colour; from a copy of the normal map carrying
    # the colour's coverage as its alpha (its own alpha is the shininess, not coverage), one copy
    # for each angle a part is turned by; and the shininess as grey.
    sheets, pictures = {}, {}
    for atlas, _, _, angle, _ in parts:
        if (atlas, angle) in sheets:
            continue
        sheet_doc = json.loads((ART / f"{atlas}.json").read_text())
        rgba = read_png((ART / sheet_doc["image"]).read_bytes())
        normal = read_png((ART / sheet_doc["normals"]).read_bytes())
        as_rgb = turned_normals(normal, angle)
        as_rgb[..., 3] = rgba[..., 3]
        as_grey = np.repeat(normal[..., 3:4], 4, axis=-1)
        as_grey[..., 3] = rgba[..., 3]
        sheets[atlas, angle] = (Sheet(atlas), {"colour": rgba, "normals": as_rgb, "shine": as_grey})
    corners = []
    for atlas, sprite, pos, angle, scale in parts:
        sheet = sheets[atlas, angle][0]
        _, _, w, h = sheet.sprites[sprite]["rect"]
        fx, fy = sheet.sprites[sprite]["pivot"]
        uw, uh = w / sheet.ppu * scale, h / sheet.ppu * scale
        c, s_ = np.cos(np.radians(angle)), np.sin(np.radians(angle))
        for cx, cy in ((-fx * uw, -fy * uh), ((1 - fx) * uw, -fy * uh), (-fx * uw, (1 - fy) * uh),
                       ((1 - fx) * uw, (1 - fy) * uh)):
            corners.append((pos[0] + c * cx - s_ * cy, pos[1] + s_ * cx + c * cy))
    x0, y0 = min(x for x, _ in corners) - 0.1, min(y for _, y in corners) - 0.1
    x1, y1 = max(x for x, _ in corners) + 0.1, max(y for _, y in corners) + 0.1
    for kind in ("colour", "normals", "shine"):
        defs, body = [], []
        for (atlas, angle), (sheet, data) in sheets.items():
            copy = Sheet.__new__(Sheet)
            copy.__dict__.update(sheet.__dict__)
            copy.id = f"{atlas}_{kind}_{len(defs)}"
            copy.href = "data:image/png;base64," + base64.b64encode(write_png(data[kind])).decode()
            defs.append(sheet_def(copy))
            sheets[atlas, angle] = (sheet, data)
            data[f"{kind}_sheet"] = copy
        for atlas, sprite, pos, angle, scale in parts:
            body.append(place(sheets[atlas, angle][1][f"{kind}_sheet"], sprite, pos, angle, scale))
        svg = (f'<svg xmlns="{SVG_NS}" xmlns:xlink="{XLINK_NS}" width="{int((x1 - x0) * 200)}" '
               f'height="{int((y1 - y0) * 200)}" viewBox="{num(x0)} {num(-y1)} {num(x1 - x0)} '
               f'{num(y1 - y0)}"><defs>{"".join(defs)}</defs>{"".join(body)}</svg>')
        pictures[kind] = read_png(rasterise(svg, f"lit preview {name}"))
    albedo, rgb = pictures["colour"], pictures["normals"]
    rgb[..., 3] = pictures["shine"][..., 0]
    clay = albedo.copy()
    clay[..., :3] = 150
    views = [albedo, shade(albedo, rgb), shade(clay, rgb)]  # as drawn, lit, and the shape alone
    (out_dir / f"lit_{name}.png").write_bytes(
        write_png(np.concatenate([over_background(v) for v in views], axis=1)))

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--preview", metavar="DIR", type=Path,
                        help="also write preview PNGs of the assembled guns and screens to DIR")
    parser.add_argument("--only", metavar="ATLAS", help="build only this atlas")
    args = parser.parse_args()
    for atlas in ATLASES:
        if args.only and atlas.name != args.only:
            continue
        w, h, size = build(atlas)
        print(f"{atlas.name}.png: {w}x{h}, {size // 1024} KB, {len(atlas.sprites)} sprites")
    for name, pieces in CUTOUTS.items():
        if args.only and name != args.only:
            continue
        w, h, size = build_cutout(name, pieces)
        print(f"{name}.png: {w}x{h}, {size // 1024} KB, {len(pieces)} sprites cut from other sheets")
    if args.preview:
        args.preview.mkdir(parents=True, exist_ok=True)
        for gun in GUNS:
            for pose in ("rest", "fire", "reload"):
                preview_gun(gun, pose, args.preview)
            for pose in ("rest", "fire"):
                preview_scene(gun, pose, args.preview)
        preview_ui(args.preview)
        for name in SURFACES:
            if not args.only or args.only == name:
                preview_lit(name, args.preview)
        print(f"previews in {args.preview}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
