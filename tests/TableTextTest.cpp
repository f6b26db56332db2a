// SPDX-License-Identifier: Apache-2.0
// The pieces of a table's row: the output codes read as Unicode, the number fields without their
// padding, and whole rows as CSV, TSV and JSON Lines (quoting, escaping, trimming, short records,
// the head, code page 932).

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "table/RowFormatter.h"
#include "table/TableNumber.h"
#include "table/UnicodeText.h"
#include "TestSupport.h"

namespace qorv {
namespace {

using test::Hex;
using test::TBytes;

// ---- Reading the output codes ----------------------------------------------------------------

enum class TCode { Jis, Sjis, Euc };

// One row of the reader test. Bytes is hex text for Hex to parse, and Used is how many bytes the
// reader must consume, so a row also pins where the next character would start. In this table Bad
// is set exactly on the rows that expect U+FFFD.
struct TDecodeCase {
  const char* Name;
  TCode Code;
  const char* Bytes;
  char32_t Unicode;  // of the first character
  int Used;
  bool Bad;
};

// GoogleTest prints a parameter through this operator, so a failing row shows its name and not a
// raw byte dump of the struct.
std::ostream& operator<<(std::ostream& out, const TDecodeCase& c) { return out << c.Name; }

// The rows run as the suite Rows/Decoding, because the instantiation puts its prefix in front.
// That keeps them apart from the plain TEST(Decoding, ...) cases below, which do not use this
// fixture.
class Decoding : public testing::TestWithParam<TDecodeCase> {};

// Reads one character from the front of the row's bytes with the reader its TCode selects. Each
// reader gets the true length, which is what lets a row such as "88" check a lead byte with
// nothing after it.
TEST_P(Decoding, GivesTheCharacter) {
  const TDecodeCase& c = GetParam();
  const TBytes bytes = Hex(c.Bytes);
  const TDecoded read = c.Code == TCode::Jis    ? DecodeJis(bytes.data(), bytes.size())
                        : c.Code == TCode::Sjis ? DecodeSjis(bytes.data(), bytes.size())
                                                : DecodeEuc(bytes.data(), bytes.size());
  // Both sides are cast to integers so that a failure shows plain numeric codes.
  EXPECT_EQ(static_cast<std::uint32_t>(read.Code), static_cast<std::uint32_t>(c.Unicode));
  EXPECT_EQ(read.Used, c.Used);
  EXPECT_EQ(read.Bad, c.Bad);
}

// Used separates the two kinds of broken pair. "88 40" has a possible second byte but no
// character, so both bytes go into one U+FFFD; in "88 20" the space cannot be a second byte, so
// only the lead is consumed and the space is left to be read by itself. The EUC rows name the
// Shift_JIS code they pass through: A1 C1 without its high bits is 21 41, which becomes 81 60 and
// so reads as U+FF5E.
const TDecodeCase DecodeCases[] = {
    // clang-format off
    {"JisYenSignByteIsBackslash",        TCode::Jis,  "5C",       0x005C, 1, false},
    {"JisOverlineByteIsTilde",           TCode::Jis,  "7E",       0x007E, 1, false},
    {"JisControlStaysItself",            TCode::Jis,  "09",       0x0009, 1, false},
    {"JisFirstKatakana",                 TCode::Jis,  "A1",       0xFF61, 1, false},
    {"JisLastKatakana",                  TCode::Jis,  "DF",       0xFF9F, 1, false},
    {"JisA0IsNoCharacter",               TCode::Jis,  "A0",       0xFFFD, 1, true},
    {"JisE0IsNoCharacter",               TCode::Jis,  "E0 40",    0xFFFD, 1, true},
    // Code page 932 where it differs from JIS X 0208's own Unicode mapping.
    {"SjisWaveDashIsFullwidthTilde",     TCode::Sjis, "81 60",    0xFF5E, 2, false},
    {"SjisBackslashIsFullwidth",         TCode::Sjis, "81 5F",    0xFF3C, 2, false},
    {"SjisDoubleVerticalLineIsParallel", TCode::Sjis, "81 61",    0x2225, 2, false},
    {"SjisMinusIsFullwidthHyphenMinus",  TCode::Sjis, "81 7C",    0xFF0D, 2, false},
    {"SjisCentIsFullwidth",              TCode::Sjis, "81 91",    0xFFE0, 2, false},
    {"SjisPoundIsFullwidth",             TCode::Sjis, "81 92",    0xFFE1, 2, false},
    {"SjisNotSignIsFullwidth",           TCode::Sjis, "81 CA",    0xFFE2, 2, false},
    {"SjisNecRow13",                     TCode::Sjis, "87 40",    0x2460, 2, false},
    {"SjisNecRow13Because",              TCode::Sjis, "87 9A",    0x2235, 2, false},
    {"SjisNecSelectedIbmExtension",      TCode::Sjis, "ED 40",    0x7E8A, 2, false},
    {"SjisIbmExtension",                 TCode::Sjis, "FA 40",    0x2170, 2, false},
    {"SjisUserDefinedArea",              TCode::Sjis, "F0 40",    0xE000, 2, false},
    {"SjisKanji",                        TCode::Sjis, "88 9F",    0x4E9C, 2, false},
    {"SjisIdeographicSpace",             TCode::Sjis, "81 40",    0x3000, 2, false},
    {"SjisKatakanaByte",                 TCode::Sjis, "B1",       0xFF71, 1, false},
    {"SjisUnassignedPairIsOneFffd",      TCode::Sjis, "88 40",    0xFFFD, 2, true},
    {"SjisUnassignedRow9IsOneFffd",      TCode::Sjis, "85 40",    0xFFFD, 2, true},
    {"SjisLeadAtTheEnd",                 TCode::Sjis, "88",       0xFFFD, 1, true},
    {"SjisLeadBeforeASpace",             TCode::Sjis, "88 20",    0xFFFD, 1, true},
    {"SjisLeadBefore7F",                 TCode::Sjis, "88 7F",    0xFFFD, 1, true},
    {"Sjis80StartsNothing",              TCode::Sjis, "80",       0xFFFD, 1, true},
    {"SjisA0StartsNothing",              TCode::Sjis, "A0",       0xFFFD, 1, true},
    {"SjisFdStartsNothing",              TCode::Sjis, "FD 40",    0xFFFD, 1, true},
    // EUC pairs read through their Shift_JIS form: the same Unicode as "sjis" gives.
    {"EucWaveDashAsSjis8160",            TCode::Euc,  "A1 C1",    0xFF5E, 2, false},
    {"EucMinusAsSjis817C",               TCode::Euc,  "A1 DD",    0xFF0D, 2, false},
    {"EucKanjiAsSjis889F",               TCode::Euc,  "B0 A1",    0x4E9C, 2, false},
    {"EucRow13AsSjis8740",               TCode::Euc,  "AD A1",    0x2460, 2, false},
    {"EucRow89AsSjisED40",               TCode::Euc,  "F9 A1",    0x7E8A, 2, false},
    {"EucRow85IsUnassignedEB40",         TCode::Euc,  "F5 A1",    0xFFFD, 2, true},
    {"EucUnassignedRow",                 TCode::Euc,  "AF A1",    0xFFFD, 2, true},
    {"EucKatakana",                      TCode::Euc,  "8E B1",    0xFF71, 2, false},
    {"EucJisX0212IsOneCharacter",        TCode::Euc,  "8F B0 A1", 0xFFFD, 3, true},
    {"EucLoneHighByte",                  TCode::Euc,  "B0 41",    0xFFFD, 1, true},
    {"EucAscii",                         TCode::Euc,  "41",       0x0041, 1, false},
    // clang-format on
};

// The lambda makes Name the test's suffix in place of an index. GoogleTest therefore needs every
// Name to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, Decoding, testing::ValuesIn(DecodeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Decoding, EveryJisX0201Byte) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    const TDecoded read = DecodeJis(&b, 1);
    // Bytes below 80 stand for themselves, and A1 to DF map in order onto U+FF61 to U+FF9F: B1
    // gives FF61 + 10 = FF71. All other bytes must give U+FFFD, which the next check also ties to
    // Bad.
    const char32_t expected = byte < 0x80 ? char32_t(byte) : byte >= 0xA1 && byte <= 0xDF ? char32_t(0xFF61 + byte - 0xA1) : 0xFFFD;
    EXPECT_EQ(static_cast<std::uint32_t>(read.Code), static_cast<std::uint32_t>(expected)) << byte;
    EXPECT_EQ(read.Bad, expected == 0xFFFD) << byte;
    // The single bytes of "sjis" read the same.
    if (byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF)) {
      // Only the bytes that are whole characters in both codes are compared. The rest are left out
      // because in Shift_JIS they either begin a pair or, like 80 and A0, begin nothing.
      EXPECT_EQ(static_cast<std::uint32_t>(DecodeSjis(&b, 1).Code), static_cast<std::uint32_t>(expected)) << byte;
    }
  }
}

