"""Layout check: no painted text collides with another, lies under a control, or sits on the
edge of a module, plate or meter face."""
import math

from . import raster
from .layout import (BUTTON_FACE, BUTTONS, HEIGHT, KNOB_TIP, KNOBS, MODULE_SCREW_RADIUS, MODULES,
                     NEEDLES, OVERSAMPLING_BOX, PLATES, PRESET_BOX, SWITCHES, WIDTH, knob_centre,
                     meter_face, module_screws)
from .scales import GEOMETRY, LABEL_FONT, well_radius

MARGIN = 0.8
# Texts of different groups (two knobs' scales, a scale and a caption) keep at least the width
# of a figure between them, so that neighbouring marks never read as one number.
CLEAR_GAP = raster.text_size("0", LABEL_FONT, max(g["label"] for g in GEOMETRY.values()))[0]
# Clearance of a text from an edge, on either side: the bevels and cast shadows lie within it.
EDGE_CLEARANCE = 2.5
WELL_CLEARANCE = 1.0


def _rects():
    """Rectangles where a control draws opaque pixels over the background."""
    out = [("preset box", PRESET_BOX), ("oversampling box", OVERSAMPLING_BOX)]
    for name, (_, (x, y)) in BUTTONS.items():
        out.append((name + " button", (x, y) + BUTTON_FACE))
    for name, sw in SWITCHES.items():
        out.append((name + " switch", sw["origin"] + sw["face"]))
    return out


def _outlines():
    """Edges drawn on the panel, as boxes (x0, y0, x1, y1)."""
    out = [(name + " module", box) for name, box in MODULES.items()]
    out += [(name + " plate", box) for name, box in PLATES.items()]
    for name in NEEDLES:
        face, bezel = meter_face(name)
        out += [(name + " meter face", face), (name + " meter bezel", bezel)]
    return out


def _boxes_overlap(a, b, margin):
    return not (a[2] + margin <= b[0] or b[2] + margin <= a[0] or
                a[3] + margin <= b[1] or b[3] + margin <= a[1])


def _gap(a, b):
    """Shortest distance between two boxes, 0 when they overlap."""
    dx = max(a[0] - b[2], b[0] - a[2], 0.0)
    dy = max(a[1] - b[3], b[1] - a[3], 0.0)
    return math.hypot(dx, dy)


def _inside(box, outer, margin):
    return (box[0] >= outer[0] + margin and box[1] >= outer[1] + margin and
            box[2] <= outer[2] - margin and box[3] <= outer[3] - margin)


def _box_hits_disc(box, cx, cy, r):
    nx = min(max(cx, box[0]), box[2])
    ny = min(max(cy, box[1]), box[3])
    return math.hypot(nx - cx, ny - cy) < r


def _rounded(box):
    return tuple(round(v, 1) for v in box)


def problems(texts):
    found = []
    for i, (s, box, group) in enumerate(texts):
        if box[0] < 0 or box[1] < 0 or box[2] > WIDTH or box[3] > HEIGHT:
            found.append(f"'{s}' leaves the picture")
        for s2, box2, group2 in texts[i + 1:]:
            if _boxes_overlap(box, box2, MARGIN):
                found.append(f"'{s}' {_rounded(box)} touches '{s2}' {_rounded(box2)}")
            elif group != group2 and _gap(box, box2) < CLEAR_GAP:
                found.append(f"'{s}' {_rounded(box)} of {group} is closer than a figure to "
                             f"'{s2}' {_rounded(box2)} of {group2}")
        for name, (x, y, w, h) in _rects():
            if _boxes_overlap(box, (x, y, x + w, y + h), 0):
                found.append(f"'{s}' lies under the {name}")
        if group != "meter":
            for name, (x, y, w, h) in NEEDLES.items():
                if _boxes_overlap(box, (x, y, x + w, y + h), 0):
                    found.append(f"'{s}' lies under the {name} needle")
        for name, (_, bounds, _, _) in KNOBS.items():
            cx, cy = knob_centre(name)
            if _box_hits_disc(box, cx, cy, KNOB_TIP[bounds[2]] + 0.5):
                found.append(f"'{s}' lies under knob {name}")
            elif _box_hits_disc(box, cx, cy, well_radius(bounds[2]) + WELL_CLEARANCE):
                found.append(f"'{s}' touches the ring around knob {name}")
        for name, outline in _outlines():
            if not (_inside(box, outline, EDGE_CLEARANCE) or not _boxes_overlap(box, outline, EDGE_CLEARANCE)):
                found.append(f"'{s}' {_rounded(box)} sits on the edge of the {name} {outline}")
        for cx, cy in module_screws():
            if _box_hits_disc(box, cx, cy, MODULE_SCREW_RADIUS + EDGE_CLEARANCE):
                found.append(f"'{s}' lies on the screw at ({cx}, {cy})")
    return found


def check_layout(texts):
    found = problems(texts)
    if found:
        raise SystemExit("layout problems:\n  " + "\n  ".join(found))
