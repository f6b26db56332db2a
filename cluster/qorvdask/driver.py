"""qorv-dask's run: the plan, one Dask task per slice, the slices' messages shown in order, the
output joined or cut, the summary and the exit status of one run."""
import argparse
import contextlib
import logging
import os
import secrets
import signal
import stat
import sys
import warnings

from qorvdask import output, task
from qorvdask.outcome import WRITE_FAILED, Outcome
from qorvdask.plan import plan_slices
from qorvdask.progress import ProgressBar


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="qorv-dask",
        description="Converts INPUT into OUTPUT by the instruction file, as qorv-convert does, "
                    "in slices of records on a Dask cluster.")
    parser.add_argument("--scheduler", metavar="ADDRESS",
                        help="a running Dask scheduler; without it a local cluster is started")
    parser.add_argument("--workers", metavar="N", type=int, default=os.cpu_count() or 1,
                        help="worker processes of the local cluster (default: the number of cores)")
    parser.add_argument("--slice-mib", metavar="M", type=float, default=256.0,
                        help="about how many MiB of input each slice holds (default: 256)")
    parser.add_argument("--table", choices=["csv", "tsv", "jsonl"],
                        help="write a table of the fields of --map, as qorv-convert --table does")
    parser.add_argument("--map", metavar="MAP", help="the field map of the table's columns")
    parser.add_argument("--trim", choices=["none", "right", "both"])
    parser.add_argument("--encoding", choices=["utf-8", "utf-8-bom", "sjis"])
    parser.add_argument("--no-header", action="store_true")
    parser.add_argument("--json-numbers", choices=["string", "number"])
    parser.add_argument("--to-host", action="store_true",
                        help="the run back to the host (qorv-convert --to-host), made whole by one "
                             "qorv-convert run: lines of the PC file are not sliced")
    parser.add_argument("instructions", metavar="INSTRUCTIONS")
    parser.add_argument("input", metavar="INPUT")
    parser.add_argument("output", metavar="OUTPUT")
    args = parser.parse_args(argv)
    if args.workers < 1:
        parser.error("--workers must be at least 1")
    if args.slice_mib <= 0:
        parser.error("--slice-mib must be more than 0")
    if args.table is None and (args.map or args.trim or args.encoding or args.no_header or args.json_numbers):
        parser.error("--map, --trim, --encoding, --no-header and --json-numbers go with --table")
    return args


def table_options(args, first=True):
    """The options of qorv-convert that make a table; a slice after the first writes neither the
    header line nor the byte order mark, which the first slice's part holds."""
    if args.table is None:
        return []
    options = ["--table", args.table, "--map", args.map or ""]
    if args.trim:
        options += ["--trim", args.trim]
    encoding = args.encoding
    if encoding == "utf-8-bom" and not first:
        encoding = "utf-8"
    if encoding:
        options += ["--encoding", encoding]
    if args.no_header or not first:
        options += ["--no-header"]
    if args.json_numbers:
        options += ["--json-numbers", args.json_numbers]
    return options


def _sliceable(path):
    """Pipes, devices and the like are read or written in one run; files and missing paths are
    sliced (qorv-convert itself refuses a directory or a missing input)."""
    try:
        mode = os.stat(path).st_mode
    except OSError:
        return True
    return stat.S_ISREG(mode) or stat.S_ISDIR(mode)


def _quiet_standard_error():
    """From here to the process's end, standard error of this process and of the local cluster's
    workers goes nowhere, so that only the run's messages reach the user (what the cluster logs
    while it closes, after the summary, too); they go to the stream returned."""
    saved = os.dup(2)
    nowhere = os.open(os.devnull, os.O_WRONLY)
    os.dup2(nowhere, 2)
    os.close(nowhere)
    return os.fdopen(saved, "wb", buffering=0)


@contextlib.contextmanager
def _client(args):
    from distributed import Client, LocalCluster
    logging.getLogger("distributed").setLevel(logging.CRITICAL)
    warnings.filterwarnings("ignore")
    if args.scheduler:
        with Client(args.scheduler) as client:
            yield client
        return
    with LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True,
                      dashboard_address=None, silence_logs=logging.CRITICAL) as cluster:
        with Client(cluster) as client:
            yield client


class _Stop(Exception):
    """SIGTERM, taken as an interrupt so that every part file is still removed."""


def _stop_on_term(signum, frame):
    raise _Stop()


