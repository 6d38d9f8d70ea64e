"""Our logos: the product's name and the maker's mark, and the transX wave icon."""
import math

import numpy as np

from . import raster

CREAM = (0.93, 0.89, 0.78)
GOLD_TOP = (0.98, 0.93, 0.78)
GOLD_BOTTOM = (0.74, 0.62, 0.40)
RED = (0.80, 0.12, 0.08)


def _gradient_text(cv, text, path, size, x, y, top, bottom, tracking=0.0, anchor="mm"):
    """Lettering filled with a vertical metallic gradient over a dark drop shadow."""
    box = raster.text_box(text, path, size, x, y, anchor, tracking)
    cv.texts.append((text, box, "logo"))
    cov = raster.text_mask(cv.W, cv.H, text, path, size, x, y, anchor, tracking)
    shadow = raster.blur(raster.shift(cov, 1, 1), 1.0)
    cv.img *= 1 - (shadow * 0.75)[..., None]
    y0, y1 = box[1], box[3]
    grad = raster.vgrad(cv.H, cv.W, y0 - 2, y1 + 3, top, bottom)
    cv.img[...] = cv.img * (1 - cov[..., None]) + grad * cov[..., None]
    return box


def _tesseract(cv, cx, cy, s):
    """Emblem: a square inside a square, corners joined (a drawn hypercube)."""
    outer = s
    inner = s * 0.48
    o = [(cx - outer, cy - outer), (cx + outer, cy - outer), (cx + outer, cy + outer), (cx - outer, cy + outer)]
    i = [(cx - inner, cy - inner), (cx + inner, cy - inner), (cx + inner, cy + inner), (cx - inner, cy + inner)]
    bbox = (cx - outer - 3, cy - outer - 3, cx + outer + 3, cy + outer + 3)
    lines = [(o[k], o[(k + 1) % 4]) for k in range(4)] + [(i[k], i[(k + 1) % 4]) for k in range(4)]
    lines += [(o[k], i[k]) for k in range(4)]

    def shape(X, Y):
        d = None
        for (ax, ay), (bx, by) in lines:
            e = raster.sd_segment(X, Y, ax, ay, bx, by, 0.85)
            d = e if d is None else np.minimum(d, e)
        return d

    cv.shadow(shape, bbox, 1.0, 1.0, 0.9, 0.7)
    cv.fill(lambda X, Y: raster.sd_box(X, Y, cx - inner, cy - inner, cx + inner, cy + inner, 0.5),
            bbox, RED, 0.9)
    cv.fill(shape, bbox, CREAM)


def product_logo(cv, cx, cy):
    """'Tessaryl' wordmark with the hypercube emblem, centred at (cx, cy)."""
    name = "Tessaryl"
    path, size = raster.SERIF_BOLD_ITALIC, 21.0
    w, _ = raster.text_size(name, path, size, 0.4)
    emblem = 11.0
    total = emblem * 2 + 8 + w
    left = cx - total / 2
    _tesseract(cv, left + emblem, cy, emblem)
    box = _gradient_text(cv, name, path, size, left + emblem * 2 + 8, cy, GOLD_TOP, GOLD_BOTTOM,
                         tracking=0.4, anchor="lm")
    # a thin red rule under the name
    ry = box[3] + 5.5
    cv.fill(lambda X, Y: raster.sd_segment(X, Y, box[0] + 2, ry, box[2], ry, 0.55),
            (box[0], ry - 2, box[2] + 2, ry + 2), RED)


def maker_logo(cv, cx, cy):
    """'Quorvane': a ring crossed by a wave, over the name."""
    r = 9.0
    ey = cy - 9
    bbox = (cx - r - 4, ey - r - 4, cx + r + 4, ey + r + 4)
    ring = lambda X, Y: np.abs(raster.sd_circle(X, Y, cx, ey, r)) - 1.5
    pts = [(cx - r - 2.5 + k * (2 * r + 5) / 24.0,
            ey + 2.8 * math.sin(k / 24.0 * 2 * math.pi) + 0.0) for k in range(25)]
    wave = lambda X, Y: raster.sd_polyline(X, Y, pts, 1.0)
    tail = lambda X, Y: raster.sd_segment(X, Y, cx + r * 0.45, ey + r * 0.45, cx + r + 2.5, ey + r + 2.5, 1.5)
    mark = lambda X, Y: np.minimum(np.minimum(ring(X, Y), tail(X, Y)), wave(X, Y))
    cv.shadow(mark, bbox, 1.0, 1.0, 0.9, 0.7)
    cv.fill(lambda X, Y: np.minimum(ring(X, Y), tail(X, Y)), bbox, CREAM)
    cv.fill(wave, bbox, RED)
    _gradient_text(cv, "Quorvane", raster.SANS_BOLD, 10.0, cx, cy + 14, GOLD_TOP, GOLD_BOTTOM,
                   tracking=0.7)


def wave_icon(cv, x0, cy, w, h):
    """A sine wave that flattens into a clipped one: gentle saturation."""
    pts = []
    n = 40
    for k in range(n + 1):
        t = k / n
        s = math.sin(t * 4 * math.pi)
        drive = 1.0 + 3.0 * t
        y = math.atan(drive * s) / math.atan(drive)
        pts.append((x0 + t * w, cy - y * h / 2))
    bbox = (x0 - 2, cy - h / 2 - 2, x0 + w + 2, cy + h / 2 + 2)
    cv.fill(lambda X, Y: raster.sd_segment(X, Y, x0, cy, x0 + w, cy, 0.3), bbox, CREAM, 0.35)
    cv.fill(lambda X, Y: raster.sd_polyline(X, Y, pts, 0.55), bbox, CREAM)
