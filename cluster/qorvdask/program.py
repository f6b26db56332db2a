# SPDX-License-Identifier: Apache-2.0
"""The qorv-convert that a run uses: the one QORV_CONVERT names, the one beside this program (an
installed pair), the one built in this checkout, or the one on the path."""
import os
import shutil
from typing import NamedTuple, Optional

NOT_FOUND = ("qorv-dask: qorv-convert was not found: set QORV_CONVERT, build this checkout "
             "(cmake --build build) or install qorv-convert on the path\n")


class Program(NamedTuple):
    local: str     # what this machine runs
    workers: str   # what the workers run: a path they share, or the name on their own path


def find_program(script_path) -> Optional[Program]:
    named = os.environ.get("QORV_CONVERT")
    if named:
        return Program(named, named)
    here = os.path.dirname(os.path.realpath(script_path))
    for candidate in (os.path.join(here, "qorv-convert"),
                      os.path.join(here, "..", "build", "qorv-convert")):
        if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            path = os.path.normpath(candidate)
            return Program(path, path)
    found = shutil.which("qorv-convert")
    return Program(found, "qorv-convert") if found else None
