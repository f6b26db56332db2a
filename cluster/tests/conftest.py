# SPDX-License-Identifier: Apache-2.0
"""A local Dask cluster of two worker processes for the whole session, and runs of qorv-dask and of
qorv-convert side by side on the same files."""
import logging
import os
import subprocess
import sys
from pathlib import Path

import pytest

CLUSTER = Path(__file__).resolve().parent.parent
ROOT = CLUSTER.parent
sys.path.insert(0, str(CLUSTER))


@pytest.fixture(scope="session")
def qorv_convert():
    program = Path(os.environ.get("QORV_CONVERT", ROOT / "build" / "qorv-convert"))
    if not program.exists():
        pytest.fail(f"{program} is not built")
    return program


@pytest.fixture(scope="session")
def cluster():
    from distributed import Client, LocalCluster
    with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                      silence_logs=logging.CRITICAL) as local:
        with Client(local) as client:
            yield client


class Runs:
    """Both programs on the files of one folder; each result (exit status, standard error, output
    bytes or None when there is no output file)."""

    def __init__(self, folder, program, client):
        self.folder = folder
        self.program = program
        self.client = client

    def write(self, name, data):
        path = self.folder / name
        path.write_bytes(data if isinstance(data, bytes) else data.encode())
        return path

    def one_run(self, instructions, data, output="one.out"):
        done = subprocess.run([self.program, instructions, data, self.folder / output],
                              capture_output=True, check=False)
        return done.returncode, done.stderr, self._read(output)

    def dask_command(self, instructions, data, output="dask.out", slice_mib=0.001, local=False,
                     program=None):
        command = [sys.executable, CLUSTER / "qorv-dask", "--slice-mib", str(slice_mib)]
        command += ["--workers", "2"] if local else ["--scheduler", self.client.scheduler.address]
        env = dict(os.environ, QORV_CONVERT=str(program or self.program))
        return command + [instructions, data, self.folder / output], env

    def dask(self, instructions, data, output="dask.out", **options):
        command, env = self.dask_command(instructions, data, output, **options)
        done = subprocess.run(command, capture_output=True, env=env, check=False)
        return done.returncode, done.stderr, self._read(output)

    def _read(self, output):
        path = self.folder / output
        return path.read_bytes() if path.exists() else None

    def leftovers(self):
        return sorted(p.name for p in self.folder.iterdir() if "qorv-part" in p.name)


@pytest.fixture
def runs(tmp_path, qorv_convert, cluster):
    return Runs(tmp_path, qorv_convert, cluster)
