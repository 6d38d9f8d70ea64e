"""Anti-aliased drawing primitives on float images.

Shapes are described by signed distance functions (negative inside) and
turned into coverage by supersampling, so every edge is anti-aliased.
Images are float32 numpy arrays in 0..1, rows first (y down).
"""
import math

import numpy as np
from PIL import Image, ImageDraw, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu/"
SANS_BOLD = FONT_DIR + "DejaVuSans-Bold.ttf"
COND = FONT_DIR + "DejaVuSansCondensed.ttf"
COND_BOLD = FONT_DIR + "DejaVuSansCondensed-Bold.ttf"
SERIF_BOLD_ITALIC = FONT_DIR + "DejaVuSerif-BoldItalic.ttf"

TEXT_SS = 4


# ---------------------------------------------------------------- distances

def sd_circle(x, y, cx, cy, r):
    return np.hypot(x - cx, y - cy) - r


def sd_box(x, y, x0, y0, x1, y1, r=0.0):
    """Rounded rectangle between (x0, y0) and (x1, y1), corner radius r."""
    cx, cy = (x0 + x1) * 0.5, (y0 + y1) * 0.5
    hx, hy = (x1 - x0) * 0.5 - r, (y1 - y0) * 0.5 - r
    qx = np.abs(x - cx) - hx
    qy = np.abs(y - cy) - hy
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    inside = np.minimum(np.maximum(qx, qy), 0)
    return outside + inside - r


def sd_segment(x, y, ax, ay, bx, by, hw):
    """Capsule of half width hw around the segment a-b."""
    px, py = x - ax, y - ay
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = np.clip((px * dx + py * dy) / ll, 0.0, 1.0) if ll > 0 else 0.0
    return np.hypot(px - dx * t, py - dy * t) - hw


def sd_polyline(x, y, pts, hw):
    d = None
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        s = sd_segment(x, y, ax, ay, bx, by, hw)
        d = s if d is None else np.minimum(d, s)
    return d


def sd_uneven_capsule(px, py, r1, r2, h):
    """Tapered capsule along +y from (0,0) radius r1 to (0,h) radius r2."""
    px = np.abs(px)
    b = (r1 - r2) / h
    a = math.sqrt(1.0 - b * b)
    k = -b * px + a * py
    d_base = np.hypot(px, py) - r1
    d_tip = np.hypot(px, py - h) - r2
    d_side = a * px + b * py - r1
    return np.where(k < 0, d_base, np.where(k > a * h, d_tip, d_side))


def sd_arc(x, y, cx, cy, r, a0, a1, hw):
    """Arc of radius r from angle a0 to a1 (degrees clockwise from up)."""
    ang = np.degrees(np.arctan2(x - cx, -(y - cy)))
    mid = (a0 + a1) * 0.5
    half = (a1 - a0) * 0.5
    rel = (ang - mid + 180.0) % 360.0 - 180.0
    on_arc = np.abs(rel) <= half
    d_ring = np.abs(np.hypot(x - cx, y - cy) - r) - hw
    e0 = polar(cx, cy, r, a0)
    e1 = polar(cx, cy, r, a1)
    d_ends = np.minimum(np.hypot(x - e0[0], y - e0[1]), np.hypot(x - e1[0], y - e1[1])) - hw
    return np.where(on_arc, d_ring, d_ends)


def smin(a, b, k):
    h = np.maximum(k - np.abs(a - b), 0.0) / k
    return np.minimum(a, b) - h * h * k * 0.25


def polar(cx, cy, r, deg):
    """Point at distance r from (cx, cy), deg clockwise from straight up."""
    t = math.radians(deg)
    return cx + r * math.sin(t), cy - r * math.cos(t)


# ---------------------------------------------------------------- grids

def grid(x0, y0, w, h, ss=1):
    """Sample positions (pixel centres, or sub-pixel centres) of a region."""
    xs = x0 + (np.arange(w * ss, dtype=np.float64) + 0.5) / ss
    ys = y0 + (np.arange(h * ss, dtype=np.float64) + 0.5) / ss
    return np.meshgrid(xs, ys)


def downsample(a, ss):
    if ss == 1:
        return a
    h, w = a.shape[0] // ss, a.shape[1] // ss
    return a.reshape(h, ss, w, ss, *a.shape[2:]).mean(axis=(1, 3))


# ---------------------------------------------------------------- filters

def blur(a, sigma):
    """Separable Gaussian blur with zero padding (masks fade out at edges)."""
    if sigma <= 0:
        return a.copy()
    rad = int(math.ceil(sigma * 3))
    k = np.exp(-0.5 * (np.arange(-rad, rad + 1) / sigma) ** 2)
    k /= k.sum()
    out = a.astype(np.float32)
    for axis in (0, 1):
        pad = [(0, 0)] * out.ndim
        pad[axis] = (rad, rad)
        p = np.pad(out, pad)
        acc = np.zeros_like(out)
        n = out.shape[axis]
        for i, kv in enumerate(k):
            sl = [slice(None)] * out.ndim
            sl[axis] = slice(i, i + n)
            acc += kv * p[tuple(sl)]
        out = acc
    return out


