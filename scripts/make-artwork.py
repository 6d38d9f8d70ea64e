#!/usr/bin/python3
"""Draws the plug-in's eighteen pictures into resources/.

Deterministic: fixed noise seeds and a PNG writer without timestamps or
variable chunks, so every run writes the same bytes.

Usage: scripts/make-artwork.py [output folder, default resources/]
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


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)
    print(f"{name:24s} {len(data):>9,d} bytes")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources")
    os.makedirs(out, exist_ok=True)
    start = time.time()

    img, texts = background.render()
    check_layout(texts)
    write(out, "background.png", png.encode_rgb16(img))

    done = {}
    for name, (file, bounds, frames, cap) in KNOBS.items():
        key = (bounds[2], frames, cap)
        if key not in done:   # input/lift and attack/release are the same picture
            strip = knobs.render_strip(bounds[2], frames, cap)
            done[key] = png.encode_rgba8(strip)
        write(out, file, done[key])

    write(out, "needle.png", png.encode_rgba8(needle.render_strip()))
    for name, (file, _) in BUTTONS.items():
        write(out, file, png.encode_rgba8(faces.button_pair(name)))
    for sw in SWITCHES.values():
        write(out, sw["file"], png.encode_rgba8(faces.switch_pair(sw)))
    print(f"done in {time.time() - start:.1f} s")


if __name__ == "__main__":
    main()
