"""qorv-dask against one qorv-convert run: the same output bytes, the same standard error, the
same exit status, and no part file left, on a local cluster of two worker processes."""
import os
import signal
import stat
import subprocess
import time

import pytest

from qorvdask.outcome import WRITE_FAILED

# 20-byte records: EBCDIC text, a packed field of 7 digits, a zoned field of 4, 4 bytes copied.
LAYOUT = "length=20\n{line_end}{select}1,8,ebc,jis\n9,12,pac,string,2\n13,16,zon,string\n"
SELECT_C1 = "select=1,1,c1\n"
EBCDIC_TEXT = [bytes.fromhex(t) for t in ("c1c2c3c4c5c6c7c8", "c1404040f1f2f3f4", "e2e3e4e54b4b4b40")]


def record(number, fault_every=0):
    text = EBCDIC_TEXT[number % 3]
    packed = bytes.fromhex("0123456c" if number % 2 else "0000987d")
    zoned = bytes.fromhex("f1f2f3c4")
    if fault_every and number % fault_every == 0:
        packed = bytes.fromhex("01a3456c")          # a digit that is no digit
    if fault_every and number % fault_every == 1:
        packed = bytes.fromhex("0123456a")          # a sign that is no sign
    if fault_every and number % fault_every == 2:
        zoned = bytes.fromhex("f1faf3c4")           # a zoned digit that is no digit
    return text + packed + zoned + number.to_bytes(4, "big")


def records(count, fault_every=0, tail=b""):
    return b"".join(record(n, fault_every) for n in range(count)) + tail


def same_as_one_run(runs, instructions, data, **options):
    one = runs.one_run(instructions, data)
    dask = runs.dask(instructions, data, **options)
    assert dask[0] == one[0]
    assert dask[1].decode() == one[1].decode()
    assert dask[2] == one[2]
    assert runs.leftovers() == []
    return one


# 400 records of 20 bytes are 8000 bytes: slices of about 1 KiB make eight of them.
CASES = {
    "NoLineEnd": ("", "", records(400)),
    "CrLf": ("code=CR,LF\n", "", records(400)),
    "Cr": ("code=CR\n", "", records(400)),
    "Lf": ("code=LF\n", "", records(400)),
    "FaultsOverSlices": ("code=LF\n", "", records(400, fault_every=37)),
    "SelectorFaultsOverSlices": ("code=LF\n", SELECT_C1, records(400, fault_every=37)),
    "SmallerThanOneSlice": ("code=LF\n", SELECT_C1, records(3, fault_every=2)),
    "Empty": ("code=LF\n", "", b""),
    "LastRecordPartial": ("code=CR,LF\n", "", records(400, tail=b"\xc1" * 7)),
    "SelectorLastRecordPartial": ("", SELECT_C1, records(400, tail=b"\xc1" * 19)),
}


@pytest.mark.parametrize("name", CASES)
def test_slices_give_one_run(runs, name):
    line_end, select, data = CASES[name]
    instructions = runs.write("inst.txt", LAYOUT.format(line_end=line_end, select=select))
    status, messages, _ = same_as_one_run(runs, instructions, runs.write("in.dat", data))
    # Bytes after the last whole record are reported before the summary and fail the run.
    partial = name.endswith("LastRecordPartial")
    assert status == (1 if partial else 0)
    assert ("変換しません。\n".encode() in messages) == partial
    assert messages.endswith("でした。\n".encode())


def test_local_cluster_of_its_own(runs):
    instructions = runs.write("inst.txt", LAYOUT.format(line_end="code=LF\n", select=SELECT_C1))
    same_as_one_run(runs, instructions, runs.write("in.dat", records(300, fault_every=41)),
                    local=True)


BAD_INSTRUCTIONS = {
    "ChecksFail": ("length=0\n1,4,ebc,xyz\n", True),
    "TooManyLinesThenChecksFail": ("length=0\n" + "1,1,ebc,jis\n" * 100, True),
    "InputMissing": ("length=20\n", False),
}


