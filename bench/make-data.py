#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes the benchmark's synthetic data and instruction files into a folder.

make-data.py FOLDER SIZE_MIB

Every data file is SIZE_MIB of fixed-length records, made of one deterministic 1 MiB block
(seeded random records) repeated; the last record is whole. variable.rdw is made the same way,
of records after RDWs.

  text.dat     80-byte records of EBCDIC text with katakana (bytes that every peer accepts);
               column 1 holds C4 in one record of ten and C8 in the others (for the selector)
  kanji.dat    80-byte records of 40 JIS X 0208 characters in 7-bit JIS form
  kanji-euc.dat  the same characters in EUC form (for iconv and uconv)
  packed.dat   40-byte records of eight packed fields of 5 bytes (9 digits and a sign)
  mixed.dat    120-byte records: 40 bytes of EBCDIC text, 40 of JIS kanji, 8 packed fields
  zoned.dat    40-byte records of five zoned fields of 8 digits, signs C, D and F
  binary.dat   40-byte records of eight binary fields of 2, 4 and 8 bytes
  variable.rdw records of 40 to 360 bytes (about 200 on average) after their RDWs: the first
               120 bytes of a mixed record (or fewer, up to the end of a field), then EBCDIC
               text; format=rdw with the mixed record's layout
  ibmk.dat     200-byte records of 100 IBM host kanji pairs (codes that Shift_JIS holds)
  ibmk-iconv.dat  the same between one SO and one SI (for iconv, which needs a shift code)
  ibm930.dat   200-byte records of five 40-byte mixed fields: katakana EBCDIC and, for about half
               the bytes, double-byte runs of 2 to 10 characters between SO and SI
  copybook.dat 200-byte records of 40 fields in the order of a real extract (COPYBOOK below):
               text with katakana, kanji, zoned, packed and binary numbers; a record type of
               "01" in nine records of ten and "02" in the others, for the selector
  wide.dat     12,000-byte records of 600 fields (WIDE below): the copybook record's 40 fields
               fifteen times over, each text field 45 bytes longer (48 bytes, the 10-byte one
               115), so that the instruction file needs "limits=host"
"""
import os
import random
import re
import sys

# EBCDIC bytes of the katakana layout that IBM930 and IBM037 also convert.
TEXT_BYTES = [b for b in range(0x40, 0xFA)
              if b not in (0x57, 0x59, 0x6A, 0x9C) and not 0xCA <= b <= 0xCF
              and not 0xDA <= b <= 0xDF and b != 0xE1 and not 0xEA <= b <= 0xEF]

BINARY_WIDTHS = (2, 4, 8, 2, 4, 8, 4, 8)


def ibm_kanji_codes():
    """The host pairs of leads 45 to 55 (JIS level 1 kanji) that the engine's grid holds."""
    grids = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'engine', 'fields',
                         'IbmHostGrids.h')
    codes = []
    with open(grids, encoding='utf-8') as f:
        for line in f:
            row = re.match(r'/\* ([0-9A-F]{2})([0-9A-F])x \*/(.*)', line)
            if not row or not 0x45 <= int(row.group(1), 16) <= 0x55:
                continue
            lead, high = int(row.group(1), 16), int(row.group(2), 16)
            for column, cell in enumerate(c.strip() for c in row.group(3).split(',')[:16]):
                if cell != 'None':
                    codes.append(bytes([lead, high << 4 | column]))
    return codes


IBM_KANJI = ibm_kanji_codes()

