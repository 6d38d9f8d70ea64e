#!/usr/bin/python3
"""Contact sheet of the eighteen pictures, for looking at the artwork.

Shows the editor as it is composed (background, knob frames, needles, faces)
at the parameters' defaults and at other settings, a 2x detail, and sample
frames of every strip and face. Writes one PNG (default /tmp/tessaryl-contact-sheet.png).

Usage: scripts/contact-sheet.py [resources folder] [output file]
"""
import os
import sys

sys.dont_write_bytecode = True   # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from artwork.interpreter import use_python_with_numpy_and_pil  # noqa: E402

use_python_with_numpy_and_pil()

from PIL import Image, ImageDraw, ImageFont  # noqa: E402

from artwork.layout import BUTTONS, KNOBS, NEEDLE_H, NEEDLES, SWITCHES  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 13)
SHEET_BG = (40, 42, 46)


def load(folder, name):
    return Image.open(os.path.join(folder, name)).convert("RGBA")


def knob_frame(strip, k):
    s = strip.width
    return strip.crop((0, k * s, s, k * s + s))


def compose(folder, frames, needle_frame, switches_on, pressed):
    """The editor at design size, children drawn in the editor's stacking order."""
    ed = load(folder, "background.png")
    for name, (file, (x, y, w, h), count, _) in KNOBS.items():
        ed.alpha_composite(knob_frame(load(folder, file), frames[name]), (x, y))
    nd = load(folder, "needle.png")
    for x, y, w, h in NEEDLES.values():
        ed.alpha_composite(nd.crop((0, needle_frame * NEEDLE_H, w, needle_frame * NEEDLE_H + h)), (x, y))
    for name, (file, (x, y)) in BUTTONS.items():
        img = load(folder, file)
        half = img.width // 2
        face = img.crop((half, 0, 2 * half, img.height)) if name in pressed else img.crop((0, 0, half, img.height))
        ed.alpha_composite(face, (x, y))
    for name, sw in SWITCHES.items():
        img = load(folder, sw["file"])
        half = img.width // 2
        face = img.crop((half, 0, 2 * half, img.height)) if name in switches_on else img.crop((0, 0, half, img.height))
        ed.alpha_composite(face, sw["origin"])
    return ed


def default_frames():
    # defaults: knob2 and knob7 at 0 dB show frame ceil(2/3 * 128) = 86, all others their start
    f = {name: 0 for name in KNOBS}
    f["input"] = f["makeup"] = 86
    return f


def other_frames():
    out = {}
    for i, (name, (_, _, count, _)) in enumerate(KNOBS.items()):
        out[name] = (count - 1) if count < 129 else [128, 43, 64, 100, 20][i % 5]
    out["ratio"], out["attack"], out["release"], out["freq"] = 2, 3, 5, 4
    return out


def strip_row(folder, file, picks, scale=1):
    strip = load(folder, file)
    s = strip.width
    count = strip.height // s
    row = Image.new("RGBA", ((s + 6) * len(picks), s + 6), (58, 60, 64, 255))
    for i, k in enumerate(picks):
        k = min(k, count - 1)
        row.alpha_composite(knob_frame(strip, k), (i * (s + 6) + 3, 3))
    return row


def labelled(img, text):
    out = Image.new("RGBA", (img.width, img.height + 18), SHEET_BG + (255,))
    ImageDraw.Draw(out).text((2, 1), text, font=FONT, fill=(220, 220, 220))
    out.alpha_composite(img, (0, 18))
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "resources")
    target = sys.argv[2] if len(sys.argv) > 2 else "/tmp/tessaryl-contact-sheet.png"

    pieces = []
    bg = load(folder, "background.png")
    pieces.append(labelled(bg, "background.png alone"))
    pieces.append(labelled(compose(folder, default_frames(), 95, set(), set()),
                           "editor at the defaults: needles at 0.74 (frame 95), switches off"))
    other = compose(folder, other_frames(), 36, set(SWITCHES), {"save", "next"})
    pieces.append(labelled(other, "other settings: needles at -6 dB (frame 36), switches on, Save and Next held"))
    detail = other.crop((40, 10, 490, 200)).resize((900, 380), Image.LANCZOS)
    pieces.append(labelled(detail, "detail x2 of the settings above"))
    detail2 = compose(folder, default_frames(), 95, set(), set()).crop((40, 185, 490, 375)).resize(
        (900, 380), Image.LANCZOS)
    pieces.append(labelled(detail2, "detail x2 of the defaults, lower left"))

    for name, (file, (_, _, w, _), count, _) in KNOBS.items():
        picks = sorted(set([0, count // 4, count // 2, (3 * count) // 4, count - 1] if count > 6 else range(count)))
        pieces.append(labelled(strip_row(folder, file, picks), f"{file}: frames {picks}"))

    nd = load(folder, "needle.png")
    picks = [0, 36, 64, 95, 128, 129]
    row = Image.new("RGBA", (136 * len(picks), 62), (226, 206, 160, 255))
    for i, k in enumerate(picks):
        row.alpha_composite(nd.crop((0, k * NEEDLE_H, 130, (k + 1) * NEEDLE_H)), (i * 136 + 3, 3))
    pieces.append(labelled(row, f"needle.png: frames {picks}"))

    faces = Image.new("RGBA", (860, 110), (58, 60, 64, 255))
    x = 4
    for file in [b[0] for b in BUTTONS.values()] + [s["file"] for s in SWITCHES.values()]:
        img = load(folder, file)
        big = img.resize((img.width * 2, img.height * 2), Image.NEAREST)
        faces.alpha_composite(big, (x, 3))
        x += big.width + 10
    pieces.append(labelled(faces, "faces x2: up/down and off/on pairs"))

    width = max(p.width for p in pieces)
    height = sum(p.height + 8 for p in pieces)
    sheet = Image.new("RGBA", (width + 16, height + 8), SHEET_BG + (255,))
    y = 8
    for p in pieces:
        sheet.alpha_composite(p, (8, y))
        y += p.height + 8
    sheet.convert("RGB").save(target)
    print(target)


if __name__ == "__main__":
    main()
