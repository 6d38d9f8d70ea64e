"""Knob strips: a cream three-winged knob with a round cap, turned frame by frame.

The knob's geometry turns with the frame while the light stays put, so the
shading is computed afresh for each angle from a height field.
"""
import math

import numpy as np

from . import raster, shading
from .layout import KNOB_TIP, knob_angle

CREAM = (0.90, 0.855, 0.745)
CAPS = {
    "red": (0.50, 0.055, 0.05),
    "black": (0.075, 0.075, 0.08),
}
GROOVE = (0.22, 0.17, 0.12)
SS = 3  # supersampling of the shading


class KnobShape:
    """Geometry of the knob in its own units (pointer tip at 40)."""

    HUB = 25.0
    WING_BASE = 14.0
    # the pointer wing reaches well past the other two, so the knob's direction reads at a glance
    SHORT_REACH, SHORT_TIP = 29.0, 9.0
    LONG_REACH, LONG_TIP = 40.0, 5.8
    LINE_END = 38.4   # the engraved pointer line runs out almost to the tip
    BLEND = 5.0
    CAP = 16.0

    def __init__(self, u):
        self.u = u  # pixels per unit

    def body(self, lx, ly):
        """Signed distance (pixels) in knob-local coordinates, pointer towards -y."""
        u = self.u
        d = np.hypot(lx, ly) - self.HUB * u
        for deg, reach, tip in ((0, self.LONG_REACH, self.LONG_TIP),
                                (120, self.SHORT_REACH, self.SHORT_TIP),
                                (240, self.SHORT_REACH, self.SHORT_TIP)):
            t = math.radians(deg)
            ax, ay = math.sin(t), -math.cos(t)         # wing direction
            along = lx * ax + ly * ay
            across = lx * ay - ly * ax
            wing = raster.sd_uneven_capsule(across, along, self.WING_BASE * u, tip * u,
                                            (reach - tip) * u)
            d = raster.smin(d, wing, self.BLEND * u)
        return d


def _rotate(x, y, theta_deg):
    t = math.radians(theta_deg)
    c, s = math.cos(t), math.sin(t)
    return x * c + y * s, -x * s + y * c


def render_frame(size, theta, cap):
    """RGBA float frame (size x size) of the knob pointing at theta degrees."""
    u = KNOB_TIP[size] / 40.0
    shape = KnobShape(u)
    half = size / 2.0

    # -- knob surface, supersampled
    X, Y = raster.grid(-half, -half, size, size, SS)
    lx, ly = _rotate(X, Y, theta)
    d = shape.body(lx, ly)
    r = np.hypot(X, Y)
    inside = -d
    height = 3.2 * u * shading.bevel(inside, 3.4 * u)
    height += 2.2 * u * np.clip(1.0 - (r / (40.0 * u)) ** 2, 0, 1)   # gentle dome
    cap_in = shape.CAP * u - r
    cap_cov = np.clip(0.5 + cap_in * SS, 0, 1)
    height += 2.6 * u * shading.bevel(cap_in, 2.0 * u)
    height += 1.4 * u * np.clip(1.0 - (r / (shape.CAP * u)) ** 2, 0, 1) * (cap_in > 0)

    cream = shading.light(height, 1.0 / SS, CREAM, specular=0.22, shininess=24)
    capc = shading.light(height, 1.0 / SS, CAPS[cap], ambient=0.45, specular=0.55, shininess=40)
    # contact shadow of the cap on the wings
    ao = 1.0 - 0.32 * np.exp(-np.maximum(-cap_in, 0) / (1.3 * u))
    cream = cream * ao[..., None]
    # engraved pointer line along the long wing
    groove = raster.sd_segment(lx, ly, 0, -(shape.CAP + 2.5) * u, 0, -shape.LINE_END * u, 0.95 * u)
    gcov = np.clip(0.5 - groove * SS, 0, 1)[..., None]
    cream = cream * (1 - gcov) + np.asarray(GROOVE) * gcov
    colour = cream * (1 - cap_cov[..., None]) + capc * cap_cov[..., None]
    colour = np.clip(colour, 0, 1)

    cov_s = np.clip(0.5 - d * SS, 0, 1)
    cov = raster.downsample(cov_s, SS)
    prem = raster.downsample(colour * cov_s[..., None], SS)

    # -- soft drop shadow, from the shape's distance at 1x, offset downwards
    Xs, Ys = raster.grid(-half, -half, size, size, 1)
    sdx, sdy = 0.6 * u, 2.6 * u
    d1 = shape.body(*_rotate(Xs - sdx, Ys - sdy, theta))
    d2 = shape.body(*_rotate(Xs - 0.3 * u, Ys - 1.0 * u, theta))
    soft = 0.55 * (1.0 - raster.gauss_cdf(d1 / (2.4 * u)))
    contact = 0.35 * (1.0 - raster.gauss_cdf(d2 / (0.9 * u)))
    sh = 1.0 - (1.0 - soft) * (1.0 - contact)
    # fade the shadow out before the frame's edge so it is never cut off
    rs = np.hypot(Xs, Ys)
    sh *= np.clip((half - 0.5 - rs) / (0.09 * size), 0, 1)

    alpha = cov + sh * (1 - cov)
    rgb = np.where(alpha[..., None] > 0, prem / np.maximum(alpha, 1e-6)[..., None], 0)
    return np.dstack([rgb, alpha])


def render_strip(size, frames, cap):
    strip = np.zeros((size * frames, size, 4), np.float32)
    for k in range(frames):
        theta = knob_angle(k / (frames - 1))
        strip[k * size:(k + 1) * size] = render_frame(size, theta, cap)
    return strip
