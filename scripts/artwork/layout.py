"""Where every control sits in the 900 x 388 editor, and the parts of each
face, so that the background paints its wells exactly under them.

The bounds and the pictures' sizes come from the tables that the editor and
the tests read too (tables.py); this file adds what only the drawing needs."""
from . import tables

PICTURES = tables.pictures()
CHILDREN = tables.children()

WIDTH, HEIGHT = PICTURES["background.png"].width, PICTURES["background.png"].height

# Knob sweep: frame 0 at 8 o'clock, the last frame at 4 o'clock, clockwise.
SWEEP_START, SWEEP_END = -120.0, 120.0

# Needle: pivot below the frame, angle of frame k is -A + 2A k / 129.
NEEDLE_W, NEEDLE_H = PICTURES["needle.png"].frame
NEEDLE_FRAMES = PICTURES["needle.png"].frames
NEEDLE_PIVOT = (65.0, 86.0)          # in frame pixels
NEEDLE_HALF_SWEEP = 47.0             # degrees either side of upright
NEEDLE_TIP = 82.0                    # needle length from the pivot


def needle_frame_angle(k):
    """Angle (degrees, clockwise from up) of the needle in frame k."""
    return -NEEDLE_HALF_SWEEP + 2 * NEEDLE_HALF_SWEEP * k / (NEEDLE_FRAMES - 1)


def needle_value_angle(value):
    """Angle at which the display shows a needle value (it shows frame floor(129 v))."""
    k = min(int(value * (NEEDLE_FRAMES - 1)), NEEDLE_FRAMES - 2)
    return needle_frame_angle(k)


def knob_angle(p):
    """Pointer angle for a proportion p of the knob's range."""
    return SWEEP_START + (SWEEP_END - SWEEP_START) * p


# name: (file, bounds x y w h, frames, cap colour), from the knobs' rows of the tables.
_KNOB_CHILDREN = (("mix", "slider1", "red"), ("input", "slider2", "black"),
                  ("threshold", "slider3", "black"), ("ratio", "slider4", "black"),
                  ("attack", "slider5", "black"), ("release", "slider6", "black"),
                  ("makeup", "slider7", "red"), ("freq", "slider8", "red"), ("lift", "slider9", "black"))
KNOBS = {name: (CHILDREN[child].picture, CHILDREN[child].bounds,
                PICTURES[CHILDREN[child].picture].frames, cap)
         for name, child, cap in _KNOB_CHILDREN}

# Visible knob radius (pointer tip) for each frame size.
KNOB_TIP = {60: 26.5, 117: 40.0}


def knob_centre(name):
    x, y, w, h = KNOBS[name][1]
    return x + w / 2.0, y + h / 2.0


NEEDLES = {"left": CHILDREN["leftNeedle"].bounds, "right": CHILDREN["rightNeedle"].bounds}

PRESET_BOX = CHILDREN["presetBox"].bounds
OVERSAMPLING_BOX = CHILDREN["oversamplingBox"].bounds

# Push buttons: name: (file, origin). Their bounds are the whole picture, and the face, its left
# half, is drawn in the left half of the bounds.
_BUTTON_CHILDREN = (("save", "saveButton"), ("delete", "deleteButton"),
                    ("previous", "previousButton"), ("next", "nextButton"))
BUTTONS = {name: (CHILDREN[child].picture, CHILDREN[child].bounds[:2]) for name, child in _BUTTON_CHILDREN}
BUTTON_FACE = PICTURES[BUTTONS["save"][0]].face

# Switch faces: size, lamp centre and radius, push button square (x, y, side),
# all relative to the face's top-left corner; origin is the control's corner.
_SWITCH_PARTS = {
    "autogain": dict(child="autoGainButton", lamp=(18.5, 11.0), button=(6.0, 22.0, 25.0)),
    "sidechain": dict(child="sideChainButton", lamp=(14.0, 15.5), button=(31.0, 3.0, 25.0)),
    "transx": dict(child="transXButton", lamp=(11.5, 14.0), button=(26.0, 2.5, 23.0)),
}
SWITCHES = {
    name: dict(file=CHILDREN[p["child"]].picture, origin=CHILDREN[p["child"]].bounds[:2],
               face=PICTURES[CHILDREN[p["child"]].picture].face, lamp=p["lamp"], button=p["button"])
    for name, p in _SWITCH_PARTS.items()
}
LAMP_RADIUS = 5.6

# Raised modules (x0, y0, x1, y1): two rows between the rack ears, a screw in every corner.
MODULES = {
    "presets": (42, 14, 240, 182),
    "meters": (246, 14, 640, 182),
    "tools": (646, 14, 858, 182),
    "character": (42, 190, 230, 366),
    "dynamics": (236, 190, 858, 366),
}
MODULE_SCREW_INSET, MODULE_SCREW_RADIUS = 7.0, 3.3

# Black plates under the sideChain and transX switches. The side-chain plate ends just below
# its switch, leaving room for the FREQ and LIFT marks under it.
_SC, _TX = SWITCHES["sidechain"], SWITCHES["transx"]
PLATES = {
    "sidechain": (651, _SC["origin"][1] - 5, 851, _SC["origin"][1] + _SC["face"][1] + 1),
    "transx": (_TX["origin"][0] - 6, _TX["origin"][1] - 5, 222, _TX["origin"][1] + _TX["face"][1] + 5),
}


def module_screws():
    """Centres of the screws in the modules' corners."""
    out = []
    i = MODULE_SCREW_INSET
    for x0, y0, x1, y1 in MODULES.values():
        out += [(x0 + i, y0 + i), (x1 - i, y0 + i), (x0 + i, y1 - i), (x1 - i, y1 - i)]
    return out


def meter_face(name):
    """The backlit face (x0, y0, x1, y1) behind a needle display, and its bezel around it."""
    nx, ny = NEEDLES[name][:2]
    face = (nx - 3, ny - 14, nx + 133, ny + 56)
    bezel = (face[0] - 6, face[1] - 6, face[2] + 6, face[3] + 12)
    return face, bezel
