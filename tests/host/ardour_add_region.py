#!/usr/bin/env python3
"""Puts a stereo WAV file on a track of a saved Ardour 7 session, from the first sample, and sets
the session range to the file's length: what importing a file in Ardour's editor does. Ardour's
headless Lua has no import, so the sources, the region and the range are written into the session
file itself.

usage: ardour_add_region.py SESSION_FOLDER SESSION_NAME TRACK_NAME LEFT.wav RIGHT.wav

The two mono files are moved into the session's audio folder. Both must be 48 kHz.
"""

import shutil
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

# Ardour 7 keeps audio-time positions as "a" + superclock ticks (282240000 per second).
SUPERCLOCK_PER_SECOND = 282240000


def frames_of(path):
    # The files are 32-bit float WAVs (format 3), which the wave module does not read; their
    # length is the data chunk's size over the frame size.
    data = Path(path).read_bytes()
    pos = 12
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], int.from_bytes(data[pos + 4:pos + 8], "little")
        if chunk == b"fmt ":
            channels = int.from_bytes(data[pos + 10:pos + 12], "little")
            rate = int.from_bytes(data[pos + 12:pos + 16], "little")
            bits = int.from_bytes(data[pos + 22:pos + 24], "little")
        elif chunk == b"data":
            return size // (channels * bits // 8), rate
        pos += 8 + size + (size & 1)
    raise ValueError(f"{path}: no data chunk")


def main(folder, name, track_name, left, right):
    folder = Path(folder)
    session_file = folder / f"{name}.ardour"
    tree = ET.parse(session_file)
    session = tree.getroot()

    frames, rate = frames_of(left)
    if frames_of(right) != (frames, rate):
        raise ValueError("the two channel files differ in length or rate")
    if rate != int(session.get("sample-rate")):
        raise ValueError(f"the files are at {rate} Hz, the session at {session.get('sample-rate')} Hz")

    # A length is the distance and the position it starts from.
    length = f"a{frames * SUPERCLOCK_PER_SECOND // rate}"

    route = next(r for r in session.iter("Route") if r.get("name") == track_name)
    playlist = next(p for p in session.find("Playlists") if p.get("id") == route.get("audio-playlist"))

    # New objects take IDs above every ID in use, and the session's counter moves past them.
    next_id = int(session.get("id-counter")) + 1000
    ids = {}
    for key in ("left", "right", "whole", "region", "range"):
        ids[key] = str(next_id)
        next_id += 1
    session.set("id-counter", str(next_id))

    # Ardour names the interchange folder after the session folder.
    audio_folder = folder / "interchange" / folder.resolve().name / "audiofiles"
    sources = session.find("Sources")
    for channel, (key, path) in enumerate((("left", left), ("right", right))):
        file_name = f"{track_name}-{key}.wav"
        shutil.move(path, audio_folder / file_name)
        ET.SubElement(sources, "Source", {
            "name": file_name, "type": "audio", "flags": "", "id": ids[key],
            "captured-for": track_name, "channel": "0", "origin": "", "gain": "1"})

    # The whole-file region, and its copy on the track's playlist: from the first sample, with
    # unity gain and no fades, so the track plays the files unchanged.
    def region(region_id, region_name, whole_file):
        return {
            "name": region_name, "id": region_id, "type": "audio", "first-edit": "nothing",
            "start": "a0", "length": f"{length}@a0", "sync-position": "a0",
            "ancestral-start": "a0", "ancestral-length": "a0@a0", "stretch": "1", "shift": "1",
            "muted": "0", "opaque": "1", "locked": "0", "video-locked": "0", "hidden": "0",
            "automatic": whole_file, "whole-file": whole_file, "import": "0", "external": "0",
            "sync-marked": "0", "left-of-split": "0", "right-of-split": "0",
            "position-locked": "0", "valid-transients": "0", "layering-index": "0", "tags": "",
            "contents": "0", "envelope-active": "0", "default-fade-in": "0",
            "default-fade-out": "0", "fade-in-active": "0", "fade-out-active": "0",
            "scale-amplitude": "1", "channels": "2",
            "source-0": ids["left"], "source-1": ids["right"],
            "master-source-0": ids["left"], "master-source-1": ids["right"]}

    ET.SubElement(session.find("Regions"), "Region", region(ids["whole"], track_name, "1"))
    ET.SubElement(playlist, "Region", region(ids["region"], f"{track_name}.1", "0"))

    locations = session.find("Locations")
    ET.SubElement(locations, "Location", {
        "id": ids["range"], "name": "session", "start": "a0", "end": length,
        "flags": "IsSessionRange", "locked": "0", "timestamp": "0", "cue": "0"})

    tree.write(session_file, encoding="UTF-8", xml_declaration=True)
    print(f"{track_name}: region of {frames} frames at {rate} Hz, session range set")


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    main(*sys.argv[1:])
