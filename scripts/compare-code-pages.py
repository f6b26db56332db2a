#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""compare-code-pages.py QORV_CONVERT: converts all 256 bytes by ebc, ebck and ebca and compares
each byte from 40 to FF with the host code pages of the system's iconv, printing per pair the
bytes that give the same character (an unheld byte and a space count as the same) and those
that differ. Bytes below 40 are controls in every IBM table and spaces in qorv's."""
import os
import subprocess
import sys
import tempfile
import unicodedata

PAIRS = [('ebc', 'IBM037'), ('ebc', 'IBM500'), ('ebca', 'IBM037'), ('ebca', 'IBM500'),
         ('ebck', 'IBM290'), ('ebck', 'IBM930')]

# Half-width katakana by their full-width forms, which some tables give instead.
FULL_TO_HALF = {unicodedata.normalize('NFKC', chr(c)): c - 0xFF61 + 0xA1 for c in range(0xFF61, 0xFFA0)}
FULL_TO_HALF.update({'\u309B': 0xDE, '\u309C': 0xDF})


def jis_byte(char):
    """The byte of a character in 8-bit JIS X 0201 as PC software reads it (0x5C the yen sign
    or the backslash, 0x7E the overline or the tilde), or None."""
    if char is None or len(char) != 1:
        return None
    if char == '\u00A5':
        return 0x5C
    if char == '\u203E':
        return 0x7E
    code = ord(char)
    if 0x20 <= code <= 0x7E:
        return code
    if 0xFF61 <= code <= 0xFF9F:
        return code - 0xFF61 + 0xA1
    return FULL_TO_HALF.get(char)


def host_char(charset, byte):
    result = subprocess.run(['iconv', '-f', charset, '-t', 'UTF-8'], input=bytes([byte]), capture_output=True)
    return result.stdout.decode('utf-8') if result.returncode == 0 and result.stdout else None


def qorv_table(convert, folder, code):
    data, inst, out = (os.path.join(folder, name) for name in ('all.dat', 'inst.txt', 'out.dat'))
    with open(data, 'wb') as file:
        file.write(bytes(range(256)))
    with open(inst, 'w') as file:
        file.write(f'length=256\n1,256,{code},jis\n')
    subprocess.run([convert, inst, data, out], capture_output=True, check=False)
    with open(out, 'rb') as file:
        return file.read()


def main():
    convert = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        tables = {code: qorv_table(convert, folder, code) for code in ('ebc', 'ebck', 'ebca')}
    for code, charset in PAIRS:
        same, differ = 0, []
        for byte in range(0x40, 0x100):
            char = host_char(charset, byte)
            expected, got = jis_byte(char), tables[code][byte]
            if expected == got or (expected is None and got == 0x20):
                same += 1
            else:
                differ.append(f'{byte:02X}: {got:02X} for {char!r}')
        print(f'{code} against {charset}: {same} of 192 the same; differ: {", ".join(differ) or "none"}')


if __name__ == '__main__':
    main()
