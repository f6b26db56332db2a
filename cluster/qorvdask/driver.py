# SPDX-License-Identifier: Apache-2.0
"""qorv-dask's run: the plan, one Dask task per slice, the slices' messages shown and their output
put in place in slice order, the summary and the exit status of one run. Nothing waits without a
bound: the cluster's start, the connection and the workers within --timeout, and a stop signal
(SIGTERM, SIGINT, SIGHUP) ends the run within seconds at any moment."""
import argparse
import os
import stat
import sys

from qorvdask.clusters import ClusterFailed, LocalProcesses, connect
from qorvdask.outcome import STOPPED, Outcome
from qorvdask.plan import plan_slices
from qorvdask.program import NOT_FOUND, find_program
from qorvdask.slices import SliceRun
from qorvdask.stop import StopSignals, Stopped, TimedOut, release_to_default
from qorvdask.table import table_options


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
    parser.add_argument("--timeout", metavar="SECONDS", type=float, default=60.0,
                        help="how long to wait for the cluster to start, the scheduler to answer "
                             "and a worker to come (default: 60)")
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
    if args.timeout <= 0:
        parser.error("--timeout must be more than 0")
    if args.table is None and (args.map or args.trim or args.encoding or args.no_header or args.json_numbers):
        parser.error("--map, --trim, --encoding, --no-header and --json-numbers go with --table")
    return args


def _sliceable(path):
    """Pipes, devices and the like are read or written in one run; files and missing paths are
    sliced (qorv-convert itself refuses a directory or a missing input)."""
    try:
        mode = os.stat(path).st_mode
    except OSError:
        return True
    return stat.S_ISREG(mode) or stat.S_ISDIR(mode)


def _quiet_standard_error():
    """From here to the process's end, standard error of this process goes nowhere, so that only
    the run's messages reach the user (what the Dask client logs, too); they go to the stream
    returned."""
    saved = os.dup(2)
    nowhere = os.open(os.devnull, os.O_WRONLY)
    os.dup2(nowhere, 2)
    os.close(nowhere)
    return os.fdopen(saved, "wb", buffering=0)


def main(argv, script_path=None):
    args = parse_arguments(argv)
    program = find_program(script_path or sys.argv[0])
    if program is None:
        sys.stderr.write(NOT_FOUND)
        return 1
    paths = [args.instructions, args.input, args.output]
    # The run back to the host is one run: the lines of a PC file are not sliced.
    if args.to_host or not (_sliceable(args.input) and _sliceable(args.output)):
        command = ["--to-host"] if args.to_host else table_options(args)
        release_to_default()
        try:
            os.execvp(program.local, [program.local] + command + paths)
        except OSError as error:
            sys.stderr.write(f"qorv-dask: cannot run {program.local}: {error.strerror}\n")
            return 1

    stop = StopSignals()
    messages = _quiet_standard_error()
    # The local cluster comes up while the plan is made.
    local = None if args.scheduler else LocalProcesses(args.workers)
    try:
        return _run(args, program, stop, messages, local)
    except Exception as error:  # the last word on anything unforeseen: one line, no traceback
        messages.write(f"qorv-dask: {type(error).__name__}: {error}\n".encode())
        return 1
    finally:
        if local is not None:
            local.end()


def _run(args, program, stop, messages, local):
    try:
        plan = plan_slices(program.local, args.instructions, args.input, args.output,
                           max(1, int(args.slice_mib * (1 << 20))), stop, table_options(args))
    except Stopped:
        # Stopped before a record was read: nothing is written, as a run stopped there.
        messages.write(STOPPED + Outcome(b"").summary())
        return 1
    except OSError as error:
        messages.write(f"qorv-dask: cannot run {program.local}: {error.strerror}\n".encode())
        return 1
    messages.write(plan.messages)
    if plan.status != 0:
        return plan.status
    # The output holds nothing but what the slices write, whatever the plan left in it.
    os.truncate(args.output, 0)
    run = SliceRun(args, program.workers, plan, stop, messages)
    try:
        client = _client(args, stop, local)
        return run.go(client, local)
    except (Stopped, TimedOut, ClusterFailed) as error:
        return run.end_early(error, local)
    finally:
        run.remove_parts()


def _client(args, stop, local):
    if local is None:
        return connect(args.scheduler, args.timeout, stop)
    try:
        address = local.address(args.timeout, stop)
    except TimedOut:
        raise ClusterFailed(f"the local Dask cluster did not start within {args.timeout:g} seconds")
    return connect(address, args.timeout, stop)
