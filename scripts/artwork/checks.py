"""Layout check: no painted text collides with another or lies under a control."""
import math

from .layout import (BUTTON_FACE, BUTTONS, HEIGHT, KNOB_TIP, KNOBS, NEEDLES,
                     OVERSAMPLING_BOX, PRESET_BOX, SWITCHES, WIDTH, knob_centre)

MARGIN = 0.8


def _rects():
    """Rectangles where a control draws opaque pixels over the background."""
    out = [("preset box", PRESET_BOX), ("oversampling box", OVERSAMPLING_BOX)]
    for name, (_, (x, y)) in BUTTONS.items():
        out.append((name + " button", (x, y) + BUTTON_FACE))
    for name, sw in SWITCHES.items():
        out.append((name + " switch", sw["origin"] + sw["face"]))
    return out


def _boxes_overlap(a, b, margin):
    return not (a[2] + margin <= b[0] or b[2] + margin <= a[0] or
                a[3] + margin <= b[1] or b[3] + margin <= a[1])


def _box_hits_disc(box, cx, cy, r):
    nx = min(max(cx, box[0]), box[2])
    ny = min(max(cy, box[1]), box[3])
    return math.hypot(nx - cx, ny - cy) < r


def problems(texts):
    found = []
    for i, (s, box, group) in enumerate(texts):
        if box[0] < 0 or box[1] < 0 or box[2] > WIDTH or box[3] > HEIGHT:
            found.append(f"'{s}' leaves the picture")
        for s2, box2, _ in texts[i + 1:]:
            if _boxes_overlap(box, box2, MARGIN):
                found.append(f"'{s}' {tuple(round(v, 1) for v in box)} touches "
                             f"'{s2}' {tuple(round(v, 1) for v in box2)}")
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
    return found


def check_layout(texts):
    found = problems(texts)
    if found:
        raise SystemExit("layout problems:\n  " + "\n  ".join(found))