def shift(a, dx, dy):
    """Shift a mask by whole pixels, filling with zero."""
    out = np.zeros_like(a)
    h, w = a.shape[:2]
    xs, xd = (slice(0, w - dx), slice(dx, w)) if dx >= 0 else (slice(-dx, w), slice(0, w + dx))
    ys, yd = (slice(0, h - dy), slice(dy, h)) if dy >= 0 else (slice(-dy, h), slice(0, h + dy))
    out[yd, xd] = a[ys, xs]
    return out


def gauss_cdf(x):
    """Smooth 0..1 step, close to the normal distribution's CDF: soft shadows
    from a distance field without a convolution."""
    return 0.5 * (1.0 + np.tanh(0.7978845608 * (x + 0.044715 * x ** 3)))


# ---------------------------------------------------------------- painting

def vgrad(h, w, y0, y1, c0, c1):
    """Vertical gradient image from colour c0 at row y0 to c1 at row y1."""
    t = np.clip((np.arange(h, dtype=np.float32) + 0.5 - y0) / max(y1 - y0, 1e-6), 0, 1)
    c0 = np.asarray(c0, np.float32)
    c1 = np.asarray(c1, np.float32)
    col = c0[None, :] * (1 - t[:, None]) + c1[None, :] * t[:, None]
    return np.broadcast_to(col[:, None, :], (h, w, 3))


# ---------------------------------------------------------------- text

_font_cache = {}


def font(path, px):
    key = (path, px)
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(path, px)
    return _font_cache[key]


def text_size(text, path, size, tracking=0.0):
    """Width and height in pixels of the text as text_mask draws it."""
    f = font(path, int(round(size * TEXT_SS)))
    w = sum(f.getlength(ch) for ch in text) + tracking * TEXT_SS * max(len(text) - 1, 0)
    l, t, r, b = f.getbbox(text, anchor="ls")
    return w / TEXT_SS, (b - t) / TEXT_SS


def text_mask(W, H, text, path, size, x, y, anchor="mm", tracking=0.0):
    """Coverage of a text line placed at (x, y); anchor as in PIL ('mm', 'lm', 'rm').

    Vertical centring uses the caps height (the box of the capital letters)
    so that captions and numbers sit on the same visual centre line.
    """
    ss = TEXT_SS
    f = font(path, int(round(size * ss)))
    widths = [f.getlength(ch) for ch in text]
    total = sum(widths) + tracking * ss * max(len(text) - 1, 0)
    cap_top = f.getbbox("H", anchor="ls")[1]  # negative: above baseline
    if anchor[0] == "l":
        left = x * ss
    elif anchor[0] == "r":
        left = x * ss - total
    else:
        left = x * ss - total / 2
    if anchor[1] == "m":
        base = y * ss - cap_top / 2
    elif anchor[1] == "t":
        base = y * ss - cap_top
    else:  # baseline
        base = y * ss
    asc, desc = f.getmetrics()
    X0 = int(math.floor(left / ss)) - 2
    X1 = int(math.ceil((left + total) / ss)) + 3
    Y0 = int(math.floor((base - asc) / ss)) - 2
    Y1 = int(math.ceil((base + desc) / ss)) + 2
    img = Image.new("L", ((X1 - X0) * ss, (Y1 - Y0) * ss), 0)
    d = ImageDraw.Draw(img)
    pen = left - X0 * ss
    for ch, wch in zip(text, widths):
        d.text((pen, base - Y0 * ss), ch, font=f, fill=255, anchor="ls")
        pen += wch + tracking * ss
    local = downsample(np.asarray(img, np.float32) / 255.0, ss)
    out = np.zeros((H, W), np.float32)
    sx0, sy0 = max(X0, 0), max(Y0, 0)
    sx1, sy1 = min(X1, W), min(Y1, H)
    out[sy0:sy1, sx0:sx1] = local[sy0 - Y0:sy1 - Y0, sx0 - X0:sx1 - X0]
    return out


def text_box(text, path, size, x, y, anchor="mm", tracking=0.0):
    """Bounding box (x0, y0, x1, y1) of the caps-height box of placed text."""
    w, _ = text_size(text, path, size, tracking)
    f = font(path, int(round(size * TEXT_SS)))
    ch = -f.getbbox("H", anchor="ls")[1] / TEXT_SS
    x0 = x if anchor[0] == "l" else (x - w if anchor[0] == "r" else x - w / 2)
    y0 = y - ch / 2 if anchor[1] == "m" else (y if anchor[1] == "t" else y - ch)
    return (x0, y0, x0 + w, y0 + ch)
