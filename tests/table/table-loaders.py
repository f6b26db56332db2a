#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Tables of qorv-convert loaded by the programs people load them with, every value compared.

For each copybook case of samples/make-copybook-sample.py: qorv-copybook writes the instruction
file and the field map; qorv-convert writes the fixed output, and the same run as CSV, as CSV in
code page 932 and as JSON Lines. The field values are read here from the fixed output by the map
(text decoded and trimmed on the right, numbers as exact decimals), and must be what
  - a throw-away PostgreSQL server (initdb and pg_ctl in a temporary folder, as the postgres user
    when run as root; stopped and removed at the end) holds after COPY ... (FORMAT csv, HEADER)
    into a table made from the map (text columns text, number columns numeric),
  - pandas reads from the CSV (dtype=str), the code page 932 CSV and the JSON Lines (dtype=False).
Skips (status 77) only where PostgreSQL or pandas is not installed, and fails there instead when
QORV_REQUIRE_TABLE_LOADERS is set. Usage: table-loaders.py QORV_COPYBOOK QORV_CONVERT SAMPLES_DIR
"""
import csv
import glob
import os
import shutil
import subprocess
import sys
import tempfile
from decimal import Decimal

SYSTEM_PYTHON = "/usr/bin/python3"


def missing(what):
    if os.environ.get("QORV_REQUIRE_TABLE_LOADERS"):
        sys.exit(f"table-loaders: {what} is not installed")
    print(f"table-loaders: {what} is not installed; skipped")
    sys.exit(77)


try:
    import pandas
except ImportError:
    # Debian's pandas belongs to Debian's Python, which may not be the first on the PATH.
    if os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON) and os.path.exists(SYSTEM_PYTHON):
        os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)
    missing("pandas (python3-pandas)")


def postgres_bin():
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
    if not found:
        missing("PostgreSQL (postgresql)")
    return os.path.dirname(found[-1])


# ---- The values of the fixed output ------------------------------------------------------------

def jis_text(data):
    return "".join(chr(b) if b < 0x80 else chr(0xFF61 + b - 0xA1) if 0xA1 <= b <= 0xDF else "\ufffd"
                   for b in data)


def euc_text(data):
    """Each pair read as its Shift_JIS form through code page 932."""
    out, i = [], 0
    while i < len(data):
        b = data[i]
        if b < 0x80:
            out.append(chr(b))
            i += 1
        elif b == 0x8E and i + 1 < len(data):
            out.append(chr(0xFF61 + data[i + 1] - 0xA1))
            i += 2
        else:
            first, second = b - 0x80, data[i + 1] - 0x80
            lead = ((first + 1) >> 1) + (0x70 if first <= 0x5E else 0xB0)
            trail = second + ((0x20 if second >= 0x60 else 0x1F) if first & 1 else 0x7E)
            out.append(bytes([lead, trail]).decode("cp932", errors="replace"))
            i += 2
    return "".join(out)


def number_text(data):
    """The exact decimal a number field shows, or None for a blank one."""
    text = data.decode("ascii").strip()
    if not text:
        return None
    negative = False
    if text[0] in "+-":
        negative, text = text[0] == "-", text[1:]
    elif text[-1] in "+-":
        negative, text = text[-1] == "-", text[:-1]
    whole, _, fraction = text.partition(".")
    whole = whole.lstrip("0") or "0"
    return ("-" if negative else "") + whole + ("." + fraction if fraction else "")


def field_value(record, column):
    data = record[column["start"] - 1:column["end"]]
    target = column["target"]
    if target == "string":
        return number_text(data)
    if target == "sjis":
        text = data.decode("cp932", errors="replace")
    elif target == "euc":
        text = euc_text(data)
    else:
        text = jis_text(data)
    return text.rstrip(" \u3000")


def read_map(path):
    with open(path, encoding="utf-8", newline="") as f:
        rows = list(csv.DictReader(f))
    return [{"name": r["field"], "start": int(r["output_start"]), "end": int(r["output_end"]),
             "target": r["target"]} for r in rows if r["target"]]


# ---- PostgreSQL ---------------------------------------------------------------------------------

class Postgres:
    def __init__(self, folder):
        self.bin = postgres_bin()
        self.folder = folder
        self.data = os.path.join(folder, "data")
        self.port = "54329"
        self.as_postgres = ["runuser", "-u", "postgres", "--"] if os.geteuid() == 0 else []
        os.makedirs(folder)
        if self.as_postgres:
            shutil.chown(folder, "postgres")
        self.run("initdb", "-D", self.data, "-A", "trust", "-U", "postgres", "-E", "UTF8", "--no-sync")
        options = f"-k {folder} -p {self.port} -c listen_addresses='' -c fsync=off"
        self.run("pg_ctl", "-D", self.data, "-o", options, "-l", os.path.join(folder, "log"), "-w", "start")

    def run(self, program, *arguments, stdin=None):
        command = self.as_postgres + [os.path.join(self.bin, program), *arguments]
        result = subprocess.run(command, input=stdin, capture_output=True, cwd=self.folder)
        if result.returncode != 0:
            sys.exit(f"{program} failed: {result.stderr.decode(errors='replace')}")
        return result.stdout

    def sql(self, statement, stdin=None):
        return self.run("psql", "-h", self.folder, "-p", self.port, "-U", "postgres", "-d", "postgres",
                        "-v", "ON_ERROR_STOP=1", "-q", "-c", statement, stdin=stdin)

    def stop(self):
        self.run("pg_ctl", "-D", self.data, "-m", "fast", "-w", "stop")


def quoted(name):
    return '"' + name.replace('"', '""') + '"'


def copy_text_value(field):
    """A value of COPY's text format: None for NULL, the backslash escapes undone."""
    if field == "\\N":
        return None
    escapes = {"\\": "\\", "t": "\t", "n": "\n", "r": "\r", "b": "\b", "f": "\f", "v": "\v"}
    out, i = [], 0
    while i < len(field):
        if field[i] == "\\" and i + 1 < len(field):
            out.append(escapes.get(field[i + 1], field[i + 1]))
            i += 2
        else:
            out.append(field[i])
            i += 1
    return "".join(out)


