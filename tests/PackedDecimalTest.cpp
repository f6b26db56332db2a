// SPDX-License-Identifier: Apache-2.0
// Packed-decimal fields: the three output forms, signs, digits, points and blank fields.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fields/PackedDecimal.h"
#include "TestSupport.h"

namespace qorv {
namespace {

using test::Hex;
using test::TBytes;
using test::TRecordingHost;

// Checks ConvertPackedRange by comparing its bytes, end position and messages with expected values
// for character, zoned and packed output. Two tables of cases, one under the default sign rule and
// one naming a TPackedSigns rule, feed parameterised tests that convert into a buffer filled with
// 0xEE and look for an overrun. Two loops then put all 256 one-byte fields through rules worked
// out again in the test, and two more tests pin the output position and the lengths. Where whole
// message lists are compared, their order counts as well as their text.
const std::string Sign = "サイン桁の符号が不正です。正とみなします。";
const std::string Digit = "パック形式の数値桁のデータが不正です。０とみなします。";

// One row of the default-rule table. Field and Output are hex text that Hex turns into bytes, and
// Messages lists the expected reports in order, so an empty list means the field must convert
// without any.
struct TPackedCase {
  const char* Name;
  const char* Field;
  int Kind;
  int Decimals;
  const char* Output;
  std::vector<std::string> Messages;
};

// GoogleTest prints a parameter through this operator when a case fails; without it the struct
// would appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const TPackedCase& c) { return out << c.Name; }

// The three targets. For a field of n bytes, S gives 2n characters, plus one if a decimal point is
// placed; Z gives 2n - 1 zoned digits with the sign in the last one; P gives n bytes with the sign
// nibble rewritten to 3 or 7.
constexpr int S = PackedToString, Z = PackedToZone, P = PackedToPacked;

class PackedField : public testing::TestWithParam<TPackedCase> {};

TEST_P(PackedField, GivesTheOutputBytesAndMessages) {
  const TPackedCase& c = GetParam();
  const TBytes field = Hex(c.Field);
  const TBytes expected = Hex(c.Output);
  // 0xEE marks untouched bytes. It occurs in no expected output, so a changed byte after the field
  // shows up.
  TBytes output(64, 0xEE);
  TRecordingHost host;
  // The result is the position after the last byte written, which equals the length here because
  // output starts at 0.
  const int end = ConvertPackedRange(field.data(), static_cast<int>(field.size()), c.Kind, 0,
                                     output.data(), 0, c.Decimals, host);
  // This has to stop the test on a mismatch, since the lines below use end to build a range and to
  // index the buffer.
  ASSERT_EQ(end, static_cast<int>(expected.size()));
  EXPECT_EQ(test::HexString(TBytes(output.begin(), output.begin() + end)), test::HexString(expected));
  EXPECT_EQ(output[end], 0xEE) << "wrote past its field";
  EXPECT_EQ(host.Messages, c.Messages);
  // PackedOutputLength must predict the same length from size, kind and decimals alone, without
  // seeing the data. Blank, signed and faulty fields of one size therefore all take the same room.
  EXPECT_EQ(end, PackedOutputLength(static_cast<int>(field.size()), c.Kind, c.Decimals));
}

// A bad digit becomes 0 and a bad sign counts as plus. Messages follow byte order, but in the last
// byte the sign is reported before the digit: 1A 3B AE gives Digit, Digit, Sign, Digit. A point is
// placed only if decimals are above 0 and leave a character before it: 12 34 5C with 5 gives
// "0.12345", with 6 "012345". Only a field made up entirely of 40 is blank; 40 40 5C reads as the
// digits 40405. The rows copy Sign and Digit, which must stay defined above them to be initialised
// first.
const TPackedCase PackedCases[] = {
    // clang-format off
    {"StringPositive",          "12 34 5C", S,  0, "30 31 32 33 34 35",    {}},
    {"StringTwoDecimals",       "12 34 5C", S,  2, "30 31 32 33 2E 34 35", {}},
    {"StringNegative",          "12 34 5D", S,  2, "2D 31 32 33 2E 34 35", {}},
    {"StringSignF",             "12 34 5F", S,  0, "30 31 32 33 34 35",    {}},
    {"StringUnsigned",          "12 34 56", S,  0, "31 32 33 34 35 36",    {}},
    {"StringUnsignedDecimals",  "12 34 56", S,  2, "31 32 33 34 2E 35 36", {}},
    {"StringPointAfterSign",    "12 34 5C", S,  5, "30 2E 31 32 33 34 35", {}},
    {"StringTooManyDecimals",   "12 34 5C", S,  6, "30 31 32 33 34 35",    {}},
    {"StringUnsignedAllDigits", "12 34 56", S,  6, "31 32 33 34 35 36",    {}},
    {"StringOneByte",           "5D",       S,  1, "2D 2E 35",             {}},
    {"StringNegativeDecimals",  "12 34 5C", S, -1, "30 31 32 33 34 35",    {}},
    {"StringBadSign",           "12 34 5A", S,  0, "30 31 32 33 34 35",    {Sign}},
    {"StringBadDigit",          "1A 34 5C", S,  0, "30 31 30 33 34 35",    {Digit}},
    {"StringSignThenDigit",     "12 34 AB", S,  0, "30 31 32 33 34 30",    {Sign, Digit}},
    {"StringFaultsInByteOrder", "1A 3B AE", S,  0, "30 31 30 33 30 30",    {Digit, Digit, Sign, Digit}},
    {"StringBlank",             "40 40 40", S,  0, "20 20 20 20 20 20",    {}},
    {"StringBlankWithPoint",    "40 40 40", S,  2, "20 20 20 20 20 20 20", {}},
    {"StringPartlyBlank",       "40 40 5C", S,  0, "30 34 30 34 30 35",    {}},
    {"ZonePositive",            "12 34 5C", Z,  0, "31 32 33 34 35",       {}},
    {"ZoneNegative",            "12 34 5D", Z,  0, "31 32 33 34 75",       {}},
    {"ZoneOneByte",             "9D",       Z,  0, "79",                   {}},
    {"ZoneNoSign",              "12 34 56", Z,  0, "31 32 33 34 35",       {Sign}},
    {"ZoneBadDigit",            "1A 34 5C", Z,  0, "31 30 33 34 35",       {Digit}},
    {"ZoneBlank",               "40 40 40", Z,  0, "20 20 20 20 20",       {}},
    {"ZonePartlyBlank",         "40 40 5D", Z,  0, "34 30 34 30 75",       {}},
    {"ZoneDecimalsIgnored",     "12 34 5C", Z,  2, "31 32 33 34 35",       {}},
    {"ZoneBadLastDigit",        "12 34 AD", Z,  0, "31 32 33 34 70",       {Digit}},
    {"ZoneBadLastDigitAndSign", "12 34 A1", Z,  0, "31 32 33 34 30",       {Sign, Digit}},
    {"PacPositive",             "12 34 5C", P,  0, "12 34 53",             {}},
    {"PacNegative",             "12 34 5D", P,  0, "12 34 57",             {}},
    {"PacHighNibbleKept",       "12 34 9D", P,  0, "12 34 97",             {}},
    {"PacSignC",                "12 34 8C", P,  0, "12 34 83",             {}},
    {"PacDigitsNotTested",      "1A 34 5C", P,  0, "1A 34 53",             {}},
    {"PacNoSign",               "12 34 56", P,  0, "12 34 53",             {Sign}},
    {"PacBlank",                "40 40 40", P,  0, "20 20 20",             {}},
    {"PacDecimalsIgnored",      "12 34 5C", P,  2, "12 34 53",             {}},
    {"OneBlankByteString",      "40",       S,  0, "20 20",                {}},
    {"OneBlankByteZone",        "40",       Z,  0, "20",                   {}},
    {"OneBlankBytePac",         "40",       P,  0, "20",                   {}},
    // clang-format on
};

// The row name becomes part of the test name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, PackedField, testing::ValuesIn(PackedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PackedDecimal, WritesOnlyItsFieldFromTheOutputPosition) {
  // The FF bytes surround the field. Reading from the wrong offset would turn their nibbles into 0
  // digits and change the expected text.
  const TBytes record = Hex("FF FF 12 34 5C FF");
  TBytes output(32, 0xEE);
  TRecordingHost host;
  // Here 3 is the field's length, 2 its zero-based offset in the record, and 10 the output
  // position. The result is absolute: 10 + 6 characters = 16, not 6.
  const int end = ConvertPackedRange(record.data(), 3, PackedToString, 2, output.data(), 10, 0, host);
  EXPECT_EQ(end, 16);
  EXPECT_EQ(TBytes(output.begin(), output.begin() + 10), TBytes(10, 0xEE));
  EXPECT_EQ(TBytes(output.begin() + 10, output.begin() + 16), Hex("30 31 32 33 34 35"));
  EXPECT_EQ(output[16], 0xEE);
}

// Every value of a one-byte field against the rules written out plainly.
TEST(PackedDecimal, EveryOneByteFieldFollowsTheNibbleRules) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::uint8_t field[1] = {static_cast<std::uint8_t>(byte)};
    const int high = byte >> 4, sign = byte & 15;
    // Blank is decided before the nibbles are looked at; otherwise 0x40 would be the two digits
    // "40" as characters and a bad sign for the other targets.
    const bool blank = byte == 0x40;
    // A high nibble above 9 is written as the digit 0, so 0xAC is expected to give "00" and a
    // Digit message.
    const std::string highChar(1, static_cast<char>(high <= 9 ? '0' + high : '0'));
    const bool negative = sign == 0xD;
    std::uint8_t out[4];
    {
      // Each target gets its own host, so the messages of one conversion don't run into the next
      // comparison.
      TRecordingHost host;
      const int end = ConvertPackedRange(field, 1, PackedToString, 0, out, 0, 0, host);
      // The converter's end position bounds the text, because out has no terminating zero.
      const std::string text(reinterpret_cast<char*>(out), end);
      // Under the default rule a sign nibble of 0 to 9 is one more digit and no sign character is
      // written: 0x57 gives "57", 0x5D gives "-5" and 0x5C gives "05".
      std::string expected = blank         ? "  "
                             : sign <= 9   ? highChar + static_cast<char>('0' + sign)
                             : negative    ? "-" + highChar
                                           : "0" + highChar;
      EXPECT_EQ(text, expected);
      std::vector<std::string> messages;
      // Only A, B and E are bad signs for character output, as 0 to 9 count as digits there.
      if (!blank && (sign == 0xA || sign == 0xB || sign == 0xE)) messages.push_back(Sign);
      if (!blank && high > 9) messages.push_back(Digit);
      EXPECT_EQ(host.Messages, messages);
    }
    {
      TRecordingHost host;
      ConvertPackedRange(field, 1, PackedToZone, 0, out, 0, 0, host);
      // The zone half carries the sign: 0x5D gives 0x75 and 0x5C gives 0x35. A bad digit leaves
      // the zone alone, so 0xAD gives 0x70.
      EXPECT_EQ(out[0], blank ? 0x20 : (negative ? 0x70 : 0x30) + (high <= 9 ? high : 0));
      std::vector<std::string> messages;
      // A zoned target has no place for a second digit, so a sign nibble of 0 to 9 is invalid
      // here, unlike in character output.
      const bool badSign = sign != 0xC && sign != 0xD && sign != 0xF;
      if (!blank && badSign) messages.push_back(Sign);
      if (!blank && high > 9) messages.push_back(Digit);
      EXPECT_EQ(host.Messages, messages);
    }
    {
      TRecordingHost host;
      ConvertPackedRange(field, 1, PackedToPacked, 0, out, 0, 0, host);
      // The high nibble is copied even when it is no decimal digit: 0xAD gives 0xA7. Only the sign
      // nibble is replaced, by 7 for minus and 3 otherwise.
      EXPECT_EQ(out[0], blank ? 0x20 : (high << 4) | (negative ? 7 : 3));
      const bool badSign = sign != 0xC && sign != 0xD && sign != 0xF;
      // At most one message can come, for the sign, because a bad high nibble goes unreported with
      // this target.
      EXPECT_EQ(host.Messages.size(), !blank && badSign ? 1u : 0u);
    }
  }
}

