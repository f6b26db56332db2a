// SPDX-License-Identifier: Apache-2.0
// The instruction checks: messages compared exactly and in order, key decoding and range order.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace qorv {
namespace {

using test::ReadText;
using test::TRecordingHost;
using TMessages = std::vector<std::string>;

// These texts are compared with the recorded messages as whole strings, so a wording change in the
// checker must be repeated here character for character. The length limit depends on the
// instructions: 5001 gives this message by default, while after limits=host the limit is 32760 and
// 32761 gives the next text instead.
const std::string TooLong = "レコード長が5000バイトを超えています。";
const std::string TooLongHost = "レコード長が32760バイトを超えています。";
const std::string NoLength = "レコード長が指定されていないか、1バイト未満です。";
const std::string KeyStartAfterEnd = "レコードを選択するための文字列の開始位置が終了位置より小さい。";
const std::string KeyOutside = "レコードを選択するための文字列がレコードの外にあります。";
const std::string NotHex = "レコードを選択するための文字列が１６進でない。";
const std::string BadFrom = "変換前のコード区分が誤っています。";
const std::string BadTo = "変換後のコード区分が誤っています。";
const std::string StartAfterEnd = "変換開始位置が終了位置よりも大きい。";
const std::string RangeOutside = "変換範囲がレコードの外にあります。";
const std::string KanjiOdd = "漢字の変換範囲が偶数バイトではありません。";
const std::string BadPairing = "変換前と変換後のコード区分の組み合わせが誤っています。";
const std::string Overlap = "変換範囲が重複しています。";
const std::string BinaryTooLong = "バイナリの変換範囲が8バイトを超えています。";

// One instruction text and the messages it must produce, in order. An empty list also means that
// the check has to succeed.
struct TCheckCase {
  const char* Name;
  const char* Text;
  TMessages Messages;
};

// GoogleTest prints a parameter through this operator when a row fails; without it the report
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const TCheckCase& c) { return out << c.Name; }

class CheckMessages : public testing::TestWithParam<TCheckCase> {};

TEST_P(CheckMessages, AreShownInOrder) {
  TRecordingHost host;
  // Reader and checker report to the same host, so an unexpected message from reading the text
  // fails the row as well. The instructions are not const because checking also decodes the key
  // and sorts the entries in place.
  TConvInstructions in = ReadText(GetParam().Text, host);
  const bool passed = CheckInstructions(in, host);
  EXPECT_EQ(host.Messages, GetParam().Messages);
  // The result and the messages must agree: true exactly when nothing was reported.
  EXPECT_EQ(passed, GetParam().Messages.empty());
}

