#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes COBOL copybooks and mainframe records for them, for qorv-copybook.

Without arguments it writes the bundled sample, customer.cpy and customer.dat, beside this file.
With --cases DIR it writes the end-to-end test cases (the sample among them), one folder each:
  copybook.cpy  the copybook
  options.txt   the qorv-copybook options, one a line
  data.dat      the records
  expected.csv  record,field,kind,value: every named field of every record, "number" fields with
                their value in units of the last decimal place, "bytes" fields with the hexadecimal
                bytes that the converted record must hold; and the line end of each record.

Every record is packed here by the rules of the mainframe formats, not by qorv: text through
Python's cp037 and cp500 codecs, kanji through its EUC-JP codec, zoned, packed and binary numbers
by the functions below. The layout of each copybook is stated again here, field by field in
storage order with the slack bytes of synchronized items, so that a wrong offset shows as a wrong
value when the test reads the converted record back through the field map.
"""
import argparse
import os
import random
import string

HERE = os.path.dirname(os.path.abspath(__file__))

# Characters on which each text code of qorv and the code page used with it agree.
ALPHABETS = {
    ('ebc', 'cp037'): string.ascii_letters + string.digits + " .<(+&*);-/,%_>?:#@'=\"!|{}~`",
    ('ebca', 'cp500'): string.ascii_letters + string.digits + " .<(+&*);-/,%_>?:#@'=\"!$[]^\\{}~`",
    ('ebck', 'cp037'): string.ascii_uppercase + string.digits + " .<(+&*);-/,%_>?:#@'=\"",
}
KANJI = '山田太郎花子東京大阪名古屋札幌福岡営業部経理課社長本店支店横浜神戸京都銀行口座番号'
LINE_ENDS = {'CR,LF': b'\r\n', 'CR': b'\r', 'LF': b'\n', 'none': b''}


class Case:
    def __init__(self, name, copybook, options, layout, records, seed):
        self.name = name
        self.copybook = copybook
        self.options = options
        self.layout = layout  # (field path or None, field) in storage order
        self.records = records
        self.rng = random.Random(seed)
        self.text_code = option(options, '--text', 'ebck')
        self.codec = 'cp500' if self.text_code == 'ebca' else 'cp037'
        self.alphabet = ALPHABETS[(self.text_code, self.codec)]
        self.kanji_code = option(options, '--kanji', 'jisk')
        self.kanji_target = option(options, '--kanji-to', 'sjis')
        self.line_end = LINE_ENDS[option(options, '--line-end', 'CR,LF')]


def option(options, name, default):
    return options[options.index(name) + 1] if name in options else default


# Record 1 holds the largest values, record 2 the smallest, the others random ones.
def pick(rng, index, low, high):
    return high if index == 0 else low if index == 1 else rng.randint(low, high)


class Text:
    def __init__(self, size):
        self.size = size

    def value(self, case, index):
        if index == 1:
            return ''
        length = self.size if index == 0 else case.rng.randint(0, self.size)
        return ''.join(case.rng.choice(case.alphabet) for _ in range(length))

    def pack(self, case, value):
        return value.ljust(self.size).encode(case.codec)

    def expected(self, case, value):
        return 'bytes', value.ljust(self.size).encode('ascii').hex()


class Kanji:
    def __init__(self, chars):
        self.chars = chars

    def value(self, case, index):
        return ''.join(case.rng.choice(KANJI) for _ in range(self.chars))

    def pack(self, case, value):
        euc = value.encode('euc_jp')
        return euc if case.kanji_code == 'euck' else bytes(b & 0x7F for b in euc)

    def expected(self, case, value):
        return 'bytes', value.encode('shift_jis' if case.kanji_target == 'sjis' else 'euc_jp').hex()


class Number:
    """A number of `digits` digits; `value` is in units of its last decimal place."""

    def __init__(self, digits, signed=True):
        self.digits = digits
        self.signed = signed

    def value(self, case, index):
        top = 10 ** self.digits - 1
        return pick(case.rng, index, -top if self.signed else 0, top)

    def expected(self, case, value):
        return 'number', str(value)


class Zoned(Number):
    """Display digits F0-F9, the sign in the zone of the last byte: C, D, or F when unsigned."""

    def pack(self, case, value):
        digits = [0xF0 + int(d) for d in str(abs(value)).rjust(self.digits, '0')]
        zone = (0xD0 if value < 0 else 0xC0) if self.signed else 0xF0
        digits[-1] = zone | (digits[-1] & 0x0F)
        return bytes(digits)


class SeparateSign(Number):
    """Display digits with a sign character of its own before or after them."""

    def __init__(self, digits, leading):
        super().__init__(digits)
        self.leading = leading

    def pack(self, case, value):
        digits = str(abs(value)).rjust(self.digits, '0')
        sign = '-' if value < 0 else '+'
        return (sign + digits if self.leading else digits + sign).encode(case.codec)


class Packed(Number):
    """Two digits a byte, the sign in the last nibble: C, D, or F when unsigned."""

    def pack(self, case, value):
        size = self.digits // 2 + 1
        nibbles = [int(d) for d in str(abs(value)).rjust(2 * size - 1, '0')]
        nibbles.append((0xD if value < 0 else 0xC) if self.signed else 0xF)
        return bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, len(nibbles), 2))


class Binary(Number):
    """Big-endian two's complement, or unsigned, of 2, 4 or 8 bytes; every bit pattern a value."""

    def __init__(self, size, signed=True):
        super().__init__(0, signed)
        self.size = size

    def value(self, case, index):
        bits = 8 * self.size
        low, high = (-(1 << (bits - 1)), (1 << (bits - 1)) - 1) if self.signed else (0, (1 << bits) - 1)
        return pick(case.rng, index, low, high)

    def pack(self, case, value):
        return value.to_bytes(self.size, 'big', signed=self.signed)


