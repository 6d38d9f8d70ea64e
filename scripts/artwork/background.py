"""The 900 x 388 window background: a dark rack panel in two rows of modules.

Every well, lamp hole, display strip and scale is placed from layout.py, the
same numbers the control pictures are drawn with.
"""
import numpy as np

from . import logos, meters, parts, raster, scales
from .canvas import Canvas
from .layout import (BUTTON_FACE, BUTTONS, HEIGHT, KNOBS, LAMP_RADIUS, MODULE_SCREW_RADIUS, MODULES,
                     NEEDLES, OVERSAMPLING_BOX, PLATES, PRESET_BOX, SWITCHES, WIDTH, module_screws)

PANEL_TOP, PANEL_BOTTOM = (0.125, 0.13, 0.14), (0.09, 0.095, 0.1)
EAR_TOP, EAR_BOTTOM = (0.2, 0.205, 0.215), (0.15, 0.155, 0.165)
INK = scales.INK
CAPTION = raster.COND_BOLD

EAR_W = 34
EAR_SLOTS_Y = (32.0, HEIGHT - 32.0)
SECTION_LINES = (357.0, 473.5, 592.0, 709.5)


def _brushed(h, w, seed):
    """Horizontal brushed-metal streaks plus a fine grain, zero mean."""
    rng = np.random.default_rng(seed)
    n = rng.standard_normal((h, w + 240)).astype(np.float32)
    streak = n
    for _ in range(3):                      # repeated box blur along x
        c = np.cumsum(streak, axis=1)
        streak = (c[:, 40:] - c[:, :-40]) / 40.0
    streak = streak[:, :w]
    streak /= streak.std()
    grain = rng.standard_normal((h, w)).astype(np.float32)
    return 0.55 * streak + 0.45 * grain


def _ears():
    """(x0, x1, slot centre x) of the left and right rack ears."""
    return [(0, EAR_W, EAR_W / 2), (WIDTH - EAR_W, WIDTH, WIDTH - EAR_W / 2)]


def _panel(cv):
    cv.img[...] = raster.vgrad(HEIGHT, WIDTH, 0, HEIGHT, PANEL_TOP, PANEL_BOTTOM)
    # rack ears, slightly lighter, with a seam to the panel and oblong slots
    for x0, x1, cx in _ears():
        cv.img[:, x0:x1] = raster.vgrad(HEIGHT, x1 - x0, 0, HEIGHT, EAR_TOP, EAR_BOTTOM)
        seam = x1 if x0 == 0 else x0
        cv.fill(lambda X, Y, s=seam: np.abs(X - s) - 0.5, (seam - 2, 0, seam + 2, HEIGHT), (0, 0, 0), 0.6)
        cv.fill(lambda X, Y, s=seam: np.abs(X - s - 1.0) - 0.4, (seam - 2, 0, seam + 3, HEIGHT),
                (0.4, 0.4, 0.42), 0.25)
        for cy in EAR_SLOTS_Y:
            slot = lambda X, Y, cy=cy, cx=cx: raster.sd_box(X, Y, cx - 9, cy - 5.5, cx + 9, cy + 5.5, 5.5)
            cv.fill(slot, (cx - 10, cy - 7, cx + 10, cy + 7), (0.02, 0.02, 0.02))
            cv.inner_shadow(slot, (cx - 10, cy - 7, cx + 10, cy + 7), 0.5, 1.5, 1.5, 0.8)
    for box in MODULES.values():
        parts.module(cv, *box)


def _screws(cv):
    k = 0
    for x0, _, cx in _ears():
        for cy in EAR_SLOTS_Y:
            parts.screw(cv, cx + (2 if x0 == 0 else -2), cy, 5.0, seed=k)
            k += 1
    for sx, sy in module_screws():
        parts.screw(cv, sx, sy, MODULE_SCREW_RADIUS, seed=k)
        k += 1


def _texture(cv):
    tex = _brushed(HEIGHT, WIDTH, 20240611)
    cv.img *= (1.0 + 0.03 * tex)[..., None]


def _caption(cv, text, x, y, size=8.0, anchor="mm", colour=INK, group="panel"):
    return cv.text(text, CAPTION, size, x, y, colour, anchor=anchor, tracking=0.9, group=group)


