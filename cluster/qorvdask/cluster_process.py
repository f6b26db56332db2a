# SPDX-License-Identifier: Apache-2.0
"""The local cluster of one run, as a process of its own: a Dask scheduler and worker processes
on this machine, all in one process group that the driver ends at once with one signal, whatever
state they are in. A worker that ends (killed, crashed, never connected) is started again while
the cluster runs; the scheduler gives its slices to the others meanwhile.

Run as a script (it imports nothing of qorvdask):
    cluster_process.py WORKERS FOLDER DRIVER_PID
It prints the scheduler's address on a line of its own, and ends when its standard input ends or
the driver's process does."""
import asyncio
import ctypes
import logging
import os
import signal
import subprocess
import sys

# A worker process: one thread, its files in FOLDER, gone when this process is. The marker in its
# arguments names it in the process list.
WORKER_MARK = "qorv-dask-worker"
_WORKER = """
import asyncio, ctypes, logging, os, signal, sys, warnings
ctypes.CDLL(None).prctl(1, signal.SIGKILL)  # PR_SET_PDEATHSIG: ends with its cluster process
if os.getppid() != int(sys.argv[4]):
    sys.exit(1)
warnings.filterwarnings("ignore")
logging.getLogger("distributed").setLevel(logging.CRITICAL)
from distributed import Worker
async def serve():
    async with Worker(sys.argv[2], nthreads=1, local_directory=sys.argv[3], memory_limit=0,
                      death_timeout=60, silence_logs=logging.CRITICAL) as worker:
        await worker.finished()
asyncio.run(serve())
"""

# A worker that ends at once is started again after this pause, not in a tight loop.
RESTART_PAUSE = 0.25


def _end_with(parent_pid):
    """This process ends with the driver's (killed included), checked against a driver that ended
    before the request was made."""
    ctypes.CDLL(None).prctl(1, signal.SIGKILL)
    if os.getppid() != parent_pid:
        os._exit(1)


async def _keep_worker(address, folder):
    while True:
        worker = await asyncio.create_subprocess_exec(
            sys.executable, "-c", _WORKER, WORKER_MARK, address, folder, str(os.getpid()),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        await worker.wait()
        await asyncio.sleep(RESTART_PAUSE)


async def _serve(workers, folder):
    from distributed import Scheduler
    async with Scheduler(host="127.0.0.1", port=0, dashboard=False,
                         dashboard_address="127.0.0.1:0") as scheduler:
        sys.stdout.write(scheduler.address + "\n")
        sys.stdout.flush()
        keepers = [asyncio.ensure_future(_keep_worker(scheduler.address, folder)) for _ in range(workers)]
        await asyncio.get_running_loop().run_in_executor(None, sys.stdin.buffer.read)
        for keeper in keepers:
            keeper.cancel()


def main(argv):
    workers, folder, parent = int(argv[0]), argv[1], int(argv[2])
    _end_with(parent)
    logging.getLogger("distributed").setLevel(logging.CRITICAL)
    import warnings
    warnings.filterwarnings("ignore")
    try:
        asyncio.run(_serve(workers, folder))
    finally:
        # The workers and their conversions go with it.
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        os.killpg(0, signal.SIGKILL)


if __name__ == "__main__":
    main(sys.argv[1:])
