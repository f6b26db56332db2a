# SPDX-License-Identifier: Apache-2.0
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


def summary_of(messages):
    """The last line of a run's messages, its summary."""
    return messages.decode().splitlines(keepends=True)[-1]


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


def descriptor_records(count, spoilt=-1):
    """Records after RDWs, 1 to 30 bytes of data each: EBCDIC text, a packed field in bytes 5-8
    of the longer ones (with a bad sign now and then); the RDW of record `spoilt` is at fault."""
    described = []
    for n in range(count):
        data = bytes([0xC1 + n % 9] * min(4, 1 + n % 30))
        if n % 30 >= 8:
            data += bytes.fromhex("0012345c" if n % 53 else "0012345a") + bytes([0xE2] * (n % 30 - 8))
        described.append(bytes([0, len(data) + 4, 1 if n == spoilt else 0, 0]) + data)
    return described


def blocks(described, per_block):
    """The records in blocks of `per_block`, each after its BDW."""
    data = b""
    for start in range(0, len(described), per_block):
        block = b"".join(described[start:start + per_block])
        data += (len(block) + 4).to_bytes(2, "big") + b"\0\0" + block
    return data


VARIABLE_LAYOUT = "length=8\nformat={form}\n{line_end}{select}1,4,ebc,jis\n5,8,pac,string\n"
# 3000 records of about 20 bytes are some 60 KB: slices of about 8 KiB make several of them.
VARIABLE_CASES = {
    "Rdw": ("rdw", "code=LF\n", "", b"".join(descriptor_records(3000))),
    "RdwOutputRdws": ("rdw", "", "", b"".join(descriptor_records(3000))),
    "RdwSelectorFaultLate": ("rdw", "code=CR,LF\n", "select=1,1,c3\n", b"".join(descriptor_records(3000, 2500))),
    "Bdw": ("bdw", "code=LF\n", "", blocks(descriptor_records(3000), 37)),
    "BdwSelectorFaultLate": ("bdw", "code=LF\n", "select=1,1,c3\n", blocks(descriptor_records(3000, 2200), 20)),
    # The example of a user's report: two records, one slice.
    "TwoRecords": ("rdw", "code=LF\n", "", bytes.fromhex("0006 0000 123C 0006 0000 456D")),
}


@pytest.mark.parametrize("name", VARIABLE_CASES)
def test_variable_length_files_give_one_run(runs, name):
    form, line_end, select, data = VARIABLE_CASES[name]
    layout = VARIABLE_LAYOUT.format(form=form, line_end=line_end, select=select)
    if name == "TwoRecords":
        layout = "length=6\nformat=rdw\ncode=LF\n1,2,pac,string\n"
    instructions = runs.write("inst.txt", layout)
    status, messages, output = same_as_one_run(runs, instructions, runs.write("in.dat", data),
                                               slice_mib=8 / 1024)
    assert status == (1 if "Fault" in name else 0)
    if name == "TwoRecords":
        assert output == b"0123\n-456\n"
    # The plan gives the slices' real bounds and records, each slice at a descriptor.
    plan = subprocess.run([runs.program, "--plan-slices", str(8 * 1024), instructions, runs.folder / "in.dat",
                           runs.folder / "plan.out"], capture_output=True, check=True).stdout.decode()
    lines = [line.split() for line in plan.splitlines()]
    assert all("-" not in line[:3] for line in lines)
    assert int(lines[-1][1]) == len(data)
    assert (len(lines) > 1) == (name != "TwoRecords")
    assert all(int(line[0]) == int(before[1]) for before, line in zip(lines, lines[1:]))
    read = int(summary_of(messages).split("件")[0].split()[-1])
    assert sum(int(line[2]) for line in lines) == read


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
    # The slices write into a folder of the run's own that no other user can enter.
    folders = [p for p in runs.folder.iterdir() if ".qorv-parts-" in p.name]
    assert len(folders) == 1 and stat.S_IMODE(folders[0].lstat().st_mode) == 0o700
    dask.send_signal(signal.SIGTERM)
    _, messages = dask.communicate(timeout=120)
    assert dask.returncode == 1
    assert messages.decode().endswith("変換を中止しました。\n" + summary_of(messages))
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


# The fields of VARIABLE_LAYOUT's records as a field map; the shorter records hold no number.
VARIABLE_TABLE_MAP = ("field,input_start,input_end,output_start,output_end,code,target,decimals\n"
                      "T,1,4,1,4,ebc,jis,\nP,5,8,5,12,pac,string,2\n")


@pytest.mark.parametrize("name", ["Rdw", "Bdw", "RdwSelectorFaultLate"])
@pytest.mark.parametrize("table", ["csv", "jsonl"])
def test_table_of_variable_length_slices_gives_one_run(runs, name, table):
    """Slices cut at descriptors write their rows into part files: the table of one run, the
    header once, a descriptor at fault reported where one run reports it."""
    form, line_end, select, data = VARIABLE_CASES[name]
    instructions = runs.write("inst.txt", VARIABLE_LAYOUT.format(form=form, line_end=line_end, select=select))
    data = runs.write("in.dat", data)
    options = ["--table", table, "--map", str(runs.write("map.csv", VARIABLE_TABLE_MAP))]
    plan = subprocess.run([runs.program, *options, "--plan-slices", str(8 * 1024), instructions, data,
                           runs.folder / "plan.out"], capture_output=True, check=True)
    assert len(plan.stdout.splitlines()) > 3
    one = subprocess.run([runs.program, *options, instructions, data, runs.folder / "one.out"],
                         capture_output=True, check=False)
    command, env = runs.dask_command(instructions, data, slice_mib=8 / 1024)
    command[2:2] = options
    dask = subprocess.run(command, capture_output=True, env=env, check=False)
    assert dask.returncode == one.returncode == (1 if "Fault" in name else 0)
    assert dask.stderr.decode() == one.stderr.decode()
    assert (runs.folder / "dask.out").read_bytes() == (runs.folder / "one.out").read_bytes()
    assert runs.leftovers() == []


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