def _presets(cv):
    x, y, w, h = PRESET_BOX
    _caption(cv, "PRESETS", x + w / 2, 40.0, 8.6)
    # dark display strip under the preset box, lit faintly from its top edge
    parts.recess(cv, x - 2, y - 2, x + w + 2, y + h + 2, (0.075, 0.09, 0.095), (0.045, 0.055, 0.06))
    # four small square buttons under the preset buttons' faces
    fw, fh = BUTTON_FACE
    for _, (bx, by) in BUTTONS.values():
        parts.square_well(cv, bx - 1.0, by - 1.0, bx + fw + 1.0, by + fh + 1.0, 4.0)
    logos.product_logo(cv, x + w / 2, 146.0)


def _meters(cv):
    for name in NEEDLES:
        meters.draw_meter(cv, name)
    left = NEEDLES["left"][0] + NEEDLES["left"][2]
    right = NEEDLES["right"][0]
    mid = (left + right) / 2.0
    logos.maker_logo(cv, mid, 46.0)
    _switch_holes(cv, "autogain")
    sw = SWITCHES["autogain"]
    _caption(cv, "AUTO GAIN", sw["origin"][0] + sw["face"][0] / 2, 156.0, 7.6)


def _switch_holes(cv, name):
    sw = SWITCHES[name]
    ox, oy = sw["origin"]
    lx, ly = sw["lamp"]
    parts.lamp_hole(cv, ox + lx, oy + ly, LAMP_RADIUS)
    bx, by, side = sw["button"]
    parts.square_well(cv, ox + bx - 1.6, oy + by - 1.6, ox + bx + side + 1.6, oy + by + side + 1.6, 3.6)


def _tools(cv):
    x, y, w, h = OVERSAMPLING_BOX
    _caption(cv, "OVERSAMPLING", x - 7, y + h / 2, 7.6, anchor="rm")
    parts.recess(cv, x - 2, y - 2, x + w + 2, y + h + 2, (0.035, 0.038, 0.042), (0.035, 0.038, 0.042))
    # side-chain plate: caption, lamp, button, ON/OFF
    sw = SWITCHES["sidechain"]
    ox, oy = sw["origin"]
    fw, fh = sw["face"]
    px0, _, px1, _ = PLATES["sidechain"]
    parts.plate(cv, *PLATES["sidechain"])
    cv.text("SIDECHAIN", CAPTION, 7.6, (px0 + ox) / 2.0 + 1, oy + fh / 2, INK, tracking=0.7, group="sidechain")
    _switch_holes(cv, "sidechain")
    cv.text("ON/OFF", CAPTION, 7.2, (ox + fw + px1) / 2.0, oy + fh / 2, INK, tracking=0.7, group="sidechain")
    scales.draw_knob_scale(cv, "freq")
    scales.draw_knob_scale(cv, "lift")


def _character(cv):
    sw = SWITCHES["transx"]
    ox, oy = sw["origin"]
    fw, fh = sw["face"]
    parts.plate(cv, *PLATES["transx"])
    _switch_holes(cv, "transx")
    cv.text("TRANSX", CAPTION, 7.8, ox + fw + 24, oy + fh / 2, INK, tracking=0.8, group="transx")
    logos.wave_icon(cv, 192.0, oy + fh / 2, 22.0, 11.0)
    scales.draw_knob_scale(cv, "mix")
    scales.draw_knob_scale(cv, "input")


def _dynamics(cv):
    x0, y0, x1, y1 = MODULES["dynamics"]
    # short engraved lines between the sections, clear of the scale labels
    for sx in SECTION_LINES:
        for gy0, gy1 in ((y0 + 10, y0 + 26), (y1 - 38, y1 - 10)):
            groove = lambda X, Y, sx=sx, a=gy0, b=gy1: raster.sd_box(X, Y, sx - 0.5, a, sx + 0.5, b, 0.5)
            cv.fill(groove, (sx - 2, gy0 - 2, sx + 2, gy1 + 2), (0.02, 0.02, 0.02), 0.8)
            cv.fill(lambda X, Y, g=groove: g(X - 1.0, Y), (sx - 1, gy0 - 2, sx + 3, gy1 + 2),
                    (0.45, 0.45, 0.46), 0.25)
    for name in ("threshold", "ratio", "attack", "release", "makeup"):
        scales.draw_knob_scale(cv, name)


def render():
    """Background as float RGB (HEIGHT, WIDTH, 3) and the placed texts."""
    cv = Canvas(WIDTH, HEIGHT)
    _panel(cv)
    _texture(cv)
    _screws(cv)
    _presets(cv)
    _meters(cv)
    _tools(cv)
    _character(cv)
    _dynamics(cv)
    assert set(KNOBS) == set(scales.SCALES)
    return np.clip(cv.img, 0, 1), cv.texts
