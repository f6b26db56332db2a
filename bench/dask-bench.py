#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Times qorv-dask with a local cluster of 2 worker processes next to qorv-convert, on a 1 GiB
text workload (text.dat of make-data.py, repeated to 1 GiB of whole records) and the copybook
record workload, and prints the rows and the cluster's start-up apart: the qorv-dask rows run on
a cluster started once before them (`--scheduler`), as a cluster that already runs serves many
files; the last row is one whole `qorv-dask --workers 2`, the cluster's start and stop included.
Each run starts with no output file and no dirty pages (`rm`, `sync`, not timed); median of RUNS.

dask-bench.py DATA_FOLDER QORV_CONVERT QORV_DASK RUNS [SLICE_MIB]
"""
import logging
import os
import statistics
import subprocess
import sys
import tempfile
import time

data, qorv, dask, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
slice_mib = sys.argv[5] if len(sys.argv) > 5 else "64"
out = tempfile.mkdtemp(prefix="qorv-dask-bench-", dir=data)
env = dict(os.environ, QORV_CONVERT=qorv)

WORKLOADS = [
    ("ebc→jis CR LF, 1 GiB", "ebc-crlf.txt", "text-1g.dat"),
    ("copybook record", "copybook.txt", "copybook.dat"),
]


def text_of_one_gib():
    """text.dat repeated, each copy cut to whole 80-byte records, up to 1 GiB."""
    target = os.path.join(data, "text-1g.dat")
    if os.path.exists(target) and os.path.getsize(target) >= (1 << 30) - 80 * 1024:
        return
    source = os.path.join(data, "text.dat")
    whole = os.path.getsize(source) // 80 * 80
    with open(source, "rb") as src, open(target, "wb") as dst:
        written = 0
        while written + 80 <= 1 << 30:
            count = min(whole, ((1 << 30) - written) // 80 * 80)
            os.lseek(src.fileno(), 0, os.SEEK_SET)
            left = count
            while left:
                left -= os.copy_file_range(src.fileno(), dst.fileno(), left)
            written += count


def timed(command):
    samples = []
    for run in range(runs + 1):  # a warm-up run first
        subprocess.run(f"rm -f {out}/*.out; sync", shell=True, check=True)
        start = time.perf_counter()
        subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if run:
            samples.append(time.perf_counter() - start)
    return statistics.median(samples)


def main():
    from distributed import Client, LocalCluster
    text_of_one_gib()
    start = time.perf_counter()
    cluster = LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None,
                           silence_logs=logging.CRITICAL)
    client = Client(cluster)
    client.wait_for_workers(2)
    started = time.perf_counter() - start
    rows = []
    # The fixed cost of a run on a running cluster: Python and Dask's client loaded, the plan,
    # the connection, one task of an empty slice.
    empty = os.path.join(out, "empty.dat")
    open(empty, "wb").close()
    fixed = timed(["/usr/bin/python3", dask, "--scheduler", cluster.scheduler_address,
                   os.path.join(data, WORKLOADS[0][1]), empty, f"{out}/empty.out"])
    for workload, instructions, source in WORKLOADS:
        paths = [os.path.join(data, instructions), os.path.join(data, source)]
        size = os.path.getsize(paths[1])
        one = timed([qorv] + paths + [f"{out}/one.out"])
        sliced = timed(["/usr/bin/python3", dask, "--scheduler", cluster.scheduler_address, "--slice-mib",
                        slice_mib] + paths + [f"{out}/dask.out"])
        rows.append((workload, "qorv-convert", size / one / 1e6, 1.0))
        rows.append((workload, "qorv-dask, 2 workers", size / sliced / 1e6, sliced / one))
    client.close()
    start = time.perf_counter()
    cluster.close()
    stopped = time.perf_counter() - start
    workload, instructions, source = WORKLOADS[1]
    paths = [os.path.join(data, instructions), os.path.join(data, source)]
    whole = timed(["/usr/bin/python3", dask, "--workers", "2", "--slice-mib", slice_mib] + paths + [f"{out}/dask.out"])
    one = [r for r in rows if r[0] == workload and r[1] == "qorv-convert"][0][2]
    size = os.path.getsize(paths[1])
    rows.append((workload, "qorv-dask --workers 2, cluster start included", size / whole / 1e6, one / (size / whole / 1e6)))
    print("| Workload | Tool | MB/s | × qorv-convert |")
    print("|---|---|---:|---:|")
    for workload, tool, rate, against in rows:
        print(f"| {workload} | {tool} | {rate:.0f} | {against:.2f} |")
    print(f"\nLocal cluster of 2 worker processes: started in {started:.1f} s, stopped in {stopped:.1f} s"
          f" (slices of {slice_mib} MiB). A run of an empty file on the running cluster: {fixed:.2f} s.")
    subprocess.run(["rm", "-rf", out], check=True)


if __name__ == "__main__":
    main()