class Raw:
    """Bytes copied unchanged (COMP-1, COMP-2), and slack bytes or fillers that no field names."""

    def __init__(self, size, fill=None):
        self.size = size
        self.fill = fill

    def value(self, case, index):
        if self.fill is not None:
            return bytes([self.fill]) * self.size
        return bytes(case.rng.randrange(256) for _ in range(self.size))

    def pack(self, case, value):
        return value

    def expected(self, case, value):
        return 'bytes', value.hex()


class Pick:
    """Another field's packing with its values taken in turn from a list, as a sample reads better."""

    def __init__(self, field, values, shift=0):
        self.field = field
        self.values = values
        self.shift = shift

    def value(self, case, index):
        return self.values[(index + self.shift) % len(self.values)]

    def pack(self, case, value):
        return self.field.pack(case, value)

    def expected(self, case, value):
        return self.field.expected(case, value)


def slack(size):
    return None, Raw(size, 0x00)


def filler(size):
    return None, Raw(size, 0x40)


def occurs(count, name, fields):
    """The fields of `count` occurrences of a group, its name indexed from 1."""
    return [((f'{name}({k}).{path}' if path else None), field) for k in range(1, count + 1)
            for path, field in fields]


CUSTOMER = Case(
    'customer',
    '''000100* Customer master record: a sample for qorv-copybook.
000200 01  CUSTOMER-RECORD.
000300     05  CUST-ID             PIC 9(6).
000400     05  CUST-NAME           PIC X(20).
000500     05  CUST-NAME-KANJI     PIC G(8).
000600     05  CUST-TYPE           PIC X.
000700         88  CUST-PERSON     VALUE 'P'.
000800     05  BALANCE             PIC S9(9)V99 COMP-3.
000900     05  CREDIT-LIMIT        PIC S9(7)V99.
001000     05  LAST-ORDERS OCCURS 3 TIMES.
001100         10  ORDER-DATE      PIC 9(8).
001200         10  ORDER-AMOUNT    PIC S9(7) COMP-3.
001300     05  VISITS              PIC S9(4) COMP.
001400     05  POINTS              PIC 9(9) COMP.
001500     05  FILLER              PIC X(10).
''',
    [],
    [('CUST-ID', Pick(Zoned(6, signed=False), [100001, 100002, 100017, 200140, 200141, 310005])),
     ('CUST-NAME', Pick(Text(20), ['YAMADA TARO', 'SUZUKI HANAKO', 'SATO JIRO', 'TANAKA AKIKO',
                                   'ITO KEN', 'WATANABE YUKI'])),
     ('CUST-NAME-KANJI', Pick(Kanji(8), [n.ljust(8, '\u3000') for n in
                                        ['山田太郎', '鈴木花子', '佐藤次郎', '田中明子', '伊藤健', '渡辺由紀']])),
     ('CUST-TYPE', Pick(Text(1), ['P', 'P', 'C', 'P', 'C', 'P'])),
     ('BALANCE', Pick(Packed(11), [1234567, -89050, 0, 99999999999, 500, -1])),
     ('CREDIT-LIMIT', Pick(Zoned(9), [50000000, 10000000, 0, 999999999, 2500000, 100000]))]
    + [field for k in range(3) for field in (
        (f'LAST-ORDERS({k + 1}).ORDER-DATE',
         Pick(Zoned(8, signed=False), [20260105, 20260212, 20251130, 20260301, 20240707, 20250918], k)),
        (f'LAST-ORDERS({k + 1}).ORDER-AMOUNT', Pick(Packed(7), [12800, 3500, -1200, 9999999, 450, 0], 2 * k)))]
    + [('VISITS', Pick(Binary(2), [12, 3, 0, 32767, -1, 7])),
       ('POINTS', Pick(Binary(4, signed=False), [1500, 0, 4294967295, 20, 77, 300])), filler(10)],
    records=6, seed=2026)