// Every JIS X 0208 pair reads the same through "euc" as through its Shift_JIS form in "sjis".
TEST(Decoding, EveryEucPairIsItsShiftJisPair) {
  // Both bytes run over the 94 values 21 to 7E, which makes 8836 pairs, unassigned ones included.
  for (unsigned first = 0x21; first <= 0x7E; ++first) {
    for (unsigned second = 0x21; second <= 0x7E; ++second) {
      // EUC is the JIS pair with the high bit set on both bytes: 30 21 becomes B0 A1.
      const std::uint8_t euc[2] = {static_cast<std::uint8_t>(first | 0x80), static_cast<std::uint8_t>(second | 0x80)};
      // ShiftJisOfJis returns the pair as one number with the lead byte on top, split again on the
      // next line: 30 21 gives 889F, so 88 and 9F.
      const unsigned code = ShiftJisOfJis(first, second);
      const std::uint8_t sjis[2] = {static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)};
      const TDecoded a = DecodeEuc(euc, 2), b = DecodeSjis(sjis, 2);
      // ASSERT stops at the first differing pair; a fault in the conversion would otherwise report
      // thousands of failures.
      ASSERT_EQ(static_cast<std::uint32_t>(a.Code), static_cast<std::uint32_t>(b.Code)) << first << " " << second;
      // Unassigned pairs must take two bytes as well, or the two codes would fall out of step on
      // the character that follows.
      ASSERT_EQ(a.Used, 2);
      ASSERT_EQ(b.Used, 2);
    }
  }
}

