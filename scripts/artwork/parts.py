"""Painted hardware of the panel: module plates, screws, wells, lamp holes."""
import math

import numpy as np

from . import raster, shading

METAL = (0.60, 0.61, 0.62)
WELL = (0.075, 0.078, 0.085)


def module(cv, x0, y0, x1, y1, albedo_top=(0.185, 0.19, 0.2), albedo_bottom=(0.15, 0.155, 0.165),
           r=5.0):
    """A raised module plate with a soft shadow and a bevelled edge."""
    sdf = lambda X, Y: raster.sd_box(X, Y, x0, y0, x1, y1, r)
    cv.shadow(sdf, (x0, y0, x1, y1), 0.0, 2.2, 3.0, 0.55)
    t0, t1 = np.asarray(albedo_top), np.asarray(albedo_bottom)

    def albedo(X, Y):
        t = np.clip((Y - y0) / (y1 - y0), 0, 1)[..., None]
        return t0 * (1 - t) + t1 * t

    cv.lit(sdf, (x0, y0, x1, y1), lambda d, X, Y: 2.0 * shading.bevel(-d, 2.2), albedo,
           ss=2, specular=0.12, shininess=14)


def plate(cv, x0, y0, x1, y1, colour=(0.04, 0.04, 0.045), r=3.0):
    """A black plate mounted on a module."""
    sdf = lambda X, Y: raster.sd_box(X, Y, x0, y0, x1, y1, r)
    cv.shadow(sdf, (x0, y0, x1, y1), 0.3, 1.3, 1.4, 0.6)
    cv.lit(sdf, (x0, y0, x1, y1), lambda d, X, Y: 1.2 * shading.bevel(-d, 1.4), colour,
           ss=3, specular=0.18, shininess=18)


def screw(cv, cx, cy, r=4.0, seed=0):
    """A Phillips screw head with its slot turned at a fixed random angle."""
    bbox = (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1)
    head = lambda X, Y: raster.sd_circle(X, Y, cx, cy, r)
    cv.shadow(head, bbox, 0.4, 1.0, 0.9, 0.7)
    cv.lit(head, bbox,
           lambda d, X, Y: 0.55 * r * np.sqrt(np.clip(1 - ((X - cx) ** 2 + (Y - cy) ** 2) / (r * r), 0, 1)),
           METAL, ss=4, specular=0.55, shininess=30)
    ang = math.radians(17.0 + (seed * 53.0) % 90.0)
    hw = max(0.45, r * 0.13)
    arm = r * 0.62
    for a in (ang, ang + math.pi / 2):
        ax, ay = math.cos(a) * arm, math.sin(a) * arm
        slot = lambda X, Y, ax=ax, ay=ay: raster.sd_segment(X, Y, cx - ax, cy - ay, cx + ax, cy + ay, hw)
        cv.fill(lambda X, Y, s=slot: s(X, Y - 0.5), bbox, (0.85, 0.85, 0.85), 0.35)
        cv.fill(slot, bbox, (0.08, 0.08, 0.085))
    # a screw sits in a slightly darker countersink
    ring = lambda X, Y: np.abs(raster.sd_circle(X, Y, cx, cy, r + 0.35)) - 0.35
    cv.fill(ring, bbox, (0.0, 0.0, 0.0), 0.35)


WELL_RING = 1.6   # width of the turned ring around a knob's well


def knob_well(cv, cx, cy, r):
    """A shallow dish under a knob with a thin turned ring around it."""
    bbox = (cx - r - 3, cy - r - 3, cx + r + 3, cy + r + 3)
    ring = lambda X, Y: raster.sd_circle(X, Y, cx, cy, r + WELL_RING)
    cv.shadow(ring, bbox, 0, 1.0, 1.2, 0.5)
    cv.lit(ring, bbox, lambda d, X, Y: 1.0 * shading.bevel(-d, 1.2), (0.32, 0.325, 0.335),
           ss=4, specular=0.35, shininess=20)
    dish = lambda X, Y: raster.sd_circle(X, Y, cx, cy, r)
    cv.lit(dish, bbox, lambda d, X, Y: -1.6 * shading.bevel(-d, r * 0.25), WELL, ss=3, specular=0.1)
    cv.inner_shadow(dish, bbox, 0.8, 1.8, 2.2, 0.7)


def lamp_hole(cv, cx, cy, r):
    """Chrome bezel around a dark hole that the lamp lens fills."""
    bbox = (cx - r - 3, cy - r - 3, cx + r + 3, cy + r + 3)
    bezel = lambda X, Y: raster.sd_circle(X, Y, cx, cy, r + 1.9)
    cv.shadow(bezel, bbox, 0.3, 1.0, 1.0, 0.6)
    cv.lit(bezel, bbox,
           lambda d, X, Y: 1.4 * np.sin(np.clip(np.hypot(X - cx, Y - cy) - r, 0, 1.9) / 1.9 * math.pi),
           METAL, ss=4, specular=0.6, shininess=26)
    hole = lambda X, Y: raster.sd_circle(X, Y, cx, cy, r + 0.2)
    cv.fill(hole, bbox, (0.03, 0.012, 0.012))
    cv.inner_shadow(hole, bbox, 0.5, 1.0, 1.0, 0.8)


def square_well(cv, x0, y0, x1, y1, r=3.0):
    """A dark recess in which a square button sits."""
    sdf = lambda X, Y: raster.sd_box(X, Y, x0, y0, x1, y1, r)
    # a lit lower lip and a dark upper lip make it read as cut into the plate
    cv.fill(lambda X, Y: raster.sd_box(X, Y, x0 - 0.8, y0 - 0.8, x1 + 0.8, y1 + 1.0, r + 0.8),
            (x0 - 2, y0 - 2, x1 + 2, y1 + 2), (0.36, 0.36, 0.37), 0.45)
    cv.fill(sdf, (x0, y0, x1, y1), WELL)
    cv.inner_shadow(sdf, (x0, y0, x1, y1), 0.6, 1.4, 1.4, 0.85)


def recess(cv, x0, y0, x1, y1, top, bottom, r=3.0):
    """A dark slot cut into the module (display strip, choice box)."""
    sdf = lambda X, Y: raster.sd_box(X, Y, x0, y0, x1, y1, r)
    cv.fill(lambda X, Y: raster.sd_box(X, Y, x0 - 1, y0 - 1, x1 + 1, y1 + 1.6, r + 0.8),
            (x0 - 2, y0 - 2, x1 + 2, y1 + 3), (0.34, 0.34, 0.35), 0.5)
    t0, t1 = np.asarray(top), np.asarray(bottom)

    def albedo(X, Y):
        t = np.clip((Y - y0) / (y1 - y0), 0, 1)[..., None]
        return t0 * (1 - t) + t1 * t

    cv.lit(sdf, (x0, y0, x1, y1), lambda d, X, Y: 0 * d, albedo, ss=2, specular=0)
    cv.inner_shadow(sdf, (x0, y0, x1, y1), 0.0, 1.9, 1.9, 0.85)
