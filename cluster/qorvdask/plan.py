"""The plan of a run: the instruction file checked and the input divided by qorv-convert itself."""
import subprocess
from typing import NamedTuple, Optional


class Slice(NamedTuple):
    index: int
    first: int                 # the input byte it starts at, a record boundary
    last: int                  # the input byte it ends before
    records: int               # whole records in it
    output_at: Optional[int]   # its place in the output; None when a selector decides it


class Plan(NamedTuple):
    status: int        # qorv-convert's exit status; the slices are there only when it is 0
    messages: bytes    # what the checks showed, in the order a run shows it
    slices: list


def _number(text):
    return None if text == "-" else int(text)


def plan_slices(program, instructions, input_path, output_path, slice_bytes, options=()):
    """Runs the steps of a run before its records (the output created or emptied, as a run does;
    with a table's `options`, its map checked too) and reads the slices that qorv-convert prints,
    one line each: FROM TO RECORDS AT."""
    done = subprocess.run(
        [program, *options, "--plan-slices", str(slice_bytes), instructions, input_path, output_path],
        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    slices = []
    if done.returncode == 0:
        for index, line in enumerate(done.stdout.decode("ascii").splitlines()):
            first, last, records, output_at = line.split()
            slices.append(Slice(index, int(first), int(last), int(records), _number(output_at)))
    return Plan(done.returncode, done.stderr, slices)
