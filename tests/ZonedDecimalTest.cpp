// SPDX-License-Identifier: Apache-2.0
// Zoned-decimal fields: signs in the zone, digits, blanks, points and the order of the messages.

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "fields/ZonedDecimal.h"

namespace qorv {
namespace {

using test::Hex;
using test::TBytes;
using test::TRecordingHost;
using TMessages = std::vector<std::string>;

// Both texts are compared whole and in sequence with what the recording host collected, so a
// changed character or a swapped pair of messages fails a test.
const std::string Sign = "サイン桁の符号が不正です。正とみなします。";
const std::string Digit = "ゾーン形式の数値桁のデータが不正です。０とみなします。";

struct TConverted {
  std::string Text;
  TMessages Messages;
};

// Runs one field from input position 0 to output position 0. The longest text these tests expect
// is the field's length plus two, for the sign place and the point, so eight spare bytes leave
// room for a filler byte after it.
TConverted Convert(const TBytes& field, int decimals) {
  std::vector<std::uint8_t> output(field.size() + 8, 0xEE);
  TRecordingHost host;
  const int end = ConvertZonedRange(field.data(), static_cast<int>(field.size()), 0, output.data(),
                                    0, decimals, host);
  EXPECT_EQ(end, ZonedOutputLength(static_cast<int>(field.size()), decimals));
  // Filler still standing at the returned end shows that the conversion stopped where it said it
  // did; only this one byte is checked.
  EXPECT_EQ(output[static_cast<std::size_t>(end)], 0xEE) << "wrote past its field";
  return {std::string(output.begin(), output.begin() + end), host.Messages};
}

struct TZonedCase {
  const char* Name;
  const char* Field;
  int Decimals;
  const char* Output;
  TMessages Messages;
};

// GoogleTest prints a parameter through this operator, so a failing row is reported by its name.
std::ostream& operator<<(std::ostream& out, const TZonedCase& c) { return out << c.Name; }

class ZonedField : public testing::TestWithParam<TZonedCase> {};

TEST_P(ZonedField, GivesTheTextAndMessages) {
  const TZonedCase& c = GetParam();
  const TConverted converted = Convert(Hex(c.Field), c.Decimals);
  EXPECT_EQ(converted.Text, c.Output);
  EXPECT_EQ(converted.Messages, c.Messages);
}

// Output is one sign place, "-" or "0", then one digit per byte, and a point only when the
// decimals lie between 1 and the field's length. F1 F2 F3 F4 D5 with 2 decimals: zone D of the
// last byte gives "-", the digits are 12345, and the point goes before the last two, giving
// "-123.45".
const TZonedCase ZonedCases[] = {
    // clang-format off
    {"Positive",              "F1 F2 F3 F4 C5",  0, "012345",   {}},
    {"NegativeTwoDecimals",   "F1 F2 F3 F4 D5",  2, "-123.45",  {}},
    {"LeadingBlanks",         "40 40 F1 F2 F3",  0, "000123",   {}},
    {"OverpunchNotLast",      "C1 F2",           0, "002",      {Digit}},
    {"BadZoneOfLast",         "F1 32",           0, "012",      {Sign}},
    {"UnsignedZoneF",         "F9 F9",           0, "099",      {}},
    {"ZoneAPositive",         "F1 A2",           0, "012",      {}},
    {"ZoneBNegative",         "F1 B2",           0, "-12",      {}},
    {"ZoneEPositive",         "F1 E2",           0, "012",      {}},
    {"BlankLastIsPositiveZero","F1 F2 40",       0, "0120",     {}},
    {"OneDecimal",            "F1 F2 C3",        1, "012.3",    {}},
    {"AllDecimals",           "F1 F2 D3",        3, "-.123",    {}},
    {"TooManyDecimals",       "F1 F2 C3",        4, "0123",     {}},
    {"NegativeDecimals",      "F1 F2 C3",       -1, "0123",     {}},
    {"OneByteWithPoint",      "D7",              1, "-.7",      {}},
    {"Blank",                 "40 40 40",        0, "    ",     {}},
    {"BlankWithPoint",        "40 40 40",        2, "     ",    {}},
    {"SignBeforeLastDigit",   "F1 3A",           0, "010",      {Sign, Digit}},
    {"FaultsInByteOrder",     "00 F1 FA 4A",     0, "00100",    {Digit, Digit, Sign, Digit}},
    {"LongValid",             "F1 F2 F3 F4 F5 F6 F7 F8 F9 F0 F1 F2 F3 F4 F5 F6 F7 D8", 4,
                              "-12345678901234.5678",           {}},
    {"LongBlankInWord",       "F1 F2 40 F4 F5 F6 F7 F8 F9 F0 C1", 0, "012045678901", {}},
    {"LongBadInSecondWord",   "F1 F2 F3 F4 F5 F6 F7 F8 F9 5A F1 F2 F3 F4 F5 F6 C7", 0,
                              "012345678901234567",             {Digit}},
    // clang-format on
};

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Rows, ZonedField, testing::ValuesIn(ZonedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Takes two bytes from offset 1, F4 D2, and writes "-4.2" at offset 5, so the end is 9. The FF
// bytes on both sides would change the text if they were read as part of the field.
TEST(ZonedDecimal, WritesOnlyItsFieldFromTheOutputPosition) {
  const TBytes record = Hex("FF F4 D2 FF");
  TBytes output(16, 0xEE);
  TRecordingHost host;
  EXPECT_EQ(ConvertZonedRange(record.data(), 2, 1, output.data(), 5, 1, host), 9);
  EXPECT_EQ(std::string(output.begin() + 5, output.begin() + 9), "-4.2");
  EXPECT_EQ(TBytes(output.begin(), output.begin() + 5), TBytes(5, 0xEE));
  EXPECT_EQ(output[9], 0xEE);
}

// Every value of a one-byte field against the rules written out plainly.
TEST(ZonedDecimal, EveryOneByteFieldFollowsTheZoneRules) {
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const int zone = byte >> 4, digit = byte & 15;
    std::string text;
    TMessages messages;
    // The blank must be tested before the zone: 0x40 has zone 4, which would otherwise count as a
    // bad sign. A blank field gives a space for the sign place too, hence two.
    if (byte == 0x40) {
      text = "  ";
    } else {
      const bool negative = zone == 0xD || zone == 0xB;
      const bool positive = zone == 0xC || zone == 0xF || zone == 0xA || zone == 0xE;
      // The sign message comes before the digit message of the same byte: 0x3A gives both, in this
      // order, and the text "00".
      if (!negative && !positive) messages.push_back(Sign);
      if (digit > 9) messages.push_back(Digit);
      text = std::string(negative ? "-" : "0") + static_cast<char>('0' + (digit > 9 ? 0 : digit));
    }
    const TConverted converted = Convert({static_cast<std::uint8_t>(byte)}, 0);
    EXPECT_EQ(converted.Text, text);
    EXPECT_EQ(converted.Messages, messages);
  }
}

// A plain byte-by-byte statement of the rules, for fields long enough to reach the word loop.
TConverted Reference(const TBytes& field, int decimals) {
  const int n = static_cast<int>(field.size());
  bool blank = true;
  for (std::uint8_t b : field) blank &= b == 0x40;
  // Three blanks with 2 decimals give five spaces: sign place, three digits and the point's place.
  // An empty field also returns here, so field.back() below has a byte to read.
  if (blank) return {std::string(n + 1 + (decimals >= 1 && decimals <= n ? 1 : 0), ' '), {}};
  TConverted result;
  std::string digits;
  // Before the last byte only F0 to F9 are digits. A blank counts as 0 without a message, while an
  // overpunched byte such as C1 is reported and becomes 0.
  for (int i = 0; i < n - 1; ++i) {
    const std::uint8_t b = field[static_cast<std::size_t>(i)];
    const bool good = b >= 0xF0 && b <= 0xF9;
    if (!good && b != 0x40) result.Messages.push_back(Digit);
    digits += good ? static_cast<char>('0' + (b & 15)) : '0';
  }
  const std::uint8_t last = field.back();
  const int zone = last >> 4;
  const bool negative = last != 0x40 && (zone == 0xB || zone == 0xD);
  // Zones A, C, E and F pass as positive without a message. A blank last byte is exempt, and its
  // low half is 0, so it ends the number with a plain 0.
  if (last != 0x40 && zone < 0xA) result.Messages.push_back(Sign);
  if ((last & 15) > 9) result.Messages.push_back(Digit);
  digits += (last & 15) > 9 ? '0' : static_cast<char>('0' + (last & 15));
  result.Text = (negative ? "-" : "0") + digits;
  // The text holds n + 1 characters here, so decimals equal to n put the point right behind the
  // sign place, as in "-.123".
  if (decimals >= 1 && decimals <= n)
    result.Text.insert(result.Text.size() - static_cast<std::size_t>(decimals), ".");
  return result;
}

TEST(ZonedDecimal, RandomFieldsMatchThePlainRules) {
  // The fixed seed gives the same fields on each run, so a failure can be repeated.
  std::mt19937 random(20261215);
  // Valid digits, a blank, signed last digits, a bad low half and a bad zone, so that these cases
  // turn up often. The pick below takes the remainder by 8, the length of this array.
  const std::uint8_t likely[] = {0xF0, 0xF3, 0xF9, 0x40, 0xC1, 0xD5, 0xFA, 0x00};
  for (int round = 0; round < 20000; ++round) {
    const int length = 1 + static_cast<int>(random() % 40);
    TBytes field(static_cast<std::size_t>(length));
    // About three rounds in four are mostly valid: 60 of 64 picks give F0 to F9. The remaining
    // picks, and all picks of the other rounds, are split between the likely bytes and arbitrary
    // ones.
    const bool mostlyValid = random() % 4 != 0;
    for (auto& b : field) {
      const unsigned pick = random() % 64;
      b = mostlyValid && pick < 60 ? static_cast<std::uint8_t>(0xF0 + random() % 10)
          : pick % 2 == 0          ? likely[random() % 8]
                                   : static_cast<std::uint8_t>(random());
    }
    // Runs from -1 to length + 1, so both sides of the valid range are tried; length 3 gives -1 to
    // 4. The cast comes before the subtraction because the generator's values are unsigned.
    const int decimals = static_cast<int>(random() % (length + 3)) - 1;
    SCOPED_TRACE(test::HexString(field) + " d=" + std::to_string(decimals));
    const TConverted expected = Reference(field, decimals);
    const TConverted converted = Convert(field, decimals);
    // ASSERT ends the test at the first field that differs, so one fault does not print thousands
    // of failures.
    ASSERT_EQ(converted.Text, expected.Text);
    ASSERT_EQ(converted.Messages, expected.Messages);
  }
}

}  // namespace
}  // namespace qorv
