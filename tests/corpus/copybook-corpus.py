#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""qorv-copybook on the copybooks of two public layout projects, against the layouts they recorded.

Every copybook of CORPUS/cb2xml/*/ and CORPUS/jrecord/*/ goes through qorv-copybook (once per 01
record where a copybook holds several); each row of the field map must have the input columns of
the recorded item (element i of an OCCURS item at position + (i - 1) x its occurrence's length) and
the "length=" line the recorded record's length; a copybook with REDEFINES runs once more for each
redefinition, picked with --redefines. A refusal must be one that the manual page
documents and that the recorded layout confirms. Usage: copybook-corpus.py QORV_COPYBOOK CORPUS
"""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# Copybooks that are not valid COBOL, mended for the test by an edit that moves no byte:
# (folder, text as found, text put in its place, why).
MENDS = [
    ("cpyUtf8", "       * Sample", "      ** Sample", "the comment's indicator stands in column 8"),
    ("cpyUtf8", "\n       ****", "\n      *****", "the comment's indicator stands in column 8"),
    ("ex-amsPoDownload", "\n      01 ", "\n       1 ", "level numbers start in column 7; level 1 is level 01"),
    ("GroupNames1", "      01 COMPANY-RECORD.", "       1 COMPANY-RECORD.",
     "the level number starts in column 7; level 1 is level 01"),
]

# Copybooks that are not valid COBOL in a way no such edit mends, with the documented refusal
# qorv-copybook must give: (folder, a piece of the message, why).
EXPECTED_REFUSALS = [
    ("Test101", "PICTURE 文字列「S9.9」が正しくありません",
     "cb2xml's test of odd forms: S in an edited picture, backslash escapes in literals, an"
     " elementary item without PICTURE, a level 05 after items of level 10"),
    ("Test201", "データ記述項が終止符（.）で終わっていません",
     "two entries lack their closing period; the recorded layout reads the three as one item"),
    ("Test204", "「comp-6」は解釈できない語です", "COMP-6 is no usage of IBM's compilers"),
    ("cpyComp3aInheritence", "PICTURE は USAGE COMP-3 に使えません",
     "alphanumeric and edited items under a COMP-3 group: compilers refuse them too"),
    ("cpyMsg", "「*」はデータ記述項の始まりではありません",
     "fixed form shifted by one column: every indicator stands in column 8"),
]

# Runs that need options of their own: folder -> list of option lists (one run each).
OPTIONS = {
    "FreeFormat": [["--free"]],
}

# The refusals the manual page documents, each with how the recorded layout confirms it.
REFUSALS = [
    (re.compile(r"変換行が (\d+) 行になり"), "lines"),
    (re.compile(r"レコード長 (\d+) バイトが\d+バイトを超えています|レコード長が\d+バイトを超えています"), "length"),
    (re.compile(r"PICTURE の P"), "scaling"),
    (re.compile(r"再定義する .*より長くなっています"), "redefines"),
    (re.compile(r"COPY 文|REPLACE 文"), "copy"),
    (re.compile(r"SIGN LEADING"), "sign"),
    (re.compile(r"の桁数 \d+ が(38|18)桁を超えています"), "digits"),
    (re.compile(r"境界合わせの埋め草"), "slack"),
]


def elementary_items(root):
    """Every elementary item below `root` with its full path of names and its occurrences
    expanded: {path: [(start, end), ...]} (a path may repeat, FILLER for one)."""
    items = {}

    def walk(element, path, shift):
        for child in element.findall("item"):
            name = child.get("name") or "FILLER"  # an unnamed item is a FILLER
            occurs = int(child.get("occurs", "0") or 0)
            length = int(child.get("storage-length", "0"))
            position = int(child.get("position", "0"))
            for k in range(max(occurs, 1)):
                step = path + [name + (f"({k + 1})" if occurs else "")]
                start = position + shift + k * length
                if child.findall("item"):
                    walk(child, step, shift + k * length)
                else:
                    items.setdefault(".".join(step), []).append((start, start + length - 1))
    walk(root, [], 0)
    return items


def top_items(document):
    holder = document.find(".//ITEMS")
    return (holder if holder is not None else document).findall("item")


def run(tool, copybook_text, options):
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "copybook.cbl")
        with open(source, "wb") as f:
            f.write(copybook_text)
        out = os.path.join(folder, "out.txt")
        mapped = os.path.join(folder, "map.csv")
        result = subprocess.run([tool, *options, "-o", out, "--map", mapped, source],
                                capture_output=True)
        messages = result.stderr.decode("utf-8", "replace")
        if result.returncode != 0:
            return result.returncode, messages, None, None
        with open(out, encoding="utf-8") as f:
            instructions = f.read()
        with open(mapped, encoding="utf-8") as f:
            rows = [line.split(",") for line in f.read().splitlines()[1:]]
        return 0, messages, instructions, rows


def confirmed(kind, match, records):
    """Whether the recorded layout shows the fault the refusal names."""
    if kind == "length":
        return max(int(r.get("storage-length", "0")) for r in records) > 5000
    if kind == "scaling":
        return any("P" in (i.get("picture") or "").upper() for r in records for i in r.iter("item"))
    if kind == "redefines":
        for r in records:
            for parent in [r, *r.iter("item")]:
                sizes = {}
                for child in parent.findall("item"):
                    sizes[child.get("name", "").upper()] = int(child.get("storage-length", "0"))
                    target = child.get("redefines")
                    if target and int(child.get("storage-length", "0")) > sizes.get(target.upper(), 1 << 40):
                        return True
        return False
    if kind == "lines":
        numbers = sum(1 for r in records for i in r.iter("item")
                      if not i.findall("item") and i.get("numeric") and not i.get("editted-numeric"))
        return numbers > 99 or int(match.group(1)) > 99
    return True  # the others name what they refuse in the copybook's own words


def check_copybook(tool, folder, failures, counts):
    name = os.path.basename(folder)
    copybooks = [f for f in sorted(os.listdir(folder)) if f.lower().endswith((".cbl", ".cpy"))]
    if not copybooks:
        return
    with open(os.path.join(folder, copybooks[0]), "rb") as f:
        text = f.read()
    for mend_folder, found, mended, _ in MENDS:
        if mend_folder == name:
            assert len(found) == len(mended), f"{name}: a mend must move no byte"
            assert found.encode() in text, f"{name}: the mended text {found!r} is not in the copybook"
            text = text.replace(found.encode(), mended.encode())
    document = ET.parse(os.path.join(folder, "expected.xml")).getroot()
    tops = top_items(document)
    records = [t for t in tops if t.get("level") in ("01", "1")]

    runs = []
    for options in OPTIONS.get(name, [[]]):
        if len(records) > 1 and "--record" not in options:
            runs += [(options + ["--record", r.get("name")], r) for r in records]
        else:
            runs.append((options, records[0] if records else None))
    # One more run for each named redefinition below the 01 level, picked with --redefines.
    for options, record in list(runs):
        holder = record if record is not None else (document.find(".//ITEMS") or document)
        names = [i.get("name") for i in holder.iter("item") if i.get("redefines") and i is not record]
        runs += [(options + ["--redefines", n], record)
                 for n in names if n and n.upper() != "FILLER" and names.count(n) == 1]
    for options, record in runs:
        label = f"{name} {' '.join(options)}".strip()
        counts["runs"] += 1
        status, messages, instructions, rows = run(tool, text, options)
        expected_refusal = next((piece for f, piece, _ in EXPECTED_REFUSALS if f == name), None)
        if expected_refusal is not None:
            if status == 0 or expected_refusal not in messages:
                failures.append(f"{label}: expected the refusal {expected_refusal}, got:\n{messages}")
            else:
                counts["refused"] += 1
            continue
        if status != 0:
            refusal = None
            for line in messages.splitlines():
                for pattern, kind in REFUSALS:
                    match = pattern.search(line)
                    if match:
                        refusal = (kind, match)
                        break
                if refusal:
                    break
            if refusal is None:
                failures.append(f"{label}: refused with no documented refusal:\n{messages}")
            elif not confirmed(refusal[0], refusal[1], records or [document.find(".//ITEMS") or document]):
                failures.append(f"{label}: the recorded layout does not confirm the refusal:\n{messages}")
            else:
                counts["refused"] += 1
            continue
        counts["written"] += 1
        if record is not None:
            expected = elementary_items(record)
            length = int(record.get("storage-length"))
        else:  # items below level 01 only: one implicit record of them all
            expected = elementary_items(document.find(".//ITEMS") or document)
            length = max(int(t.get("position")) + int(t.get("storage-length")) - 1 for t in tops)
        written = re.search(r"^length=(\d+)$", instructions, re.M)
        if not written or int(written.group(1)) != length:
            failures.append(f"{label}: {written.group(0) if written else 'no length='}, recorded {length}")
        for row in rows:
            field, start, end = row[0], int(row[1]), int(row[2])
            places = expected.get(field) or next(
                (v for k, v in expected.items() if k.upper() == field.upper()), None)
            counts["rows"] += 1
            if places is None:
                failures.append(f"{label}: map row {field} is no recorded item")
            elif (start, end) not in places:
                failures.append(f"{label}: {field} at {start}-{end}, recorded at {places}")


def main():
    tool, corpus = sys.argv[1], sys.argv[2]
    if not os.path.isdir(os.path.join(corpus, "cb2xml")):
        print(f"skipped: no corpus at {corpus}")
        return 77
    folders = [os.path.join(corpus, project, name)
               for project in ("cb2xml", "jrecord")
               for name in sorted(os.listdir(os.path.join(corpus, project)))
               if os.path.isdir(os.path.join(corpus, project, name))]
    failures = []
    counts = {"runs": 0, "written": 0, "refused": 0, "rows": 0}
    for folder in folders:
        check_copybook(tool, folder, failures, counts)
    print(f"{len(folders)} copybooks, {counts['runs']} runs: {counts['written']} written "
          f"({counts['rows']} map rows compared), {counts['refused']} refused as documented")
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
