#!/usr/bin/env python3
"""Checks that the plug-in's code stays in its layers (README, Layout), in a configured build.

A source of each layer is preprocessed with its own compile command from the build's
compile_commands.json, once for a header of every other layer: it must find the headers of the
lower layers it uses, and none of the higher layers' headers. A failure names the source, the
header and the layer it belongs to.

usage: check-layers.py BUILD_DIR
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# From the bottom up: a layer's name, one of its sources (None: only generated sources), one of
# its headers, and the lower layers it uses. "juce" stands for the framework's module headers.
LAYERS = [
    ("engine", "engine/src/Vca.cpp", "Wendrake/Vca.h", []),
    ("juce", None, "juce_core/juce_core.h", []),
    ("resources", None, "PictureNames.h", []),
    ("presets", "presets/PresetBox.cpp", "ProcessorPresetManager.h", ["juce"]),
    ("knobs", "knobs/KnobLooks.cpp", "KnobLooks.h", ["juce", "resources"]),
    ("processor", "plugin/PluginProcessor.cpp", "PluginProcessor.h", ["engine", "juce", "presets"]),
    ("editor", "editor/PluginEditor.cpp", "PluginEditor.h",
     ["engine", "juce", "resources", "presets", "knobs", "processor"]),
]


def compile_command(entries, source):
    """The source's compile command, as arguments that preprocess another file instead."""
    path = os.path.join(ROOT, source)
    entry = next((e for e in entries if os.path.realpath(e["file"]) == os.path.realpath(path)), None)
    if entry is None:
        sys.exit(f"check-layers: {source} is not in the build's compile commands")

    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept = []
    skip = False
    for arg in args:
        if skip:
            skip = False
        elif arg in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
        elif arg not in ("-MD", "-MMD") and os.path.realpath(os.path.join(entry["directory"], arg)) != os.path.realpath(path):
            kept.append(arg)
    return kept, entry["directory"]


def finds(command, directory, header, probe_folder):
    """Whether the command finds the header; stops the check when the probe fails otherwise."""
    probe = os.path.join(probe_folder, "probe.cpp")
    with open(probe, "w") as file:
        file.write(f'#include "{header}"\n')

    result = subprocess.run(command + ["-E", "-o", os.devnull, probe], cwd=directory,
                            capture_output=True, text=True)
    if result.returncode == 0:
        return True

    # The probe's own include is missing (GCC's and Clang's words), not one inside the header.
    missing = any(line.startswith(probe) and (f"{header}: No such file" in line or f"'{header}' file not found" in line)
                  for line in result.stderr.splitlines())
    if not missing:
        sys.exit(f"check-layers: probing {header} failed for another reason:\n{result.stderr}")
    return False


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)

    with open(os.path.join(sys.argv[1], "compile_commands.json")) as file:
        entries = json.load(file)

    failures = []
    with tempfile.TemporaryDirectory() as probe_folder:
        for position, (name, source, _, uses) in enumerate(LAYERS):
            if source is None:
                continue
            command, directory = compile_command(entries, source)

            for other, _, header, _ in LAYERS[:position]:
                if other in uses and not finds(command, directory, header, probe_folder):
                    failures.append(f"{source} ({name}) does not find {header} of {other}, a layer it uses")

            for other, _, header, _ in LAYERS[position + 1:]:
                if finds(command, directory, header, probe_folder):
                    failures.append(f"{source} ({name}) finds {header} of {other}, a layer above it")

    for failure in failures:
        print(f"FAIL: {failure}")
    if failures:
        return 1

    print(f"OK: each of {sum(source is not None for _, source, _, _ in LAYERS)} layers finds the layers "
          "it uses and none above it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
