// SPDX-License-Identifier: Apache-2.0
// The IBM host codes "ibmk", "ibm930" and "ibm939": the tables against stated codes and, where the
// system's converter is installed, against every code it gives and against a fresh run of their
// generator; the shift rules of mixed fields case by case and on random fields; whole runs.

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "fields/IbmHostFields.h"
#include "fields/IbmHostTables.h"
#include "reference/IbmMixedReference.h"
#include "TestSupport.h"

namespace qorv {
namespace {

using test::Hex;
using test::HexString;
using test::TBytes;
using TMessages = std::vector<std::string>;

// Both texts are compared whole with the messages the converters send, so they have to match them
// byte for byte. The square of the first is 81 A0 in Shift_JIS and A2 A2 in EUC; the blank of the
// second is a single 20.
const std::string BadPair = "漢字コードが不正です。□とみなします。";
const std::string NoSecondByte = "漢字の２バイト目がありません。空白とみなします。";

// --- The double-byte table -------------------------------------------------------------------

struct TPairCase {
  const char* Name;
  // The two bytes of the pair with the first one high, which is also the index into both tables.
  int Host;
  int Sjis;  // 0: none, the square is written
  // 0 where EUC-JP has no two-byte code, which can happen although Shift_JIS has one: 426A gives
  // FA55 in one table and 0 in the other.
  int Euc;
};

// GoogleTest prints the parameter of a row through this operator, found by its namespace; without
// it a failing row would show as raw bytes.
std::ostream& operator<<(std::ostream& out, const TPairCase& c) { return out << c.Name; }

class IbmKanjiCode : public testing::TestWithParam<TPairCase> {};

TEST_P(IbmKanjiCode, IsTheStatedCode) {
  // The tables are indexed by the whole 16-bit code, so pairs that are no host code, such as 0E0F,
  // have an entry too, and it has to be 0.
  const TPairCase& c = GetParam();
  EXPECT_EQ(IbmKanjiSjisTable[c.Host], c.Sjis) << std::hex << c.Host;
  EXPECT_EQ(IbmKanjiEucTable[c.Host], c.Euc) << std::hex << c.Host;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, IbmKanjiCode, testing::Values(
    //       Name                         Host    Sjis    Euc
    TPairCase{"DoubleByteSpace",          0x4040, 0x8140, 0xA1A1},
    TPairCase{"FirstKanji",               0x4541, 0x88EA, 0xB0EC},
    TPairCase{"Alpha",                    0x4141, 0x83BF, 0xA6C1},
    TPairCase{"FirstUserDefined",         0x6941, 0xF040, 0xF5A1},
    TPairCase{"UserDefinedAfterTrailFE",  0x6A41, 0xF142, 0xF7A3},
    TPairCase{"LastUserDefinedInEuc",     0x6DF4, 0xF4FC, 0xFEFE},
    TPairCase{"FirstUserDefinedPastEuc",  0x6DF5, 0xF540, 0},
    TPairCase{"LastUserDefined",          0x72EA, 0xF9FC, 0},
    TPairCase{"PastTheUserDefined",       0x72EB, 0,      0},
    TPairCase{"HostMinus",                0x4260, 0x817C, 0xA1DD},
    TPairCase{"BrokenBar",                0x426A, 0xFA55, 0},
    TPairCase{"WaveDash",                 0x43A1, 0x8160, 0xA1C1},
    TPairCase{"EmDash",                   0x444A, 0x815C, 0xA1BD},
    TPairCase{"DoubleVerticalLine",       0x447C, 0x8161, 0xA1C2},
    TPairCase{"RomanNumeralOneIsNec",     0x41F1, 0xFA4A, 0xADB5},
    TPairCase{"SpaceThenOtherByte",       0x4041, 0,      0},
    TPairCase{"ByteBelow41",              0x3F41, 0,      0},
    TPairCase{"TrailFF",                  0x45FF, 0,      0},
    TPairCase{"ShiftCodesAsAPair",        0x0E0F, 0,      0},
    TPairCase{"UnassignedHostCode",       0x41A1, 0,      0}));
// clang-format on

// Every pair: the engine's table against the system's converter, the host code decoded by IBM930
// and written by IBM943 (Shift_JIS) and EUC-JP-MS (EUC-JP, two-byte codes only).
class TIconv {
 public:
  // iconv_open takes the target first and the source second, and returns -1 cast to a handle when
  // it does not know one of the names.
  TIconv(const char* to, const char* from) : Handle(::iconv_open(to, from)) {}
  ~TIconv() {
    if (Usable()) ::iconv_close(Handle);
  }
  // To be asked before the first conversion: the call operator hands the handle to iconv without
  // looking at it.
  bool Usable() const { return Handle != reinterpret_cast<iconv_t>(-1); }
  // The converted bytes, or nothing when refused.
  std::string operator()(const std::string& in) {
    ::iconv(Handle, nullptr, nullptr, nullptr, nullptr);
    // A copy, because iconv takes a pointer to non-const characters and moves it along. The call
    // before it puts the converter back into its initial shift state, so that a refused input
    // leaves nothing behind for the next one.
    std::string source = in;
    // Ample for the single characters converted here; a result that did not fit would come back as
    // empty, like a refusal.
    char out[64];
    char* inPtr = source.data();
    char* outPtr = out;
    std::size_t inLeft = source.size();
    std::size_t outLeft = sizeof out;
    // Refusal is an ordinary answer here: a pair without a character gives an empty string, which
    // the callers turn into code 0.
    if (::iconv(Handle, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return {};
    // A call without input writes whatever the converter still holds and the bytes that return a
    // stateful code to its initial state. outPtr has moved past all that was written, so it marks
    // the end of the result.
    if (::iconv(Handle, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return {};
    return std::string(out, outPtr);
  }

 private:
  iconv_t Handle;
};

// The code of one converted character as a table entry, 0 for anything but two bytes: an empty
// string after a refusal, a single byte, or a three-byte EUC code.
int TwoByteCode(const std::string& bytes, bool euc) {
  if (bytes.size() != 2) return 0;
  // Through an unsigned byte, since char may be signed: 88 would otherwise widen to a negative
  // number and spoil the code put together below.
  const auto first = static_cast<std::uint8_t>(bytes[0]);
  const auto second = static_cast<std::uint8_t>(bytes[1]);
  // Drops the two-byte EUC form of half-width katakana, whose first byte is 8E: 8E B1 gives 0,
  // while B0 EC gives B0EC.
  if (euc && (first < 0xA1 || second < 0xA1)) return 0;
  return first << 8 | second;
}

TEST(IbmKanjiTable, EveryCodeIsWhatTheSystemConverterGives) {
  // UTF-32 is the step between the host code and both targets. With the byte order named there is
  // no byte order mark, so one character is exactly four bytes.
  TIconv decode("UTF-32BE", "IBM930");
  TIconv toSjis("IBM943", "UTF-32BE");
  TIconv toEuc("EUC-JP-MS", "UTF-32BE");
  if (!decode.Usable() || !toSjis.Usable() || !toEuc.Usable())
    GTEST_SKIP() << "iconv has no IBM930, IBM943 or EUC-JP-MS here";
  int checked = 0;
  // Runs over all 65,536 indexes and not just the host codes, so that an entry filled by mistake
  // outside them is found too.
  for (int host = 0; host < 0x10000; ++host) {
    const int lead = host >> 8, trail = host & 0xFF;
    // The wide space 4040 is the one code with a byte below 41; 4041 and 4140 are outside, and
    // both tables must hold 0 for them.
    const bool hostCode = host == 0x4040 || (lead >= 0x41 && lead <= 0xFE && trail >= 0x41 && trail <= 0xFE);
    int sjis = 0, euc = 0;
    if (hostCode) {
      ++checked;
      // IBM930 is a code with shift states that starts in single bytes, so the pair stands between
      // a shift-out (0E) and a shift-in (0F); without them its two bytes would be read as two
      // single-byte characters.
      const std::string text = decode(std::string{'\x0E', static_cast<char>(lead), static_cast<char>(trail), '\x0F'});
      // Four bytes are one character. A refused pair gives none and keeps both expected codes at
      // 0.
      if (text.size() == 4) {
        sjis = TwoByteCode(toSjis(text), false);
        euc = TwoByteCode(toEuc(text), true);
      }
    }
    // ASSERT ends the test at the first wrong code, where EXPECT could print thousands of lines
    // for one shifted grid.
    ASSERT_EQ(IbmKanjiSjisTable[host], sjis) << std::hex << host;
    ASSERT_EQ(IbmKanjiEucTable[host], euc) << std::hex << host;
  }
  // The bytes 41 to FE are 190 values, so there are 190 * 190 pairs and the wide space, 36,101 in
  // all. The count guards against a wrong range test, which would expect 0 for codes that were
  // never converted.
  EXPECT_EQ(checked, 190 * 190 + 1);
}

TEST(IbmHostGrids, AreWhatTheirGeneratorWritesAgain) {
  // The fresh header goes into a temporary directory, so the one in the source tree is read but
  // not overwritten.
  test::TTempDir dir;
  const std::string fresh = dir.Path("IbmHostGrids.h");
  const test::TCommandResult result = test::RunCommand(
      dir, "python3", {QORV_SOURCE_DIR "/engine/fields/make-ibm-host-tables.py", fresh});
  // Looked at before the general check of the status: a system converter that lacks a code skips
  // the test, while any other failure of the script fails it with its error text.
  if (result.Status != 0 && result.Stderr.find("iconv cannot convert") != std::string::npos)
    GTEST_SKIP() << result.Stderr;
  if (result.Status == 127 || result.Status == -1) GTEST_SKIP() << "no python3 here";
  ASSERT_EQ(result.Status, 0) << result.Stderr;
  const TBytes kept = test::ReadFile(QORV_SOURCE_DIR "/engine/fields/IbmHostGrids.h");
  // Two empty files would compare equal and pass the next check.
  EXPECT_FALSE(kept.empty());
  // Compared inside EXPECT_TRUE so that a difference prints the hint and not the bytes of both
  // headers.
  EXPECT_TRUE(test::ReadFile(fresh) == kept) << "run engine/fields/make-ibm-host-tables.py again";
}

// --- The single bytes ------------------------------------------------------------------------

struct TByteCase {
  const char* Name;
  bool Ibm939;
  std::uint8_t Byte;
  // 20 stands for the blank and also for a byte without a character in the single-byte code, such
  // as 4A (the pound or cent sign) or an unassigned FF.
  std::uint8_t Jis;
};

std::ostream& operator<<(std::ostream& out, const TByteCase& c) { return out << c.Name; }

class IbmSingleByte : public testing::TestWithParam<TByteCase> {};

TEST_P(IbmSingleByte, IsTheStatedByte) {
  const TByteCase& c = GetParam();
  // '0' asks for the table without case conversion; '1' turns small letters into capitals and '2'
  // capitals into small letters.
  EXPECT_EQ(IbmSingleByteTable(c.Ibm939, '0')[c.Byte], c.Jis);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, IbmSingleByte, testing::Values(
    //       Name                    939    Byte  Jis
    TByteCase{"Space930",            false, 0x40, 0x20},
    TByteCase{"KatakanaA930",        false, 0x81, 0xB1},
    TByteCase{"SmallLetterA930",     false, 0x62, 0x61},
    TByteCase{"Yen930",              false, 0x5B, 0x5C},
    TByteCase{"Overline930",         false, 0xA1, 0x7E},
    TByteCase{"Pound930",            false, 0x4A, 0x20},
    TByteCase{"Not930",              false, 0x5F, 0x20},
    TByteCase{"Digit9930",           false, 0xF9, 0x39},
    TByteCase{"Control930",          false, 0x05, 0x20},
    TByteCase{"SmallLetterA939",     true,  0x81, 0x61},
    TByteCase{"Dollar939",           true,  0x5B, 0x24},
    TByteCase{"KatakanaSmallA939",   true,  0x42, 0xA1},
    TByteCase{"Cent939",             true,  0x4A, 0x20},
    TByteCase{"LeftBracket939",      true,  0xAD, 0x5B},
    TByteCase{"Unassigned939",       true,  0xFF, 0x20}));
// clang-format on

TEST(IbmSingleByteTable, HoldsHundredFiftyNineBytesBesideTheSpaceAndFoldsCase) {
  for (const bool ibm939 : {false, true}) {
    SCOPED_TRACE(ibm939 ? "ibm939" : "ibm930");
    // This table serves as the base for the other two, so the checks below rely on it staying
    // unchanged while those are fetched.
    const TDirectTable& table = IbmSingleByteTable(ibm939, '0');
    int held = 0;
    // Counts the entries other than 20, so the blank and the 96 bytes without a character fall out
    // together: 256 - 97 = 159.
    for (int byte = 0; byte < 256; ++byte) held += table[byte] != 0x20;
    EXPECT_EQ(held, 159);
    for (int byte = 0; byte < 256; ++byte) {
      const std::uint8_t jis = table[byte];
      // Only the letters a to z move, by 32: the host byte 62 of "ibm930" is 61 in the plain table
      // and 41 here. Katakana, digits and signs have to stay as they are.
      EXPECT_EQ(IbmSingleByteTable(ibm939, '1')[byte], jis >= 'a' && jis <= 'z' ? jis - 32 : jis);
      EXPECT_EQ(IbmSingleByteTable(ibm939, '2')[byte], jis >= 'A' && jis <= 'Z' ? jis + 32 : jis);
    }
  }
}

// --- Fields ----------------------------------------------------------------------------------

struct TFieldCase {
  const char* Name;
  const char* Input;   // hex
  // As long as the input, because each shift code becomes one blank and each pair two bytes. 0E 45
  // 41 45 0F C1 gives 20, 88 EA, 20 for the byte left alone before the shift-in, 20 and 41.
  const char* Output;  // hex
  // In the order of the faults within the field; empty for a field without faults.
  TMessages Messages;
};

std::ostream& operator<<(std::ostream& out, const TFieldCase& c) { return out << c.Name; }

class IbmMixedField : public testing::TestWithParam<TFieldCase> {};

// Fields of "ibm930": C1 is A, 81 is katakana A, 4541 is a kanji (88EA), 4040 the wide space.
TEST_P(IbmMixedField, FollowsTheShiftRules) {
  const TFieldCase& c = GetParam();
  const TBytes in = Hex(c.Input);
  // One byte more than the field, all set to EE, a value found in no expected output: the last
  // byte shows a write past the end, the others a byte left unwritten.
  TBytes out(in.size() + 1, 0xEE);
  test::TRecordingHost host;
  const bool clean = ConvertIbmMixedField(in.data(), static_cast<int>(in.size()), out.data(),
                                          IbmSingleByteTable(false, '0'), &host);
  EXPECT_EQ(HexString(TBytes(out.begin(), out.end() - 1)), HexString(Hex(c.Output)));
  EXPECT_EQ(out.back(), 0xEE) << "wrote past the field";
  EXPECT_EQ(host.Messages, c.Messages);
  // The result is true exactly when no message was sent.
  EXPECT_EQ(clean, c.Messages.empty());

  // The block loop's converter, which reads eight bytes at a time, writes the same.
  TBytes fast(in.size() + 1, 0xEE);
  // This converter takes no host and reports faults only through its result, which therefore has
  // to agree with that of the converter that sends messages.
  EXPECT_EQ(ConvertIbmMixedFieldFast(in.data(), static_cast<int>(in.size()), fast.data(),
                                     IbmSingleByteTable(false, '0')),
            clean);
  // Compares the guard bytes as well, so a write past the end by the fast converter shows up here.
  EXPECT_EQ(HexString(fast), HexString(out));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, IbmMixedField, testing::Values(
    TFieldCase{"SingleBytesOnly",          "C1 81 40 F1",          "41 B1 20 31",          {}},
    TFieldCase{"OneRun",                   "C1 0E 45 41 0F C1",    "41 20 88 EA 20 41",    {}},
    TFieldCase{"WideSpace",                "0E 40 40 0F",          "20 81 40 20",          {}},
    TFieldCase{"FieldEndsInARun",          "0E 45 41",             "20 88 EA",             {}},
    TFieldCase{"SoAsTheLastByte",          "C1 C2 0E",             "41 42 20",             {}},
    TFieldCase{"SoSiWithNothingBetween",   "0E 0F C1",             "20 20 41",             {}},
    TFieldCase{"StraySiInSingleBytes",     "C1 0F 81",             "41 20 B1",             {}},
    TFieldCase{"StraySoInARun",            "0E 45 41 0E 45 41 0F", "20 88 EA 20 88 EA 20", {}},
    TFieldCase{"SecondRunAfterSi",         "0E 45 41 0F 81 0E 45 41", "20 88 EA 20 B1 20 88 EA", {}},
    TFieldCase{"OneByte",                  "C1",                   "41",                   {}},
    TFieldCase{"OneByteSo",                "0E",                   "20",                   {}},
    TFieldCase{"OneByteSi",                "0F",                   "20",                   {}},
    TFieldCase{"TwoBytesSoSi",             "0E 0F",                "20 20",                {}},
    TFieldCase{"TwoBytesSoAndOneByte",     "0E 45",                "20 20",                {NoSecondByte}},
    TFieldCase{"LoneByteBeforeSi",         "0E 45 41 45 0F C1",    "20 88 EA 20 20 41",    {NoSecondByte}},
    TFieldCase{"LoneByteBeforeSo",         "0E 45 0E 45 41",       "20 20 20 88 EA",       {NoSecondByte}},
    TFieldCase{"LoneByteAtTheEnd",         "0E 45 41 45",          "20 88 EA 20",          {NoSecondByte}},
    TFieldCase{"BadPair",                  "0E 41 A1 0F",          "20 81 A0 20",          {BadPair}},
    TFieldCase{"ByteOutsidePair",          "0E 45 FF 0F",          "20 81 A0 20",          {BadPair}},
    TFieldCase{"SpaceWithOtherByte",       "0E 40 41 0F",          "20 81 A0 20",          {BadPair}},
    // Shift codes and runs on each side of the edges of eight-byte words.
    TFieldCase{"SoLastOfAWord",            "C1 C1 C1 C1 C1 C1 C1 0E 45 41 45 41 0F C1",
                                            "41 41 41 41 41 41 41 20 88 EA 88 EA 20 41",            {}},
    TFieldCase{"SoFirstOfAWord",           "C1 C1 C1 C1 C1 C1 C1 C1 0E 45 41 0F",
                                            "41 41 41 41 41 41 41 41 20 88 EA 20",                  {}},
    TFieldCase{"PairAcrossAWord",          "C1 C1 C1 C1 C1 C1 0E 45 41 45 41 45 41 45 41 0F",
                                            "41 41 41 41 41 41 20 88 EA 88 EA 88 EA 88 EA 20",      {}},
    TFieldCase{"RunOverTwoWords",          "0E 45 41 45 41 45 41 45 41 45 41 45 41 45 41 45 41 45 41",
                                            "20 88 EA 88 EA 88 EA 88 EA 88 EA 88 EA 88 EA 88 EA 88 EA", {}},
    TFieldCase{"LoneByteLastOfAWord",      "C1 C1 C1 C1 0E 45 41 45 0F C1",
                                            "41 41 41 41 20 88 EA 20 20 41",                        {NoSecondByte}},
    TFieldCase{"MessagesInFieldOrder",     "0E 41 A1 45 41 72 EB 45 0F", "20 81 A0 88 EA 81 A0 20 20",
                                            {BadPair, BadPair, NoSecondByte}}));
// clang-format on

TEST(IbmMixedField, Ibm939ReadsLatinSingleBytesAndTheSamePairs) {
  // The bytes 81, 5B and 42 are read by the single-byte table: 61, 24 and A1, where "ibm930" has
  // katakana B1 for 81 and the yen sign 5C for 5B. The pair 4541 does not depend on that table.
  const TBytes in = Hex("81 5B 0E 45 41 0F 42");
  TBytes out(in.size());
  // No host is given, as a field without faults has no message to send.
  EXPECT_TRUE(ConvertIbmMixedField(in.data(), static_cast<int>(in.size()), out.data(),
                                   IbmSingleByteTable(true, '0'), nullptr));
  EXPECT_EQ(HexString(out), HexString(Hex("61 24 20 88 EA 20 A1")));
}

TEST(IbmKanjiField, ShiftCodesAreOrdinaryBytesOfPairs) {
  // Read strictly two by two from the start: 4541, 0E0F, 4040, 0F45, 72EA. The shift codes are
  // halves of bad pairs here and change no state.
  const TBytes in = Hex("45 41 0E 0F 40 40 0F 45 72 EA");
  struct {
    const char* Name;
    const TIbmKanjiTable& Table;
    // Written for a pair whose table entry is 0, in the target's own code, so it has to go with
    // the table of the same row.
    std::uint16_t Substitute;
    const char* Output;
  } const rows[] = {
      {"sjis", IbmKanjiSjisTable, SjisSubstitute, "88 EA 81 A0 81 40 81 A0 F9 FC"},
      {"euc", IbmKanjiEucTable, EucSubstitute, "B0 EC A2 A2 A1 A1 A2 A2 A2 A2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    TBytes out(in.size());
    test::TRecordingHost host;
    EXPECT_FALSE(ConvertIbmKanjiField(in.data(), static_cast<int>(in.size()), out.data(), row.Table,
                                      row.Substitute, &host));
    EXPECT_EQ(HexString(out), HexString(Hex(row.Output)));
    // 0E0F and 0F45 are bad for both targets. 72EA, the last user-defined code, has the Shift_JIS
    // code F9FC but none in EUC, hence the third message there.
    const TMessages expected = std::string(row.Name) == "sjis" ? TMessages{BadPair, BadPair}
                                                               : TMessages{BadPair, BadPair, BadPair};
    EXPECT_EQ(host.Messages, expected);
  }
}

TEST(IbmMixedField, RandomFieldsMatchTheReference) {
  // The fixed seed gives a build the same fields on every run, so a failure can be repeated.
  std::mt19937 random(22);
  // Shift codes and halves of good and bad pairs. Half the bytes are drawn from here, which makes
  // about one byte in eleven a shift code; with evenly random bytes it would be one in 128, and
  // short fields would seldom hold a run.
  const std::uint8_t pieces[] = {0x0E, 0x0F, 0x45, 0x41, 0x40, 0xC1, 0x81, 0x72, 0xEB, 0x00, 0xFF};
  for (int n = 0; n < 20000; ++n) {
    // From 1 to 12 bytes, and for about one field in four up to 90, enough to cross many of the
    // eight-byte words the fast converter reads. An empty field does not occur.
    const std::size_t length = 1 + random() % (random() % 4 == 0 ? 90 : 12);
    TBytes field(length);
    for (auto& b : field)
      b = random() % 2 == 0 ? pieces[random() % std::size(pieces)] : static_cast<std::uint8_t>(random());
    const bool ibm939 = random() % 2 == 0;
    // One of the three case settings, so runs of pairs are also checked next to converted letters.
    const TDirectTable& table = IbmSingleByteTable(ibm939, "012"[random() % 3]);
    const reference::TMixedResult expected = reference::ConvertMixed(field, table);
    TBytes out(length);
    test::TRecordingHost host;
    const bool clean =
        ConvertIbmMixedField(field.data(), static_cast<int>(length), out.data(), table, &host);
    ASSERT_EQ(HexString(out), HexString(expected.Output)) << HexString(field);
    ASSERT_EQ(host.Messages, expected.Messages) << HexString(field);
    TBytes flat(length);
    ASSERT_EQ(ConvertIbmMixedFieldFast(field.data(), static_cast<int>(length), flat.data(), table), clean)
        << HexString(field);
    // Against the reference and not against the other converter's output, so both are measured by
    // the same bytes.
    ASSERT_EQ(HexString(flat), HexString(expected.Output)) << HexString(field);
  }
}

// --- Whole runs ------------------------------------------------------------------------------

TEST(IbmHostRun, ShowsEveryMessageInRecordOrderAndWritesTheRecords) {
  // Two records of 16 bytes: a mixed field, a packed field, a kanji field; the first record has
  // a bad pair in each kanji field around a bad packed sign, the second a lone byte.
  const std::string instructions =
      "length=16\ncode=LF\nconvert=uppercase-into-lowercase\n"
      "1,8,ibm930,sjis\n9,10,pac,string\n11,16,ibmk,euc\n";
  // Packed 12 3A has the bad sign A and still gives the digits 0123, without a minus. In the
  // second record the 45 before the shift-in 0F has no partner and becomes a blank.
  const TBytes input = Hex(
      "C1 0E 41 A1 45 41 0F C1  12 3A  72 EB 45 41 40 41"
      "C1 0E 45 41 45 0F 81 C2  12 3C  40 40 45 41 45 41");
  const test::TRun run = test::Convert(instructions, input);
  // Faults in the data are reported and replaced, and the run still completes.
  EXPECT_EQ(run.Status, TRunStatus::Completed);
  const std::string BadSign = "サイン桁の符号が不正です。正とみなします。";
  // The first four messages belong to the first record, field by field: the mixed pair 41A1, the
  // sign, then 72EB and 4041. The lone byte of the second record follows, and the summary comes
  // last.
  EXPECT_EQ(run.Host.Messages,
            (TMessages{BadPair, BadSign, BadPair, BadPair, NoSecondByte, test::SummaryText(2, 2)}));
  // Each record grows from 16 to 19 bytes: 8 mixed, 4 digits out of 2 packed bytes, 6 of kanji and
  // the line feed. The capitals C1 and C2 come out as 61 and 62 because of the convert line.
  EXPECT_EQ(HexString(run.Output),
            HexString(Hex("61 20 81 A0 88 EA 20 61  30 31 32 33 A2 A2 B0 EC A2 A2 0A"
                          "61 20 88 EA 20 20 B1 62  30 31 32 33 A1 A1 B0 EC B0 EC 0A")));
}

}  // namespace
}  // namespace qorv
