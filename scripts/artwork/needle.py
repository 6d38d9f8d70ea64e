"""Needle strip: a thin dark needle pivoting below the frame, left to right."""
import math

import numpy as np

from . import raster
from .layout import (NEEDLE_FRAMES, NEEDLE_H, NEEDLE_PIVOT, NEEDLE_TIP, NEEDLE_W,
                     needle_frame_angle)

INK = (0.075, 0.065, 0.06)
OPACITY = 0.86
SS = 4


def _needle_sdf(x, y, theta):
    px, py = NEEDLE_PIVOT
    t = math.radians(theta)
    ax, ay = math.sin(t), -math.cos(t)
    along = (x - px) * ax + (y - py) * ay
    across = (x - px) * ay - (y - py) * ax
    base, tip = 0.95, 0.42
    return raster.sd_uneven_capsule(across, along, base, tip, NEEDLE_TIP - tip)


def render_frame(theta):
    X, Y = raster.grid(0, 0, NEEDLE_W, NEEDLE_H, SS)
    cov = raster.downsample(np.clip(0.5 - _needle_sdf(X, Y, theta) * SS, 0, 1), SS) * OPACITY
    # faint shadow on the dial, cast down and to the right
    X1, Y1 = raster.grid(0, 0, NEEDLE_W, NEEDLE_H, 1)
    d = _needle_sdf(X1 - 1.6, Y1 - 1.4, theta)
    shadow = 0.22 * (1.0 - raster.gauss_cdf(d / 0.9))
    alpha = cov + shadow * (1 - cov)
    prem = np.asarray(INK, np.float32) * cov[..., None]   # the shadow is black
    rgb = np.where(alpha[..., None] > 0, prem / np.maximum(alpha, 1e-6)[..., None], 0)
    return np.dstack([rgb, alpha])


def render_strip():
    strip = np.zeros((NEEDLE_H * NEEDLE_FRAMES, NEEDLE_W, 4), np.float32)
    for k in range(NEEDLE_FRAMES):
        theta = needle_frame_angle(k)
        strip[k * NEEDLE_H:(k + 1) * NEEDLE_H] = render_frame(theta)
    return strip
