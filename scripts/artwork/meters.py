"""The two backlit meter faces under the needle displays.

The scales are printed at the angles the needle strip reaches: the needle
value follows the gain-reduction curve p(g), so a mark for g dB sits at the
needle angle of p(g). The "VU" scale above reads the same curve upwards to
+3, the red "G/R" scale below reads the reduction.
"""
import numpy as np

from . import raster, shading
from .layout import NEEDLE_PIVOT, NEEDLES, meter_face, needle_value_angle

FACE_LIGHT = (0.99, 0.91, 0.70)
FACE_EDGE = (0.80, 0.64, 0.40)
PRINT = (0.13, 0.10, 0.08)
RED = (0.78, 0.10, 0.07)
NUM_FONT = raster.COND
BOLD = raster.COND_BOLD

VU_R, GR_R = 74.0, 58.0


def needle_position(g_db):
    """Needle value (0..1) that the processor shows at a steady g dB."""
    v = 10.0 ** ((g_db - 2.15) / 20.0)
    p = (0.000265126 + 0.3941142 * v + 1.47376 * v ** 2 - 2.784559 * v ** 3
         + 3.744436 * v ** 4 - 1.828593 * v ** 5)
    return min(max(p, 0.0), 1.0)


def _angle(g_db):
    return needle_value_angle(needle_position(g_db))


VU_MARKS = [(-20, "-20"), (-10, "-10"), (-7, "-7"), (-5, "-5"), (-3, "-3"), (-2, ""),
            (-1, ""), (0, "0"), (1, ""), (3, "+3")]
GR_MARKS = [(0, "0"), (-1, "1"), (-2, "2"), (-3, "3"), (-6, "6"), (-10, "10"), (-20, "20")]


def _vu_angle(db):
    # +3 lies past the curve's reach: print it at the end of the needle's travel
    return needle_value_angle(1.0) if db >= 3 else _angle(db)


def draw_meter(cv, name):
    """Meter face under the needle display of that name."""
    nx, ny = NEEDLES[name][:2]
    px, py = nx + NEEDLE_PIVOT[0], ny + NEEDLE_PIVOT[1]
    (fx0, fy0, fx1, fy1), bbox = meter_face(name)

    # bezel: a dark raised frame with a hood along the bottom
    bz = lambda X, Y: raster.sd_box(X, Y, *bbox, 5.0)
    cv.shadow(bz, bbox, 0, 2.0, 2.5, 0.7)
    cv.lit(bz, bbox, lambda d, X, Y: 2.6 * shading.bevel(-d, 3.0), (0.085, 0.085, 0.09),
           ss=2, specular=0.3, shininess=20)

    # the backlit face
    face = lambda X, Y: raster.sd_box(X, Y, fx0, fy0, fx1, fy1, 2.0)
    fb = (fx0, fy0, fx1, fy1)

    def glow(X, Y):
        t = np.clip(np.hypot((X - px) / 95.0, (Y - (py - 48)) / 62.0), 0, 1)[..., None] ** 1.6
        return np.asarray(FACE_LIGHT) * (1 - t) + np.asarray(FACE_EDGE) * t

    cv.lit(face, fb, lambda d, X, Y: 0 * d, glow, ss=2, specular=0.0)
    box = (fx0, fy0, fx1, fy1)

    # VU scale: thin arc, red zone from 0 to +3, ticks outwards, numbers above
    a_lo, a_0, a_hi = _vu_angle(-20), _vu_angle(0), _vu_angle(3)
    cv.fill(lambda X, Y: raster.sd_arc(X, Y, px, py, VU_R, a_lo, a_0, 0.45), box, PRINT)
    cv.fill(lambda X, Y: raster.sd_arc(X, Y, px, py, VU_R + 1.6, a_0, a_hi, 1.6), box, RED)
    for db, label in VU_MARKS:
        th = _vu_angle(db)
        r1 = VU_R + (5.5 if label else 3.8)
        x0, y0 = raster.polar(px, py, VU_R - 0.4, th)
        x1, y1 = raster.polar(px, py, r1, th)
        col = RED if db > 0 else PRINT
        cv.fill(lambda X, Y: raster.sd_segment(X, Y, x0, y0, x1, y1, 0.5), box, col)
        if label:
            lx, ly = raster.polar(px, py, VU_R + 10.0, th)
            cv.text(label, NUM_FONT, 6.0, lx, ly, col, group="meter", emboss=0)
    cv.text("VU", BOLD, 9.0, px, py - 64.5, PRINT, tracking=0.6, group="meter", emboss=0)

    # G/R scale: red arc, ticks inwards, numbers inside
    g_lo, g_hi = _angle(-20), _angle(0)
    cv.fill(lambda X, Y: raster.sd_arc(X, Y, px, py, GR_R, g_lo, g_hi, 0.55), box, RED)
    for db, label in GR_MARKS:
        th = _angle(db)
        x0, y0 = raster.polar(px, py, GR_R + 0.4, th)
        x1, y1 = raster.polar(px, py, GR_R - 4.5, th)
        cv.fill(lambda X, Y: raster.sd_segment(X, Y, x0, y0, x1, y1, 0.5), box, RED)
        lx, ly = raster.polar(px, py, GR_R - 9.5, th)
        cv.text(label, NUM_FONT, 5.8, lx, ly, RED, group="meter", emboss=0)
    cv.text("G/R", BOLD, 7.0, px, fy1 - 6.0, RED, tracking=0.5, group="meter", emboss=0)

    # the face sits behind glass: shadow of the bezel on it, and a faint glare
    cv.inner_shadow(face, fb, 0.0, 2.5, 2.6, 0.55)
    glare = lambda X, Y: np.maximum(face(X, Y), (Y - fy0) + (X - fx0) * 0.35 - 30.0)
    cv.fill(glare, fb, (1.0, 1.0, 1.0), 0.06)
