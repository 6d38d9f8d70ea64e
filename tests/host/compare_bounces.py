#!/usr/bin/env python3
"""Compares two bounces of one session with an automation lane, made through two plug-in formats.

A host may hand a point of the lane to one format a block earlier or later than to the other, so
while the lane moves (the span, in seconds) the second bounce must follow the first within a
block's timing: each block's level lies within that of the first bounce's same or neighbouring
block, give or take 0.25 dB. Outside the span the second bounce must be the first within -60 dB.
With --level-change, the lane must also have changed the second bounce's level between two spans
of time by at least MIN_DB.

usage: compare_bounces.py FIRST.wav SECOND.wav BLOCK_FRAMES SPAN_START SPAN_END
                          [--level-change BEFORE_START BEFORE_END AFTER_START AFTER_END MIN_DB]
"""

import array
import math
import subprocess
import sys

MAX_RESIDUAL_DB = -60.0
LEVEL_TOLERANCE_DB = 0.25


def read(path):
    """Interleaved 32-bit float frames of a WAV file (via sox), its rate and its channel count."""
    def info(option):
        return subprocess.run(["sox", "--i", option, path], check=True, capture_output=True, text=True).stdout

    raw = subprocess.run(["sox", path, "-t", "f32", "-"], check=True, capture_output=True).stdout
    samples = array.array("f")
    samples.frombytes(raw)
    return samples, int(float(info("-r"))), int(info("-c"))


def rms_db(samples, channels, start, end):
    total = sum(s * s for s in samples[start * channels:end * channels])
    return 10.0 * math.log10(max(total / max(1, (end - start) * channels), 1.0e-30))


def main(argv):
    level_change = None
    if "--level-change" in argv:
        at = argv.index("--level-change")
        level_change = [float(v) for v in argv[at + 1:]]
        argv = argv[:at]

    if len(argv) != 6 or (level_change is not None and len(level_change) != 5):
        print("usage: " + __doc__.split("usage: ")[1].strip(), file=sys.stderr)
        return 2

    first, rate, channels = read(argv[1])
    second, second_rate, second_channels = read(argv[2])
    block = int(argv[3])
    span = (round(float(argv[4]) * rate), round(float(argv[5]) * rate))

    if (rate, channels) != (second_rate, second_channels) or len(first) != len(second):
        print(f"FAIL: the bounces differ in form: {len(first) // channels} frames at {rate} Hz x {channels} "
              f"against {len(second) // second_channels} at {second_rate} Hz x {second_channels}")
        return 1

    failed = False
    frames = len(first) // channels

    outside = [i for i in range(len(first)) if not span[0] <= i // channels < span[1]]
    difference = sum((first[i] - second[i]) ** 2 for i in outside)
    reference = sum(first[i] ** 2 for i in outside)
    residual = 10.0 * math.log10(max(difference, 1.0e-30) / max(reference, 1.0e-30))
    print(f"outside the lane's span: residual {residual:.1f} dB")
    if residual > MAX_RESIDUAL_DB:
        print(f"FAIL: outside the lane's span the second bounce is not the first (need at most {MAX_RESIDUAL_DB} dB)")
        failed = True

    first_levels = [rms_db(first, channels, b * block, (b + 1) * block) for b in range(frames // block)]
    worst = 0.0
    for b in range(span[0] // block, min(span[1] // block + 1, len(first_levels))):
        second_level = rms_db(second, channels, b * block, (b + 1) * block)
        neighbours = first_levels[max(0, b - 1):b + 2]
        outside_by = max(min(neighbours) - second_level, second_level - max(neighbours), 0.0)
        worst = max(worst, outside_by)
        if outside_by > LEVEL_TOLERANCE_DB:
            print(f"FAIL: block {b}: level {second_level:.2f} dB, the first bounce's neighbouring blocks "
                  f"{min(neighbours):.2f} to {max(neighbours):.2f} dB")
            failed = True
    print(f"within the lane's span: each block's level within {worst:.3f} dB of the first bounce's "
          f"levels a block either side")

    if level_change is not None:
        before = rms_db(second, channels, round(level_change[0] * rate), round(level_change[1] * rate))
        after = rms_db(second, channels, round(level_change[2] * rate), round(level_change[3] * rate))
        print(f"the lane moved the level from {before:.2f} to {after:.2f} dB RMS")
        if abs(after - before) < level_change[4]:
            print(f"FAIL: the lane changed the level by less than {level_change[4]} dB")
            failed = True

    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
