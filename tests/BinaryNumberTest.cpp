// SPDX-License-Identifier: Apache-2.0
// Binary fields: every width, signed and unsigned, at its extremes and at random values, against
// std::to_chars; and the decimal point.

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>

#include "fields/BinaryNumber.h"
#include "TestSupport.h"

namespace qorv {
namespace {

using test::Hex;
using test::TBytes;

// Fields are converted to text and compared with literal rows, then with text built separately
// through std::to_chars. Both go through this helper, which converts into 32 bytes of 0xEE and
// takes the returned end as the text's length. That end must equal BinaryOutputLength and the byte
// at it must still be 0xEE, so a wrong length or an overrun fails even when the text is right. The
// last test leaves fields aside and holds the twenty-digit writer against snprintf.
std::string Convert(const TBytes& field, bool isSigned, int decimals) {
  std::vector<std::uint8_t> output(32, 0xEE);
  const int end = ConvertBinaryRange(field.data(), static_cast<int>(field.size()), isSigned, 0,
                                     output.data(), 0, decimals);
  EXPECT_EQ(end, BinaryOutputLength(static_cast<int>(field.size()), isSigned, decimals));
  EXPECT_EQ(output[static_cast<std::size_t>(end)], 0xEE) << "wrote past its field";
  return std::string(output.begin(), output.begin() + end);
}

struct TBinaryCase {
  const char* Name;
  const char* Field;
  bool Signed;
  int Decimals;
  const char* Output;
};

std::ostream& operator<<(std::ostream& out, const TBinaryCase& c) { return out << c.Name; }

class BinaryField : public testing::TestWithParam<TBinaryCase> {};

TEST_P(BinaryField, GivesTheText) {
  const TBinaryCase& c = GetParam();
  EXPECT_EQ(Convert(Hex(c.Field), c.Signed, c.Decimals), c.Output);
}

// A signed field that is not negative shows 0 in the sign's place: 00 00 30 39 is 12345, ten
// digits behind that 0, and two decimals make it 000000123.45. FF 85 is -123, whose five digits
// may all follow the point; six decimals, or -1, give no point at all.
const TBinaryCase BinaryCases[] = {
    // clang-format off
    {"MinusOne",             "FF FF",                   true,   0, "-00001"},
    {"UnsignedAllOnes",      "FF FF",                   false,  0, "65535"},
    {"TwoDecimals",          "00 00 30 39",             true,   2, "000000123.45"},
    {"MostNegative",         "80 00 00 00 00 00 00 00", true,   0, "-9223372036854775808"},
    {"UnsignedLargest",      "FF FF FF FF FF FF FF FF", false,  0, "18446744073709551615"},
    {"OneByteNegative",      "80",                      true,   0, "-128"},
    {"OneByteUnsigned",      "80",                      false,  0, "128"},
    {"ThreeBytesUnsigned",   "FF FF FF",                false,  0, "16777215"},
    {"OneDecimal",           "00 7B",                   true,   1, "00012.3"},
    {"AllDecimalsSigned",    "FF 85",                   true,   5, "-.00123"},
    {"AllDecimalsUnsigned",  "00 7B",                   false,  5, ".00123"},
    {"TooManyDecimals",      "00 7B",                   true,   6, "000123"},
    {"NegativeDecimals",     "00 7B",                   false, -1, "00123"},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Rows, BinaryField, testing::ValuesIn(BinaryCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// The text std::to_chars gives, zero-padded to the field's digits behind the sign character.
std::string Expected(std::int64_t value, bool isSigned, int length) {
  char digits[24];
  // The cast comes before the negation, as the most negative 64-bit value has no positive
  // counterpart in its signed type.
  const std::uint64_t magnitude =
      isSigned && value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  std::string text(digits, end);
  // For -123 in two bytes the text grows from 123 to 00123 to -00123. The digit count leaves out
  // the sign and must not be below the digits present, as the subtraction is unsigned.
  text.insert(0, static_cast<std::size_t>(BinaryDigitCount(length, isSigned)) - text.size(), '0');
  if (isSigned) text.insert(0, value < 0 ? "-" : "0");
  return text;
}

TBytes BigEndian(std::uint64_t value, int length) {
  TBytes field(static_cast<std::size_t>(length));
  // Fills from the last byte back, so 0x1234 in four bytes is 00 00 12 34; bits above the length
  // are dropped.
  for (int i = length - 1; i >= 0; --i, value >>= 8) field[static_cast<std::size_t>(i)] = value & 0xFF;
  return field;
}

TEST(BinaryNumber, EveryWidthAtItsExtremesAndAtRandom) {
  std::mt19937_64 random(20261215);
  for (int length = 1; length <= 8; ++length) {
    const int bits = 8 * length;
    // A shift by 64 is undefined, so eight bytes need their own mask.
    const std::uint64_t mask = bits == 64 ? ~0ULL : (1ULL << bits) - 1;
    const std::int64_t signedMax = static_cast<std::int64_t>(mask >> 1);
    const std::int64_t signedMin = -signedMax - 1;
    std::vector<std::uint64_t> patterns = {0, 1, mask, mask >> 1, (mask >> 1) + 1, 9, 10, 99, 100};
    for (int i = 0; i < 2000; ++i) patterns.push_back(random() & mask);
    // The random shift gives short numbers with many leading zeros, which are rare among evenly
    // spread wide patterns.
    for (int i = 0; i < 2000; ++i) patterns.push_back((random() & mask) >> (random() % bits));
    for (const std::uint64_t pattern : patterns) {
      SCOPED_TRACE(std::to_string(length) + " bytes, pattern " + std::to_string(pattern));
      const TBytes field = BigEndian(pattern, length);
      // Takes 2 to the power of the field's bits from patterns with the sign bit set: 80 in one
      // byte is 128 - 255 - 1, or -128.
      const std::int64_t asSigned = static_cast<std::int64_t>(
          pattern > static_cast<std::uint64_t>(signedMax) ? pattern - mask - 1 : pattern);
      ASSERT_GE(asSigned, signedMin);
      ASSERT_EQ(Convert(field, true, 0), Expected(asSigned, true, length));
      ASSERT_EQ(Convert(field, false, 0), Expected(static_cast<std::int64_t>(pattern), false, length));
    }
  }
}

TEST(BinaryNumber, TwentyDigitsAtEveryPowerOfTen) {
  std::uint64_t power = 1;
  for (int exponent = 0; exponent <= 19; ++exponent, power *= 10) {
    // Values beside each power are where the digit count changes. The fourth ends in 7, as 907 for
    // 100; for the largest power its product wraps, which still gives a valid value to compare.
    for (const std::uint64_t value : {power - 1, power, power + 1, power * 9 / 10 * 10 + 7}) {
      std::uint8_t out[20];
      WriteTwentyDigits(value, out);
      char expected[21];
      std::snprintf(expected, sizeof expected, "%020llu", static_cast<unsigned long long>(value));
      EXPECT_EQ(std::string(out, out + 20), expected);
    }
  }
}

}  // namespace
}  // namespace qorv