# ---- The comparison -----------------------------------------------------------------------------

class Faults:
    def __init__(self):
        self.count = 0

    def check(self, where, got, expected):
        if got != expected:
            self.count += 1
            if self.count <= 20:
                print(f"{where}: got {got!r}, expected {expected!r}")


def same_number(got, expected):
    """Equal as decimals, to the same last decimal place."""
    if got is None or expected is None:
        return got is None and expected is None
    a, b = Decimal(got), Decimal(expected)
    return a == b and a.as_tuple().exponent == b.as_tuple().exponent


def run_case(tools, case_dir, work, server, faults):
    name = os.path.basename(case_dir)
    copybook, convert = tools
    options = open(os.path.join(case_dir, "options.txt")).read().split()
    inst, map_path = os.path.join(work, name + ".txt"), os.path.join(work, name + "-map.csv")
    subprocess.run([copybook, *options, "-o", inst, "--map", map_path, os.path.join(case_dir, "copybook.cpy")],
                   check=True, capture_output=True)
    data = os.path.join(case_dir, "data.dat")
    outputs = {}
    for kind, extra in [("fixed", []), ("csv", ["--table", "csv"]), ("sjis", ["--table", "csv", "--encoding", "sjis"]),
                        ("jsonl", ["--table", "jsonl"])]:
        out = os.path.join(work, f"{name}.{kind}")
        map_option = ["--map", map_path] if extra else []
        subprocess.run([convert, *extra, *map_option, inst, data, out], check=True, capture_output=True)
        outputs[kind] = out
    columns = read_map(map_path)
    record_length = int(next(l for l in open(inst) if l.startswith("length=")).split("=")[1])
    records = os.path.getsize(data) // record_length
    fixed = open(outputs["fixed"], "rb").read()
    width = len(fixed) // records
    expected = [[field_value(fixed[r * width:(r + 1) * width], c) for c in columns] for r in range(records)]
    numbers = [c["target"] == "string" for c in columns]

    # PostgreSQL: COPY of the CSV, every value back out.
    table = "t_" + name
    names = ", ".join(quoted(c["name"]) for c in columns)
    kinds = ", ".join(quoted(c["name"]) + (" numeric" if c["target"] == "string" else " text") for c in columns)
    server.sql(f"CREATE TABLE {table} (row_number serial, {kinds})")
    server.sql(f"COPY {table} ({names}) FROM STDIN (FORMAT csv, HEADER)", stdin=open(outputs["csv"], "rb").read())
    out = server.sql(f"COPY (SELECT {names} FROM {table} ORDER BY row_number) TO STDOUT (FORMAT text)")
    lines = out.decode("utf-8").split("\n")[:-1]
    faults.check(f"{name} PostgreSQL rows", len(lines), records)
    for r, line in enumerate(lines[:records]):
        values = [copy_text_value(v) for v in line.split("\t")]
        for c, (got, want) in enumerate(zip(values, expected[r])):
            where = f"{name} PostgreSQL record {r + 1} {columns[c]['name']}"
            if numbers[c]:
                faults.check(where, same_number(got, want), True)
            else:
                # An empty text field is written as nothing: NULL to COPY.
                faults.check(where, got, want if want else None)

    # pandas: the CSV and the code page 932 CSV as strings, the JSON Lines as they are.
    for kind, encoding in [("csv", "utf-8"), ("sjis", "cp932")]:
        frame = pandas.read_csv(outputs[kind], dtype=str, keep_default_na=False, encoding=encoding)
        faults.check(f"{name} pandas {kind} columns", list(frame.columns), [c["name"] for c in columns])
        faults.check(f"{name} pandas {kind} rows", len(frame), records)
        for r, row in enumerate(frame.itertuples(index=False)):
            for c, got in enumerate(row):
                want = expected[r][c]
                faults.check(f"{name} pandas {kind} record {r + 1} {columns[c]['name']}", got, want or "")
    frame = pandas.read_json(outputs["jsonl"], lines=True, dtype=False, convert_dates=False)
    faults.check(f"{name} pandas jsonl rows", len(frame), records)
    for r, row in enumerate(frame.itertuples(index=False)):
        for c, got in enumerate(row):
            faults.check(f"{name} pandas jsonl record {r + 1} {columns[c]['name']}", got, expected[r][c])
    return records * len(columns)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    copybook, convert, samples = sys.argv[1:]
    with tempfile.TemporaryDirectory(prefix="qorv-table-") as work:
        os.chmod(work, 0o755)
        subprocess.run([sys.executable, os.path.join(samples, "make-copybook-sample.py"), "--cases",
                        os.path.join(work, "cases")], check=True)
        server = Postgres(os.path.join(work, "pg"))
        faults = Faults()
        values = 0
        try:
            for case_dir in sorted(glob.glob(os.path.join(work, "cases", "*"))):
                values += run_case((copybook, convert), case_dir, work, server, faults)
        finally:
            server.stop()
        if faults.count:
            sys.exit(f"table-loaders: {faults.count} values differ")
        print(f"table-loaders: {values} values of every case the same in PostgreSQL and pandas")


if __name__ == "__main__":
    main()
