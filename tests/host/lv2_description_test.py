#!/usr/bin/env python3
"""Checks the built LV2 bundle's description, as LV2 hosts read it.

The bundle's .ttl files are read as RDF (sordi turns them into N-Triples): every parameter must be
an input control port after the wrapper's own ports, in parameter order, with its symbol, name,
range, default, port properties, unit and scale points; the plug-in must be a compressor in a
release version, under the GPL-3.0, with no e-mail address that is not one, no parameter left
as a patch property, its latency port, and a preset with a label. Then lv2info (lilv, which most
Linux hosts use) must list the same ports with their ranges, the class and the preset.

usage: lv2_description_test.py BUNDLE_DIR PLUGIN_URI
"""

import os
import pathlib
import re
import subprocess
import sys

LV2 = "http://lv2plug.in/ns/lv2core#"
RDF_TYPE = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type"
RDF_VALUE = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value"
RDFS_LABEL = "http://www.w3.org/2000/01/rdf-schema#label"
UNITS = "http://lv2plug.in/ns/extensions/units#"
DOAP = "http://usefulinc.com/ns/doap#"
PATCH = "http://lv2plug.in/ns/ext/patch#"
PRESET = "http://lv2plug.in/ns/ext/presets#Preset"

GPL3 = "http://spdx.org/licenses/GPL-3.0-only"

# The wrapper's own ports take the indices 0 to 8 (four audio ports, the two atom ports, latency,
# free-wheeling, enabled); the parameters follow in the processor's order.
FIRST_PARAMETER_PORT = 9

# symbol, name, minimum, maximum, default, port properties, unit, scale points (label, value)
PORTS = [
    ("knob1", "Wet/Dry", 0, 100, 0, set(), "pc", []),
    ("knob2", "Input Gain", -48, 24, 0, set(), "db", []),
    ("knob3", "Threshold", -10, 24, -10, set(), "db", []),
    ("knob4", "Ratio", 1, 4, 1, {"integer"}, None, []),
    ("knob5", "Attack", 1, 6, 1, {"integer"}, None, []),
    ("knob6", "Release", 1, 6, 1, {"integer"}, None, []),
    ("knob7", "Makeup Gain", -48, 24, 0, set(), "db", []),
    ("knob8", "Freq", 1, 5, 1, {"integer"}, None, []),
    ("knob9", "Lift", 1, 2, 1, set(), None, []),
    ("AutoGain_power", "AutoGain Power", 0, 1, 0, {"integer", "toggled"}, None, []),
    ("sideChain_power", "sideChain Power", 0, 1, 0, {"integer", "toggled"}, None, []),
    ("transX_power", "transX Power", 0, 1, 0, {"integer", "toggled"}, None, []),
    ("os", "OverSampling", 0, 3, 0, {"integer", "enumeration"}, None,
     [("off", 0), ("2x", 1), ("4x", 2), ("8x", 3)]),
]

TERM = r'(<[^>]*>|_:\S+|"(?:[^"\\]|\\.)*"(?:\^\^<[^>]*>|@[-a-zA-Z]+)?)'
TRIPLE = re.compile(rf"^{TERM} {TERM} {TERM} \.$")


def value_of(term):
    """A URI without its brackets, a literal's text, or a blank node as it stands."""
    if term.startswith("<"):
        return term[1:-1]
    if term.startswith('"'):
        return re.match(r'"((?:[^"\\]|\\.)*)"', term).group(1)
    return term


def read_graph(bundle):
    """Every triple of the bundle's .ttl files, blank nodes made distinct per file."""
    triples = []
    for number, path in enumerate(sorted(bundle.resolve().glob("*.ttl"))):
        ntriples = subprocess.run(["sordi", "-i", "turtle", "-o", "ntriples", str(path), path.as_uri()],
                                  check=True, capture_output=True, text=True).stdout
        for line in ntriples.splitlines():
            match = TRIPLE.match(line.strip())
            if not match:
                raise ValueError(f"{path.name}: cannot read the triple {line!r}")
            terms = [t.replace("_:", f"_:f{number}.", 1) if t.startswith("_:") else t for t in match.groups()]
            triples.append(tuple(value_of(t) for t in terms))
    return triples


class Graph:
    def __init__(self, triples):
        self.triples = triples

    def objects(self, subject, predicate):
        return [o for s, p, o in self.triples if s == subject and p == predicate]

    def subjects(self, predicate, obj):
        return [s for s, p, o in self.triples if p == predicate and o == obj]

    def one(self, subject, predicate):
        found = self.objects(subject, predicate)
        return found[0] if len(found) == 1 else None


def check_description(graph, uri, failures):
    classes = set(graph.objects(uri, RDF_TYPE))
    if LV2 + "CompressorPlugin" not in classes:
        failures.append(f"the plug-in's classes are {sorted(classes)}, not lv2:CompressorPlugin")

    minor, micro = graph.one(uri, LV2 + "minorVersion"), graph.one(uri, LV2 + "microVersion")
    if minor is None or micro is None or int(minor) == 0 or int(minor) % 2 != 0:
        failures.append(f"version {minor}.{micro} is a development version (the minor must be even and non-zero)")

    if graph.objects(uri, DOAP + "license") != [GPL3]:
        failures.append(f"doap:license is {graph.objects(uri, DOAP + 'license')}, expected {GPL3}")

    for mbox in [o for _, p, o in graph.triples if p == "http://xmlns.com/foaf/0.1/mbox"]:
        if not mbox.startswith("mailto:") or mbox == "mailto:":
            failures.append(f"foaf:mbox <{mbox}> is not an e-mail address")

    for kind in ("writable", "readable"):
        if graph.objects(uri, PATCH + kind):
            failures.append(f"parameters are still declared as patch:{kind} properties")

    presets = graph.subjects(RDF_TYPE, PRESET)
    labels = [graph.one(p, RDFS_LABEL) for p in presets]
    if labels != ["Untitled"]:
        failures.append(f"preset labels {labels}, expected ['Untitled']")