KINDS = Case(
    'kinds',
    '''      * Every kind of field, fixed form, text in code page 037.
       01  KINDS-RECORD.
           05  TXT-X              PIC X(12).
           05  TXT-A              PIC A(6).
           05  TXT-EDITED         PIC ZZ,ZZ9.99-.
           05  ZONED-U            PIC 9(5).
           05  ZONED-S            PIC S9(7)V99.
           05  ZONED-BIG          PIC S9(38).
           05  SEP-LEAD           PIC S9(4)V9 SIGN LEADING SEPARATE.
           05  SEP-TRAIL          PIC S9(3) SIGN IS TRAILING SEPA
      -        RATE CHARACTER.
           05  PACKED-S           PIC S9(7)V99 COMP-3.
           05  PACKED-U           PIC 9(4) PACKED-DECIMAL.
           05  PACKED-BIG         PIC S9(37)V9 COMP-3.
           05  BIN-H              PIC S9(4) COMP.
           05  BIN-F              PIC S9(7)V99 BINARY.
           05  BIN-D              PIC S9(18) COMP-4.
           05  UBIN-H             PIC 9(4) COMP-5.
           05  UBIN-F             PIC 9(9) COMP.
           05  UBIN-D             PIC 9(10)V9(8) COMP-5.
           05  KANJI-G            PIC G(4).
           05  KANJI-N            PIC N(3).
           05  FLOAT-S            COMP-1.
           05  FLOAT-D            COMP-2.
           05  FILLER             PIC X(3).
           05  GROUP-PACKED       COMP-3.
               10  GP-A           PIC S9(3).
               10  GP-B           PIC S9(5)V9.
''',
    ['--text', 'ebc'],
    [('TXT-X', Text(12)), ('TXT-A', Text(6)), ('TXT-EDITED', Text(10)), ('ZONED-U', Zoned(5, False)),
     ('ZONED-S', Zoned(9)), ('ZONED-BIG', Zoned(38)), ('SEP-LEAD', SeparateSign(5, leading=True)),
     ('SEP-TRAIL', SeparateSign(3, leading=False)), ('PACKED-S', Packed(9)),
     ('PACKED-U', Packed(4, signed=False)), ('PACKED-BIG', Packed(38)), ('BIN-H', Binary(2)),
     ('BIN-F', Binary(4)), ('BIN-D', Binary(8)), ('UBIN-H', Binary(2, False)), ('UBIN-F', Binary(4, False)),
     ('UBIN-D', Binary(8, False)), ('KANJI-G', Kanji(4)), ('KANJI-N', Kanji(3)), ('FLOAT-S', Raw(4)),
     ('FLOAT-D', Raw(8)), filler(3), ('GROUP-PACKED.GP-A', Packed(3)), ('GROUP-PACKED.GP-B', Packed(6))],
    records=12, seed=37)

TABLES = Case(
    'tables',
    '''*> OCCURS two deep, a chosen REDEFINES, OCCURS DEPENDING ON; free form, code page 500,
*> kanji in EUC form into EUC, records ended by LF.
01 ORDER-RECORD.
   05 ORDER-ID          PIC X(8).
   05 LINE-ITEM OCCURS 3 TIMES INDEXED BY IX.
      10 ITEM-CODE      PIC X(5).
      10 QTY            PIC S9(5) COMP-3.
      10 PRICE-BAND OCCURS 2.
         15 BAND-PRICE  PIC S9(5)V99 COMP.
         15 BAND-NAME   PIC N(2).
   05 PAYMENT.
      10 PAY-CARD       PIC X(16).
   05 PAY-BANK REDEFINES PAYMENT.
      10 BANK-NO        PIC 9(4).
      10 ACCOUNT-NO     PIC S9(11) COMP-3.
      10 FILLER         PIC X(6).
   05 NOTE-COUNT        PIC 9(2).
   05 NOTE OCCURS 0 TO 4 TIMES DEPENDING ON NOTE-COUNT
                        PIC X(10).
''',
    ['--free', '--text', 'ebca', '--kanji', 'euck', '--kanji-to', 'euc', '--line-end', 'LF',
     '--redefines', 'PAY-BANK'],
    [('ORDER-ID', Text(8))]
    + occurs(3, 'LINE-ITEM', [('ITEM-CODE', Text(5)), ('QTY', Packed(5))]
             + occurs(2, 'PRICE-BAND', [('BAND-PRICE', Binary(4)), ('BAND-NAME', Kanji(2))]))
    + [('PAY-BANK.BANK-NO', Zoned(4, False)), ('PAY-BANK.ACCOUNT-NO', Packed(11)), filler(6),
       ('NOTE-COUNT', Zoned(2, False))]
    + [(f'NOTE({k})', Text(10)) for k in range(1, 5)],
    records=8, seed=500)

