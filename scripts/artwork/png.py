"""Minimal deterministic PNG writer (no ancillary chunks, no timestamps).

Writes 8-bit RGBA and 16-bit RGB, non-interlaced. Each row gets the PNG
filter with the smallest sum of absolute byte values, then the whole image
is deflated at the highest level.
"""
import struct
import zlib

import numpy as np

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _filtered_rows(raw, bpp):
    """raw: (rows, bytes) uint8. Returns the filtered scanlines with filter bytes."""
    r = raw.astype(np.int16)
    left = np.zeros_like(r)
    left[:, bpp:] = r[:, :-bpp]
    up = np.zeros_like(r)
    up[1:] = r[:-1]
    upleft = np.zeros_like(r)
    upleft[1:, bpp:] = r[:-1, :-bpp]
    p = left + up - upleft
    pa, pb, pc = np.abs(p - left), np.abs(p - up), np.abs(p - upleft)
    paeth = np.where((pa <= pb) & (pa <= pc), left, np.where(pb <= pc, up, upleft))
    candidates = [
        r,
        r - left,
        r - up,
        r - ((left + up) >> 1),
        r - paeth,
    ]
    candidates = [(c & 0xFF).astype(np.uint8) for c in candidates]
    costs = np.stack([np.abs(c.astype(np.int8).astype(np.int16)).sum(axis=1) for c in candidates])
    choice = np.argmin(costs, axis=0)
    out = np.empty((raw.shape[0], raw.shape[1] + 1), np.uint8)
    out[:, 0] = choice
    stacked = np.stack(candidates)
    out[:, 1:] = stacked[choice, np.arange(raw.shape[0])]
    return out


def _encode(width, height, bit_depth, colour_type, raw, bpp):
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    data = zlib.compress(_filtered_rows(raw, bpp).tobytes(), 9)
    return SIGNATURE + _chunk(b"IHDR", ihdr) + _chunk(b"IDAT", data) + _chunk(b"IEND", b"")


def encode_rgba8(rgba):
    """rgba: (h, w, 4) floats in 0..1 (straight alpha), written as 8 bits a channel.
    Fully transparent pixels are zeroed first."""
    a = np.clip(np.round(np.asarray(rgba) * 255.0), 0, 255).astype(np.uint8)
    a[a[..., 3] == 0] = 0
    h, w = a.shape[:2]
    return _encode(w, h, 8, 6, a.reshape(h, w * 4), 4)


def encode_rgb16(rgb):
    """rgb: (h, w, 3) floats in 0..1, written as 16 bits a channel."""
    h, w = rgb.shape[:2]
    v = np.round(np.clip(np.asarray(rgb, np.float64), 0, 1) * 65535.0).astype(">u2")
    raw = np.ascontiguousarray(v).view(np.uint8).reshape(h, w * 6)
    return _encode(w, h, 16, 2, raw, 6)


def read_header(data):
    """(width, height, bit depth, colour type, interlace) of a PNG file's bytes."""
    if data[:8] != SIGNATURE or data[12:16] != b"IHDR":
        raise ValueError("not a PNG file")
    w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", data[16:29])
    return w, h, depth, ctype, interlace
