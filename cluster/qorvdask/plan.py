# SPDX-License-Identifier: Apache-2.0
"""The plan of a run: the instruction file checked and the input divided by qorv-convert itself."""
import subprocess
import threading
from typing import NamedTuple, Optional

from qorvdask.stop import Stopped


class Slice(NamedTuple):
    index: int
    first: int                 # the input byte it starts at, a record boundary (a descriptor)
    last: Optional[int]        # the input byte it ends before; None: the input's end
    records: Optional[int]     # whole records in it; None when not known (input without a size)
    output_at: Optional[int]   # its place in the output; None when its records decide it


class Plan(NamedTuple):
    status: int        # qorv-convert's exit status; the slices are there only when it is 0
    messages: bytes    # what the checks showed, in the order a run shows it
    slices: list


def _number(text):
    return None if text == "-" else int(text)


def read_plan_lines(text):
    """The slices of the lines "FROM TO RECORDS AT", a value not known written "-"."""
    slices = []
    for index, line in enumerate(text.splitlines()):
        first, last, records, output_at = line.split()
        slices.append(Slice(index, int(first), _number(last), _number(records), _number(output_at)))
    return slices


def plan_slices(program, instructions, input_path, output_path, slice_bytes, stop, options=()):
    """Runs the steps of a run before its records (the output created or emptied, as a run does;
    with a table's `options`, its map checked too) and reads the slices that qorv-convert prints.
    A stop signal ends the plan at once (Stopped), as it may walk a long file of variable-length
    records."""
    planner = subprocess.Popen(
        [program, *options, "--plan-slices", str(slice_bytes), instructions, input_path, output_path],
        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    outputs = {}
    readers = [threading.Thread(target=lambda name=name, stream=stream: outputs.__setitem__(name, stream.read()),
                                daemon=True)
               for name, stream in (("out", planner.stdout), ("err", planner.stderr))]
    for reader in readers:
        reader.start()
    while planner.poll() is None:
        if stop.sleep(0.02):
            planner.kill()
            planner.wait()
            raise Stopped()
    for reader in readers:
        reader.join()
    slices = read_plan_lines(outputs["out"].decode("ascii")) if planner.returncode == 0 else []
    return Plan(planner.returncode, outputs["err"], slices)