# Slack bytes as IBM compilers place them: before each synchronized binary or floating item up to
# its boundary counted from the record's start (2 for up to 4 digits, 4 for more, 8 for COMP-2),
# and at the end of each occurrence of a table up to a multiple of its largest boundary.
SYNC = Case(
    'sync',
    '''       01  SYNC-RECORD SYNC.
           05  S-CODE          PIC X.
           05  S-HALF          PIC S9(4) COMP.
           05  S-NAME          PIC X(3).
           05  S-FULL          PIC S9(9) COMP.
           05  S-DOUBLE        PIC S9(15) COMP.
           05  S-TABLE OCCURS 2.
               10  T-FLAG      PIC X.
               10  T-AMOUNT    PIC S9(7)V99 COMP.
               10  T-DATE      PIC 9(7).
           05  S-PACKED        PIC S9(5) COMP-3.
           05  S-FLOAT         COMP-2.
''',
    ['--line-end', 'CR'],
    [('S-CODE', Text(1)), slack(1), ('S-HALF', Binary(2)), ('S-NAME', Text(3)), slack(1),
     ('S-FULL', Binary(4)), ('S-DOUBLE', Binary(8))]
    + occurs(2, 'S-TABLE', [('T-FLAG', Text(1)), slack(3), ('T-AMOUNT', Binary(4)),
                            ('T-DATE', Zoned(7, False)), slack(1)])
    + [('S-PACKED', Packed(5)), slack(1), ('S-FLOAT', Raw(8))],
    records=6, seed=8)

# A record past the instruction file's first limits: 600 fields (one conversion line each) over
# 6,800 bytes, written with "limits=host".
WIDE = Case(
    'wide',
    '''       01  WIDE-RECORD.
           05  W-ITEM OCCURS 100 TIMES.
               10  W-NAME      PIC X(30).
               10  W-KANJI     PIC G(10).
               10  W-QTY       PIC S9(5) COMP-3.
               10  W-PRICE     PIC S9(7)V99.
               10  W-CODE      PIC S9(4) COMP.
               10  W-TOTAL     PIC 9(9) COMP.
''',
    [],
    occurs(100, 'W-ITEM', [('W-NAME', Text(30)), ('W-KANJI', Kanji(10)), ('W-QTY', Packed(5)),
                           ('W-PRICE', Zoned(9)), ('W-CODE', Binary(2)), ('W-TOTAL', Binary(4, False))]),
    records=4, seed=600)

CASES = [CUSTOMER, KINDS, TABLES, SYNC, WIDE]


def build(case):
    """The data file and the expected rows of a case."""
    data = b''
    rows = []
    for index in range(case.records):
        record = b''
        for path, field in case.layout:
            value = field.value(case, index)
            record += field.pack(case, value)
            if path is not None:
                kind, text = field.expected(case, value)
                rows.append(f'{index + 1},{path},{kind},{text}')
        rows.append(f'{index + 1},(line end),bytes,{case.line_end.hex()}')
        data += record
    return data, rows


def write_case(case, folder):
    os.makedirs(folder, exist_ok=True)
    data, rows = build(case)
    with open(os.path.join(folder, 'copybook.cpy'), 'w', newline='\n') as f:
        f.write(case.copybook)
    with open(os.path.join(folder, 'options.txt'), 'w', newline='\n') as f:
        f.write(''.join(o + '\n' for o in case.options))
    with open(os.path.join(folder, 'data.dat'), 'wb') as f:
        f.write(data)
    with open(os.path.join(folder, 'expected.csv'), 'w', newline='\n') as f:
        f.write('record,field,kind,value\n' + ''.join(r + '\n' for r in rows))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--cases', metavar='DIR', help='write the end-to-end test cases into DIR')
    args = parser.parse_args()
    if args.cases:
        for case in CASES:
            write_case(case, os.path.join(args.cases, case.name))
        return
    data, _ = build(CUSTOMER)
    with open(os.path.join(HERE, 'customer.cpy'), 'w', newline='\n') as f:
        f.write(CUSTOMER.copybook)
    with open(os.path.join(HERE, 'customer.dat'), 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main()
