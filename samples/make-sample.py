#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes the bundled sample: an instruction file, a data file of four 40-byte mainframe records,
and the output that converting them must give. The expected output is written from the original
texts with Python's own Shift_JIS codec, not by qorv.

Record layout (columns 1-based):
  1      record type, EBCDIC: 'H' header (not selected) or 'D' data
  2-21   name and city, EBCDIC with half-width katakana, lower-case letters
  22-29  four kanji in 7-bit JIS form
  30-34  amount, packed decimal, 2 decimal places
  35-40  id, copied unchanged
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# EBCDIC with katakana, for the characters the sample uses.
EBCDIC = {' ': 0x40, '-': 0x60}
EBCDIC.update({c: 0xF0 + i for i, c in enumerate('0123456789')})
EBCDIC.update({c: b for c, b in zip('ABCDEFGHI', range(0xC1, 0xCA))})
EBCDIC.update({c: b for c, b in zip('JKLMNOPQR', range(0xD1, 0xDA))})
EBCDIC.update({c: b for c, b in zip('STUVWXYZ', range(0xE2, 0xEA))})
EBCDIC.update({c: b for c, b in zip('abcdefgh', range(0x62, 0x6A))})
EBCDIC.update({c: b for c, b in zip('ijklmnop', range(0x71, 0x79))})
EBCDIC.update({'q': 0x8B, 'r': 0x9B, 's': 0xAB})
EBCDIC.update({c: b for c, b in zip('tuvwxyz', range(0xB3, 0xBA))})
EBCDIC.update({'ｱ': 0x81, 'ｲ': 0x82, 'ｳ': 0x83, 'ｵ': 0x85, 'ｶ': 0x86, 'ｷ': 0x87, 'ｺ': 0x8A,
               'ｻ': 0x8C, 'ｽ': 0x8E, 'ﾀ': 0x91, 'ﾄ': 0x95, 'ﾅ': 0x96, 'ﾏ': 0xA4, 'ﾔ': 0xA9,
               'ﾛ': 0xBB, 'ﾞ': 0xBE, 'ｰ': 0x58, 'ﾙ': 0xAF})


def ebcdic(text, width):
    text = text.ljust(width)
    assert len(text) == width
    return bytes(EBCDIC[c] for c in text)


def jis(kanji):
    return bytes(b & 0x7F for b in kanji.encode('euc_jp'))


def packed(value, length):
    digits = str(abs(value)).rjust(2 * length - 1, '0')
    nibbles = [int(d) for d in digits] + [0xD if value < 0 else 0xC]
    return bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, len(nibbles), 2))


def display(value, length, decimals):
    digits = str(abs(value)).rjust(2 * length - 1, '0')
    return ('-' if value < 0 else '0') + digits[:-decimals] + '.' + digits[-decimals:]


RECORDS = [  # type, name, kanji, amount in hundredths, id
    ('H', 'qorv sample 2026', '見出し行', 0, 'HEAD01'),
    ('D', 'ﾔﾏﾀﾞ ﾀﾛｳ tokyo', '東京都港', 1234567, 'ID0001'),
    ('D', 'ｽｽﾞｷ ｱｷｺ osaka', '大阪府北', -890, 'ID0002'),
    ('D', 'ｻﾄｳ ｶｵﾙ nagoya', '名古屋市', 5, 'ID0003'),
]

INSTRUCTIONS = """length=40
code=CR,LF
select=1,1,c4
convert=lowercase-into-uppercase
1,21,ebck,jis
22,29,jisk,sjis
30,34,pac,string,2
"""


def main():
    data = b''
    expected = b''
    for kind, name, kanji, amount, ident in RECORDS:
        record = ebcdic(kind + name, 21) + jis(kanji) + packed(amount, 5) + ident.encode('ascii')
        assert len(record) == 40
        data += record
        if kind == 'D':
            text = (kind + name).ljust(21).upper() + kanji + display(amount, 5, 2) + ident
            expected += text.encode('shift_jis') + b'\r\n'
    with open(os.path.join(HERE, 'sample.txt'), 'w', newline='\r\n') as f:
        f.write(INSTRUCTIONS)
    with open(os.path.join(HERE, 'sample.dat'), 'wb') as f:
        f.write(data)
    with open(os.path.join(HERE, 'sample-expected.txt'), 'wb') as f:
        f.write(expected)


if __name__ == '__main__':
    main()
