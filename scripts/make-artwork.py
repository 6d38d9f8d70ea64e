#!/usr/bin/python3
"""Draws the plug-in's eighteen pictures into resources/.

Deterministic: fixed noise seeds and a PNG writer without timestamps or
variable chunks, so every run writes the same bytes.

Usage: scripts/make-artwork.py [output folder, default resources/]
       scripts/make-artwork.py --check [folder, default resources/]
With --check it writes nothing: it draws the pictures and names those that
differ from the files in the folder (exit status 1), as after a change of the
bounds or sizes in the tables that was not followed by a new drawing. The
test suite runs it so.
"""
import os
import sys
import time

sys.dont_write_bytecode = True   # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from artwork.interpreter import use_python_with_numpy_and_pil  # noqa: E402

use_python_with_numpy_and_pil()

from artwork import background, faces, knobs, needle, png  # noqa: E402
from artwork.checks import check_layout  # noqa: E402
from artwork.layout import BUTTONS, KNOBS, SWITCHES  # noqa: E402


def draw():
    """The pictures' file names and PNG bytes, in the order they are drawn."""
    pictures = {}
    img, texts = background.render()
    check_layout(texts)
    pictures["background.png"] = png.encode_rgb16(img)

    done = {}
    for name, (file, bounds, frames, cap) in KNOBS.items():
        key = (bounds[2], frames, cap)
        if key not in done:   # input/lift and attack/release are the same picture
            strip = knobs.render_strip(bounds[2], frames, cap)
            done[key] = png.encode_rgba8(strip)
        pictures[file] = done[key]

    pictures["needle.png"] = png.encode_rgba8(needle.render_strip())
    for name, (file, _) in BUTTONS.items():
        pictures[file] = png.encode_rgba8(faces.button_pair(name))
    for sw in SWITCHES.values():
        pictures[sw["file"]] = png.encode_rgba8(faces.switch_pair(sw))
    return pictures


def differing(folder, pictures):
    """The pictures whose file in the folder is missing or holds other bytes."""
    out = []
    for name, data in pictures.items():
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            out.append(f"{name}: missing")
            continue
        with open(path, "rb") as f:
            if f.read() != data:
                out.append(f"{name}: differs from a new drawing")
    return out


def main():
    args = sys.argv[1:]
    check = args[:1] == ["--check"]
    if check:
        args = args[1:]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = args[0] if args else os.path.join(root, "resources")
    start = time.time()
    pictures = draw()

    if check:
        problems = differing(out, pictures)
        for p in problems:
            print(p)
        if problems:
            sys.exit(1)
        print(f"{len(pictures)} pictures as drawn, in {time.time() - start:.1f} s")
        return

    os.makedirs(out, exist_ok=True)
    for name, data in pictures.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print(f"{name:24s} {len(data):>9,d} bytes")
    print(f"done in {time.time() - start:.1f} s")


if __name__ == "__main__":
    main()
