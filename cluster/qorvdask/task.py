"""The work of one slice, run by a Dask worker: qorv-convert over the slice, its messages and its
counts brought back. Everything that decides bytes is left to qorv-convert."""
import shutil
import subprocess


def convert_slice(program, instructions, input_path, target, first, last, output_at, stop_name, options=()):
    """Converts input bytes [first, last) into `target`: at byte `output_at` of the one output file,
    or into a part file of its own when `output_at` is None, with qorv-convert's `options` (those
    of a table). Does nothing once the run has been told to stop (a slice before it ended the
    run)."""
    if stop_name is not None:
        from distributed import Event
        if Event(stop_name).is_set():
            return {"skipped": True}
    command = [program, *options, "--slice", f"{first}:{last}", "--counts", "/dev/stdout"]
    if output_at is not None:
        command += ["--output-at", str(output_at)]
    command += [instructions, input_path, target]
    # qorv-convert ends with its worker: a worker killed mid-slice leaves no writer behind it.
    if shutil.which("setpriv"):
        command = ["setpriv", "--pdeathsig", "KILL", "--"] + command
    done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=False)
    return {"skipped": False, "status": done.returncode, "counts": done.stdout.decode("ascii", "replace"),
            "messages": done.stderr}


def read_counts(line):
    """The counts line "read=R written=W bytes=B end=E" as a dict; empty when there is none (the
    program did not get as far as writing it)."""
    counts = {}
    for field in line.split():
        name, _, value = field.partition("=")
        counts[name] = value if name == "end" else int(value)
    return counts
