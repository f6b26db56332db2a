# SPDX-License-Identifier: Apache-2.0
"""The work of one slice, run by a Dask worker: qorv-convert over the slice, its messages and its
counts brought back. Everything that decides bytes is left to qorv-convert."""
import shutil
import signal
import subprocess

# How often a running slice asks whether the run has been told to stop.
_STOP_POLL_SECONDS = 0.5


def _stop_set(stop_name):
    from distributed import Event
    try:
        return Event(stop_name).is_set()
    except Exception:  # no answer from the scheduler: the slice goes on
        return False


def convert_slice(program, instructions, input_path, target, first, last, output_at, stop_name, options=()):
    """Converts input bytes [first, last) (last None: to the end) into `target`: at byte
    `output_at` of the one output file, or into a part file of its own when `output_at` is None,
    with qorv-convert's `options` (those of a table). Does nothing once the run has been told to
    stop, and interrupts qorv-convert when told so while it runs (it then ends after its last
    whole record, as on Ctrl-C)."""
    if stop_name is not None and _stop_set(stop_name):
        return {"skipped": True}
    command = [program, *options, "--slice", f"{first}:{'' if last is None else last}", "--counts", "/dev/stdout"]
    if output_at is not None:
        command += ["--output-at", str(output_at)]
    command += [instructions, input_path, target]
    # qorv-convert ends with its worker: a worker killed mid-slice leaves no writer behind it.
    if shutil.which("setpriv"):
        command = ["setpriv", "--pdeathsig", "KILL", "--"] + command
    converter = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
    interrupted = False
    while True:
        try:
            counts, messages = converter.communicate(timeout=_STOP_POLL_SECONDS)
            break
        except subprocess.TimeoutExpired:
            if not interrupted and stop_name is not None and _stop_set(stop_name):
                converter.send_signal(signal.SIGINT)
                interrupted = True
    return {"skipped": False, "status": converter.returncode, "counts": counts.decode("ascii", "replace"),
            "messages": messages}


def read_counts(line):
    """The counts line "read=R written=W bytes=B end=E" as a dict; empty when there is none (the
    program did not get as far as writing it)."""
    counts = {}
    for field in line.split():
        name, _, value = field.partition("=")
        counts[name] = value if name == "end" else int(value)
    return counts