def check_ports(graph, uri, failures):
    ports = {int(graph.one(p, LV2 + "index")): p for p in graph.objects(uri, LV2 + "port")}
    if sorted(ports) != list(range(len(ports))):
        failures.append(f"port indices {sorted(ports)} are not 0 to {len(ports) - 1}")

    symbols = [graph.one(p, LV2 + "symbol") for p in ports.values()]
    if len(set(symbols)) != len(symbols):
        failures.append(f"port symbols repeat: {symbols}")

    latency = [i for i, p in ports.items() if graph.one(p, LV2 + "designation") == LV2 + "latency"]
    if len(latency) != 1 or LV2 + "reportsLatency" not in graph.objects(ports[latency[0]], LV2 + "portProperty"):
        failures.append("no single latency output port")

    if len(ports) != FIRST_PARAMETER_PORT + len(PORTS):
        failures.append(f"{len(ports)} ports, expected {FIRST_PARAMETER_PORT + len(PORTS)}")

    for offset, (symbol, name, minimum, maximum, default, properties, unit, points) in enumerate(PORTS):
        index = FIRST_PARAMETER_PORT + offset
        port = ports.get(index)
        if port is None:
            failures.append(f"{symbol}: no port {index}")
            continue

        def fail(what):
            failures.append(f"{symbol} (port {index}): {what}")

        types = set(graph.objects(port, RDF_TYPE))
        if types != {LV2 + "InputPort", LV2 + "ControlPort"}:
            fail(f"types {sorted(types)}")
        if graph.one(port, LV2 + "symbol") != symbol or not re.fullmatch(r"[_A-Za-z][_A-Za-z0-9]*", symbol):
            fail(f"symbol {graph.one(port, LV2 + 'symbol')!r}")
        if graph.one(port, LV2 + "name") != name:
            fail(f"name {graph.one(port, LV2 + 'name')!r}")

        for key, expected in (("minimum", minimum), ("maximum", maximum), ("default", default)):
            found = graph.one(port, LV2 + key)
            if found is None or float(found) != expected:
                fail(f"{key} {found}, expected {expected}")

        found_properties = {p.removeprefix(LV2) for p in graph.objects(port, LV2 + "portProperty")}
        if found_properties != properties:
            fail(f"port properties {sorted(found_properties)}, expected {sorted(properties)}")

        found_unit = graph.one(port, UNITS + "unit")
        if found_unit != (UNITS + unit if unit else None):
            fail(f"unit {found_unit}, expected {unit}")

        found_points = sorted((graph.one(p, RDFS_LABEL), float(graph.one(p, RDF_VALUE)))
                              for p in graph.objects(port, LV2 + "scalePoint"))
        if found_points != sorted((label, float(value)) for label, value in points):
            fail(f"scale points {found_points}, expected {points}")


def check_lv2info(bundle, uri, failures):
    """What lilv makes of the bundle: the class, the preset and every control port's range."""
    environment = dict(os.environ, LV2_PATH=f"{bundle.resolve().parent}:/usr/lib/lv2")
    result = subprocess.run(["lv2info", uri], capture_output=True, text=True, env=environment)
    if result.returncode != 0:
        failures.append(f"lv2info failed: {result.stderr.strip()}")
        return
    info = result.stdout

    if not re.search(r"^\s*Class:\s+Compressor Plugin$", info, re.M):
        failures.append("lv2info does not show the class Compressor Plugin")
    if not re.search(r"Presets:\s*\n\s+Untitled$", info, re.M):
        failures.append("lv2info does not list the preset Untitled")

    blocks = {int(n): text for n, text in re.findall(r"Port (\d+):\n(.*?)(?=\n\tPort \d+:|\Z)", info, re.S)}
    for offset, (symbol, _, minimum, maximum, default, _, _, _) in enumerate(PORTS):
        block = blocks.get(FIRST_PARAMETER_PORT + offset, "")
        shown = dict(re.findall(r"^\s*(Symbol|Minimum|Maximum|Default):\s+(\S+)$", block, re.M))
        expected = {"Symbol": symbol, "Minimum": minimum, "Maximum": maximum, "Default": default}
        if shown.get("Symbol") != symbol or any(float(shown.get(k, "nan")) != expected[k]
                                                for k in ("Minimum", "Maximum", "Default")):
            failures.append(f"lv2info shows port {FIRST_PARAMETER_PORT + offset} as {shown}, expected {expected}")


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1])
        return 2
    bundle, uri = pathlib.Path(sys.argv[1]), sys.argv[2]
    failures = []

    graph = Graph(read_graph(bundle))
    check_description(graph, uri, failures)
    check_ports(graph, uri, failures)
    check_lv2info(bundle, uri, failures)

    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"the bundle describes the plug-in and its {len(PORTS)} control ports as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
