# SPDX-License-Identifier: Apache-2.0
"""qorv-dask when things go wrong around it: a worker killed, a stop signal, a cluster without
workers, a scheduler that does not answer, no qorv-convert to be found. Every run ends within a
bound, with one run's bytes and messages, or its whole records so far and the stop message, or
one line that says what failed; never with a part file left or a process of its own running.
Moments are drawn at random; the seed is printed (QORV_DASK_SEED gives it again)."""
import concurrent.futures
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

import pytest

from conftest import CLUSTER, ROOT
from qorvdask.outcome import STOPPED
from test_qorv_dask import LAYOUT, SELECT_C1, records, wrapper

SUMMARY = re.compile(r"入力レコードは (\d+)件，出力レコードは (\d+)件でした。\n\Z")
# Sixteen slices of 25 records, each slice's conversion slowed, so that a run lasts long enough
# for a moment inside it to be drawn.
SLICE_MIB = 500 / (1 << 20)
SLOW = "if args[0] == '--slice': time.sleep(0.15)"


@pytest.fixture(scope="module")
def seed():
    value = int(os.environ.get("QORV_DASK_SEED", time.time_ns() % (1 << 32)))
    print(f"\nQORV_DASK_SEED={value}")
    return value


def _processes():
    """Every process: pid -> (parent pid, command line)."""
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat", "rb") as stat:
                fields = stat.read().rsplit(b")", 1)[1].split()
            with open(f"/proc/{name}/cmdline", "rb") as cmdline:
                command = cmdline.read()
        except OSError:
            continue
        if fields[0] != b"Z":
            table[int(name)] = (int(fields[1]), command)
    return table


def descendants(pid):
    table = _processes()
    found, frontier = {}, {pid}
    while frontier:
        frontier = {child for child, (parent, _) in table.items() if parent in frontier}
        found.update({child: table[child][1] for child in frontier})
    return found


def workers_of(pid):
    return [child for child, command in descendants(pid).items() if b"qorv-dask-worker" in command]


def living(pids):
    table = _processes()
    return [pid for pid in pids if pid in table]


class Scenario:
    """One kind of run (slices written in place, or in parts with a selector) and what one
    qorv-convert run gives for it."""

    def __init__(self, runs, selector):
        self.runs = runs
        line_end = "code=LF\n"
        self.instructions = runs.write(f"inst{int(selector)}.txt",
                                       LAYOUT.format(line_end=line_end, select=SELECT_C1 if selector else ""))
        self.data = runs.write("in.dat", records(400, fault_every=37))
        self.one = runs.one_run(self.instructions, self.data, output=f"one{int(selector)}.out")
        self.slow = wrapper(runs.folder, runs.program, SLOW)

    def start(self, name, local=True, scheduler=None):
        command, env = self.runs.dask_command(self.instructions, self.data, output=name, slice_mib=SLICE_MIB,
                                              local=local, program=self.slow)
        if scheduler is not None:
            command[command.index("--scheduler") + 1] = scheduler
        return subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                start_new_session=True)

    def output(self, name):
        """The output's bytes; none when the run ended before its plan made the file."""
        path = self.runs.folder / name
        return path.read_bytes() if path.exists() else b""


@pytest.fixture(scope="module")
def timing(tmp_path_factory, qorv_convert):
    """How long a run with a local cluster of its own lasts here, from start to end."""
    from conftest import Runs
    runs = Runs(tmp_path_factory.mktemp("timing"), qorv_convert, None)
    scenario = Scenario(runs, selector=True)
    started = time.monotonic()
    dask = scenario.start("timed.out")
    _, messages = dask.communicate(timeout=300)
    assert (dask.returncode, messages.decode()) == (scenario.one[0], scenario.one[1].decode())
    return time.monotonic() - started


def _both(count, work):
    """work(i) for i in range(count), two at a time; their results in order."""
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        return list(pool.map(work, range(count)))