def main(argv):
    args = parse_arguments(argv)
    program = os.environ.get("QORV_CONVERT", "qorv-convert")
    paths = [args.instructions, args.input, args.output]
    if args.to_host:
        os.execvp(program, [program, "--to-host"] + paths)
    if not (_sliceable(args.input) and _sliceable(args.output)):
        os.execvp(program, [program] + table_options(args) + paths)

    plan = plan_slices(program, *paths, max(1, int(args.slice_mib * (1 << 20))), table_options(args))
    sys.stderr.buffer.write(plan.messages)
    sys.stderr.flush()
    if plan.status != 0:
        return plan.status
    # The output holds nothing but what the slices write, whatever the plan left in it.
    os.truncate(args.output, 0)
    signal.signal(signal.SIGTERM, _stop_on_term)
    messages = _quiet_standard_error()
    try:
        return _run(args, program, plan, messages)
    except (KeyboardInterrupt, _Stop):
        return 130
    except Exception as error:  # the cluster itself failed: no run to speak of
        messages.write(f"qorv-dask: {error}\n".encode())
        return 1


def _run(args, program, plan, messages):
    slices = plan.slices
    direct = all(piece.output_at is not None for piece in slices)
    parts = [] if direct else output.part_paths(args.output, len(slices))
    outcome = Outcome(plan.messages)
    progress = ProgressBar(messages, sum(max(0, piece.records) for piece in slices))
    stop_name = f"qorv-stop-{secrets.token_hex(8)}"
    try:
        with _client(args) as client:
            import cloudpickle
            from distributed import Event, wait
            # Workers need nothing of this driver but the task's code, sent by value.
            cloudpickle.register_pickle_by_value(task)
            stop = Event(stop_name, client=client)
            futures = {}
            try:
                for piece in slices:
                    target = args.output if direct else parts[piece.index]
                    future = client.submit(task.convert_slice, program, args.instructions, args.input,
                                           target, piece.first, piece.last, piece.output_at, stop_name,
                                           table_options(args, piece.index == 0),
                                           key=f"qorv-slice-{stop_name}-{piece.index}",
                                           priority=-piece.index, pure=False)
                    futures[future] = piece.index
                progress.show(0)
                ending = _show_in_order(futures, slices, outcome, progress, messages, stop)
            except (KeyboardInterrupt, _Stop):
                # Interrupted: the slices still running on the cluster's workers end before their
                # part files are removed (those not started see the stop and do nothing); a second
                # interrupt does not wait.
                progress.clear()
                stop.set()
                wait(list(futures))
                raise
            # Slices still running finish (those not started see the stop and do nothing) before
            # the output is cut or joined.
            wait(list(futures))
            stop.clear()
        return _finish(args, slices, parts, ending, outcome, messages)
    finally:
        output.remove_parts(parts)


def _show_in_order(futures, slices, outcome, progress, messages, stop):
    """Shows each slice's messages once every slice before it has been shown; returns the slice
    that ended the run and how (None, None when every slice finished)."""
    results = {}
    shown = 0
    done = 0
    for future in _as_completed(futures):
        index = futures[future]
        try:
            results[index] = future.result()
        except Exception as error:  # the task itself failed (no qorv-convert on a worker, ...)
            results[index] = {"error": f"{type(error).__name__}: {error}"}
        done += max(0, slices[index].records)
        progress.show(done)
        while shown in results:
            result = results[shown]
            progress.clear()
            if "error" in result:
                messages.write(f"qorv-dask: slice {shown + 1}: {result['error']}\n".encode())
                stop.set()
                return shown, {"end": "error"}
            counts = task.read_counts(result["counts"])
            end = counts.get("end", "crashed")
            messages.write(outcome.messages_of(result["messages"], end))
            outcome.add(counts)
            if end != "finished":
                stop.set()
                return shown, counts
            # A slice that finished but exited 1 (a warning it was asked to treat as an error)
            # makes the run exit 1 too.
            outcome.failed = outcome.failed or result["status"] != 0
            shown += 1
            progress.show(done)
    progress.clear()
    return None, None


def _as_completed(futures):
    from distributed import as_completed
    return as_completed(list(futures))


def _finish(args, slices, parts, ending, outcome, messages):
    stopped, counts = ending
    last = len(slices) - 1 if stopped is None else stopped
    if parts:
        if not output.join_parts(args.output, [p for p in parts[:last + 1] if os.path.exists(p)]):
            messages.write(WRITE_FAILED)
            return 1
    elif stopped is not None:
        output.cut_output(args.output, slices[stopped].output_at + counts.get("bytes", 0))
    if stopped is None:
        messages.write(outcome.summary())
        return 1 if outcome.failed else 0
    end = counts.get("end")
    if end == "read-failed" or (end == "first-read-failed" and stopped > 0):
        messages.write(outcome.summary())
    return 1