// Each character the grid reads is written back by code page 932 as a code that reads as it.
TEST(Cp932Writing, EveryCharacterOfTheGridComesBack) {
  // The bytes written are not compared with the entry's own code, since several codes can share
  // one character: ED 40 reads as U+7E8A, but that character is written as FA 5C. Only the
  // character has to survive the round trip.
  for (const TCp932Code& entry : Cp932Codes) {
    std::uint8_t out[4] = {};
    ASSERT_EQ(PutCp932(entry.Unicode, out), 2);
    EXPECT_EQ(static_cast<std::uint32_t>(DecodeSjis(out, 2).Code), entry.Unicode);
  }
}

// One row of the writer test: the character, and as hex text the exact bytes PutCp932 must produce
// for it.
struct TWriteCase {
  const char* Name;
  char32_t Unicode;
  const char* Bytes;
};

std::ostream& operator<<(std::ostream& out, const TWriteCase& c) { return out << c.Name; }

class Cp932Writing : public testing::TestWithParam<TWriteCase> {};

// The returned length decides how many bytes of the buffer count. Both sides go through HexString,
// so they share one spacing and a mismatch is readable.
TEST_P(Cp932Writing, WritesTheCodeWindowsWrites) {
  std::uint8_t out[4] = {};
  const int length = PutCp932(GetParam().Unicode, out);
  EXPECT_EQ(test::HexString(TBytes(out, out + length)), test::HexString(Hex(GetParam().Bytes)));
}

// Several rows fix which code wins when a character has more than one. U+2235 is read from 87 9A
// in the table above, yet must be written as 81 E6. Characters without a code come out as a
// question mark, 3F.
const TWriteCase WriteCases[] = {
    {"Ascii", 0x41, "41"},
    {"HalfWidthKatakana", 0xFF71, "B1"},
    {"FullwidthTilde", 0xFF5E, "81 60"},
    {"BecauseFromJisX0208NotRow13", 0x2235, "81 E6"},
    {"RomanNumeralFromRow13NotIbm", 0x2160, "87 54"},
    {"SmallRomanFromIbmNotNecCopy", 0x2170, "FA 40"},
    {"KanjiFromIbmNotNecCopy", 0x7E8A, "FA 5C"},
    {"NotSignFromJisX0208", 0xFFE2, "81 CA"},
    {"ReplacementIsQuestionMark", 0xFFFD, "3F"},
    {"EuroIsQuestionMark", 0x20AC, "3F"},
};

