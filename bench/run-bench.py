#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Times qorv-convert and its peers on the data of make-data.py, all in one run, and prints one
table: MB/s of input (median of the runs), the time against cp, against the copy of the
workload's own output (`cat OUT > COPY`: a run cannot take less than writing its output) and
against qorv on the same work, and the peak resident memory. qorv runs at every kernel level the
processor has: the default (the best) and AVX2, forced with QORV_KERNELS. With WINDOW_RUN
(qorv-window-run) it adds the window run: the main window driven without a display on the text
workload, timed by the driver itself from the press of Execute to the end of the run (the
application's start is not counted).

run-bench.py DATA_FOLDER QORV_CONVERT PACKED2TEXT RUNS [WINDOW_RUN]
With QORV_BENCH_PEERS=0 only the copies and qorv are timed; QORV_BENCH_ONLY="wide record,..."
times only the named workloads (and the copies). The rows "… back" time the run back to the
host (--to-host) on the PC file that the workload's own run writes, against the copy of the host
records it writes back.
"""
import json
import statistics
import os
import shutil
import subprocess
import sys
import tempfile

data, qorv, cobol, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
window = sys.argv[5] if len(sys.argv) > 5 else ''
out = tempfile.mkdtemp(prefix='qorv-bench-', dir=data)
limit = os.path.join(out, 'limit')
os.makedirs(limit)
# Every row reads its input from a copy made just before the timing, as each copy row reads an
# output written just before it. How a file came into the page cache moves the time of reading it:
# `cat text.dat > FILE` took 27.8 ms on the file as make-data.py had left it hours before, 19.4 ms
# on a fresh copy of it (64 MiB, the same minutes), and qorv 33.0 against 28.2 ms.
source_copies = os.path.join(out, 'input')
os.makedirs(source_copies)


def q(instructions, source, name, kernels=None, options=''):
    force = f'QORV_KERNELS={kernels} ' if kernels else ''
    options = options.format(data=data) + ' ' if options else ''
    return f'{force}{qorv} {options}{data}/{instructions} {source_copies}/{source} {out}/{name} 2>/dev/null'


def has_avx2_and_more():
    with open('/proc/cpuinfo') as f:
        flags = next((line for line in f if line.startswith('flags')), '').split()
    return 'avx2' in flags and 'avx512vbmi' in flags


# The qorv workloads: (workload, instruction file, input file, output name[, options]); the table
# rows write the copybook and wide records' fields by their maps as CSV and JSON Lines.
QORV = [
    ('ebc→jis CR LF', 'ebc-crlf.txt', 'text.dat', 'ebc'),
    ('ebck→jis case', 'ebck-case.txt', 'text.dat', 'ebck'),
    ('jisk→sjis', 'kanji.txt', 'kanji.dat', 'kanji'),
    ('pac→string', 'packed.txt', 'packed.dat', 'packed'),
    ('mixed record', 'mixed.txt', 'mixed.dat', 'mixed'),
    ('zon→string', 'zoned.txt', 'zoned.dat', 'zoned'),
    ('bin→string', 'binary.txt', 'binary.dat', 'binary'),
    ('copybook record', 'copybook.txt', 'copybook.dat', 'copybook'),
    ('wide record', 'wide.txt', 'wide.dat', 'wide'),
    ('ibmk→sjis', 'ibmk.txt', 'ibmk.dat', 'ibmk'),
    ('ibm930→sjis', 'ibm930.txt', 'ibm930.dat', 'ibm930'),
    ('select 1 in 10', 'select.txt', 'text.dat', 'select'),
    ('variable records', 'variable.txt', 'variable.rdw', 'variable'),
    ('copybook record CSV', 'copybook.txt', 'copybook.dat', 'copybook-csv',
     '--table csv --map {data}/copybook-map.csv'),
    ('copybook record JSON Lines', 'copybook.txt', 'copybook.dat', 'copybook-jsonl',
     '--table jsonl --map {data}/copybook-map.csv'),
    ('wide record CSV', 'wide.txt', 'wide.dat', 'wide-csv', '--table csv --map {data}/wide-map.csv'),
    ('wide record JSON Lines', 'wide.txt', 'wide.dat', 'wide-jsonl', '--table jsonl --map {data}/wide-map.csv'),
]


# The runs back to the host: (workload, instruction file, the host file of the PC file they read,
# name). Their input is the PC file, which make_pc_files writes into the data folder.
BACK = [
    ('jis→ebc back', 'ebc-crlf.txt', 'text.dat', 'ebc'),
    ('sjis→jisk back', 'kanji.txt', 'kanji.dat', 'kanji'),
    ('sjis→ibm930 back', 'ibm930.txt', 'ibm930.dat', 'ibm930'),
    ('copybook record back', 'copybook.txt', 'copybook.dat', 'copybook'),
]


def back(instructions, name, output, kernels=None):
    force = f'QORV_KERNELS={kernels} ' if kernels else ''
    return (f'{force}{qorv} --to-host {data}/{instructions} {source_copies}/{name}.pc '
            f'{out}/{output} 2>/dev/null')


# (workload, tool, input file, command, the qorv row it is compared with)
PEERS = [
    ('copy', 'cp', 'text.dat', f'cp {source_copies}/text.dat {out}/cp.out', None),
    ('copy', 'cat > FILE', 'text.dat', f'cat {source_copies}/text.dat > {out}/cat.out', None),
    ('ebc→jis CR LF', 'dd conv=ascii bs=1M', 'text.dat',
     f'dd if={source_copies}/text.dat of={out}/dd.out conv=ascii bs=1M status=none', 'ebc→jis CR LF'),
    ('ebc→jis CR LF', 'dd conv=ascii,unblock cbs=80', 'text.dat',
     f'dd if={source_copies}/text.dat of={out}/dd2.out conv=ascii,unblock cbs=80 bs=1M status=none',
     'ebc→jis CR LF'),
    ('ebc→jis CR LF', 'iconv IBM037', 'text.dat',
     f'iconv -f IBM037 -t ISO-8859-1 {source_copies}/text.dat > {out}/iconv037.out', 'ebc→jis CR LF'),
    ('ebc→jis CR LF', 'uconv ibm-037', 'text.dat',
     f'uconv -f ibm-037 -t ISO-8859-1 {source_copies}/text.dat > {out}/uconv037.out', 'ebc→jis CR LF'),
    ('ebck→jis case', 'iconv IBM930', 'text.dat',
     f'iconv -f IBM930 -t SHIFT_JIS {source_copies}/text.dat > {out}/iconv930.out', 'ebck→jis case'),
    ('ebck→jis case', 'uconv ibm-930', 'text.dat',
     f'uconv -c -f ibm-930 -t SHIFT_JIS {source_copies}/text.dat > {out}/uconv930.out', 'ebck→jis case'),
    ('jisk→sjis', 'iconv EUC-JP', 'kanji-euc.dat',
     f'iconv -f EUC-JP -t SHIFT_JIS {source_copies}/kanji-euc.dat > {out}/iconveuc.out', 'jisk→sjis'),
    ('jisk→sjis', 'uconv euc-jp', 'kanji-euc.dat',
     f'uconv -f euc-jp -t SHIFT_JIS {source_copies}/kanji-euc.dat > {out}/uconveuc.out', 'jisk→sjis'),
    ('ibmk→sjis', 'iconv IBM930→IBM943', 'ibmk-iconv.dat',
     f'iconv -f IBM930 -t IBM943 {source_copies}/ibmk-iconv.dat > {out}/iconvibmk.out', 'ibmk→sjis'),
    ('ibm930→sjis', 'iconv IBM930→IBM943', 'ibm930.dat',
     f'iconv -f IBM930 -t IBM943 {source_copies}/ibm930.dat > {out}/iconv930mixed.out', 'ibm930→sjis'),
    ('pac→string', 'GnuCOBOL', 'packed.dat', f'{cobol} {source_copies}/packed.dat {out}/cobol.out',
     'pac→string'),
]
if not os.path.exists(cobol):
    PEERS = [row for row in PEERS if row[1] != 'GnuCOBOL']
if os.environ.get('QORV_BENCH_PEERS') == '0':
    PEERS = [row for row in PEERS if row[0] == 'copy']
if os.environ.get('QORV_BENCH_ONLY'):
    ONLY = os.environ['QORV_BENCH_ONLY'].split(',')
    QORV = [row for row in QORV if row[0] in ONLY]
    BACK = [row for row in BACK if row[0] in ONLY]
    PEERS = [row for row in PEERS if row[0] == 'copy' or row[0] in ONLY]

# The copy of each workload's own output (made once before the timing) is timed right after the
# workload's qorv rows, so that the two meet the same conditions of a shared machine.
ROWS = PEERS[:2]
COPIES = []
for workload, instructions, source, name, *options in QORV:
    options = options[0] if options else ''
    ROWS.append((workload, 'qorv', source, q(instructions, source, f'{name}.out', options=options), None))
    if has_avx2_and_more():
        ROWS.append((workload, 'qorv AVX2', source,
                     q(instructions, source, f'{name}-avx2.out', 'avx2', options), workload))
    COPIES.append((len(ROWS), workload, f'cat {limit}/{name}.out > {out}/{name}-copy.out'))
    ROWS += [row for row in PEERS[2:] if row[0] == workload]
for workload, instructions, _, name in BACK:
    ROWS.append((workload, 'qorv', f'{name}.pc', back(instructions, name, f'{name}-back.out'), None))
    if has_avx2_and_more():
        ROWS.append((workload, 'qorv AVX2', f'{name}.pc',
                     back(instructions, name, f'{name}-back-avx2.out', 'avx2'), workload))
    COPIES.append((len(ROWS), workload, f'cat {limit}/{name}-back.out > {out}/{name}-back-copy.out'))


def time_all():
    """The medians of the rows, and of the copies by workload. The commands of one workload (its
    qorv rows, its peers and the copy of its output) run once each per round, and its rounds
    follow one another, so that a row and the copy it is compared with meet the same conditions of
    a shared machine even where those change from one minute to the next. A warm-up round first:
    the first run of a workload takes memory that the host has not given the machine lately."""
    report = os.path.join(out, 'hyperfine.json')
    timed = commands()
    samples = [[] for _ in timed]
    for workload in dict.fromkeys(name for name, _, _ in timed):
        group = [i for i, (name, _, _) in enumerate(timed) if name == workload]
        # Each timed run starts with no output file and no dirty pages, so no run pays for the
        # write-back of another's output.
        round_of = ['hyperfine', '--style', 'none', '--runs', '1', '--prepare',
                    f'rm -f {out}/*.out; sync', '--export-json', report] + [timed[i][2] for i in group]
        for timed_round in range(runs + 1):
            subprocess.run(round_of, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if timed_round == 0:
                continue
            with open(report) as f:
                for i, result in zip(group, json.load(f)['results']):
                    samples[i].append(result['times'][0])
    medians = [statistics.median(sample) for sample in samples]
    rows = [median for (_, copy, _), median in zip(timed, medians) if copy is None]
    copies = {copy: median for (_, copy, _), median in zip(timed, medians) if copy is not None}
    return rows, copies


def commands():
    """(workload, None, command) for each row and (workload, workload, command) for each copy of a
    workload's output, in the order timed."""
    timed = [(row[0], None, row[3]) for row in ROWS]
    for at, workload, command in reversed(COPIES):
        timed.insert(at, (workload, workload, command))
    return timed


def window_row():
    """The window run of the "ebc→jis CR LF" work: the driver's median and its peak memory."""
    command = f'{window} {data}/ebc-crlf.txt {source_copies}/text.dat {out}/window.out'
    done = subprocess.run(f'{command} {runs} 2>/dev/null', shell=True, capture_output=True,
                          text=True, check=True)
    row = ('ebc→jis CR LF', 'window run', 'text.dat', command, 'ebc→jis CR LF')
    return row, float(done.stdout.split()[0]), peak_kib(f'{command} 1 2>/dev/null')


def peak_kib(command):
    subprocess.run(['sh', '-c', f'rm -f {out}/*.out; sync'], check=True)
    done = subprocess.run(['/usr/bin/time', '-f', '%M', 'sh', '-c', command],
                          capture_output=True, text=True, check=True)
    return int(done.stderr.strip().splitlines()[-1])


def make_pc_files():
    for _, instructions, source, name in BACK:
        subprocess.run(['sh', '-c', f'{qorv} {data}/{instructions} {data}/{source} {data}/{name}.pc 2>/dev/null'],
                       check=True)


def make_outputs():
    for _, instructions, source, name, *options in QORV:
        subprocess.run(['sh', '-c', q(instructions, source, f'limit/{name}.out', options=''.join(options))],
                       check=True)
    for _, instructions, _, name in BACK:
        subprocess.run(['sh', '-c', back(instructions, name, f'limit/{name}-back.out')])


def copy_sources():
    for source in dict.fromkeys(row[2] for row in ROWS):
        shutil.copyfile(os.path.join(data, source), os.path.join(source_copies, source))
    subprocess.run(['sync'], check=True)


def main():
    make_pc_files()
    copy_sources()
    make_outputs()
    medians, copy_time = time_all()
    peaks = [peak_kib(row[3]) for row in ROWS]
    cp_time = medians[0]
    qorv_time = {row[0]: t for row, t in zip(ROWS, medians) if row[1] == 'qorv'}
    results = list(zip(ROWS, medians, peaks))
    # Next to the qorv-convert row of the same work, when that work is timed.
    at = next((i for i, (row, _, _) in enumerate(results) if row[:2] == ('ebc→jis CR LF', 'qorv')), None)
    if window and at is not None:
        results.insert(at + 1, window_row())
    print(f'| Workload | Tool | MB/s | × cp | × output copy | × qorv | Peak MiB |')
    print(f'|---|---|---:|---:|---:|---:|---:|')
    for (workload, tool, source, _, compare), median, peak in results:
        size = os.path.getsize(os.path.join(data, source))
        against_qorv = f'{median / qorv_time[compare]:.2f}' if compare else ''
        converts = tool.startswith('qorv') or tool == 'window run'
        against_copy = f'{median / copy_time[workload]:.2f}' if converts else ''
        print(f'| {workload} | {tool} | {size / median / 1e6:.0f} | {median / cp_time:.2f} | '
              f'{against_copy} | {against_qorv} | {peak / 1024:.1f} |')
    shutil.rmtree(out)


if __name__ == '__main__':
    main()
