// SPDX-License-Identifier: Apache-2.0
// The instruction file reader: keyword prefixes, fields, numbers, line pieces and the line limit.

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace qorv {
namespace {

using test::ReadText;
using test::TRecordingHost;

// LineEnd is the character the reader stores for the line end, '0' if no keyword set it.
// EntryCount tells whether the line was taken as a keyword (0) or fell through to a conversion
// line (1).
struct TLineEndCase {
  const char* Name;
  const char* Text;
  char LineEnd;
  int EntryCount;
};

TEST(InstructionFile, LineEndKeywordsTestTheirPrefixesInOrder) {
  // The longer prefix has to be tested first: code=CR,LF also begins with code=CR and would
  // otherwise give 'm' instead of 'd'. For the same reason CRLF without the comma counts as CR,
  // and LF,CR as LF. Keywords are case sensitive, so the lower-case line becomes an entry.
  const TLineEndCase cases[] = {
      {"CrLf", "code=CR,LF\n", 'd', 0},   {"Cr", "code=CR\n", 'm', 0},
      {"Lf", "code=LF\n", 'u', 0},        {"CrLfWithoutComma", "code=CRLF\n", 'm', 0},
      {"LfThenCr", "code=LF,CR\n", 'u', 0}, {"LowerCase", "code=cr,lf\n", '0', 1},
      {"LaterLineWins", "code=CR\ncode=LF\n", 'u', 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingHost host;
    const auto instructions = ReadText(c.Text, host);
    EXPECT_EQ(instructions.LineEnd, c.LineEnd);
    EXPECT_EQ(instructions.EntryCount, c.EntryCount);
  }
}

// A line that is not recognised as a length leaves RecordLength at 0 and raises EntryCount to 1.
struct TLengthCase {
  const char* Text;
  int RecordLength;
  int EntryCount;
};

TEST(InstructionFile, RecordLengthAndNumbers) {
  // Blanks, tabs and a sign may precede the digits, and text after them is ignored. No digits give
  // 0, and values beyond the int range stop at its ends. Negative lengths are stored as they are;
  // refusing them is left to the check. The smallest int is written as a subtraction because
  // 2147483648 does not fit an int.
  const TLengthCase cases[] = {
      {"length=120\n", 120, 0},        {"length= 120\n", 120, 0},
      {"length=120 bytes\n", 120, 0},  {"length =120\n", 0, 1},
      {"Length=120\n", 0, 1},          {"length=\t+77\n", 77, 0},
      {"length=-5\n", -5, 0},          {"length=abc\n", 0, 0},
      {"length=99999999999\n", 2147483647, 0},
      {"length=-99999999999\n", -2147483647 - 1, 0},
      {"length=2147483647\n", 2147483647, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TRecordingHost host;
    const auto instructions = ReadText(c.Text, host);
    EXPECT_EQ(instructions.RecordLength, c.RecordLength);
    EXPECT_EQ(instructions.EntryCount, c.EntryCount);
  }
}

TEST(InstructionFile, CaseLineComparesTwentyFourBytes) {
  // Both option names are exactly 24 characters long, so text after them does not matter, while a
  // name one letter short matches neither. A line that does not match leaves the option as it was:
  // after a valid line and then nonsense it is still '2'.
  const std::pair<const char*, char> cases[] = {
      {"convert=lowercase-into-uppercase\n", '1'},
      {"convert=uppercase-into-lowercase\n", '2'},
      {"convert=lowercase-into-uppercase and more\n", '1'},
      {"convert=lowercase\n", '0'},
      {"convert=uppercase-into-lowercase\nconvert=nonsense\n", '2'},
      {"convert=lowercase-into-uppercas\n", '0'},
  };
  for (const auto& [text, option] : cases) {
    SCOPED_TRACE(text);
    TRecordingHost host;
    EXPECT_EQ(ReadText(text, host).CaseOption, option);
    // An unknown value is passed over without a message.
    EXPECT_TRUE(host.Messages.empty());
  }
}

TEST(InstructionFile, ConversionLineFields) {
  TRecordingHost host;
  const auto in = ReadText(
      "1,20,ebck,jis\n"
      "41,45,pac,string,2\n"
      "1,5,pac,string,,9\n"
      "3,4, ebc,jis\n"
      "7,8,ebc\n"
      "\n"
      "1,10,ebc,jis\r\n"
      "1,1\r0,eb\rc,jis\n"
      "1,2,stringstring,stringx\n",
      host);
  // Each of the nine lines gives one entry, the blank one included. The assertion stops the test
  // here, before the indexes below could run past the entries.
  ASSERT_EQ(in.EntryCount, 9);
  const auto& e = in.Entries;
  EXPECT_EQ(e[0].StartColumn, 1);
  EXPECT_EQ(e[0].EndColumn, 20);
  EXPECT_STREQ(e[0].FromCode, "ebck");
  EXPECT_STREQ(e[0].ToCode, "jis");
  EXPECT_EQ(e[0].Decimals, 0);
  EXPECT_EQ(e[1].Decimals, 2);
  EXPECT_EQ(e[2].Decimals, 0);  // empty fifth field; the sixth is ignored
  EXPECT_STREQ(e[3].FromCode, " ebc");  // nothing is trimmed
  EXPECT_STREQ(e[4].FromCode, "ebc");    // fields not given are empty and 0
  EXPECT_STREQ(e[4].ToCode, "");
  EXPECT_EQ(e[5].StartColumn, 0);  // a blank line is an entry
  EXPECT_EQ(e[5].EndColumn, 0);
  EXPECT_STREQ(e[5].FromCode, "");
  EXPECT_STREQ(e[6].ToCode, "jis");  // CR LF line end
  EXPECT_EQ(e[7].EndColumn, 10);     // a CR inside a line joins its neighbours
  EXPECT_STREQ(e[7].FromCode, "ebc");
  EXPECT_STREQ(e[8].FromCode, "stringstring");  // kept whole, never cut into a valid name
  EXPECT_STREQ(e[8].ToCode, "stringx");
  EXPECT_TRUE(host.Messages.empty());
}

TEST(InstructionFile, LongLinesAreReadInPiecesOf79Bytes) {
  // A 100-byte line: the first 79 bytes are one entry, the last 21 another.
  const std::string first = "1,2,ebc,jis," + std::string(79 - 12, '9');
  // The first piece is 12 characters plus 67 nines, 79 in all; this one is 9 plus 12, the
  // remaining 21. The second piece is parsed from its own start, as if it were a new line.
  const std::string rest = "5,6,ebck," + std::string(21 - 9, 'x');
  TRecordingHost host;
  const auto in = ReadText(first + rest + "\n", host);
  ASSERT_EQ(in.EntryCount, 2);
  EXPECT_STREQ(in.Entries[0].ToCode, "jis");
  // The 67 nines land in the decimals field and stop at the largest int.
  EXPECT_EQ(in.Entries[0].Decimals, 2147483647);
  EXPECT_EQ(in.Entries[1].StartColumn, 5);
  EXPECT_STREQ(in.Entries[1].ToCode, std::string(12, 'x').c_str());

  // Carriage returns are not counted in the 79 bytes.
  const std::string withReturns = "length=12\r\r\r" + std::string(69, ' ') + "\n1,2,ebc,jis\n";
  // Without its three returns the first line has 78 characters, with them 81. If they were
  // counted, the blanks left over would be read as a further entry and the count below would be 2.
  const auto in2 = ReadText(withReturns, host);
  EXPECT_EQ(in2.RecordLength, 12);
  EXPECT_EQ(in2.EntryCount, 1);
}

TEST(InstructionFile, CtrlZEndsTheFileAndTheLastLineNeedsNoLineFeed) {
  TRecordingHost host;
  // Text before the Ctrl-Z still forms a complete entry although no line feed precedes it. Nothing
  // after it is read, so the length stays 10 and the 3,4 line adds no entry.
  auto in = ReadText("length=10\n1,2,ebc,jis\x1a\n3,4,ebc,jis\nlength=20\n", host);
  EXPECT_EQ(in.RecordLength, 10);
  ASSERT_EQ(in.EntryCount, 1);
  EXPECT_STREQ(in.Entries[0].ToCode, "jis");

  in = ReadText("length=10\n1,2,ebc,sjis", host);
  ASSERT_EQ(in.EntryCount, 1);
  EXPECT_STREQ(in.Entries[0].ToCode, "sjis");
}

TEST(InstructionFile, NulByteEndsTheTextOfItsLine) {
  TRecordingHost host;
  // The length is passed explicitly because construction from the literal alone would stop at the
  // NUL. The 35 bytes are 10 + 13 + 12 for the three lines, the NUL being counted in the second.
  const std::string text("length=10\n1,2,eb\0c,jis\n3,4,ebc,jis\n", 35);
  const auto in = ReadText(text, host);
  ASSERT_EQ(in.EntryCount, 2);
  // The rest of the line after the NUL is lost, so the target code is empty, but the next line is
  // read normally.
  EXPECT_STREQ(in.Entries[0].FromCode, "eb");
  EXPECT_STREQ(in.Entries[0].ToCode, "");
  EXPECT_STREQ(in.Entries[1].ToCode, "jis");
}

TEST(InstructionFile, SelectLine) {
  TRecordingHost host;
  auto in = ReadText("select=1,2,c8c4\n", host);
  EXPECT_EQ(in.Selector.Enabled, '1');
  EXPECT_EQ(in.Selector.StartColumn, 1);
  EXPECT_EQ(in.Selector.EndColumn, 2);
  // The key length is end - start + 1, here 2 - 1 + 1 = 2.
  EXPECT_EQ(in.Selector.KeyLength, 2);
  EXPECT_STREQ(in.Selector.KeyText, "c8c4");

  in = ReadText("select=1,2,c8c4\nselect=5,6,c1c2,xyz\n", host);
  EXPECT_EQ(in.Selector.Enabled, '1');
  EXPECT_EQ(in.Selector.StartColumn, 5);
  EXPECT_EQ(in.Selector.KeyLength, 2);
  EXPECT_STREQ(in.Selector.KeyText, "c1c2");

  in = ReadText("select=7\n", host);
  EXPECT_EQ(in.Selector.StartColumn, 7);
  EXPECT_EQ(in.Selector.EndColumn, 0);
  // With no end column given the formula yields 0 - 7 + 1 = -6. The reader keeps this value
  // without a message, so code that uses KeyLength must not run before the instructions have been
  // checked.
  EXPECT_EQ(in.Selector.KeyLength, -6);
  EXPECT_STREQ(in.Selector.KeyText, "");
  EXPECT_EQ(in.EntryCount, 0);
}

// Line i converts the single column i, counted from 1, so an entry's start column tells which line
// it came from.
std::string ConversionLines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::to_string(i + 1) + "," + std::to_string(i + 1) + ",ebc,jis\n";
  return text;
}

TEST(InstructionFile, NinetyNineLinesShowTheWarningAndStopReading) {
  const std::string warning = "変換指示データが９９を超えました。以降の指示データを無視します。";
  {
    // Each block has its own host, so messages from one case cannot be counted in the next.
    TRecordingHost host;
    const auto in = ReadText(ConversionLines(98) + "length=10\n", host);
    EXPECT_EQ(in.EntryCount, 98);
    EXPECT_TRUE(host.Messages.empty());
  }
  {
    TRecordingHost host;
    // The warning appears as soon as the 99th conversion line is read, even when no line follows
    // that could be ignored.
    const auto in = ReadText("length=10\n" + ConversionLines(99), host);
    EXPECT_EQ(in.EntryCount, 99);
    EXPECT_EQ(host.Messages, std::vector<std::string>{warning});
  }
  {
    TRecordingHost host;
    // Reading stops for keyword lines too: length=20 and code=CR come after the 99th conversion
    // line, so the length stays 10 and the line end '0'.
    const auto in = ReadText("length=10\n" + ConversionLines(100) + "length=20\ncode=CR\n", host);
    EXPECT_EQ(in.EntryCount, 99);
    EXPECT_EQ(in.Entries[98].StartColumn, 99);
    EXPECT_EQ(in.RecordLength, 10);
    EXPECT_EQ(in.LineEnd, '0');
    EXPECT_EQ(host.Messages, std::vector<std::string>{warning});
  }
}

// "limits=host" raises the limit from where it stands: before the 99th conversion line it takes
// effect, after it the reader has already stopped.
struct THostLimitCase {
  const char* Name;
  std::string Text;
  int EntryCount;
  // 'h' once a limits=host line has been read, otherwise '0'.
  char Limits;
  const char* Warning;  // nullptr: none
};

TEST(InstructionFile, HostLimitsLineRaisesTheLineLimitFromWhereItStands) {
  const char* const Warning99 = "変換指示データが９９を超えました。以降の指示データを無視します。";
  const char* const Warning9999 = "変換指示データが９９９９を超えました。以降の指示データを無視します。";
  // Only the prefix limits=host is compared, so limits=hostile works too. Other values and
  // capitals make the line a conversion line, which then counts: 1 + 98 reaches 99 and shows the
  // warning. With host limits the same rule applies at 9999.
  const THostLimitCase cases[] = {
      {"FirstLine", "limits=host\nlength=10\n" + ConversionLines(150), 150, 'h', nullptr},
      {"BeforeThe99thLine", ConversionLines(98) + "limits=host\n" + ConversionLines(2), 100, 'h', nullptr},
      {"AfterThe99thLine", ConversionLines(99) + "limits=host\n" + ConversionLines(2), 99, '0', Warning99},
      {"TextAfterThePrefixIgnored", "limits=hostile\n" + ConversionLines(100), 100, 'h', nullptr},
      {"OtherValueIsAConversionLine", "limits=spec\n" + ConversionLines(98), 99, '0', Warning99},
      {"UpperCaseIsAConversionLine", "LIMITS=HOST\n" + ConversionLines(98), 99, '0', Warning99},
      {"At9999", "limits=host\n" + ConversionLines(9999), 9999, 'h', Warning9999},
      {"Past9999", "limits=host\n" + ConversionLines(10001) + "length=7\n", 9999, 'h', Warning9999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingHost host;
    const auto in = ReadText(c.Text, host);
    EXPECT_EQ(in.EntryCount, c.EntryCount);
    // The container holds exactly the entries read, with no unused places at its end.
    EXPECT_EQ(in.Entries.size(), static_cast<std::size_t>(c.EntryCount));
    EXPECT_EQ(in.Limits, c.Limits);
    EXPECT_NE(in.RecordLength, 7);  // nothing after the warning is read
    // The null pointer has to be tested first, since a std::string must not be built from it.
    EXPECT_EQ(host.Messages, c.Warning == nullptr ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.Warning});
  }
}

TEST(InstructionFile, HostLimitsKeepEveryEntryInFileOrder) {
  TRecordingHost host;
  // 9998 generated lines and one that differs make 9999, the last number accepted, so the final
  // entry can be told from the others.
  const auto in = ReadText("limits=host\n" + ConversionLines(9998) + "1,2,pac,string,3\n", host);
  ASSERT_EQ(in.EntryCount, 9999);
  // Asserting inside the loop stops at the first entry out of place and prints its index instead
  // of reporting thousands of failures.
  for (int i = 0; i < 9998; ++i) ASSERT_EQ(in.Entries[i].StartColumn, i + 1) << i;
  EXPECT_EQ(in.Entries[9998].StartColumn, 1);
  EXPECT_STREQ(in.Entries[9998].FromCode, "pac");
  EXPECT_EQ(in.Entries[9998].Decimals, 3);
}

}  // namespace
}  // namespace qorv
