# SPDX-License-Identifier: Apache-2.0
"""The cluster of a run, seen from the driver: a local one started as a process group of its own
(ended at once with one signal, whatever state it is in), or a running scheduler; the client
connected within the run's timeout; and a watch on the workers, so that a cluster without any
for the whole timeout ends the run instead of holding it for good."""
import logging
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import warnings

from qorvdask.stop import Stopped, TimedOut, call_bounded

_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cluster_process.py")


class ClusterFailed(Exception):
    """The cluster cannot carry the run; the text says why, for the user."""


class LocalProcesses:
    """The local cluster's process group, started at once so that it comes up while the plan is
    made."""

    def __init__(self, workers):
        self.folder = tempfile.mkdtemp(prefix="qorv-dask-")
        self.process = subprocess.Popen(
            [sys.executable, _SCRIPT, str(workers), self.folder, str(os.getpid())],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            start_new_session=True, close_fds=True)
        self.ended = False

    def address(self, seconds, stop):
        """The scheduler's address, as soon as the cluster process prints it."""
        deadline = time.monotonic() + seconds
        line = b""
        source = self.process.stdout.fileno()
        while not line.endswith(b"\n"):
            if stop.asked:
                raise Stopped()
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimedOut()
            ready, _, _ = select.select([source], [], [], min(left, 0.05))
            if ready:
                piece = os.read(source, 256)
                if not piece:
                    raise ClusterFailed("the local cluster ended before it started")
                line += piece
        return line.decode().strip()

    def alive(self):
        return self.process.poll() is None

    def end(self):
        """Ends every process of the cluster (scheduler, workers, the conversions they run) and
        waits until none of them can write any more; then removes the workers' folder."""
        if self.ended:
            return
        self.ended = True
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        deadline = time.monotonic() + 10
        while _living_members(self.process.pid) and time.monotonic() < deadline:
            time.sleep(0.02)
        try:
            self.process.wait(timeout=max(0.1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            pass
        shutil.rmtree(self.folder, ignore_errors=True)


def _living_members(group):
    """The processes of a process group that are not yet dead (a zombie writes nothing)."""
    living = []
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat", "rb") as stat:
                fields = stat.read().rsplit(b")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == group and fields[0] != b"Z":
            living.append(int(name))
    return living


def connect(address, seconds, stop):
    """A client of the scheduler at `address`, within `seconds`."""
    from distributed import Client
    logging.getLogger("distributed").setLevel(logging.CRITICAL)
    warnings.filterwarnings("ignore")
    try:
        return call_bounded(lambda: Client(address, timeout=seconds, set_as_default=False), seconds + 1, stop)
    except (TimedOut, OSError) as error:
        raise ClusterFailed(f"cannot reach the Dask scheduler at {address} within {seconds:g} seconds") from error


class WorkerWatch:
    """Asks the scheduler about its workers every half second on a thread of its own (an answer
    that does not come counts as no worker), so that the run can tell a cluster that has had no
    worker for its whole timeout."""

    def __init__(self, client, seconds):
        self.client = client
        self.seconds = seconds
        self.started = time.monotonic()
        self.last_seen = None
        threading.Thread(target=self._watch, daemon=True).start()

    def _watch(self):
        while True:
            try:
                if self.client.scheduler_info().get("workers"):
                    self.last_seen = time.monotonic()
            except Exception:  # a scheduler that cannot answer has no worker for the run
                pass
            time.sleep(0.5)

    def saw_worker(self):
        self.last_seen = time.monotonic()

    def check(self):
        """Raises ClusterFailed once the timeout has passed without a worker."""
        now = time.monotonic()
        if self.last_seen is None and now - self.started > self.seconds:
            raise ClusterFailed(f"no Dask worker came within {self.seconds:g} seconds")
        if self.last_seen is not None and now - self.last_seen > self.seconds:
            raise ClusterFailed(f"the Dask cluster has had no worker for {self.seconds:g} seconds")
