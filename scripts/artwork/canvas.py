"""An opaque float canvas with shape, shadow, lighting and text operations.

Every operation works on the small region around its shape, so drawing
hundreds of marks on the 900 x 388 background stays quick. Texts are recorded
with their boxes so that the layout can be checked for collisions.
"""
import math

import numpy as np

from . import raster, shading


class Canvas:
    def __init__(self, w, h, colour=(0, 0, 0)):
        self.W, self.H = w, h
        self.img = np.zeros((h, w, 3), np.float32)
        self.img[...] = colour
        self.texts = []   # (text, box, group)

    # ------------------------------------------------------------ regions

    def _region(self, bbox, margin=2):
        x0, y0, x1, y1 = bbox
        x0 = max(int(math.floor(x0)) - margin, 0)
        y0 = max(int(math.floor(y0)) - margin, 0)
        x1 = min(int(math.ceil(x1)) + margin, self.W)
        y1 = min(int(math.ceil(y1)) + margin, self.H)
        return x0, y0, x1, y1

    def _put(self, reg, cov, colour, opacity=1.0):
        x0, y0, x1, y1 = reg
        a = (cov * opacity)[..., None]
        view = self.img[y0:y1, x0:x1]
        view[...] = view * (1 - a) + np.asarray(colour, np.float32) * a

    # ------------------------------------------------------------ shapes

    def fill(self, sdf, bbox, colour, opacity=1.0, ss=4):
        reg = self._region(bbox)
        x0, y0, x1, y1 = reg
        X, Y = raster.grid(x0, y0, x1 - x0, y1 - y0, ss)
        cov = raster.downsample(np.clip(0.5 - sdf(X, Y) * ss, 0, 1), ss)
        self._put(reg, cov, colour, opacity)

    def shadow(self, sdf, bbox, dx, dy, sigma, opacity):
        """Soft shadow of a shape, cast by (dx, dy)."""
        pad = int(math.ceil(sigma * 3 + max(abs(dx), abs(dy)))) + 1
        reg = self._region(bbox, pad)
        x0, y0, x1, y1 = reg
        X, Y = raster.grid(x0, y0, x1 - x0, y1 - y0, 1)
        d = sdf(X - dx, Y - dy)
        self._put(reg, 1.0 - raster.gauss_cdf(d / sigma), (0, 0, 0), opacity)

    def inner_shadow(self, sdf, bbox, dx, dy, sigma, opacity):
        """Shadow that the rim of a recess casts into it."""
        reg = self._region(bbox)
        x0, y0, x1, y1 = reg
        X, Y = raster.grid(x0, y0, x1 - x0, y1 - y0, 4)
        inside = np.clip(0.5 - sdf(X, Y) * 4, 0, 1)
        rim = raster.gauss_cdf(sdf(X - dx, Y - dy) / sigma)
        self._put(reg, raster.downsample(inside * rim, 4), (0, 0, 0), opacity)

    def lit(self, sdf, bbox, height, albedo, ss=3, opacity=1.0, **light):
        """A shape filled with a lit surface.

        height(d, X, Y) gives the surface height from the shape's distance;
        albedo is a colour or a function (X, Y) -> colour image.
        """
        reg = self._region(bbox)
        x0, y0, x1, y1 = reg
        X, Y = raster.grid(x0, y0, x1 - x0, y1 - y0, ss)
        d = sdf(X, Y)
        alb = albedo(X, Y) if callable(albedo) else np.broadcast_to(
            np.asarray(albedo, np.float32), X.shape + (3,))
        col = np.clip(shading.light(height(d, X, Y), 1.0 / ss, alb, **light), 0, 1)
        cs = np.clip(0.5 - d * ss, 0, 1)
        cov = raster.downsample(cs, ss)
        prem = raster.downsample(col * cs[..., None], ss)
        colour = prem / np.maximum(cov, 1e-6)[..., None]
        self._put(reg, cov, colour, opacity)

    # ------------------------------------------------------------ text

    def text(self, s, path, size, x, y, colour, anchor="mm", tracking=0.0,
             opacity=1.0, group="panel", emboss=0.45):
        """Printed lettering; emboss adds a faint dark edge below it."""
        box = raster.text_box(s, path, size, x, y, anchor, tracking)
        self.texts.append((s, box, group))
        cov = raster.text_mask(self.W, self.H, s, path, size, x, y, anchor, tracking)
        if emboss:
            below = raster.shift(cov, 0, 1)
            self.img *= 1 - (below * emboss * (1 - cov))[..., None]
        a = (cov * opacity)[..., None]
        self.img[...] = self.img * (1 - a) + np.asarray(colour, np.float32) * a
        return box