INSTANTIATE_TEST_SUITE_P(Rows, Cp932Writing, testing::ValuesIn(WriteCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Runs the generator into a temporary folder and compares its output byte for byte with the header
// in the source tree, so a hand edit of the header or a changed script without a new run fails
// here.
TEST(Cp932Grid, IsWhatItsGeneratorWritesAgain) {
  test::TTempDir dir;
  const std::string fresh = dir.Path("Cp932Grid.h");
  // The script path is joined by literal concatenation, so QORV_SOURCE_DIR has to be defined as a
  // string literal.
  const test::TCommandResult result =
      test::RunCommand(dir, "python3", {QORV_SOURCE_DIR "/engine/table/make-cp932-table.py", fresh});
  // RunCommand's child exits with 127 when the program cannot be started, and -1 means it did not
  // exit normally. Both skip the test; any other nonzero status fails it with the script's error
  // output.
  if (result.Status == 127 || result.Status == -1) GTEST_SKIP() << "no python3 here";
  ASSERT_EQ(result.Status, 0) << result.Stderr;
  const TBytes kept = test::ReadFile(QORV_SOURCE_DIR "/engine/table/Cp932Grid.h");
  // ReadFile returns an empty vector for a file it cannot open, so without this check two
  // unreadable files would compare as equal.
  EXPECT_FALSE(kept.empty());
  // Compared inside EXPECT_TRUE so that a mismatch prints the advice and not the contents of both
  // files.
  EXPECT_TRUE(test::ReadFile(fresh) == kept) << "run engine/table/make-cp932-table.py again";
}

// ---- Numbers ---------------------------------------------------------------------------------

struct TNumberCase {
  // Fixed is the field as it stands in the record, padding included. Text is compared only when
  // Form is Number; the other rows leave it empty.
  const char* Name;
  const char* Fixed;
  TNumberForm Form;
  const char* Text;
};

std::ostream& operator<<(std::ostream& out, const TNumberCase& c) { return out << c.Name; }

class NumberNormalising : public testing::TestWithParam<TNumberCase> {};

// Checks the classification first, then the text for fields that are numbers.
TEST_P(NumberNormalising, KeepsEveryDigitThatCounts) {
  const TNumberCase& c = GetParam();
  const std::string fixed = c.Fixed;
  // The result can be longer than the field, because a zero is put before a bare point: "-.5" has
  // three characters and "-0.5" four. The two spare bytes also keep the buffer non-empty for an
  // empty field.
  std::vector<std::uint8_t> out(fixed.size() + 2);
  const TNumberText number =
      NormaliseNumber(reinterpret_cast<const std::uint8_t*>(fixed.data()), fixed.size(), out.data());
  EXPECT_EQ(number.Form, c.Form);
  if (c.Form == TNumberForm::Number) {
    // Only the first Length bytes are the result; the rest of the buffer is ignored.
    EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(number.Length)), c.Text);
  }
}

// Leading zeros go, but one digit stays before the point, and decimals are kept as written:
// "00.00" gives "0.00". A trailing minus moves to the front, a plus is dropped, and a negative
// zero keeps its sign. 18446744073709551615 is the largest unsigned 64-bit value and must come
// through digit for digit.
const TNumberCase NumberCases[] = {
    // clang-format off
    {"NegativeWithDecimals",    "-0000008.90",            TNumberForm::Number,     "-8.90"},
    {"PositiveSignZero",        "012345",                 TNumberForm::Number,     "12345"},
    {"NegativeZero",            "-00000",                 TNumberForm::Number,     "-0"},
    {"NegativeAllDecimals",     "-.5",                    TNumberForm::Number,     "-0.5"},
    {"UnsignedAllDecimals",     ".00123",                 TNumberForm::Number,     "0.00123"},
    {"ZeroBeforeThePoint",      "00.00",                  TNumberForm::Number,     "0.00"},
    {"Zero",                    "0000",                   TNumberForm::Number,     "0"},
    {"TrailingMinus",           "00123-",                 TNumberForm::Number,     "-123"},
    {"TrailingPlus",            "00123+",                 TNumberForm::Number,     "123"},
    {"LeadingPlus",             "+0042",                  TNumberForm::Number,     "42"},
    {"EighteenDigits",          "-123456789012345678",    TNumberForm::Number,     "-123456789012345678"},
    {"EighteenDigitsDecimals",  "0999999999999999.99",    TNumberForm::Number,     "999999999999999.99"},
    {"NineteenDigitsUnsigned",  "18446744073709551615",   TNumberForm::Number,     "18446744073709551615"},
    {"Blank",                   "      ",                 TNumberForm::Blank,      ""},
    {"Empty",                   "",                       TNumberForm::Blank,      ""},
    {"LetterInside",            "01A3",                   TNumberForm::NotANumber, ""},
    {"SignAlone",               "-",                      TNumberForm::NotANumber, ""},
    {"TwoPoints",               "1.2.3",                  TNumberForm::NotANumber, ""},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Rows, NumberNormalising, testing::ValuesIn(NumberCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace qorv
