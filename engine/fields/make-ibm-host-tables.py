#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes engine/fields/IbmHostGrids.h, the code tables of the IBM host codes "ibmk", "ibm930" and
"ibm939", from the system's iconv (glibc: IBM930, IBM939, IBM943, EUC-JP-MS). Run once when the
tables are made; the tests run it again where iconv has these converters and require the same file.

  make-ibm-host-tables.py [OUTPUT]     (default: IbmHostGrids.h beside this script)

Single bytes: the JIS X 0201 byte of the character a byte gives in the single-byte state.
Double bytes: the Shift_JIS code of IBM930's character in IBM943, one 12 x 16 grid per lead byte
40 to 68; the user-defined characters 6941 to 72EA follow their rule (checked here) and are not
listed; the EUC-JP codes follow from the Shift_JIS ones (checked here) but for a short list.
Back to the host: every pair above is the one host pair of its code (checked here), and the codes
of IBM943 and EUC-JP-MS that no host pair gives but IBM930 holds (NEC's row 13 and its selection of
IBM's extended characters) are listed with the host pair IBM930 gives them.
"""

import ctypes
import ctypes.util
import os
import sys

LIBC = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
LIBC.iconv_open.restype = ctypes.c_void_p
LIBC.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
LIBC.iconv.restype = ctypes.c_size_t
LIBC.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p),
                       ctypes.POINTER(ctypes.c_size_t), ctypes.POINTER(ctypes.c_char_p),
                       ctypes.POINTER(ctypes.c_size_t)]
FAILED = ctypes.c_size_t(-1).value


class Converter:
    """One iconv descriptor, reset before each call: bytes in, bytes out, or None if refused."""

    def __init__(self, target, source):
        self.handle = LIBC.iconv_open(target.encode(), source.encode())
        if self.handle in (None, ctypes.c_void_p(-1).value):
            sys.exit(f"iconv cannot convert {source} to {target}")
        self.buffer = ctypes.create_string_buffer(64)

    def __call__(self, data):
        LIBC.iconv(self.handle, None, None, None, None)
        source = ctypes.create_string_buffer(data, len(data))
        inp = ctypes.c_char_p(ctypes.addressof(source))
        inleft = ctypes.c_size_t(len(data))
        outp = ctypes.c_char_p(ctypes.addressof(self.buffer))
        outleft = ctypes.c_size_t(64)
        if LIBC.iconv(self.handle, ctypes.byref(inp), ctypes.byref(inleft), ctypes.byref(outp),
                      ctypes.byref(outleft)) == FAILED:
            return None
        if LIBC.iconv(self.handle, None, None, ctypes.byref(outp), ctypes.byref(outleft)) == FAILED:
            return None
        return self.buffer.raw[:64 - outleft.value]


def jis_x0201(code_point):
    """The JIS X 0201 byte of a character, or None."""
    if 0x20 <= code_point <= 0x7E:
        return code_point
    if code_point == 0xA5:
        return 0x5C
    if code_point == 0x203E:
        return 0x7E
    if 0xFF61 <= code_point <= 0xFF9F:
        return code_point - 0xFF61 + 0xA1
    return None


def single_byte_grid(source):
    decode = Converter("UTF-32BE", source)
    cells = []
    for byte in range(256):
        text = None if byte in (0x0E, 0x0F) else decode(bytes([byte]))
        cells.append(jis_x0201(int.from_bytes(text, "big")) if text and len(text) == 4 else None)
    return cells


def sjis_to_euc(code):
    """The JIS X 0208 arithmetic from a Shift_JIS code (lead 81-9F, E0-EF) to its EUC-JP code."""
    lead, trail = code >> 8, code & 0xFF
    row = 2 * (lead - 0x70 if lead < 0xA0 else lead - 0xB0)
    if trail < 0x9F:
        row -= 1
        cell = trail - 0x1F - (trail >= 0x80)
    else:
        cell = trail - 0x7E
    return ((row | 0x80) << 8) | (cell | 0x80)


FIRST_USER, USER_COUNT, EUC_USER_COUNT = (0x69, 0x41), 1880, 940


def user_index(lead, trail):
    return (lead - FIRST_USER[0]) * 190 + trail - FIRST_USER[1]


def user_sjis(index):
    trail = 0x40 + index % 188
    return ((0xF0 + index // 188) << 8) | (trail + (trail >= 0x7F))


def user_euc(index):
    return ((0xF5 + index // 94) << 8) | (0xA1 + index % 94)


def host_codes():
    yield 0x40, 0x40
    for lead in range(0x41, 0xFF):
        for trail in range(0x41, 0xFF):
            yield lead, trail


def double_byte_maps():
    """Every host pair with a two-byte code in each target."""
    decode = Converter("UTF-32BE", "IBM930")
    to_sjis = Converter("IBM943", "UTF-32BE")
    to_euc = Converter("EUC-JP-MS", "UTF-32BE")
    sjis, euc = {}, {}
    for lead, trail in host_codes():
        text = decode(bytes([0x0E, lead, trail, 0x0F]))
        if not text or len(text) != 4:
            continue
        s, e = to_sjis(text), to_euc(text)
        if s and len(s) == 2:
            sjis[lead, trail] = int.from_bytes(s, "big")
        if e and len(e) == 2 and e[0] >= 0xA1 and e[1] >= 0xA1:
            euc[lead, trail] = int.from_bytes(e, "big")
    return sjis, euc


def extra_host_codes(name, codes, known):
    """The PC codes of `name` that no host pair gives, with the host pair IBM930 has for them."""
    decode = Converter("UTF-32BE", name)
    encode = Converter("IBM930", "UTF-32BE")
    extras = []
    for code in codes:
        if code in known:
            continue
        text = decode(bytes([code >> 8, code & 0xFF]))
        host = encode(text) if text and len(text) == 4 else None
        if host and len(host) == 4 and host[0] == 0x0E and host[3] == 0x0F:
            extras.append((code, host[1] << 8 | host[2]))
    return extras


def check(condition, what):
    if not condition:
        sys.exit("the converter's tables break a rule the engine relies on: " + what)


def hex_cell(value, digits):
    return "None".rjust(digits + 2) if value is None else f"0x{value:0{digits}X}"


def write_tables(output):
    grids = {name: single_byte_grid(name) for name in ("IBM930", "IBM939")}
    sjis, euc = double_byte_maps()

    # The user-defined characters: in order, 1,880 into Shift_JIS, the first 940 into EUC.
    user = [k for k in sjis if FIRST_USER[0] <= k[0] <= 0x72]
    check(len(user) == USER_COUNT, "1,880 user-defined characters")
    for k in user:
        check(sjis[k] == user_sjis(user_index(*k)), "user-defined characters in order")
        i = user_index(*k)
        check(euc.get(k) == (user_euc(i) if i < EUC_USER_COUNT else None), "user area of EUC")
    check(not any(k[0] > 0x72 for k in sjis), "no character past lead 72")
    check(not any(k not in sjis for k in euc), "every EUC code has a Shift_JIS code")

    # EUC from Shift_JIS: the JIS X 0208 arithmetic, the rest listed.
    exceptions = []
    for k in host_codes():
        if k[0] >= FIRST_USER[0] or k not in sjis:
            continue
        lead = sjis[k] >> 8
        derived = sjis_to_euc(sjis[k]) if (0x81 <= lead <= 0x9F or 0xE0 <= lead <= 0xEF) else None
        if euc.get(k) != derived:
            check(derived is None, "Shift_JIS codes of JIS X 0208 give their EUC code")
            exceptions.append((k, euc[k]))

    # Back to the host: one host pair per code, and the codes that only IBM930 gives a pair.
    check(len(set(sjis.values())) == len(sjis), "one host pair per Shift_JIS code")
    check(len(set(euc.values())) == len(euc), "one host pair per EUC-JP code")
    sjis_codes = [(lead << 8) | trail for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
                  for trail in list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))]
    euc_codes = [(lead << 8) | trail for lead in range(0xA1, 0xFF) for trail in range(0xA1, 0xFF)]
    sjis_extras = extra_host_codes("IBM943", sjis_codes, set(sjis.values()))
    euc_extras = extra_host_codes("EUC-JP-MS", euc_codes, set(euc.values()))

    lines = [
        "// SPDX-License-Identifier: Apache-2.0",
        "// Generated by engine/fields/make-ibm-host-tables.py from glibc's iconv (IBM930, IBM939,",
        "// IBM943, EUC-JP-MS). Do not edit: run the script again. Read through fields/IbmHostTables.h.",
        "#pragma once",
        "",
        "#include <array>",
        "",
        "#include \"fields/CodeTables.h\"  // None",
        "",
        "namespace qorv {",
        "",
        "// clang-format off",
    ]
    header = "//        " + "".join(f"  x{c:X}  " for c in range(16)).rstrip()
    for name, code in (("IBM930", "Ibm930"), ("IBM939", "Ibm939")):
        cells = grids[name]
        count = sum(1 for c in cells if c not in (None, 0x20))
        lines += [
            "",
            f"// The JIS X 0201 byte of each byte of {name} in its single-byte state; None gives a",
            f"// space. {count} bytes give a byte other than the space. 0E and 0F are the shift codes.",
            f"inline constexpr std::array<int, 256> {code}SingleByteGrid = {{",
            header,
        ]
        for row in range(16):
            row_cells = ", ".join(hex_cell(cells[row * 16 + c], 2) for c in range(16))
            lines.append(f"/* {row:X}x */  {row_cells},")
        lines.append("};")

    lines += [
        "",
        "// The Shift_JIS code of each host pair, lead bytes 40 to 68, one block of rows 4x to Fx per",
        "// lead byte (4040 is the only pair of lead 40, and no trail byte is 40 or FF otherwise). None: the",
        "// pair has no character, or none that Shift_JIS holds. Leads 69 to 72 are the user-defined",
        "// characters (IbmUserDefined* in fields/IbmHostTables.h).",
        f"inline constexpr int IbmKanjiGridFirstLead = 0x40;",
        f"inline constexpr int IbmKanjiGridLeads = 0x69 - 0x40;",
        "inline constexpr std::array<int, IbmKanjiGridLeads * 12 * 16> IbmKanjiSjisGrid = {",
    ]
    kanji_header = "//           " + "".join(f"    x{c:X}  " for c in range(16)).rstrip()
    for lead in range(0x40, 0x69):
        lines.append(f"// lead {lead:02X}")
        lines.append(kanji_header)
        for row in range(4, 16):
            row_cells = ", ".join(hex_cell(sjis.get((lead, row * 16 + c)), 4) for c in range(16))
            lines.append(f"/* {lead:02X}{row:X}x */  {row_cells},")
    lines.append("};")

    lines += [
        "",
        "// The host pairs whose EUC-JP code does not follow from their Shift_JIS code by the JIS X 0208",
        "// arithmetic: IBM extended characters that EUC-JP holds as NEC special characters. The other",
        "// pairs whose Shift_JIS lead is FA to FC have no two-byte EUC-JP code.",
        "struct TIbmKanjiException {",
        "  int Host;",
        "  int Euc;",
        "};",
        f"inline constexpr std::array<TIbmKanjiException, {len(exceptions)}> IbmKanjiEucExceptions = {{{{",
    ]
    for (lead, trail), code in exceptions:
        lines.append(f"    {{0x{lead:02X}{trail:02X}, 0x{code:04X}}},  // Shift_JIS {sjis[lead, trail]:04X}")
    lines.append("}};")

    lines += [
        "",
        "// Back to the host: the PC codes that no host pair above gives, with the host pair of the",
        "// same character (NEC's row 13 and NEC's selection of IBM's extended characters).",
        "struct TIbmKanjiExtra {",
        "  int Code;",
        "  int Host;",
        "};",
    ]
    for name, extras in (("Sjis", sjis_extras), ("Euc", euc_extras)):
        lines.append(f"inline constexpr std::array<TIbmKanjiExtra, {len(extras)}> IbmKanji{name}Extras = {{{{")
        for i in range(0, len(extras), 6):
            row = " ".join(f"{{0x{c:04X}, 0x{h:04X}}}," for c, h in extras[i:i + 6])
            lines.append("    " + row)
        lines.append("}};")
    lines += ["// clang-format on", "", "}  // namespace qorv", ""]

    with open(output, "w", encoding="utf-8") as file:
        file.write("\n".join(lines))


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_tables(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "IbmHostGrids.h"))