// IBM's packed decimals of a copybook: "spac" takes A, C, E and F as plus and B and D as minus;
// "upac" takes C and F; in both a digit in the sign place is an invalid sign, never a digit.
struct TIbmPackedCase {
  // The name follows the same rules as in the first table. Signs picks which nibbles count as
  // plus, minus or invalid.
  const char* Name;
  const char* Field;
  TPackedSigns Signs;
  int Kind;
  int Decimals;
  const char* Output;
  std::vector<std::string> Messages;
};

std::ostream& operator<<(std::ostream& out, const TIbmPackedCase& c) { return out << c.Name; }

class IbmPackedField : public testing::TestWithParam<TIbmPackedCase> {};

TEST_P(IbmPackedField, GivesTheOutputBytesAndMessages) {
  const TIbmPackedCase& c = GetParam();
  const TBytes field = Hex(c.Field);
  const TBytes expected = Hex(c.Output);
  TBytes output(64, 0xEE);
  TRecordingHost host;
  // The trailing argument selects the sign rule; the earlier tests leave it out and get the
  // default one.
  const int end = ConvertPackedRange(field.data(), static_cast<int>(field.size()), c.Kind, 0,
                                     output.data(), 0, c.Decimals, host, c.Signs);
  ASSERT_EQ(end, static_cast<int>(expected.size()));
  EXPECT_EQ(test::HexString(TBytes(output.begin(), output.begin() + end)), test::HexString(expected));
  EXPECT_EQ(output[end], 0xEE) << "wrote past its field";
  EXPECT_EQ(host.Messages, c.Messages);
  // The length call takes no sign rule: both rules and the default need the same room for a field.
  EXPECT_EQ(end, PackedOutputLength(static_cast<int>(field.size()), c.Kind, c.Decimals));
}