def start_cluster(workers, folder):
    """A cluster as qorv-dask starts its own, apart from any run: its process and address."""
    folder.mkdir()
    cluster = subprocess.Popen([sys.executable, CLUSTER / "qorvdask" / "cluster_process.py", str(workers), folder,
                                str(os.getpid())], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    return cluster, cluster.stdout.readline().decode().strip()


def test_worker_killed_at_random_moments(runs, seed, timing):
    # Ten runs with a local cluster of their own, from its start on, two at a time; ten on a
    # running scheduler, one at a time, whose cluster starts the killed worker again.
    cluster, address = start_cluster(2, runs.folder / "cluster")
    rng = random.Random(seed)
    scenarios = [Scenario(runs, selector=False), Scenario(runs, selector=True)]
    moments = [rng.uniform(0, timing) for _ in range(10)] + [rng.uniform(0, 2.5) for _ in range(10)]

    def run(index):
        local = index < 10
        scenario = scenarios[index % 2]
        name = f"killed{index}.out"
        dask = scenario.start(name, local=local, scheduler=None if local else address)
        time.sleep(moments[index])
        # The worker killed at that moment; before the first worker is there, the first to appear.
        killed = None
        while killed is None and dask.poll() is None:
            workers = workers_of(dask.pid if local else cluster.pid)
            if workers:
                killed = rng.choice(workers)
                os.kill(killed, signal.SIGKILL)
            else:
                time.sleep(0.01)
        _, messages = dask.communicate(timeout=180)
        return scenario, name, dask.returncode, messages, killed

    try:
        ended = _both(10, run) + [run(index) for index in range(10, 20)]
    finally:
        os.killpg(cluster.pid, signal.SIGKILL)
        cluster.wait()
    for scenario, name, status, messages, killed in ended:
        assert (status, messages.decode()) == (scenario.one[0], scenario.one[1].decode()), (name, killed)
        assert scenario.output(name) == scenario.one[2], name
    assert runs.leftovers() == []


SIGNALS = [(signal.SIGTERM, "driver"), (signal.SIGINT, "group"), (signal.SIGHUP, "driver"),
           (signal.SIGINT, "driver")]


def test_stop_signal_at_random_moments(runs, seed, timing):
    rng = random.Random(seed + 1)
    scenarios = [Scenario(runs, selector=False), Scenario(runs, selector=True)]
    # Eight runs with a local cluster of their own, four on the session's cluster, whose slices are
    # told to stop.
    cases = [(SIGNALS[i % len(SIGNALS)], rng.uniform(0, timing if i < 8 else 2.5)) for i in range(12)]

    def run(index):
        (number, whom), moment = cases[index]
        scenario = scenarios[index % 2]
        name = f"stopped{index}.out"
        dask = scenario.start(name, local=index < 8)
        time.sleep(moment)
        family = descendants(dask.pid)
        # A terminal's Ctrl-C goes to the whole foreground process group.
        os.killpg(dask.pid, number) if whom == "group" else dask.send_signal(number)
        sent = time.monotonic()
        _, messages = dask.communicate(timeout=120)
        return scenario, name, dask.returncode, messages, time.monotonic() - sent, family

    for scenario, name, status, messages, took, family in _both(len(cases), run):
        assert took < 20, name
        text = messages.decode()
        assert "Traceback" not in text
        output = scenario.output(name)
        one_status, one_messages, one_output = scenario.one
        if (status, text) == (one_status, one_messages.decode()) and output == one_output:
            continue  # the signal came after the run's end
        # Stopped: the messages of the records in place, the stop message, their summary; the
        # output holds those records, whole.
        assert status == 1, (name, text)
        summary = SUMMARY.search(text)
        assert summary and text[:summary.start()].endswith(STOPPED.decode()), (name, text)
        before = text[:summary.start() - len(STOPPED.decode())]
        assert one_messages.decode().startswith(before), name
        assert one_output.startswith(output), name
        # Every output record has the same length here.
        record_length = len(one_output) // int(SUMMARY.search(one_messages.decode()).group(2))
        assert len(output) == int(summary.group(2)) * record_length, name
        # Nothing of the run is left running.
        deadline = time.monotonic() + 5
        while living(family) and time.monotonic() < deadline:
            time.sleep(0.05)
        assert living(family) == [], name
    assert runs.leftovers() == []


@pytest.mark.parametrize("selector", [False, True], ids=["InPlace", "InParts"])
def test_stop_once_records_are_in_place(runs, selector):
    # Ctrl-C once the first slices' records are in the output, with most of the run still to go.
    scenario = Scenario(runs, selector)
    dask = scenario.start("stopped.out")
    output = runs.folder / "stopped.out"
    deadline = time.monotonic() + 120
    while dask.poll() is None and not (output.exists() and output.stat().st_size > 0) and time.monotonic() < deadline:
        time.sleep(0.01)
    os.killpg(dask.pid, signal.SIGINT)
    _, messages = dask.communicate(timeout=60)
    text = messages.decode()
    summary = SUMMARY.search(text)
    assert dask.returncode == 1 and summary and text[:summary.start()].endswith(STOPPED.decode())
    written = int(summary.group(2))
    one_written = int(SUMMARY.search(scenario.one[1].decode()).group(2))
    # Parts reach the output only once in place; a slice written in place may be a later one.
    assert (0 < written if selector else 0 <= written) and written < one_written
    assert output.read_bytes() == scenario.one[2][:written * (len(scenario.one[2]) // one_written)]
    assert runs.leftovers() == []


def test_stop_text_is_the_runs(runs):
    # A qorv-convert run stopped by SIGINT shows the text that the driver shows: a run over a
    # large file of holes (nothing on disk) into nowhere, stopped early.
    instructions = runs.write("inst.txt", "length=20\n1,8,ebc,jis\n")
    data = runs.folder / "holes.dat"
    with open(data, "wb") as holes:
        holes.truncate(20 << 30)
    one = subprocess.Popen([runs.program, instructions, data, "/dev/null"], stderr=subprocess.PIPE)
    time.sleep(0.5)
    one.send_signal(signal.SIGINT)
    _, messages = one.communicate(timeout=60)
    assert one.returncode == 1
    summary = SUMMARY.search(messages.decode())
    assert summary and messages.decode()[:summary.start()] == STOPPED.decode()


def test_scheduler_without_workers_ends_in_time(runs):
    # A scheduler whose cluster has no worker: the run waits --timeout seconds, then says so.
    scheduler, address = start_cluster(0, runs.folder / "scheduler")
    try:
        instructions = runs.write("inst.txt", LAYOUT.format(line_end="code=LF\n", select=SELECT_C1))
        command, env = runs.dask_command(instructions, runs.write("in.dat", records(100)))
        command[command.index("--scheduler") + 1] = address
        started = time.monotonic()
        done = subprocess.run(command[:2] + ["--timeout", "3"] + command[2:], env=env, capture_output=True,
                              timeout=60)
        assert time.monotonic() - started < 30
        assert (done.returncode, done.stderr.decode()) == (1, "qorv-dask: no Dask worker came within 3 seconds\n")
        assert (runs.folder / "dask.out").read_bytes() == b""
        assert runs.leftovers() == []
    finally:
        os.killpg(scheduler.pid, signal.SIGKILL)
        scheduler.wait()


def test_scheduler_that_does_not_answer(runs):
    instructions = runs.write("inst.txt", LAYOUT.format(line_end="code=LF\n", select=""))
    command, env = runs.dask_command(instructions, runs.write("in.dat", records(100)))
    command[command.index("--scheduler") + 1] = "tcp://127.0.0.1:9"
    done = subprocess.run(command[:2] + ["--timeout", "2"] + command[2:], env=env, capture_output=True,
                          timeout=60)
    assert (done.returncode, done.stderr.decode()) == (
        1, "qorv-dask: cannot reach the Dask scheduler at tcp://127.0.0.1:9 within 2 seconds\n")


def test_qorv_convert_found_or_named(runs, tmp_path):
    instructions = runs.write("inst.txt", LAYOUT.format(line_end="code=LF\n", select=""))
    data = runs.write("in.dat", records(100))
    command, env = runs.dask_command(instructions, data)
    del env["QORV_CONVERT"]
    # From a checkout: the checkout's own build.
    if (ROOT / "build" / "qorv-convert").exists():
        done = subprocess.run(command, env=env, capture_output=True, timeout=120)
        one = runs.one_run(instructions, data)
        assert (done.returncode, done.stderr, runs._read("dask.out")) == one
    # A copy of the driver with no qorv-convert near it or on the path: one line says so.
    shutil.copy(CLUSTER / "qorv-dask", tmp_path / "qorv-dask")
    shutil.copytree(CLUSTER / "qorvdask", tmp_path / "qorvdask")
    command[1] = tmp_path / "qorv-dask"
    env["PATH"] = "/nonexistent"
    done = subprocess.run(command, env=env, capture_output=True, timeout=60)
    assert done.returncode == 1
    assert done.stderr.decode().count("\n") == 1 and "qorv-convert was not found" in done.stderr.decode()