# The copybook record: (kind, size, decimals). Kinds: T text ("ebck"), K kanji ("jisk"), Z zoned
# digits, P packed digits (size in digits), B signed and U unsigned binary bytes.
COPYBOOK = [
    ('T', 3), ('Z', 6, 0), ('T', 3), ('K', 10), ('T', 3), ('P', 9, 0), ('B', 4, 0), ('T', 3),
    ('P', 11, 2), ('P', 11, 2), ('Z', 7, 0), ('K', 20), ('T', 3), ('U', 2, 0), ('P', 5, 0),
    ('Z', 4, 0), ('T', 3), ('P', 15, 2), ('U', 8, 0), ('T', 3), ('Z', 2, 0), ('P', 3, 1),
    ('T', 3), ('B', 2, 0), ('P', 7, 4), ('Z', 1, 0), ('T', 10), ('P', 15, 3), ('K', 10),
    ('Z', 8, 2), ('B', 4, 2), ('T', 3), ('P', 9, 2), ('Z', 5, 0), ('T', 3), ('B', 8, 0),
    ('P', 9, 0), ('Z', 3, 0), ('Z', 1, 0), ('T', 3),
]


def copybook_bytes(field):
    return field[1] // 2 + 1 if field[0] == 'P' else field[1]


# The wide record: 15 x 40 fields, 12,000 bytes.
WIDE = [(f[0], f[1] + (45 if f[1] == 3 else 105), *f[2:]) if f[0] == 'T' else f
        for _ in range(15) for f in COPYBOOK]


def field_lines(fields):
    codes = {'T': 'ebck,jis', 'K': 'jisk,sjis', 'Z': 'zon,string', 'P': 'pac,string',
             'B': 'bin,string', 'U': 'ubin,string'}
    lines = []
    column = 1
    for field in fields:
        end = column + copybook_bytes(field) - 1
        decimals = f',{field[2]}' if len(field) > 2 and field[2] else ''
        lines.append(f'{column},{end},{codes[field[0]]}{decimals}')
        column = end + 1
    return lines, column - 1


def field_map(fields):
    """The field map of a record's fields (F1, F2, ...) for --table: each field's output columns."""
    codes = {'T': ('ebck', 'jis'), 'K': ('jisk', 'sjis'), 'Z': ('zon', 'string'), 'P': ('pac', 'string'),
             'B': ('bin', 'string'), 'U': ('ubin', 'string')}
    digits = {'B': {2: 5, 4: 10, 8: 19}, 'U': {2: 5, 4: 10, 8: 20}}
    rows = ['field,input_start,input_end,output_start,output_end,code,target,decimals']
    column = output = 1
    for number, field in enumerate(fields, 1):
        size = copybook_bytes(field)
        decimals = field[2] if len(field) > 2 else 0
        kind = field[0]
        if kind == 'Z':
            width, shown = size + 1, size
        elif kind == 'P':
            width, shown = 2 * size, 2 * size - 1
        elif kind in 'BU':
            shown = digits[kind][size]
            width = shown + (1 if kind == 'B' else 0)
        else:
            width, shown = size, 0
        if kind not in 'TK' and 1 <= decimals <= shown:
            width += 1
        code, target = codes[kind]
        rows.append(f'F{number},{column},{column + size - 1},{output},{output + width - 1},{code},{target},'
                    f'{decimals if kind not in "TK" else ""}')
        column += size
        output += width
    return '\n'.join(rows) + '\n'


def wide_instructions():
    lines, length = field_lines(WIDE)
    assert length == 12000 and len(WIDE) == 600
    return '\n'.join(['limits=host', 'length=12000', 'code=CR,LF'] + lines) + '\n'


def copybook_instructions():
    lines, length = field_lines(COPYBOOK)
    assert length == 200 and len(COPYBOOK) == 40
    return '\n'.join(['length=200', 'code=CR,LF', 'select=1,2,f0f1'] + lines) + '\n'