@pytest.mark.parametrize("name", BAD_INSTRUCTIONS)
def test_refused_runs_give_one_run(runs, name):
    text, input_exists = BAD_INSTRUCTIONS[name]
    instructions = runs.write("inst.txt", text)
    data = runs.write("in.dat", records(50)) if input_exists else runs.folder / "missing.dat"
    runs.write("one.out", b"yesterday")
    runs.write("dask.out", b"yesterday")
    status, messages, _ = same_as_one_run(runs, instructions, data)
    assert status == 1 and messages


def test_too_many_lines_shown_once(runs):
    # The instruction file's own messages come once, before the records', not once a slice.
    instructions = runs.write("inst.txt", "length=20\ncode=LF\n" + "1,1,ebc,jis\n" * 100)
    status, messages, _ = same_as_one_run(runs, instructions, runs.write("in.dat", records(400, 37)))
    assert messages.decode().count("９９を超えました") == 1


def wrapper(folder, program, body):
    """A qorv-convert that does something first: the way to make one slice fail or slow."""
    path = folder / "convert-wrapper"
    path.write_text(f"#!/usr/bin/python3\nimport os, sys, time\nargs = sys.argv[1:]\n{body}\n"
                    f"os.execv({str(program)!r}, [{str(program)!r}] + args)\n")
    path.chmod(path.stat().st_mode | stat.S_IXUSR)
    return path


@pytest.mark.parametrize("select", ["", SELECT_C1])
def test_failing_slice_ends_the_run_there(runs, select):
    # The slice from record 150 on (the fourth of 50 records) cannot read its input: the run ends
    # as one run whose read failed at record 151 would, the records before it written, the summary.
    instructions = runs.write("inst.txt", LAYOUT.format(line_end="code=LF\n", select=select))
    data = runs.write("in.dat", records(400, fault_every=37))
    slice_start = 150 * 20
    failing = wrapper(runs.folder, runs.program,
                      f"if args[1].startswith('{slice_start}:'): args[-2] = '/proc/self/mem'")
    status, messages, output = runs.dask(instructions, data, slice_mib=1000 / (1 << 20),
                                         program=failing)
    one = runs.one_run(instructions, runs.write("before.dat", records(400, fault_every=37)[:slice_start]))
    lines = one[1].decode().splitlines(keepends=True)
    assert status == 1
    assert messages.decode() == "".join(lines[:-1]) + "入力ファイルが読めなくなりました。\n" + lines[-1]
    assert output == one[2]
    assert runs.leftovers() == []


def test_write_failure_text_is_the_runs(runs):
    # The join's failure shows the text that qorv-convert shows for an output it cannot write.
    instructions = runs.write("inst.txt", "length=20\n")
    data = runs.write("in.dat", records(10))
    one = subprocess.run([runs.program, instructions, data, "/dev/full"], capture_output=True)
    assert one.stderr == WRITE_FAILED
    # A device is written in one run, which the same text ends.
    command, env = runs.dask_command(instructions, data, output="/dev/full")
    command[-1] = "/dev/full"
    dask = subprocess.run(command, env=env, capture_output=True)
    assert (dask.returncode, dask.stderr) == (one.returncode, one.stderr)


def test_terminated_run_leaves_no_part_file(runs):
    instructions = runs.write("inst.txt", LAYOUT.format(line_end="code=LF\n", select=SELECT_C1))
    data = runs.write("in.dat", records(400))
    started = runs.folder / "started"
    slow = wrapper(runs.folder, runs.program,
                   f"if args[0] == '--slice': open({str(started)!r}, 'a').close(); time.sleep(1)")
    command, env = runs.dask_command(instructions, data, slice_mib=500 / (1 << 20), program=slow)
    dask = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 60
    while not started.exists() and time.monotonic() < deadline:
        time.sleep(0.05)
    time.sleep(0.5)  # the first slices' qorv-convert have created their part files
    dask.send_signal(signal.SIGTERM)
    dask.communicate(timeout=120)
    assert dask.returncode == 130
    # Slices that were running end within their second and may write their parts after the
    # driver's end; none is left once they have.
    time.sleep(2)
    assert runs.leftovers() == []