// Sp is the "spac" rule and Up the "upac" rule in the rows and the loop below.
constexpr TPackedSigns Sp = TPackedSigns::Signed, Up = TPackedSigns::Unsigned;

// The same last nibble can differ by rule: 12 34 5B is minus under Sp, but under Up it is an
// invalid sign, reported and taken as plus. Zero bytes are not blank: 00 00 00 gives six "0"
// characters and a Sign message, while 40 40 40 gives spaces and none.
const TIbmPackedCase IbmPackedCases[] = {
    // clang-format off
    {"SignedC",                   "12 34 5C", Sp, S,  2, "30 31 32 33 2E 34 35", {}},
    {"SignedD",                   "12 34 5D", Sp, S,  2, "2D 31 32 33 2E 34 35", {}},
    {"SignedBIsMinus",            "12 34 5B", Sp, S,  2, "2D 31 32 33 2E 34 35", {}},
    {"SignedAIsPlus",             "12 34 5A", Sp, S,  0, "30 31 32 33 34 35",    {}},
    {"SignedEIsPlus",             "12 34 5E", Sp, S,  0, "30 31 32 33 34 35",    {}},
    {"SignedFIsPlus",             "12 34 5F", Sp, S,  0, "30 31 32 33 34 35",    {}},
    // The copybook's S9(3)V99: 12 34 57 is no unsigned 1234.57 but an invalid sign.
    {"SignedDigitSignIsInvalid",  "12 34 57", Sp, S,  2, "30 31 32 33 2E 34 35", {Sign}},
    {"SignedDigitSignZero",       "00 00 00", Sp, S,  0, "30 30 30 30 30 30",    {Sign}},
    {"SignedAllDecimals",         "12 34 5B", Sp, S,  5, "2D 2E 31 32 33 34 35", {}},
    {"SignedTooManyDecimals",     "12 34 5B", Sp, S,  6, "2D 31 32 33 34 35",    {}},
    {"SignedBadDigit",            "1A 34 5B", Sp, S,  0, "2D 31 30 33 34 35",    {Digit}},
    {"SignedFaultsInByteOrder",   "1A 3B A4", Sp, S,  0, "30 31 30 33 30 30",    {Digit, Digit, Sign, Digit}},
    {"SignedBlank",               "40 40 40", Sp, S,  2, "20 20 20 20 20 20 20", {}},
    {"SignedPartlyBlank",         "40 40 5B", Sp, S,  0, "2D 34 30 34 30 35",    {}},
    {"SignedZoneB",               "12 34 5B", Sp, Z,  0, "31 32 33 34 75",       {}},
    {"SignedZoneA",               "12 34 5A", Sp, Z,  0, "31 32 33 34 35",       {}},
    {"SignedZoneDigitSign",       "12 34 56", Sp, Z,  0, "31 32 33 34 35",       {Sign}},
    {"SignedZoneBlank",           "40 40 40", Sp, Z,  0, "20 20 20 20 20",       {}},
    {"SignedPacB",                "12 34 5B", Sp, P,  0, "12 34 57",             {}},
    {"SignedPacE",                "12 34 5E", Sp, P,  0, "12 34 53",             {}},
    {"SignedPacDigitSign",        "12 34 56", Sp, P,  0, "12 34 53",             {Sign}},
    {"SignedPacBlank",            "40 40 40", Sp, P,  0, "20 20 20",             {}},
    {"UnsignedF",                 "12 34 5F", Up, S,  2, "30 31 32 33 2E 34 35", {}},
    {"UnsignedC",                 "12 34 5C", Up, S,  0, "30 31 32 33 34 35",    {}},
    {"UnsignedMinusDIsInvalid",   "12 34 5D", Up, S,  2, "30 31 32 33 2E 34 35", {Sign}},
    {"UnsignedMinusBIsInvalid",   "12 34 5B", Up, S,  0, "30 31 32 33 34 35",    {Sign}},
    {"UnsignedAIsInvalid",        "12 34 5A", Up, S,  0, "30 31 32 33 34 35",    {Sign}},
    {"UnsignedEIsInvalid",        "12 34 5E", Up, S,  0, "30 31 32 33 34 35",    {Sign}},
    {"UnsignedDigitSignIsInvalid","12 34 57", Up, S,  0, "30 31 32 33 34 35",    {Sign}},
    {"UnsignedSignThenDigit",     "12 34 AD", Up, S,  0, "30 31 32 33 34 30",    {Sign, Digit}},
    {"UnsignedBlank",             "40 40 40", Up, S,  0, "20 20 20 20 20 20",    {}},
    {"UnsignedZoneF",             "12 34 5F", Up, Z,  0, "31 32 33 34 35",       {}},
    {"UnsignedZoneD",             "12 34 5D", Up, Z,  0, "31 32 33 34 35",       {Sign}},
    {"UnsignedPacF",              "12 34 5F", Up, P,  0, "12 34 53",             {}},
    {"UnsignedPacD",              "12 34 5D", Up, P,  0, "12 34 53",             {Sign}},
    {"UnsignedPacBlank",          "40 40 40", Up, P,  0, "20 20 20",             {}},
    {"UnsignedOneByte",           "9F",       Up, S,  1, "30 2E 39",             {}},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Rows, IbmPackedField, testing::ValuesIn(IbmPackedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Every value of a one-byte field under both IBM rules, for each target, against the rules
// written out plainly: the field always has its sign character and 2n - 1 digits.
TEST(PackedDecimal, EveryOneByteFieldFollowsIbmsSigns) {
  for (const TPackedSigns signs : {Sp, Up}) {
    // The valid sign nibbles as hex characters. The unsigned rule has an empty minus list, so no
    // byte can come out negative under it.
    const std::string plus = signs == Sp ? "ACEF" : "CF";
    const std::string minus = signs == Sp ? "BD" : "";
    for (int byte = 0; byte < 256; ++byte) {
      SCOPED_TRACE(testing::Message() << (signs == Sp ? "spac " : "upac ") << byte);
      const std::uint8_t field[1] = {static_cast<std::uint8_t>(byte)};
      const int high = byte >> 4;
      // Turns the low nibble into its hex character, to be searched for in the two lists: 0x5B
      // gives 'B'.
      const char sign = "0123456789ABCDEF"[byte & 15];
      const bool blank = byte == 0x40;
      const bool negative = minus.find(sign) != std::string::npos;
      // A nibble in neither list is invalid, which covers 0 to 9 under both rules. For 0x57 that
      // means "05" and a Sign message, where the default rule gives "57".
      const bool badSign = !negative && plus.find(sign) == std::string::npos;
      const char highChar = static_cast<char>(high <= 9 ? '0' + high : '0');
      std::vector<std::string> messages;
      // Sign goes in before Digit, matching the converter's order within a byte: 0xAB gives just
      // Digit under Sp, but Sign and then Digit under Up.
      if (!blank && badSign) messages.push_back(Sign);
      if (!blank && high > 9) messages.push_back(Digit);
      std::uint8_t out[4];
      {
        TRecordingHost host;
        const int end = ConvertPackedRange(field, 1, PackedToString, 0, out, 0, 0, host, signs);
        const std::string expected = blank ? "  " : std::string(1, negative ? '-' : '0') + highChar;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<std::size_t>(end)), expected);
        EXPECT_EQ(host.Messages, messages);
      }
      {
        TRecordingHost host;
        ConvertPackedRange(field, 1, PackedToZone, 0, out, 0, 0, host, signs);
        // The same message list serves characters and zones here, since both targets treat a digit
        // in the sign place as invalid under these rules.
        EXPECT_EQ(out[0], blank ? 0x20 : (negative ? 0x70 : 0x30) + (high <= 9 ? high : 0));
        EXPECT_EQ(host.Messages, messages);
      }
      {
        TRecordingHost host;
        ConvertPackedRange(field, 1, PackedToPacked, 0, out, 0, 0, host, signs);
        EXPECT_EQ(out[0], blank ? 0x20 : (high << 4) | (negative ? 7 : 3));
        // The digits of a "pac" target are not tested.
        EXPECT_EQ(host.Messages.size(), !blank && badSign ? 1u : 0u);
      }
    }
  }
}

// For 4 bytes the lengths are 2 * 4 = 8 characters, 9 with a point, 2 * 4 - 1 = 7 zoned digits and
// 4 packed bytes. Each call writes from position 0 over the previous result, so the returned end
// is the length.
TEST(PackedDecimal, OutputLengthsOfOneField) {
  const TBytes field = Hex("12 34 56 7C");
  TBytes output(16);
  TRecordingHost host;
  EXPECT_EQ(ConvertPackedRange(field.data(), 4, PackedToString, 0, output.data(), 0, 0, host), 8);
  EXPECT_EQ(ConvertPackedRange(field.data(), 4, PackedToString, 0, output.data(), 0, 3, host), 9);
  EXPECT_EQ(ConvertPackedRange(field.data(), 4, PackedToZone, 0, output.data(), 0, 0, host), 7);
  EXPECT_EQ(ConvertPackedRange(field.data(), 4, PackedToPacked, 0, output.data(), 0, 0, host), 4);
}

}  // namespace
}  // namespace qorv