INSTRUCTIONS = {
    'ebc-crlf.txt': 'length=80\ncode=CR,LF\n1,80,ebc,jis\n',
    'ebck-case.txt': 'length=80\ncode=LF\nconvert=lowercase-into-uppercase\n1,80,ebck,jis\n',
    'kanji.txt': 'length=80\ncode=LF\n1,80,jisk,sjis\n',
    'packed.txt': 'length=40\ncode=LF\n' + ''.join(
        f'{1 + 5 * i},{5 + 5 * i},pac,string,2\n' for i in range(8)),
    'mixed.txt': 'length=120\ncode=CR,LF\nconvert=lowercase-into-uppercase\n1,40,ebck,jis\n'
                 '41,80,jisk,sjis\n' + ''.join(
                     f'{81 + 5 * i},{85 + 5 * i},pac,string,2\n' for i in range(8)),
    'zoned.txt': 'length=40\ncode=LF\n' + ''.join(
        f'{1 + 8 * i},{8 + 8 * i},zon,string,2\n' for i in range(5)),
    'binary.txt': 'length=40\ncode=LF\n' + ''.join(
        f'{1 + sum(BINARY_WIDTHS[:i])},{sum(BINARY_WIDTHS[:i + 1])},{"bin" if i % 2 else "ubin"},'
        f'string,{i % 3}\n' for i in range(len(BINARY_WIDTHS))),
    'select.txt': 'length=80\ncode=CR,LF\nselect=1,1,c4\n1,80,ebc,jis\n',
    'variable.txt': 'format=rdw\nlength=120\ncode=CR,LF\nconvert=lowercase-into-uppercase\n1,40,ebck,jis\n'
                    '41,80,jisk,sjis\n' + ''.join(f'{81 + 5 * i},{85 + 5 * i},pac,string,2\n' for i in range(8)),
    'copybook.txt': copybook_instructions(),
    'wide.txt': wide_instructions(),
    'ibmk.txt': 'length=200\ncode=LF\n1,200,ibmk,sjis\n',
    'ibm930.txt': 'length=200\ncode=LF\n' + ''.join(
        f'{1 + 40 * i},{40 + 40 * i},ibm930,sjis\n' for i in range(5)),
    'copybook-map.csv': field_map(COPYBOOK),
    'wide-map.csv': field_map(WIDE),
}


def text_record(rng, index):
    head = 0xC4 if index % 10 == 0 else 0xC8
    return bytes([head] + [rng.choice(TEXT_BYTES) for _ in range(79)])


def kanji_record(rng, _):
    return bytes(b for _ in range(40) for b in (rng.randint(0x30, 0x4E), rng.randint(0x21, 0x7E)))


def packed_field(rng):
    digits = [rng.randint(0, 9) for _ in range(9)] + [rng.choice((0xC, 0xD, 0xF))]
    return bytes(digits[i] << 4 | digits[i + 1] for i in range(0, 10, 2))


def packed_record(rng, _):
    return b''.join(packed_field(rng) for _ in range(8))


def zoned_field(rng):
    digits = [0xF0 | rng.randint(0, 9) for _ in range(8)]
    digits[-1] = rng.choice((0xC0, 0xD0, 0xF0)) | digits[-1] & 0x0F
    return bytes(digits)


def zoned_record(rng, _):
    return b''.join(zoned_field(rng) for _ in range(5))


def binary_record(rng, _):
    return b''.join(rng.getrandbits(8 * width).to_bytes(width, 'big') for width in BINARY_WIDTHS)


def copybook_field(rng, field):
    kind, size = field[0], field[1]
    if kind == 'T':
        return bytes(rng.choice(TEXT_BYTES) for _ in range(size))
    if kind == 'K':
        return kanji_record(rng, 0)[:size]
    if kind == 'Z':
        digits = [0xF0 | rng.randint(0, 9) for _ in range(size)]
        digits[-1] = rng.choice((0xC0, 0xD0, 0xF0)) | digits[-1] & 0x0F
        return bytes(digits)
    if kind == 'P':
        nibbles = [rng.randint(0, 9) for _ in range(size)] + [rng.choice((0xC, 0xD, 0xF))]
        return bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, size + 1, 2))
    return rng.getrandbits(8 * size).to_bytes(size, 'big')


def copybook_record(rng, index):
    record = b''.join(copybook_field(rng, field) for field in COPYBOOK)
    return (b'\xf0\xf2' if index % 10 == 9 else b'\xf0\xf1') + record[2:]


def wide_record(rng, _):
    return b''.join(copybook_field(rng, field) for field in WIDE)