# Last in the file: the session's cluster is a worker short until its nanny has started another.
def test_killed_worker_changes_nothing(runs):
    # With a selector, the slices write part files: the killed slice's part is written again.
    instructions = runs.write("inst.txt", LAYOUT.format(line_end="code=CR,LF\n", select=SELECT_C1))
    data = runs.write("in.dat", records(400, fault_every=37))
    started = runs.folder / "started"
    slow = wrapper(runs.folder, runs.program,
                   f"open({str(started)!r}, 'a').close()\ntime.sleep(0.3)")
    command, env = runs.dask_command(instructions, data, slice_mib=500 / (1 << 20), program=slow)
    pids = list(runs.client.run(os.getpid).values())
    dask = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    deadline = time.monotonic() + 60
    while not started.exists() and time.monotonic() < deadline:
        time.sleep(0.05)
    os.kill(pids[0], signal.SIGKILL)
    _, messages = dask.communicate(timeout=120)
    one = runs.one_run(instructions, data)
    assert (dask.returncode, messages.decode()) == (one[0], one[1].decode())
    assert (runs.folder / "dask.out").read_bytes() == one[2]
    assert runs.leftovers() == []


# The fields of LAYOUT's output record as a field map: text, the packed number with its point,
# the zoned number with its sign place.
TABLE_MAP = ("field,input_start,input_end,output_start,output_end,code,target,decimals\n"
             "T,1,8,1,8,ebc,jis,\nP,9,12,9,17,pac,string,2\nZ,13,16,18,22,zon,string,0\n")


@pytest.mark.parametrize("options", [["--table", "csv", "--encoding", "utf-8-bom"], ["--table", "jsonl"],
                                     ["--table", "tsv", "--no-header", "--trim", "none"]],
                         ids=["CsvWithByteOrderMark", "JsonLines", "TsvWithoutHeader"])
def test_table_slices_give_one_run(runs, options):
    instructions = runs.write("inst.txt", LAYOUT.format(line_end="code=LF\n", select=SELECT_C1))
    data = runs.write("in.dat", records(400, fault_every=37))
    options = options + ["--map", str(runs.write("map.csv", TABLE_MAP))]
    one = subprocess.run([runs.program, *options, instructions, data, runs.folder / "one.out"],
                         capture_output=True, check=False)
    command, env = runs.dask_command(instructions, data)
    command[2:2] = options
    dask = subprocess.run(command, capture_output=True, env=env, check=False)
    assert dask.returncode == one.returncode == 0
    assert dask.stderr.decode() == one.stderr.decode()
    assert (runs.folder / "dask.out").read_bytes() == (runs.folder / "one.out").read_bytes()
    assert runs.leftovers() == []


def test_table_map_refused_before_the_output_is_touched(runs):
    instructions = runs.write("inst.txt", LAYOUT.format(line_end="", select=""))
    data = runs.write("in.dat", records(400))
    table_map = runs.write("map.csv", TABLE_MAP.replace("P,9,12,9,17", "P,9,11,9,17"))
    runs.write("dask.out", "keep me\n")
    command, env = runs.dask_command(instructions, data)
    command[2:2] = ["--table", "csv", "--map", str(table_map)]
    dask = subprocess.run(command, capture_output=True, env=env, check=False)
    assert dask.returncode == 1
    assert dask.stderr.decode() == "フィールド対応表の 3 行目（P）の数値項目が、変換範囲と一致しません。\n"
    assert (runs.folder / "dask.out").read_bytes() == b"keep me\n"


def test_to_host_is_one_qorv_convert_run(runs):
    """The run back to the host: the same host records, messages and status as qorv-convert's."""
    instructions = runs.write("back.txt", LAYOUT.format(line_end="code=LF\n", select=""))
    pc = runs.write("pc.txt", b"ABCDEFGH  0123.45 1234\x00\x00\x00\x01\nXY\n")
    one = subprocess.run([runs.program, "--to-host", instructions, pc, runs.folder / "one.out"],
                         capture_output=True)
    command, env = runs.dask_command(instructions, pc)
    dask = subprocess.run(command[:2] + ["--to-host"] + command[2:], env=env, capture_output=True)
    assert dask.returncode == one.returncode == 0
    assert dask.stderr == one.stderr
    assert (runs.folder / "dask.out").read_bytes() == (runs.folder / "one.out").read_bytes()
