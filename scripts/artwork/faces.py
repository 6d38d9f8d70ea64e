"""Face pairs of the preset push buttons and the three lamp switches."""
import numpy as np

from . import raster, shading
from .layout import BUTTON_FACE, LAMP_RADIUS

SS = 4

GREY = (0.60, 0.61, 0.63)
WHITE = (0.97, 0.97, 0.96)
RED_DIM = (0.50, 0.10, 0.09)
RED = (0.98, 0.16, 0.10)
CREAM_UP = (0.93, 0.89, 0.78)
CREAM_DOWN = (0.74, 0.68, 0.56)


class Face:
    """An RGBA face being built with premultiplied source-over layers."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.rgb = np.zeros((h, w, 3), np.float32)   # premultiplied
        self.a = np.zeros((h, w), np.float32)
        self.X, self.Y = raster.grid(0, 0, w, h, SS)
        self.X1, self.Y1 = raster.grid(0, 0, w, h, 1)

    def cov(self, d):
        """Coverage at 1x of a distance field sampled on the supersampled grid."""
        return raster.downsample(np.clip(0.5 - d * SS, 0, 1), SS)

    def over(self, cov, colour):
        """colour: tuple or (h, w, 3) straight colour, cov: (h, w) alpha."""
        c = np.asarray(colour, np.float32)
        self.rgb = self.rgb * (1 - cov[..., None]) + c * cov[..., None]
        self.a = self.a * (1 - cov) + cov

    def over_ss(self, d, colour_ss):
        """Shape with a colour computed on the supersampled grid."""
        cs = np.clip(0.5 - d * SS, 0, 1)
        cov = raster.downsample(cs, SS)
        prem = raster.downsample(np.asarray(colour_ss) * cs[..., None], SS)
        self.rgb = self.rgb * (1 - cov[..., None]) + prem
        self.a = self.a * (1 - cov) + cov

    def shadow(self, d1, softness, opacity):
        """Soft black shadow from a distance field at 1x."""
        self.over(opacity * (1.0 - raster.gauss_cdf(d1 / softness)), (0, 0, 0))

    def rgba(self):
        a = self.a
        rgb = np.where(a[..., None] > 0, self.rgb / np.maximum(a, 1e-6)[..., None], 0)
        return np.dstack([np.clip(rgb, 0, 1), np.clip(a, 0, 1)])


# ---------------------------------------------------------------- preset buttons

def _tile(face, down):
    w, h = face.w, face.h
    x0, y0, x1, y1, r = 1.0, 1.0, w - 1.0, h - 1.0, 3.5
    if not down:
        face.shadow(raster.sd_box(face.X1, face.Y1 - 0.8, x0, y0, x1, y1, r), 0.8, 0.5)
    d = raster.sd_box(face.X, face.Y, x0, y0, x1, y1, r)
    t = -d
    if down:
        height = 0.8 * shading.bevel(t, 1.5)
        top, bottom = (0.115, 0.12, 0.13), (0.19, 0.195, 0.21)
    else:
        height = 1.6 * shading.bevel(t, 2.0)
        top, bottom = (0.33, 0.34, 0.36), (0.17, 0.175, 0.19)
    grad = raster.vgrad(h * SS, w * SS, y0 * SS, y1 * SS, top, bottom)
    col = shading.light(height, 1.0 / SS, grad, specular=0.25, shininess=20)
    if down:
        # the pressed tile sits in its own shadow along the top edge
        inner = 1.0 - 0.45 * np.exp(-np.maximum(face.Y - y0, 0) / 2.0)
        col = col * inner[..., None]
    face.over_ss(d, np.clip(col, 0, 1))
    # thin dark rim
    rim = np.abs(d + 0.3) - 0.35
    face.over(face.cov(rim), (0.04, 0.04, 0.045))


def _floppy(x, y):
    """Distance field of a floppy-disk symbol: a body with one clipped corner, the shutter
    window along its top and the hub below it, both cut out and closed all round, so that the
    outline stays whole (open cuts make it read as a letter)."""
    body = raster.sd_box(x, y, 7.0, 4.0, 19.0, 17.0, 1.0)
    body = np.maximum(body, ((x - 19.0) + (4.0 - y) + 3.0) / np.sqrt(2))   # clipped corner
    shutter = raster.sd_box(x, y, 9.0, 5.5, 15.5, 9.0, 0.3)
    hub = raster.sd_circle(x, y, 13.0, 13.2, 2.0)
    return np.maximum(np.maximum(body, -shutter), -hub)


def _cross(x, y):
    a = raster.sd_segment(x, y, 9.0, 6.0, 17.0, 14.5, 1.15)
    b = raster.sd_segment(x, y, 17.0, 6.0, 9.0, 14.5, 1.15)
    return np.minimum(a, b)


def _chevron_left(x, y):
    return raster.sd_polyline(x, y, [(15.5, 5.5), (10.5, 10.5), (15.5, 15.5)], 1.25)


def _chevron_right(x, y):
    return raster.sd_polyline(x, y, [(10.5, 5.5), (15.5, 10.5), (10.5, 15.5)], 1.25)


BUTTON_ICONS = {
    "save": (_floppy, GREY, WHITE),
    "delete": (_cross, GREY, RED),
    "previous": (_chevron_left, RED_DIM, RED),
    "next": (_chevron_right, RED_DIM, RED),
}


def _button_face(name, down):
    w, h = BUTTON_FACE
    face = Face(w, h)
    _tile(face, down)
    icon, up_col, down_col = BUTTON_ICONS[name]
    dy = 0.6 if down else 0.0
    col = down_col if down else up_col
    if down and col is RED:
        glow = raster.blur(face.cov(icon(face.X, face.Y - dy)), 1.6)
        face.over(np.clip(glow * 0.9, 0, 1) * (face.a > 0), (1.0, 0.2, 0.1))
    # engraved look: a dark line below the icon when up, a lit icon when down
    if not down:
        face.over(face.cov(icon(face.X, face.Y - 0.7)) * 0.6, (0.03, 0.03, 0.03))
    face.over(face.cov(icon(face.X, face.Y - dy)), col)
    return face.rgba()


def button_pair(name):
    return np.hstack([_button_face(name, False), _button_face(name, True)])


# ---------------------------------------------------------------- switches

def _lamp(face, cx, cy, on):
    r = LAMP_RADIUS
    rr = np.hypot(face.X - cx, face.Y - cy)
    d = rr - r
    if on:
        halo = np.exp(-np.maximum(np.hypot(face.X1 - cx, face.Y1 - cy) - r, 0) / 2.6)
        # fade out before the face's edge so the glow never ends in a hard line
        edge = np.minimum(np.minimum(face.X1, face.w - face.X1), np.minimum(face.Y1, face.h - face.Y1))
        halo *= np.clip(edge / 3.0, 0, 1)
        face.over(0.55 * halo, (1.0, 0.16, 0.08))
        t = np.clip(rr / r, 0, 1)[..., None]
        core = np.array([1.0, 0.78, 0.62])
        mid = np.array([1.0, 0.22, 0.12])
        edge = np.array([0.72, 0.04, 0.03])
        col = np.where(t < 0.45, core + (mid - core) * (t / 0.45),
                       mid + (edge - mid) * ((t - 0.45) / 0.55))
    else:
        t = np.clip(np.hypot(face.X - cx + 1.2, face.Y - cy + 1.2) / (r * 1.4), 0, 1)[..., None]
        col = np.array([0.30, 0.06, 0.055]) * (1 - t) + np.array([0.10, 0.02, 0.02]) * t
    face.over_ss(d, col)
    # glass glint, upper left
    g = np.hypot((face.X - (cx - 1.9)) / 1.6, (face.Y - (cy - 2.1)) / 1.1) - 1.0
    face.over(face.cov(g * 1.3) * (0.55 if on else 0.4), (1, 1, 1))


def _push(face, bx, by, side, on):
    x0, y0, x1, y1 = bx, by, bx + side, by + side
    r = 2.6
    if on:
        inset = 0.9
        x0, y0, x1, y1 = x0 + inset, y0 + inset, x1 - inset, y1 - inset
        d = raster.sd_box(face.X, face.Y, x0, y0, x1, y1, r)
        height = 0.9 * shading.bevel(-d, 1.6)
        grad = raster.vgrad(face.h * SS, face.w * SS, y0 * SS, y1 * SS,
                            CREAM_DOWN, tuple(c * 0.92 for c in CREAM_DOWN))
        col = shading.light(height, 1.0 / SS, grad, specular=0.12, shininess=16)
        shade = 1.0 - 0.35 * np.exp(-np.maximum(face.Y - y0, 0) / 2.2)
        face.over_ss(d, np.clip(col * shade[..., None], 0, 1))
        outline = np.abs(raster.sd_box(face.X, face.Y, x0, y0, x1, y1, r) + 0.55) - 0.6
        face.over(face.cov(outline), (0.0, 0.0, 0.0))
    else:
        face.shadow(raster.sd_box(face.X1, face.Y1, x0 + 0.4, y0 + 1.8, x1 + 0.4, y1 + 1.8, r),
                    1.3, 0.6)
        d = raster.sd_box(face.X, face.Y, x0, y0, x1, y1, r)
        height = 2.4 * shading.bevel(-d, 2.6)
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        height += 0.8 * np.clip(1 - ((face.X - cx) ** 2 + (face.Y - cy) ** 2) / (side * side * 0.5), 0, 1)
        grad = raster.vgrad(face.h * SS, face.w * SS, y0 * SS, y1 * SS,
                            CREAM_UP, tuple(c * 0.86 for c in CREAM_UP))
        col = shading.light(height, 1.0 / SS, grad, specular=0.25, shininess=22)
        face.over_ss(d, np.clip(col, 0, 1))
        rim = np.abs(d + 0.25) - 0.3
        face.over(face.cov(rim) * 0.5, (0.25, 0.21, 0.15))


def _switch_face(sw, on):
    w, h = sw["face"]
    face = Face(w, h)
    lx, ly = sw["lamp"]
    bx, by, side = sw["button"]
    _push(face, bx, by, side, on)
    _lamp(face, lx, ly, on)
    return face.rgba()


def switch_pair(sw):
    return np.hstack([_switch_face(sw, False), _switch_face(sw, True)])