// The rows fix which faults are reported together. A bad key digit gives one message each, so C8C4
// with its two capitals gives two, but a key that is too short gives one however much is missing.
// With an unusable length such as 9000 the key and range bounds are not tested. Within a line the
// order is source, target, start after end, outside, odd or too long, pairing; overlaps come last.
// Range ends are inclusive, so 1-5 and 5-9 overlap. The ranges 7-7, 5-8 and 6-9 share column 7 and
// give two messages, not one for each of the three pairs.
const TCheckCase CheckCases[] = {
    {"Length5000Passes", "length=5000\n", {}},
    {"Length5001", "length=5001\n", {TooLong}},
    {"Length32760", "length=32760\n", {TooLong}},
    {"Length32761", "length=32761\n", {TooLong}},
    {"HostLength5000", "limits=host\nlength=5000\n", {}},
    {"HostLength5001", "limits=host\nlength=5001\n", {}},
    {"HostLength32760", "length=32760\nlimits=host\n", {}},
    {"HostLength32761", "limits=host\nlength=32761\n", {TooLongHost}},
    {"HostRangeToTheLastColumn", "limits=host\nlength=32760\n32001,32760,ebck,jis\n", {}},
    {"HostRangePastTheRecord", "limits=host\nlength=32760\n32001,32761,ebck,jis\n", {RangeOutside}},
    {"HostKeyAtTheEnd", "limits=host\nlength=32760\nselect=32759,32760,c1c2\n", {}},
    {"RangeBeyond5000NeedsHostLimits", "length=9000\n8001,8002,ebc,jis\n", {TooLong}},
    {"LengthMissing", "1,2,ebc,jis\n", {NoLength}},
    {"LengthZero", "length=0\n", {NoLength}},
    {"LengthNegative", "length=-3\n", {NoLength}},
    {"NoConversionLines", "length=10\nselect=1,2,c8c4\n", {}},
    {"KeyUpperCase", "length=10\nselect=1,2,C8C4\n", {NotHex, NotHex}},
    {"KeyTooShort", "length=10\nselect=1,3,c8c4\n", {NotHex}},
    {"KeyMuchTooShort", "length=10\nselect=1,9,c8\n", {NotHex}},
    {"KeyExtraDigitsIgnored", "length=10\nselect=1,1,c8zz\n", {}},
    {"KeyStartAfterEnd", "length=10\nselect=3,2,c8\n", {KeyStartAfterEnd}},
    {"KeyBadPairTwice", "length=10\nselect=1,2,c8 -\n", {NotHex, NotHex}},
    {"KeyOutsideRecord", "length=10\nselect=9,11,c1c2c3\n", {KeyOutside}},
    {"KeyBeforeRecord", "length=10\nselect=0,1,c1c2\n", {KeyOutside}},
    {"KeyOutsideAndBad", "length=4\nselect=4,5,c1xx\n", {KeyOutside, NotHex, NotHex}},
    {"KeyBoundsNeedAUsableLength", "length=9000\nselect=8000,8001,c1c2\n", {TooLong}},
    {"WrongSourceCode", "length=10\n1,10,EBC,jis\n", {BadFrom}},
    {"WrongTargetCode", "length=10\n1,10,ebc,JIS\n", {BadTo}},
    {"PairingNotTested", "length=10\n10,1,ebc,sjis\n", {StartAfterEnd}},
    {"ThreeFaultsInOneLine", "length=10\n10,1,xxx,yyy\n", {BadFrom, BadTo, StartAfterEnd}},
    {"EmptyNames", "length=10\n1,2\n", {BadFrom, BadTo}},
    {"BlankLine", "length=10\n\n", {BadFrom, BadTo, RangeOutside}},
    {"RangeOutsideRecord", "length=10\n8,11,ebc,jis\n", {RangeOutside}},
    {"RangeBeforeRecord", "length=10\n0,3,ebc,jis\n", {RangeOutside}},
    {"RangeEndingAtLastColumn", "length=10\n1,10,ebc,jis\n", {}},
    {"KanjiOdd", "length=10\n1,3,jisk,sjis\n", {KanjiOdd}},
    {"KanjiIntoJis", "length=10\n1,4,euck,jis\n", {BadPairing}},
    {"KanjiOddIntoJisOutside", "length=10\n9,11,jisk,jis\n", {RangeOutside, KanjiOdd, BadPairing}},
    {"PackedOddIsFine", "length=10\n1,3,pac,string\n", {}},
    {"IbmPackedIntoEveryNumberTarget",
     "length=30\n1,3,spac,string,2\n4,6,spac,zone\n7,9,spac,pac\n10,12,upac,string,1\n13,15,upac,zone\n"
     "16,18,upac,pac\n",
     {}},
    {"IbmPackedIntoTextRefused", "length=30\n1,3,spac,jis\n4,6,upac,sjis\n7,9,spac,euc\n10,12,pac,sjis\n",
     {BadPairing, BadPairing, BadPairing}},
    {"IbmPackedNamesAreCaseSensitive", "length=10\n1,3,SPAC,string\n4,5,Upac,string\n6,7,spac ,string\n",
     {BadFrom, BadFrom, BadFrom}},
    {"IbmPackedUnknownTarget", "length=10\n1,3,upac,strin\n", {BadTo}},
    {"NumbersIntoString", "length=30\n1,5,zon,string,2\n6,13,bin,string\n14,21,ubin,string,3\n", {}},
    {"NumberNamesAreCaseSensitive", "length=10\n1,5,ZON,string\n6,7,Bin,string\n", {BadFrom, BadFrom}},
    {"BinaryNineBytes", "length=10\n1,9,bin,string\n", {BinaryTooLong}},
    {"ZonedIntoJis", "length=10\n1,9,zon,jis\n", {BadPairing}},
    {"ZonedAnyLength", "length=100\n1,100,zon,string\n", {}},
    {"BinaryLengthBeforePairing", "length=10\n1,9,ubin,zone\n", {BinaryTooLong, BadPairing}},
    {"BinaryAfterOutside", "length=10\n5,14,bin,pac\n", {RangeOutside, BinaryTooLong, BadPairing}},
    {"IbmKanjiIntoSjisAndEuc", "length=10\n1,4,ibmk,sjis\n5,10,ibmk,euc\n", {}},
    {"IbmKanjiOdd", "length=10\n1,3,ibmk,sjis\n", {KanjiOdd}},
    {"IbmKanjiOddIntoJisOutside", "length=10\n9,11,ibmk,jis\n", {RangeOutside, KanjiOdd, BadPairing}},
    {"IbmKanjiIntoPacked", "length=10\n1,4,ibmk,pac\n", {BadPairing}},
    {"IbmKanjiUnknownTarget", "length=10\n1,3,ibmk,sjiz\n", {BadTo, KanjiOdd}},
    {"MixedAnyLength", "length=10\n1,3,ibm930,sjis\n4,4,ibm939,sjis\n", {}},
    {"MixedIntoEuc", "length=10\n1,3,ibm930,euc\n", {BadPairing}},
    {"MixedIntoJis", "length=10\n1,3,ibm939,jis\n", {BadPairing}},
    {"MixedUnknownTarget", "length=10\n1,3,ibm939,shiftjis\n", {BadTo}},
    {"IbmNamesWholeAndCaseSensitive", "length=10\n1,2,IBMK,sjis\n3,4,ibm93,sjis\n", {BadFrom, BadFrom}},
    {"BinaryUnknownTarget", "length=10\n1,2,bin,strin\n", {BadTo}},
    {"BinaryBackwards", "length=10\n9,1,bin,string\n", {StartAfterEnd}},
    {"Touching", "length=10\n1,5,ebc,jis\n5,9,ebc,jis\n", {Overlap}},
    {"Adjacent", "length=10\n1,5,ebc,jis\n6,9,ebc,jis\n", {}},
    {"Containing", "length=20\n1,20,ebck,jis\n5,9,ebc,jis\n", {Overlap}},
    {"ThreeOverOneColumn", "length=10\n7,7,ebc,jis\n5,8,ebc,jis\n6,9,ebc,jis\n", {Overlap, Overlap}},
    {"Unsorted", "length=40\n21,40,jisk,sjis\n1,20,ebck,jis\n", {}},
    {"ManyFaults",
     "length=5001\nselect=3,2,c8\n"
     "1,2,ebc,jis\n2,3,EBC,sjis\n9,4,ebc,jjs\n",
     {TooLong, KeyStartAfterEnd, BadFrom, BadTo, StartAfterEnd, Overlap}},
};