def mixed_record(rng, index):
    return text_record(rng, index)[:40] + kanji_record(rng, index)[:40] + packed_record(rng, index)


def write_variable(path, size):
    """Records of 40 to 360 bytes after RDWs, in a block of whole records under 1 MiB repeated."""
    rng = random.Random(23)
    block = bytearray()
    index = 0
    while True:
        length = rng.randint(40, 360)
        if length < 120:  # a short record ends where a field of the layout ends
            length = 40 if length < 80 else 80 + (length - 80) // 5 * 5
        record = mixed_record(rng, index)[:length]
        record += bytes(rng.choice(TEXT_BYTES) for _ in range(length - len(record)))
        framed = (length + 4).to_bytes(2, 'big') + b'\0\0' + record
        if len(block) + len(framed) > 1 << 20:
            break
        block += framed
        index += 1
    with open(path, 'wb') as out:
        for _ in range(size // len(block)):
            out.write(block)


def ibmk_record(rng, _):
    return b''.join(rng.choice(IBM_KANJI) for _ in range(100))


def ibm930_field(rng):
    """Katakana EBCDIC and runs of 2 to 10 kanji, each run closed by SI, about half and half."""
    field = b''
    while len(field) < 40:
        room = 40 - len(field)
        if rng.random() < 0.4 and room >= 6:
            pairs = rng.randint(2, min(10, (room - 2) // 2))
            field += b'\x0e' + b''.join(rng.choice(IBM_KANJI) for _ in range(pairs)) + b'\x0f'
        else:
            field += bytes(rng.choice(TEXT_BYTES) for _ in range(min(room, rng.randint(1, 8))))
    return field


def ibm930_record(rng, _):
    return b''.join(ibm930_field(rng) for _ in range(5))


def write(path, make_record, length, size):
    rng = random.Random(length * 7919 + len(path))
    per_block = (1 << 20) // length
    block = b''.join(make_record(rng, i) for i in range(per_block))
    records = size // length
    with open(path, 'wb') as out:
        for _ in range(records // per_block):
            out.write(block)
        out.write(block[:(records % per_block) * length])


def main():
    folder, size = sys.argv[1], int(sys.argv[2]) << 20
    os.makedirs(folder, exist_ok=True)
    for name, text in INSTRUCTIONS.items():
        with open(os.path.join(folder, name), 'w') as out:
            out.write(text)
    write(os.path.join(folder, 'text.dat'), text_record, 80, size)
    write(os.path.join(folder, 'kanji.dat'), kanji_record, 80, size)
    write(os.path.join(folder, 'packed.dat'), packed_record, 40, size)
    write(os.path.join(folder, 'mixed.dat'), mixed_record, 120, size)
    write(os.path.join(folder, 'zoned.dat'), zoned_record, 40, size)
    write(os.path.join(folder, 'binary.dat'), binary_record, 40, size)
    write(os.path.join(folder, 'copybook.dat'), copybook_record, 200, size)
    write_variable(os.path.join(folder, 'variable.rdw'), size)
    write(os.path.join(folder, 'wide.dat'), wide_record, 12000, size)
    write(os.path.join(folder, 'ibmk.dat'), ibmk_record, 200, size)
    write(os.path.join(folder, 'ibm930.dat'), ibm930_record, 200, size)
    with open(os.path.join(folder, 'ibmk.dat'), 'rb') as pairs, \
            open(os.path.join(folder, 'ibmk-iconv.dat'), 'wb') as shifted:
        shifted.write(b'\x0e')
        while chunk := pairs.read(1 << 20):
            shifted.write(chunk)
        shifted.write(b'\x0f')
    with open(os.path.join(folder, 'kanji.dat'), 'rb') as jis, \
            open(os.path.join(folder, 'kanji-euc.dat'), 'wb') as euc:
        high = bytes(b | 0x80 for b in range(256))
        while chunk := jis.read(1 << 20):
            euc.write(chunk.translate(high))


if __name__ == '__main__':
    main()
