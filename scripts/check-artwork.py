#!/usr/bin/python3
"""Checks the pictures in resources/: pixel size, PNG colour type, bit depth,
no interlacing, frame layout, and the two byte-identical pairs.

Exit status 0 when all is well; prints one line per problem otherwise.
Usage: scripts/check-artwork.py [resources folder]
"""
import os
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"

# file: (width, height, colour type, bit depth)
EXPECTED = {
    "background.png": (900, 388, 2, 16),
    "knob_mix.png": (60, 7740, 6, 8),
    "knob_input.png": (60, 7740, 6, 8),
    "knob_threshold.png": (117, 15093, 6, 8),
    "knob_ratio.png": (117, 468, 6, 8),
    "knob_attack.png": (117, 702, 6, 8),
    "knob_release.png": (117, 702, 6, 8),
    "knob_makeup.png": (117, 15093, 6, 8),
    "knob_freq.png": (60, 300, 6, 8),
    "knob_lift.png": (60, 7740, 6, 8),
    "needle.png": (130, 7280, 6, 8),
    "button_save.png": (52, 21, 6, 8),
    "button_delete.png": (52, 21, 6, 8),
    "button_previous.png": (52, 21, 6, 8),
    "button_next.png": (52, 21, 6, 8),
    "switch_autogain.png": (74, 52, 6, 8),
    "switch_sidechain.png": (124, 31, 6, 8),
    "switch_transx.png": (104, 28, 6, 8),
}
IDENTICAL = [("knob_attack.png", "knob_release.png"), ("knob_input.png", "knob_lift.png")]


def chunks(data):
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]
        yield kind, body, crc == (zlib.crc32(kind + body) & 0xFFFFFFFF)
        pos += 12 + length


def check_file(path, expected):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != SIGNATURE:
        return ["not a PNG file"]
    problems = []
    found = list(chunks(data))
    if not found or found[0][0] != b"IHDR" or found[-1][0] != b"IEND":
        problems.append("chunks not IHDR ... IEND")
    if not all(ok for _, _, ok in found):
        problems.append("bad chunk CRC")
    w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", found[0][1])
    ew, eh, ectype, edepth = expected
    if (w, h) != (ew, eh):
        problems.append(f"size {w} x {h}, expected {ew} x {eh}")
    if (ctype, depth) != (ectype, edepth):
        problems.append(f"colour type {ctype} depth {depth}, expected {ectype} / {edepth}")
    if interlace:
        problems.append("interlaced")
    raw = zlib.decompress(b"".join(body for kind, body, _ in found if kind == b"IDAT"))
    bpp = {2: 3, 6: 4}[ctype] * depth // 8
    if len(raw) != h * (w * bpp + 1):
        problems.append("image data of the wrong length")
    return problems


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources")
    problems = []
    for name, expected in EXPECTED.items():
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            problems.append(f"{name}: missing")
            continue
        problems += [f"{name}: {p}" for p in check_file(path, expected)]
    for a, b in IDENTICAL:
        pa, pb = os.path.join(folder, a), os.path.join(folder, b)
        if os.path.exists(pa) and os.path.exists(pb):
            with open(pa, "rb") as fa, open(pb, "rb") as fb:
                if fa.read() != fb.read():
                    problems.append(f"{a} and {b} differ")
    for p in problems:
        print(p)
    if problems:
        sys.exit(1)
    print(f"{len(EXPECTED)} pictures OK")


if __name__ == "__main__":
    main()