// The row name becomes part of the test name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, CheckMessages, testing::ValuesIn(CheckCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Without a line end each output record of a variable-length input goes after an RDW of two
// length bytes: 9,000 one-byte binary fields widen a host-size record past 65,535 bytes.
TEST(InstructionChecks, AVariableOutputRecordMustFitItsDescriptor) {
  // The fields cover columns 1 to 9000 without overlapping. For the record to pass 65,535 bytes
  // each field has to grow by at least 4 bytes: 32,760 + 9,000 x 4 = 68,760.
  std::string fields;
  for (int column = 1; column <= 9000; ++column)
    fields += std::to_string(column) + "," + std::to_string(column) + ",bin,string,1\n";
  // Only the first case is refused; each of the others removes one condition: a line end is given,
  // the records are fixed, or just 8 bytes widen. Every text opens with limits=host, since the
  // reader would otherwise stop at the 99th conversion line. Text is a std::string because it is
  // joined at run time, and a pointer to the joined text would dangle.
  const struct {
    const char* Name;
    std::string Text;
    TMessages Messages;
  } cases[] = {
      {"RdwWithoutLineEnd", "limits=host\nformat=rdw\nlength=32760\n" + fields,
       {"出力レコードが65535バイトを超えることがあり、長さ情報を付けられません。改行コードを指定してください。"}},
      {"BdwWithLineEnd", "limits=host\nformat=bdw\ncode=LF\nlength=32760\n" + fields, {}},
      {"FixedRecords", "limits=host\nlength=32760\n" + fields, {}},
      {"FewWideningFields", "limits=host\nformat=rdw\nlength=32760\n1,8,bin,string\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRecordingHost host;
    TConvInstructions in = ReadText(c.Text, host);
    // The check has to run before the messages are compared, because it is what fills them.
    EXPECT_EQ(CheckInstructions(in, host), c.Messages.empty());
    EXPECT_EQ(host.Messages, c.Messages);
  }
}

TEST(InstructionChecks, KeyBytesAreDecoded) {
  // Each expected value is one byte longer than the key and shows that a zero follows it. The
  // number of decoded bytes comes from the columns, not from the digits: 1,1 with c8c4 decodes C8
  // alone. A 00 may also be part of the key, as in C1 00 C2, so a zero byte cannot be used to find
  // its end.
  const std::pair<const char*, test::TBytes> cases[] = {
      {"length=10\nselect=1,2,c8c4\n", test::Hex("C8 C4 00")},
      {"length=10\nselect=1,1,c8c4\n", test::Hex("C8 00")},
      {"length=10\nselect=1,3,c100c2\n", test::Hex("C1 00 C2 00")},
      {"length=10\nselect=1,2,00c8\n", test::Hex("00 C8 00")},
  };
  for (const auto& [text, bytes] : cases) {
    SCOPED_TRACE(text);
    TRecordingHost host;
    TConvInstructions in = ReadText(text, host);
    // The key bytes are only meaningful after a successful check. A failure here ends the whole
    // test, not just this case.
    ASSERT_TRUE(CheckInstructions(in, host));
    // This reads one byte past the key, so KeyBytes must have room for the key and a closing zero.
    EXPECT_EQ(test::TBytes(in.Selector.KeyBytes, in.Selector.KeyBytes + bytes.size()), bytes);
  }
}

// Four ranges that do not overlap are given out of order, so the check passes and its sorting can
// be seen in the entries.
TEST(InstructionChecks, EntriesAreSortedWholeByStartColumn) {
  TRecordingHost host;
  TConvInstructions in = ReadText(
      "length=60\n41,45,pac,string,2\n21,40,jisk,sjis\n50,50,ebc,jis\n1,20,ebck,jis\n", host);
  ASSERT_TRUE(CheckInstructions(in, host));
  // The two arrays run in parallel: position i holds the start column and source code expected at
  // entry i after sorting.
  const int starts[] = {1, 21, 41, 50};
  const char* froms[] = {"ebck", "jisk", "pac", "ebc"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(in.Entries[i].StartColumn, starts[i]);
    EXPECT_STREQ(in.Entries[i].FromCode, froms[i]);
  }
  // The pac line stood first in the text and is third after sorting. Its end column and decimals
  // must have moved with its start column, which would fail if only the sort key were exchanged.
  EXPECT_EQ(in.Entries[2].EndColumn, 45);
  EXPECT_EQ(in.Entries[2].Decimals, 2);
}

}  // namespace
}  // namespace qorv
