#!/usr/bin/env python3
"""Checks the built LV2 bundle's description: every choice parameter's scale points carry values
in the parameter's own range, so that hosts label each choice right ("os": off, 2x, 4x, 8x at
0, 1, 2 and 3; the switches: Off and On at 0 and 1)."""

import pathlib
import re
import sys

# By subject: JUCE writes a parameter's ID with its space escaped as "_20".
EXPECTED = {
    "os": [("off", 0.0), ("2x", 1.0), ("4x", 2.0), ("8x", 3.0)],
    "AutoGain_20power": [("Off", 0.0), ("On", 1.0)],
    "sideChain_20power": [("Off", 0.0), ("On", 1.0)],
    "transX_20power": [("Off", 0.0), ("On", 1.0)],
}


def parameter_blocks(ttl):
    """Maps each plug:NAME subject to its statement text, up to the closing ' .'."""
    blocks = {}
    for match in re.finditer(r"^plug:(\S+)\n(.*?)\s\.\n", ttl, re.M | re.S):
        blocks[match.group(1)] = match.group(2)
    return blocks


def main():
    bundle = pathlib.Path(sys.argv[1])
    ttl = "".join(path.read_text() for path in sorted(bundle.glob("*.ttl")))
    blocks = parameter_blocks(ttl)
    failures = []

    for name, points in EXPECTED.items():
        block = blocks.get(name)
        if block is None:
            failures.append(f"{name}: no such parameter in the description")
            continue

        found = [(label, float(value)) for label, value in
                 re.findall(r'rdfs:label "([^"]*)" ;\s*rdf:value ([-0-9.e]+)', block)]
        if found != points:
            failures.append(f"{name}: scale points {found}, expected {points}")

    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"the scale points of {len(EXPECTED)} choice parameters hold their own values")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
