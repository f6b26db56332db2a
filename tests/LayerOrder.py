#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Holds the engine's includes to its layers, reading the sources.

Each folder of engine/ may include only the folders below it in the table LAYERS (and itself);
the headers at engine's root are the lowest layer, the vocabulary and the public face. The hosts
(ui/, cli/, copybook/) may include only those root headers. An include that no file answers, and a
cycle between the engine's folders, fail too. Below the checks, the record loops and the run work
on the planned form of the instructions: a one-letter flag of the instruction file compared in
records/ or run/ fails.

    LayerOrder.py SOURCE_DIR    checks the tree; exit status 1 with one line per fault
    LayerOrder.py --self-test   checks the check on small trees made for it
"""

import os
import re
import sys
import tempfile

ROOT = "(root)"

# Each layer, with the layers it may include besides itself. files/ stands beside the field and
# kernel layers: it knows nothing of them, and they nothing of it.
LAYERS = {
    ROOT: [],
    "instructions": [ROOT],
    "fields": [ROOT, "instructions"],
    "kernels": [ROOT, "instructions", "fields"],
    "files": [ROOT],
    "records": [ROOT, "instructions", "fields", "kernels", "files"],
    "table": [ROOT, "instructions", "fields", "kernels", "files", "records"],
    "run": [ROOT, "instructions", "fields", "kernels", "files", "records", "table"],
}

HOSTS = ["ui", "cli", "copybook"]
# The layers that work on the planned form only.
PLANNED = ["records", "run"]
LETTER_COMPARED = re.compile(r"""[=!]=\s*'[A-Za-z0-9?]'|'[A-Za-z0-9?]'\s*[=!]=""")
SOURCE_SUFFIXES = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def SourceFiles(top):
    for folder, _, names in os.walk(top):
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def Includes(path):
    with open(path, encoding="utf-8", errors="replace") as source:
        return INCLUDE.findall(source.read())


def LayerOf(engine, path):
    """The layer of a file inside engine/: its first folder, or the root."""
    parts = os.path.relpath(path, engine).split(os.sep)
    return ROOT if len(parts) == 1 else parts[0]


def CheckEngine(engine, faults, edges):
    for path in SourceFiles(engine):
        layer = LayerOf(engine, path)
        shown = os.path.relpath(path, os.path.dirname(engine))
        if layer not in LAYERS:
            faults.append(f"{shown}: the folder {layer}/ has no place in the layers")
            continue
        for included in Includes(path):
            target = os.path.join(engine, included)
            if not os.path.isfile(target):
                faults.append(f'{shown}: "{included}" is no file of engine/ (write it from engine/)')
                continue
            to = LayerOf(engine, target)
            if to != layer:
                edges.setdefault(layer, set()).add(to)
            if to != layer and to not in LAYERS[layer]:
                faults.append(f'{shown}: {layer} includes "{included}" of {to}, a layer above it')


def CheckLetters(engine, faults):
    for layer in PLANNED:
        top = os.path.join(engine, layer)
        if not os.path.isdir(top):
            continue
        for path in SourceFiles(top):
            with open(path, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    code = line.split("//")[0]
                    if LETTER_COMPARED.search(code):
                        shown = os.path.relpath(path, os.path.dirname(engine))
                        faults.append(f"{shown}:{number}: a letter of the instruction file compared "
                                      "below the checks (use instructions/RecordRules.h)")


def CheckHosts(source, engine, faults):
    public = {name for name in os.listdir(engine) if name.endswith(".h")}
    for host in HOSTS:
        top = os.path.join(source, host)
        if not os.path.isdir(top):
            continue
        for path in SourceFiles(top):
            shown = os.path.relpath(path, source)
            for included in Includes(path):
                local = os.path.join(os.path.dirname(path), included)
                if os.path.isfile(local) or os.path.isfile(os.path.join(top, included)):
                    continue
                if included in public:
                    continue
                if os.path.exists(os.path.join(engine, included)):
                    faults.append(f'{shown}: "{included}" is inside the engine; a host includes '
                                  "only the headers at engine's root")
                else:
                    faults.append(f'{shown}: "{included}" is no file of {host}/ nor of engine\'s root')


def Cycles(edges):
    """The cycles between folders, each as a list of folders from its first back to it."""
    found = []
    state = {}

    def Visit(node, path):
        state[node] = "open"
        for to in sorted(edges.get(node, ())):
            if state.get(to) == "open":
                found.append(path[path.index(to):] + [to])
            elif to not in state:
                Visit(to, path + [to])
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            Visit(node, [node])
    return found


def Check(source):
    engine = os.path.join(source, "engine")
    faults = []
    edges = {}
    CheckEngine(engine, faults, edges)
    CheckLetters(engine, faults)
    CheckHosts(source, engine, faults)
    for cycle in Cycles(edges):
        faults.append("a cycle between the engine's folders: " + " -> ".join(cycle))
    return faults


def Write(top, files):
    for name, text in files.items():
        path = os.path.join(top, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)


def SelfTest():
    clean = {
        "engine/Engine.h": "#pragma once\n",
        "engine/fields/Field.h": '#include "Engine.h"\n',
        "engine/records/Loop.cpp": '#include "fields/Field.h"\n#include "files/File.h"\n',
        "engine/files/File.h": '#include "Engine.h"\n',
        "cli/main.cpp": '#include "Engine.h"\n#include "Options.h"\n',
        "cli/Options.h": "#pragma once\n",
    }
    cases = [
        ("a clean tree", {}, []),
        ("a field including a record loop",
         {"engine/fields/Field.h": '#include "records/Loop.h"\n', "engine/records/Loop.h": ""},
         ["fields includes \"records/Loop.h\" of records"]),
        ("a record loop including the table's rows",
         {"engine/records/Loop.cpp": '#include "table/Rows.h"\n', "engine/table/Rows.h": '#include "Engine.h"\n'},
         ["records includes \"table/Rows.h\" of table"]),
        ("file access including a field",
         {"engine/files/File.h": '#include "fields/Field.h"\n'},
         ["files includes \"fields/Field.h\" of fields"]),
        ("a host including a folder of the engine",
         {"cli/main.cpp": '#include "fields/Field.h"\n'},
         ["\"fields/Field.h\" is inside the engine"]),
        ("an include that no file answers",
         {"engine/records/Loop.cpp": '#include "Field.h"\n'},
         ["\"Field.h\" is no file of engine/"]),
        ("an unknown folder", {"engine/extra/X.h": ""}, ["extra/ has no place"]),
        ("a record loop comparing a letter",
         {"engine/records/Loop.cpp": '#include "fields/Field.h"\nbool V(char f) { return f != \'f\'; }\n'},
         ["records/Loop.cpp:2: a letter of the instruction file compared"]),
        ("a letter compared in the run, written first",
         {"engine/run/Run.cpp": "bool S(char e) { return '1' == e; }\n"},
         ["run/Run.cpp:1: a letter"]),
        ("two folders including each other",
         {"engine/files/File.h": '#include "records/Loop.h"\n', "engine/records/Loop.h": '#include "files/File.h"\n'},
         ["files includes \"records/Loop.h\"", "a cycle between the engine's folders: files -> records -> files"]),
    ]
    failed = False
    for name, change, expected in cases:
        with tempfile.TemporaryDirectory() as top:
            Write(top, {**clean, **change})
            faults = Check(top)
        missing = [e for e in expected if not any(e in fault for fault in faults)]
        unexpected = not expected and faults
        if missing or unexpected or (expected and len(faults) < len(expected)):
            failed = True
            print(f"self-test {name}: expected {expected}, found {faults}")
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return SelfTest()
    if len(argv) != 2:
        print(__doc__)
        return 2
    faults = Check(argv[1])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
