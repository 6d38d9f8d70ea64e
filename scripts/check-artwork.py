#!/usr/bin/python3
"""Checks the pictures in resources/ against resources/pictures.txt: pixel size,
PNG colour type and bit depth, no interlacing, whole frames and faces, and the
two byte-identical pairs; and the editor's bounds in editor/layout.txt against
the pictures its children show.

Exit status 0 when all is well; prints one line per problem otherwise.
The test suite runs it. Usage: scripts/check-artwork.py [resources folder]
"""
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True   # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from artwork import tables  # noqa: E402

SIGNATURE = b"\x89PNG\r\n\x1a\n"

# format: (colour type, bit depth)
FORMATS = {"rgb16": (2, 16), "rgba8": (6, 8)}
IDENTICAL = [("knob_attack.png", "knob_release.png"), ("knob_input.png", "knob_lift.png")]


def chunks(data):
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]
        yield kind, body, crc == (zlib.crc32(kind + body) & 0xFFFFFFFF)
        pos += 12 + length


def check_file(path, picture):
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
    ectype, edepth = FORMATS.get(picture.format, (None, None))
    if (w, h) != (picture.width, picture.height):
        problems.append(f"size {w} x {h}, expected {picture.width} x {picture.height}")
    if (ctype, depth) != (ectype, edepth):
        problems.append(f"colour type {ctype} depth {depth}, expected {ectype} / {edepth}")
    if interlace:
        problems.append("interlaced")
    if ctype not in (2, 6):
        return problems
    raw = zlib.decompress(b"".join(body for kind, body, _ in found if kind == b"IDAT"))
    bpp = {2: 3, 6: 4}[ctype] * depth // 8
    if len(raw) != h * (w * bpp + 1):
        problems.append("image data of the wrong length")
    return problems


def table_problems(pictures):
    """Rows of the pictures table that cannot describe a picture."""
    problems = []
    for p in pictures.values():
        if p.format not in FORMATS:
            problems.append(f"{p.file}: unknown format {p.format}")
        if p.frames < 1 or p.height % p.frames:
            problems.append(f"{p.file}: {p.height} rows do not make {p.frames} whole frames")
        if p.faces < 1 or p.width % p.faces:
            problems.append(f"{p.file}: {p.width} columns do not make {p.faces} whole faces")
    return problems


def layout_problems(children, pictures):
    """Bounds that leave the design space or do not fit the picture that the child shows: a knob
    or a needle is exactly one frame of its strip, a button or a switch holds its face at its
    top-left corner."""
    design = pictures["background.png"]
    problems = []
    for c in children.values():
        x, y, w, h = c.bounds
        if x < 0 or y < 0 or x + w > design.width or y + h > design.height:
            problems.append(f"{c.name} {c.bounds} leaves the {design.width} x {design.height} design space")
        if c.picture is None:
            continue
        p = pictures.get(c.picture)
        if p is None:
            problems.append(f"{c.name} shows {c.picture}, which is not in the pictures table")
        elif p.frames > 1 and (w, h) != p.frame:
            problems.append(f"{c.name} is {w} x {h}, its strip's frames {p.frame[0]} x {p.frame[1]}")
        elif p.faces > 1 and (w < p.face[0] or h < p.face[1]):
            problems.append(f"{c.name} is {w} x {h}, too small for its {p.face[0]} x {p.face[1]} face")
    return problems


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(tables.ROOT, "resources")
    pictures = tables.pictures()
    problems = table_problems(pictures) + layout_problems(tables.children(), pictures)
    for name, picture in pictures.items():
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            problems.append(f"{name}: missing")
            continue
        problems += [f"{name}: {p}" for p in check_file(path, picture)]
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
    print(f"{len(pictures)} pictures and {len(tables.children())} children OK")


if __name__ == "__main__":
    main()
