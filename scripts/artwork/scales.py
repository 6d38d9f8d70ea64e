"""Knob wells, scale arcs, marks and captions, at the angles the knob strips turn to."""
import math

from . import parts, raster
from .layout import KNOBS, knob_angle, knob_centre

INK = (0.86, 0.83, 0.74)        # printed cream lettering
INK_DIM = (0.70, 0.68, 0.62)

LABEL_FONT = raster.COND
CAPTION_FONT = raster.COND_BOLD


def _marks(values, labels):
    return list(zip(values, labels))


def _db_marks(lo, hi, steps, labelled):
    out = []
    for i in range(steps + 1):
        v = lo + (hi - lo) * i / steps
        out.append(((v - lo) / (hi - lo), labelled.get(round(v), "")))
    return out


# Marks are (proportion of the knob's range, label or ""), in the order the knob turns.
SCALES = {
    "mix": dict(caption="MIX", caption_dy=45, arc=True, ends="below",
                marks=_marks([0, 0.25, 0.5, 0.75, 1], ["WET", "", "", "", "DRY"])),
    "input": dict(caption="INPUT", caption_dy=45, arc=True, ends="below",
                  marks=_db_marks(-48, 24, 3, {-48: "-\u221e", 24: "+24"})),
    "threshold": dict(caption="THRESHOLD", unit="dB", arc=True,
                      marks=[((10 - t) / 34, {10: "+10", 0: "0", -10: "-10", -24: "-24"}.get(t, ""))
                             for t in (10, 5, 0, -5, -10, -15, -20, -24)]),
    "ratio": dict(caption="RATIO", arc=False,
                  marks=_marks([0, 1 / 3, 2 / 3, 1], ["2:1", "4:1", "10:1", "20:1"])),
    "attack": dict(caption="ATTACK", unit="ms", arc=False,
                   marks=_marks([k / 5 for k in range(6)], ["0.1", "0.3", "1", "3", "10", "30"])),
    "release": dict(caption="RELEASE", unit="ms", arc=False,
                    marks=_marks([k / 5 for k in range(6)], ["0.1", "0.3", "0.6", "1.2", "2.4", "AUTO"])),
    "makeup": dict(caption="MAKEUP GAIN", unit="dB", arc=True,
                   marks=_db_marks(-48, 24, 6, {-48: "-\u221e", -24: "-24", 0: "0", 24: "+24"})),
    # the side-chain plate sits just above these two knobs: their top mark is labelled beside its tick
    "freq": dict(caption="FREQ", caption_dy=38, arc=False, ends="below", top="beside",
                 marks=_marks([k / 4 for k in range(5)], ["30", "60", "105", "125", "185"])),
    "lift": dict(caption="LIFT", caption_dy=38, arc=True, ends="below", top="beside",
                 marks=_marks([k / 4 for k in range(5)], ["0", "", "+2", "", "+4"])),
}

# Radii of the well, the scale arc and the tick ends, and the label size, by frame size. The
# ticks of a scale without an arc run from step_in to step_out: on the big knobs they are
# short, so that the marks of two neighbouring knobs keep their distance.
GEOMETRY = {
    117: dict(well=41.6, arc=45.0, major=49.4, minor=47.6, step_in=44.6, step_out=47.6, step_gap=1.2,
              label=6.6, gap=1.5),
    60: dict(well=28.3, arc=31.0, major=34.6, minor=33.2, step_in=31.0, step_out=34.6, step_gap=1.4,
             label=6.4, gap=1.4),
}


def well_radius(size):
    """Outer radius of a knob's well with its turned ring."""
    return GEOMETRY[size]["well"] + parts.WELL_RING


CAPTION_Y_BIG = 346.0
UNIT_DY_BIG = 50.0


def _label_position(cx, cy, theta, r_out, gap, w, h):
    """Centre of a label just outside a tick, so the box never touches it."""
    s, c = math.sin(math.radians(theta)), -math.cos(math.radians(theta))
    reach = r_out + gap + abs(s) * w / 2 + abs(c) * h / 2
    return cx + s * reach, cy + c * reach


def draw_knob_scale(cv, name):
    size = KNOBS[name][1][2]
    g = GEOMETRY[size]
    scale = SCALES[name]
    cx, cy = knob_centre(name)
    parts.knob_well(cv, cx, cy, g["well"])

    a0, a1 = knob_angle(0), knob_angle(1)
    box = (cx - g["major"] - 1, cy - g["major"] - 1, cx + g["major"] + 1, cy + g["major"] + 1)
    if scale["arc"]:
        cv.fill(lambda X, Y: raster.sd_arc(X, Y, cx, cy, g["arc"], a0, a1, 0.42), box, INK, 0.75)
    labels = []
    for p, label in scale["marks"]:
        th = knob_angle(p)
        major = bool(label) or not scale["arc"]
        if scale["arc"]:
            r_in, r_out, gap = g["arc"] - 0.4, g["major"] if major else g["minor"], g["gap"]
        else:
            r_in, r_out, gap = g["step_in"], g["step_out"], g["step_gap"]
        x0, y0 = raster.polar(cx, cy, r_in, th)
        x1, y1 = raster.polar(cx, cy, r_out, th)
        hw = 0.6 if major else 0.45
        cv.fill(lambda X, Y: raster.sd_segment(X, Y, x0, y0, x1, y1, hw), box, INK, 0.95)
        if not label:
            continue
        w, _ = raster.text_size(label, LABEL_FONT, g["label"])
        h = raster.text_box("H", LABEL_FONT, g["label"], 0, 0)[3] * 2
        if scale.get("ends") == "below" and p in (0, 1):
            # under the end of the arc, leaning inwards to keep clear of the
            # neighbouring knob, and low enough to clear the well's ring
            lx = x1 + (-1 if p == 1 else 1) * min(w / 2 + 1.5, 9.0)
            inner = max(abs(lx - cx) - w / 2, 0.0)
            ring = well_radius(size) + 1.2
            ly = max(y1 + h / 2 + 2.0, cy + math.sqrt(max(ring * ring - inner * inner, 0.0)) + h / 2)
            labels.append([label, lx, ly, True])
        elif scale.get("top") == "beside" and p == 0.5:
            # clockwise of the tick, level with the tick's outer end
            labels.append([label, x1 + hw + gap + w / 2, y1 + 0.5, False])
        else:
            lx, ly = _label_position(cx, cy, th, r_out, gap, w, h)
            labels.append([label, lx, ly, False])
    # both end labels of a knob on one line
    low = max([ly for _, _, ly, below in labels if below], default=0.0)
    for label, lx, ly, below in labels:
        cv.text(label, LABEL_FONT, g["label"], lx, low if below else ly, INK, group=name)

    if size == 117:
        cv.text(scale["caption"], CAPTION_FONT, 8.2, cx, CAPTION_Y_BIG, INK, tracking=0.9, group=name)
        if scale.get("unit"):
            cv.text(scale["unit"], LABEL_FONT, 6.6, cx, cy + UNIT_DY_BIG, INK_DIM, group=name)
    else:
        cv.text(scale["caption"], CAPTION_FONT, 7.6, cx, cy + scale["caption_dy"], INK, tracking=0.8,
                group=name)
