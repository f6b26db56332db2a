// SPDX-License-Identifier: Apache-2.0
// qorv-copybook's reader and writer: copybook snippets against the instruction lines, the field map
// rows and the messages they must give. Snippets are free form unless a test says otherwise.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Copybook.h"

namespace qorv::copybook {
namespace {

// Feeds copybook text to ConvertCopybook in memory and compares the instruction text, the field
// map and the messages with what is expected. Rows of TCase drive two parameterized tests, one for
// copybooks that convert and one for those refused, and rows of THostLimitCase do the same for the
// size limits. Single tests cover the remaining limits, the columns of fixed form and the source
// encodings. Convert, LimitOptions, ConvertFixed and ConvertEncoded set the options for their
// groups, with LineEnd "none" in all four to keep the code= line out of the expected text.
// Messages are mostly compared whole, so their wording, order and line numbers are under test too.
constexpr const char* MapHeader =
    "field,input_start,input_end,output_start,output_end,code,target,decimals\n";

// One row of the two tables below. The defaults let a row name only the members that matter to it;
// designated initializers must follow the order of declaration, so a new member has to be placed
// with the existing rows in mind.
struct TCase {
  const char* Name;
  const char* Source;
  const char* Instructions = "";  // without "code=": the cases use --line-end none
  const char* Map = "";           // the rows after the header
  const char* Messages = "";      // every line, each ended by a line feed
  // Names given to --redefines: each picks a redefining item to convert in place of the original.
  // Case does not matter ("c" picks C), and a path such as "G.B" tells apart items of the same
  // name in different groups.
  std::vector<std::string> Redefines = {};
  // Name of the 01 level item to convert, also matched without regard to case: "second" finds
  // SECOND.
  const char* Record = "";
  const char* Format = "";  // --format: none
  const char* TextCode = "ebck";
  const char* KanjiCode = "jisk";
  const char* KanjiTarget = "sjis";
  // With "text" a FILLER is converted as text whatever its PICTURE says, even COMP-3, unless it is
  // a DBCS item, which goes to the kanji code. With "copy" it gets no conversion line. Either way
  // it is left out of the map.
  const char* Filler = "text";
};

// GoogleTest prints parameters through this operator, so a failure shows the row's name instead of
// a dump of its bytes.
std::ostream& operator<<(std::ostream& out, const TCase& c) { return out << c.Name; }

// Runs one row. Limits and Encoding keep their default values, so the rows also rely on those
// defaults; the tests further down set them explicitly.
TCopybookResult Convert(const TCase& c) {
  TCopybookOptions options;
  options.FreeForm = true;
  options.LineEnd = "none";
  options.Redefines = c.Redefines;
  options.Record = c.Record;
  options.TextCode = c.TextCode;
  options.Format = c.Format;
  options.KanjiCode = c.KanjiCode;
  options.KanjiTarget = c.KanjiTarget;
  options.Filler = c.Filler;
  return ConvertCopybook(c.Source, options);
}

// Ends each message with a line feed, the last one too, so the expected text in the rows needs one
// after every line. No messages give an empty string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// ---------------------------------------------------------------------------------------------
// Copybooks that convert: each kind of item and clause, OCCURS, REDEFINES, SYNC, merging.

class Converts : public testing::TestWithParam<TCase> {};

// The messages are compared as one text, so an extra warning fails a row just as a missing one
// does. Rows leave the map's header out, and it is put back here.
TEST_P(Converts, GivesTheLinesMapAndMessages) {
  const TCase& c = GetParam();
  const TCopybookResult result = Convert(c);
  EXPECT_TRUE(result.Written);
  EXPECT_EQ(result.Instructions, c.Instructions);
  EXPECT_EQ(result.Map, std::string(MapHeader) + c.Map);
  EXPECT_EQ(Joined(result.Messages), c.Messages);
}

// Adjacent text fields share a conversion line, while each number keeps its own. Output widths
// come from the storage: 9(5) zoned gives 5 digits and a sign, 6 characters; S9(4) COMP fills 2
// bytes and gives a sign and 5 digits, also 6. In SyncTableOccurrencesRoundedUp an occurrence
// starts at 2, COMP-PAY moves from 3 to 5 to reach a 4-byte boundary, and the data ends at 15. Two
// more bytes round the occurrence from 14 up to 16, so the next starts at 18 and the record ends
// at 1 + 2 × 16 = 33.
const TCase ConvertCases[] = {
    {.Name = "TextKindsMergeIntoOneLine",
     .Source = "01 R.\n 05 A PIC X(3).\n 05 B PIC A(2).\n 05 C PIC ZZ9.99-.\n 05 D PIC XXBXX/X.\n"
               " 05 E PIC $$,$$9.99CR.\n",
     .Instructions = "length=30\n1,30,ebck,jis\n",
     .Map = "A,1,3,1,3,ebck,jis,\nB,4,5,4,5,ebck,jis,\nC,6,12,6,12,ebck,jis,\n"
            "D,13,19,13,19,ebck,jis,\nE,20,30,20,30,ebck,jis,\n",
     .Messages = "レコード長 30 バイト、変換行 1 行の変換指示データを作成しました。\n"},
    {.Name = "ZonedNumbers",
     .Source = "01 R.\n 05 A PIC 9(5).\n 05 B PIC S9(5)V99.\n 05 C PIC SV9(3).\n",
     .Instructions = "length=15\n1,5,uzon,string\n6,12,zon,string,2\n13,15,zon,string,3\n",
     .Map = "A,1,5,1,6,uzon,string,0\nB,6,12,7,15,zon,string,2\nC,13,15,16,20,zon,string,3\n",
     .Messages = "レコード長 15 バイト、変換行 3 行の変換指示データを作成しました。\n"},
    {.Name = "SeparateSignIsTextWithDecimalsInTheMap",
     .Source = "01 R.\n 05 A PIC X(2).\n 05 B PIC S9(3)V9 SIGN TRAILING SEPARATE CHARACTER.\n"
               " 05 C PIC S99 SIGN IS LEADING SEPARATE.\n 05 D PIC X.\n",
     .Instructions = "length=11\n1,11,ebck,jis\n",
     .Map = "A,1,2,1,2,ebck,jis,\nB,3,7,3,7,ebck,jis,1\nC,8,10,8,10,ebck,jis,0\nD,11,11,11,11,ebck,jis,\n",
     .Messages = "レコード長 11 バイト、変換行 1 行の変換指示データを作成しました。\n"},
    {.Name = "PackedNumbersUpTo38Digits",
     .Source = "01 R.\n 05 A PIC S9(7)V99 COMP-3.\n 05 B PIC 9(4) PACKED-DECIMAL.\n"
               " 05 C PIC S9(38) USAGE IS COMPUTATIONAL-3.\n",
     .Instructions = "length=28\n1,5,spac,string,2\n6,8,upac,string\n9,28,spac,string\n",
     .Map = "A,1,5,1,11,spac,string,2\nB,6,8,12,17,upac,string,0\nC,9,28,18,57,spac,string,0\n",
     .Messages = "レコード長 28 バイト、変換行 3 行の変換指示データを作成しました。\n"},
    {.Name = "BinaryWidthsAndSigns",
     .Source = "01 R.\n 05 A PIC S9(4) COMP.\n 05 B PIC S9(9) COMP-4.\n 05 C PIC S9(16)V99 BINARY.\n"
               " 05 D PIC 9(4) COMP-5.\n 05 E PIC 9(5)V9 COMPUTATIONAL.\n",
     .Instructions = "length=20\n1,2,bin,string\n3,6,bin,string\n7,14,bin,string,2\n"
                     "15,16,ubin,string\n17,20,ubin,string,1\n",
     .Map = "A,1,2,1,6,bin,string,0\nB,3,6,7,17,bin,string,0\nC,7,14,18,38,bin,string,2\n"
            "D,15,16,39,43,ubin,string,0\nE,17,20,44,54,ubin,string,1\n",
     .Messages = "レコード長 20 バイト、変換行 5 行の変換指示データを作成しました。\n"},
    {.Name = "DbcsFieldsMergeApartFromText",
     .Source = "01 R.\n 05 A PIC G(3).\n 05 B PIC N(2) USAGE NATIONAL.\n 05 C PIC G DISPLAY-1.\n"
               " 05 D PIC X.\n",
     .Instructions = "length=13\n1,12,jisk,sjis\n13,13,ebck,jis\n",
     .Map = "A,1,6,1,6,jisk,sjis,\nB,7,10,7,10,jisk,sjis,\nC,11,12,11,12,jisk,sjis,\n"
            "D,13,13,13,13,ebck,jis,\n",
     .Messages = "レコード長 13 バイト、変換行 2 行の変換指示データを作成しました。\n"},
    {.Name = "CodesFromTheOptions",
     .Source = "01 R.\n 05 A PIC G(3).\n 05 D PIC X.\n",
     .Instructions = "length=7\n1,6,euck,euc\n7,7,ebca,jis\n",
     .Map = "A,1,6,1,6,euck,euc,\nD,7,7,7,7,ebca,jis,\n",
     .Messages = "レコード長 7 バイト、変換行 2 行の変換指示データを作成しました。\n",
     .TextCode = "ebca",
     .KanjiCode = "euck",
     .KanjiTarget = "euc"},
    {.Name = "IbmHostKanjiAndMixedTextEachFieldOnItsOwnLine",
     .Source = "01 R.\n 05 A PIC G(2).\n 05 B PIC N.\n 05 C PIC X(5).\n 05 D PIC X(3).\n"
               " 05 E PIC S9(2) SIGN LEADING SEPARATE.\n",
     .Instructions = "length=17\n1,6,ibmk,euc\n7,11,ibm939,sjis\n12,14,ibm939,sjis\n15,17,ibm939,sjis\n",
     .Map = "A,1,4,1,4,ibmk,euc,\nB,5,6,5,6,ibmk,euc,\nC,7,11,7,11,ibm939,sjis,\n"
            "D,12,14,12,14,ibm939,sjis,\nE,15,17,15,17,ibm939,sjis,0\n",
     .Messages = "レコード長 17 バイト、変換行 4 行の変換指示データを作成しました。\n",
     .TextCode = "ibm939",
     .KanjiCode = "ibmk",
     .KanjiTarget = "euc"},
    {.Name = "FloatIndexAndPointerAreCopiedWithAWarning",
     .Source = "01 R.\n 05 A COMP-1.\n 05 B USAGE COMP-2.\n 05 C INDEX.\n 05 D POINTER.\n 05 E PIC X.\n",
     .Instructions = "length=21\n21,21,ebck,jis\n",
     .Map = "A,1,4,1,4,copy,,\nB,5,12,5,12,copy,,\nC,13,16,13,16,copy,,\nD,17,20,17,20,copy,,\n"
            "E,21,21,21,21,ebck,jis,\n",
     .Messages = "2行目: A（USAGE COMP-1）は変換せず、そのまま複写します。\n"
                 "3行目: B（USAGE COMP-2）は変換せず、そのまま複写します。\n"
                 "4行目: C（USAGE INDEX）は変換せず、そのまま複写します。\n"
                 "5行目: D（USAGE POINTER）は変換せず、そのまま複写します。\n"
                 "レコード長 21 バイト、変換行 1 行の変換指示データを作成しました。\n"},
    {.Name = "GroupUsageAndSignPassDown",
     .Source = "01 R.\n 05 G COMP-3.\n  10 A PIC S9(3).\n  10 B PIC S9(5).\n"
               " 05 H SIGN TRAILING SEPARATE.\n  10 C PIC S9(2).\n  10 D PIC 9(2).\n",
     .Instructions = "length=10\n1,2,spac,string\n3,5,spac,string\n6,8,ebck,jis\n9,10,uzon,string\n",
     .Map = "G.A,1,2,1,4,spac,string,0\nG.B,3,5,5,10,spac,string,0\nH.C,6,8,11,13,ebck,jis,0\n"
            "H.D,9,10,14,16,uzon,string,0\n",
     .Messages = "レコード長 10 バイト、変換行 4 行の変換指示データを作成しました。\n"},
    {.Name = "FillerIsTextAndLeftOutOfTheMap",
     .Source = "01 R.\n 05 A PIC X(2).\n 05 FILLER PIC X(3).\n 05 PIC X(1).\n 05 B PIC S9(3) COMP-3.\n"
               " 05 FILLER PIC S9(3) COMP-3.\n 05 C PIC X.\n 05 FILLER PIC G(2).\n",
     .Instructions = "length=15\n1,6,ebck,jis\n7,8,spac,string\n9,11,ebck,jis\n12,15,jisk,sjis\n",
     .Map = "A,1,2,1,2,ebck,jis,\nB,7,8,7,10,spac,string,0\nC,11,11,13,13,ebck,jis,\n",
     .Messages = "レコード長 15 バイト、変換行 4 行の変換指示データを作成しました。\n"},
    {.Name = "FillerCopiedOnRequest",
     .Source = "01 R.\n 05 A PIC X(2).\n 05 FILLER PIC X(3).\n 05 PIC X(1).\n 05 B PIC S9(3) COMP-3.\n"
               " 05 FILLER PIC S9(3) COMP-3.\n 05 C PIC X.\n",
     .Instructions = "length=11\n1,2,ebck,jis\n7,8,spac,string\n11,11,ebck,jis\n",
     .Map = "A,1,2,1,2,ebck,jis,\nB,7,8,7,10,spac,string,0\nC,11,11,13,13,ebck,jis,\n",
     .Messages = "レコード長 11 バイト、変換行 3 行の変換指示データを作成しました。\n",
     .Filler = "copy"},
    {.Name = "OccursNestedTwoDeep",
     .Source = "01 R.\n 05 ROW OCCURS 2 TIMES.\n  10 CELL PIC S9(3) COMP-3 OCCURS 3.\n  10 TAG PIC X.\n",
     .Instructions = "length=14\n1,2,spac,string\n3,4,spac,string\n5,6,spac,string\n7,7,ebck,jis\n"
                     "8,9,spac,string\n10,11,spac,string\n12,13,spac,string\n14,14,ebck,jis\n",
     .Map = "ROW(1).CELL(1),1,2,1,4,spac,string,0\nROW(1).CELL(2),3,4,5,8,spac,string,0\n"
            "ROW(1).CELL(3),5,6,9,12,spac,string,0\nROW(1).TAG,7,7,13,13,ebck,jis,\n"
            "ROW(2).CELL(1),8,9,14,17,spac,string,0\nROW(2).CELL(2),10,11,18,21,spac,string,0\n"
            "ROW(2).CELL(3),12,13,22,25,spac,string,0\nROW(2).TAG,14,14,26,26,ebck,jis,\n",
     .Messages = "レコード長 14 バイト、変換行 8 行の変換指示データを作成しました。\n"},
    {.Name = "OccursDependingTakesTheLargestCount",
     .Source = "01 R.\n 05 N PIC 9.\n 05 T OCCURS 1 TO 3 TIMES DEPENDING ON N PIC X(2).\n"
               " 05 U PIC X OCCURS 2 DEPENDING N.\n",
     .Instructions = "length=9\n1,1,uzon,string\n2,9,ebck,jis\n",
     .Map = "N,1,1,1,2,uzon,string,0\nT(1),2,3,3,4,ebck,jis,\nT(2),4,5,5,6,ebck,jis,\n"
            "T(3),6,7,7,8,ebck,jis,\nU(1),8,8,9,9,ebck,jis,\nU(2),9,9,10,10,ebck,jis,\n",
     .Messages = "3行目: T の OCCURS DEPENDING ON は最大の 3 回で配置します。qorv は最大の長さの固定長レコードとして変換します。\n"
                 "4行目: U の OCCURS DEPENDING ON は最大の 2 回で配置します。qorv は最大の長さの固定長レコードとして変換します。\n"
                 "レコード長 9 バイト、変換行 2 行の変換指示データを作成しました。\n"},
    {.Name = "OccursDependingInVariableRecordsHasNoWarning",
     .Source = "01 R.\n 05 N PIC 9.\n 05 T OCCURS 1 TO 3 TIMES DEPENDING ON N PIC X(2).\n",
     .Instructions = "length=7\nformat=rdw\n1,1,uzon,string\n2,7,ebck,jis\n",
     .Map = "N,1,1,1,2,uzon,string,0\nT(1),2,3,3,4,ebck,jis,\nT(2),4,5,5,6,ebck,jis,\n"
            "T(3),6,7,7,8,ebck,jis,\n",
     .Messages = "レコード長 7 バイト、変換行 2 行の変換指示データを作成しました。\n",
     .Format = "rdw"},
    {.Name = "RedefinesKeepsTheFirstDefinition",
     .Source = "01 R.\n 05 A PIC S9(5) COMP-3.\n 05 B REDEFINES A PIC X(3).\n 05 C REDEFINES A.\n"
               "  10 C1 PIC X.\n 05 D PIC X.\n",
     .Instructions = "length=4\n1,3,spac,string\n4,4,ebck,jis\n",
     .Map = "A,1,3,1,6,spac,string,0\nD,4,4,7,7,ebck,jis,\n",
     .Messages = "3行目: B は A を再定義しています。A を変換し、B は変換しません（--redefines B で切り替えられます）。\n"
                 "4行目: C は A を再定義しています。A を変換し、C は変換しません（--redefines C で切り替えられます）。\n"
                 "レコード長 4 バイト、変換行 2 行の変換指示データを作成しました。\n"},
    {.Name = "RedefinesPickedByName",
     .Source = "01 R.\n 05 A PIC S9(5) COMP-3.\n 05 B REDEFINES A PIC X(3).\n 05 C REDEFINES A.\n"
               "  10 C1 PIC X.\n 05 D PIC X.\n",
     .Instructions = "length=4\n1,1,ebck,jis\n4,4,ebck,jis\n",
     .Map = "C.C1,1,1,1,1,ebck,jis,\nD,4,4,4,4,ebck,jis,\n",
     .Messages = "4行目: --redefines の指定により C を変換し、A は変換しません。\n"
                 "レコード長 4 バイト、変換行 2 行の変換指示データを作成しました。\n",
     .Redefines = {"c"}},
    {.Name = "RedefinesOfARedefinitionRedefineTheOriginal",
     .Source = "01 R.\n 05 A PIC X(4).\n 05 B REDEFINES A PIC 9(4).\n 05 C REDEFINES B PIC S9(7) COMP-3.\n"
               " 05 D REDEFINES B PIC X(2).\n",
     .Instructions = "length=4\n1,4,ebck,jis\n",
     .Map = "A,1,4,1,4,ebck,jis,\n",
     .Messages = "3行目: B は A を再定義しています。A を変換し、B は変換しません（--redefines B で切り替えられます）。\n"
                 "4行目: C は A を再定義しています。A を変換し、C は変換しません（--redefines C で切り替えられます）。\n"
                 "5行目: D は A を再定義しています。A を変換し、D は変換しません（--redefines D で切り替えられます）。\n"
                 "レコード長 4 バイト、変換行 1 行の変換指示データを作成しました。\n"},
    {.Name = "RedefinesOfARedefinitionPickedByName",
     .Source = "01 R.\n 05 A PIC X(4).\n 05 B REDEFINES A PIC 9(4).\n 05 C REDEFINES B PIC S9(7) COMP-3.\n",
     .Instructions = "length=4\n1,4,spac,string\n",
     .Map = "C,1,4,1,8,spac,string,0\n",
     .Messages = "4行目: --redefines の指定により C を変換し、A は変換しません。\n"
                 "レコード長 4 バイト、変換行 1 行の変換指示データを作成しました。\n",
     .Redefines = {"C"}},
    {.Name = "RedefinesPickedByPath",
     .Source = "01 R.\n 05 G.\n  10 A PIC X(2).\n  10 B REDEFINES A PIC 9(2).\n"
               " 05 H.\n  10 A PIC X(2).\n  10 B REDEFINES A PIC 9(2).\n",
     .Instructions = "length=4\n1,2,uzon,string\n3,4,ebck,jis\n",
     .Map = "G.B,1,2,1,3,uzon,string,0\nH.A,3,4,4,5,ebck,jis,\n",
     .Messages = "4行目: --redefines の指定により B を変換し、A は変換しません。\n"
                 "7行目: B は A を再定義しています。A を変換し、B は変換しません（--redefines H.B で切り替えられます）。\n"
                 "レコード長 4 バイト、変換行 2 行の変換指示データを作成しました。\n",
     .Redefines = {"G.B"}},
    // The worked examples of IBM's language reference: slack bytes before synchronized binary
    // items, counted from the start of the record.
    {.Name = "SyncSlackBytesBeforeBinaryItems",
     .Source = "01 COMP-RECORD.\n 05 A-1 PIC X(5).\n 05 A-2 PIC X(3).\n 05 A-3 PIC X(3).\n"
               " 05 B-1 PIC S9999 USAGE COMP SYNCHRONIZED.\n 05 B-2 PIC S99999 USAGE COMP SYNCHRONIZED.\n"
               " 05 B-3 PIC S9999 USAGE COMP SYNCHRONIZED.\n",
     .Instructions = "length=22\n1,11,ebck,jis\n13,14,bin,string\n17,20,bin,string\n21,22,bin,string\n",
     .Map = "A-1,1,5,1,5,ebck,jis,\nA-2,6,8,6,8,ebck,jis,\nA-3,9,11,9,11,ebck,jis,\n"
            "B-1,13,14,13,18,bin,string,0\nB-2,17,20,21,31,bin,string,0\nB-3,21,22,32,37,bin,string,0\n",
     .Messages = "レコード長 22 バイト、変換行 4 行の変換指示データを作成しました。\n"},
    {.Name = "SyncSlackInsideAGroup",
     .Source = "01 FIELD-A.\n 05 FIELD-B PIC X(5).\n 05 FIELD-C.\n  10 FIELD-D PIC XX.\n"
               "  10 FIELD-E COMPUTATIONAL PIC S9(6) SYNC.\n",
     .Instructions = "length=12\n1,7,ebck,jis\n9,12,bin,string\n",
     .Map = "FIELD-B,1,5,1,5,ebck,jis,\nFIELD-C.FIELD-D,6,7,6,7,ebck,jis,\n"
            "FIELD-C.FIELD-E,9,12,9,19,bin,string,0\n",
     .Messages = "レコード長 12 バイト、変換行 2 行の変換指示データを作成しました。\n"},
    {.Name = "SyncTableOccurrencesRoundedUp",
     .Source = "01 WORK-RECORD.\n 05 WORK-CODE PIC X.\n 05 COMP-TABLE OCCURS 2 TIMES.\n"
               "  10 COMP-TYPE PIC X.\n  10 COMP-PAY PIC S9(4)V99 COMP SYNC.\n"
               "  10 COMP-HRS PIC S9(3) COMP SYNC.\n  10 COMP-NAME PIC X(5).\n",
     .Instructions = "length=33\n1,2,ebck,jis\n5,8,bin,string,2\n9,10,bin,string\n11,15,ebck,jis\n"
                     "18,18,ebck,jis\n21,24,bin,string,2\n25,26,bin,string\n27,31,ebck,jis\n",
     .Map = "WORK-CODE,1,1,1,1,ebck,jis,\nCOMP-TABLE(1).COMP-TYPE,2,2,2,2,ebck,jis,\n"
            "COMP-TABLE(1).COMP-PAY,5,8,5,16,bin,string,2\nCOMP-TABLE(1).COMP-HRS,9,10,17,22,bin,string,0\n"
            "COMP-TABLE(1).COMP-NAME,11,15,23,27,ebck,jis,\nCOMP-TABLE(2).COMP-TYPE,18,18,30,30,ebck,jis,\n"
            "COMP-TABLE(2).COMP-PAY,21,24,33,44,bin,string,2\nCOMP-TABLE(2).COMP-HRS,25,26,45,50,bin,string,0\n"
            "COMP-TABLE(2).COMP-NAME,27,31,51,55,ebck,jis,\n",
     .Messages = "レコード長 33 バイト、変換行 8 行の変換指示データを作成しました。\n"},
    {.Name = "SyncTableWhoseFirstItemIsAligned",
     .Source = "01 R.\n 05 A PIC X.\n 05 T OCCURS 2.\n  10 B PIC S9(9) COMP SYNC.\n  10 C PIC X.\n",
     .Instructions = "length=20\n1,1,ebck,jis\n5,8,bin,string\n9,9,ebck,jis\n13,16,bin,string\n17,17,ebck,jis\n",
     .Map = "A,1,1,1,1,ebck,jis,\nT(1).B,5,8,5,15,bin,string,0\nT(1).C,9,9,16,16,ebck,jis,\n"
            "T(2).B,13,16,20,30,bin,string,0\nT(2).C,17,17,31,31,ebck,jis,\n",
     .Messages = "レコード長 20 バイト、変換行 5 行の変換指示データを作成しました。\n"},
    {.Name = "SyncOnTheRecordAlignsOnlyBinaryAndFloat",
     .Source = "01 R SYNC.\n 05 A PIC X.\n 05 B PIC S9(4) COMP.\n 05 C PIC S9(3) COMP-3.\n 05 D COMP-2.\n",
     .Instructions = "length=16\n1,1,ebck,jis\n3,4,bin,string\n5,6,spac,string\n",
     .Map = "A,1,1,1,1,ebck,jis,\nB,3,4,3,8,bin,string,0\nC,5,6,9,12,spac,string,0\nD,9,16,15,22,copy,,\n",
     .Messages = "5行目: D（USAGE COMP-2）は変換せず、そのまま複写します。\n"
                 "レコード長 16 バイト、変換行 3 行の変換指示データを作成しました。\n"},
    {.Name = "EntriesWithoutARecordFormOne",
     .Source = "05 A PIC X(2).\n05 B PIC 9.\n",
     .Instructions = "length=3\n1,2,ebck,jis\n3,3,uzon,string\n",
     .Map = "A,1,2,1,2,ebck,jis,\nB,3,3,3,4,uzon,string,0\n",
     .Messages = "1行目: 01 レベルの項目がないため、先頭の項目をまとめて1件のレコードとみなします。\n"
                 "レコード長 3 バイト、変換行 2 行の変換指示データを作成しました。\n"},
    {.Name = "RecordChosenByName",
     .Source = "01 FIRST.\n 05 A PIC X.\n01 SECOND REDEFINES FIRST.\n 05 B PIC 9(3).\n"
               "77 COUNTER PIC 9(4) COMP.\n",
     .Instructions = "length=3\n1,3,uzon,string\n",
     .Map = "B,1,3,1,4,uzon,string,0\n",
     .Messages = "レコード長 3 バイト、変換行 1 行の変換指示データを作成しました。\n",
     .Record = "second"},
    {.Name = "ElementaryRecord",
     .Source = "01 LINE-TEXT PIC X(80).\n",
     .Instructions = "length=80\n1,80,ebck,jis\n",
     .Map = "LINE-TEXT,1,80,1,80,ebck,jis,\n",
     .Messages = "レコード長 80 バイト、変換行 1 行の変換指示データを作成しました。\n"},
    {.Name = "ClausesReadAndLeftOut",
     .Source = "IDENTIFICATION DIVISION.\nDATA DIVISION.\nWORKING-STORAGE SECTION.\nEJECT\n"
               "01 R.\n 05 A PIC X(3) VALUE 'A. B' JUST RIGHT.\n   88 A-YES VALUE 'YES' 'Y'.\n"
               " 05 B PIC 9(2) VALUE ZERO BLANK WHEN ZERO.\n"
               " 05 T OCCURS 2 ASCENDING KEY IS K INDEXED BY IX1 IX2.\n  10 K PIC X.\n"
               " 05 C PIC S9(3)V9 COMP-3 VALUE -1.5 SYNC.\n 66 ALIAS RENAMES A.\n"
               " 05 D PIC X(2) VALUE ALL '*' & \"-\" GLOBAL.\n SKIP2\n",
     .Instructions = "length=12\n1,3,ebck,jis\n4,5,uzon,string\n6,7,ebck,jis\n8,10,spac,string,1\n11,12,ebck,jis\n",
     .Map = "A,1,3,1,3,ebck,jis,\nB,4,5,4,6,uzon,string,0\nT(1).K,6,6,7,7,ebck,jis,\nT(2).K,7,7,8,8,ebck,jis,\n"
            "C,8,10,9,15,spac,string,1\nD,11,12,16,17,ebck,jis,\n",
     .Messages = "レコード長 12 バイト、変換行 5 行の変換指示データを作成しました。\n"},
};

// The lambda turns each row's Name into the last part of the test's name, as in
// Rows/Converts.GivesTheLinesMapAndMessages/ZonedNumbers. GoogleTest wants these unique within the
// suite and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Rows, Converts, testing::ValuesIn(ConvertCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------
// Copybooks that are refused: nothing is written, each fault has its message and its line.

class Refuses : public testing::TestWithParam<TCase> {};

// A refusal must hand back no partial result: Instructions and Map are empty even where some of
// the items were valid. The closing message is added here, so the rows list only the faults
// themselves.
TEST_P(Refuses, WithItsMessages) {
  const TCase& c = GetParam();
  const TCopybookResult result = Convert(c);
  EXPECT_FALSE(result.Written);
  EXPECT_EQ(result.Instructions, "");
  EXPECT_EQ(result.Map, "");
  EXPECT_EQ(Joined(result.Messages), std::string(c.Messages) + "変換指示データを作成できませんでした。\n");
}

// Reading goes on after a fault, so one copybook can give several messages: BadPictures has eight,
// in line order. Limits are tried just past the edge: 19 digits against 18 for binary items, and
// S9(20)V9(19) against 38, since digits on both sides of the point count, 20 + 19 = 39. In
// SyncSlackRightAfterATable, A and T fill 3 bytes, so C needs one slack byte to reach an even
// offset, and it could belong either to each occurrence of T or after the table. The layout is
// refused instead of guessed.
const TCase RefuseCases[] = {
    {.Name = "CopyStatement",
     .Source = "01 R.\n COPY OTHER.\n 05 A PIC X.\n",
     .Messages = "2行目: COPY 文には対応していません。取り込むコピーブックの内容をその位置に書いてください。\n"},
    {.Name = "ReplaceStatement",
     .Source = "REPLACE ==A== BY ==B==.\n01 R.\n 05 A PIC X.\n",
     .Messages = "1行目: REPLACE 文には対応していません。\n"},
    {.Name = "PictureScaling",
     .Source = "01 R.\n 05 A PIC 9(3)PP.\n",
     .Messages = "2行目: PICTURE の P（位取り）には対応していません。\n"},
    {.Name = "BadPictures",
     .Source = "01 R.\n 05 A PIC X(0).\n 05 B PIC S9X.\n 05 C PIC 99S.\n 05 D PIC 9(3.\n 05 E PIC NX.\n"
               " 05 F PIC SV.\n 05 G PIC 9V9V9.\n 05 H PIC CR(2).\n",
     .Messages = "2行目: PICTURE 文字列「X(0)」が正しくありません。\n"
                 "3行目: PICTURE 文字列「S9X」が正しくありません。\n"
                 "4行目: PICTURE 文字列「99S」が正しくありません。\n"
                 "5行目: PICTURE 文字列「9(3」が正しくありません。\n"
                 "6行目: PICTURE 文字列「NX」が正しくありません。\n"
                 "7行目: PICTURE 文字列「SV」が正しくありません。\n"
                 "8行目: PICTURE 文字列「9V9V9」が正しくありません。\n"
                 "9行目: PICTURE 文字列「CR(2)」が正しくありません。\n"},
    {.Name = "SignLeadingOverpunched",
     .Source = "01 R.\n 05 A PIC S9(3) SIGN LEADING.\n",
     .Messages = "2行目: A の SIGN LEADING（符号を先頭桁に重ねる形式）には対応していません。\n"},
    {.Name = "SignWhereNoSignCanBe",
     .Source = "01 R.\n 05 A PIC 9(3) SIGN TRAILING SEPARATE.\n 05 B PIC S9(3) COMP-3 LEADING.\n",
     .Messages = "2行目: A に SIGN 句がありますが、SIGN 句は S のある DISPLAY の数字項目にだけ指定できます。\n"
                 "3行目: B に SIGN 句がありますが、SIGN 句は S のある DISPLAY の数字項目にだけ指定できます。\n"},
    {.Name = "TooManyDigits",
     .Source = "01 R.\n 05 A PIC S9(19) COMP.\n 05 B PIC 9(39).\n 05 C PIC S9(20)V9(19) COMP-3.\n",
     .Messages = "2行目: バイナリ項目 A の桁数 19 が18桁を超えています。\n"
                 "3行目: B の桁数 39 が38桁を超えています。\n"
                 "4行目: C の桁数 39 が38桁を超えています。\n"},
    {.Name = "RedefiningItemLarger",
     .Source = "01 R.\n 05 A PIC X(2).\n 05 B REDEFINES A PIC X(3).\n",
     .Messages = "3行目: B（3バイト）が、再定義する A（2バイト）より長くなっています。\n"},
    {.Name = "RedefinesNotTheItemBefore",
     .Source = "01 R.\n 05 A PIC X.\n 05 B PIC X.\n 05 C REDEFINES A PIC X.\n",
     .Messages = "4行目: C が再定義する A は、直前にある同じレベルの項目ではありません。\n"},
    {.Name = "PictureMissingOrMisplaced",
     .Source = "01 R.\n 05 A.\n 05 G PIC X(2).\n  10 B PIC X.\n",
     .Messages = "2行目: A に PICTURE 句がありません。\n3行目: 集団項目 G に PICTURE 句があります。\n"},
    {.Name = "UsageThatThePictureDoesNotFit",
     .Source = "01 R.\n 05 A PIC X(3) COMP-3.\n 05 B PIC X COMP-1.\n 05 C PIC 9 NATIONAL.\n"
               " 05 D PIC X(2) BINARY.\n",
     .Messages = "2行目: A の PICTURE は USAGE COMP-3 に使えません。\n"
                 "3行目: B の PICTURE は USAGE COMP-1 に使えません。\n"
                 "4行目: C の PICTURE は USAGE NATIONAL に使えません。\n"
                 "5行目: D の PICTURE は USAGE BINARY に使えません。\n"},
    {.Name = "UsageAgainstTheGroup",
     .Source = "01 R.\n 05 G COMP-3.\n  10 A PIC 9 COMP.\n",
     .Messages = "3行目: A の USAGE が上位の集団項目の USAGE と異なります。\n"},
    {.Name = "OccursFaults",
     .Source = "01 R.\n 05 A PIC X OCCURS 0.\n 05 B PIC X OCCURS 5 TO 2 DEPENDING ON N.\n"
               " 05 C PIC X OCCURS 1 TO 3.\n",
     .Messages = "2行目: OCCURS の回数が正しくありません。\n3行目: OCCURS の回数が正しくありません。\n"
                 "4行目: OCCURS DEPENDING ON 句の指定が不完全です。\n"},
    {.Name = "OccursOnTheRecord",
     .Source = "01 R OCCURS 2.\n 05 A PIC X.\n",
     .Messages = "1行目: R は 01 レベルの項目なので OCCURS 句を指定できません。\n"},
    {.Name = "SyncOnAGroupBelowTheRecord",
     .Source = "01 R.\n 05 G SYNC.\n  10 A PIC S9(4) COMP.\n",
     .Messages = "2行目: SYNCHRONIZED 句は 01 レベル以外の集団項目 G には指定できません。\n"},
    {.Name = "SyncSlackRightAfterATable",
     .Source = "01 R.\n 05 A PIC X.\n 05 T OCCURS 2.\n  10 B PIC X.\n 05 C PIC S9(4) COMP SYNC.\n",
     .Messages = "5行目: C の前に境界合わせの埋め草が入りますが、直前の表（OCCURS のある集団項目）の各回に入るのかが決まらないため、配置できません。\n"},
    {.Name = "SyncSlackAtTheStartOfARedefinition",
     .Source = "01 R.\n 05 A PIC X.\n 05 B PIC X(4).\n 05 C REDEFINES B PIC S9(9) COMP SYNC.\n",
     .Messages = "4行目: 再定義する項目 C の先頭に境界合わせの埋め草が必要になり、配置が決まりません。\n"},
    {.Name = "LevelNumbersOutOfRange",
     .Source = "01 R.\n 05 A PIC X.\n 50 C PIC X.\n 005 D PIC X.\n",
     .Messages = "3行目: レベル番号 50 は使えません（01～49、66、77、88）。\n"
                 "4行目: レベル番号 005 は使えません（01～49、66、77、88）。\n"},
    {.Name = "LevelNumberBetweenTheLevelsAbove",
     .Source = "01 R.\n 05 G.\n  10 A PIC X.\n  07 B PIC X.\n",
     .Messages = "4行目: レベル番号 7 が上位の項目の構成と合いません。\n"},
    {.Name = "WordsThatMakeNoEntry",
     .Source = "HELLO WORLD.\n01 R.\n 05 A PIC X FOO.\n 05 B PIC X\n 05 C PIC X PIC X.\n"
               " 05 D USAGE IS FOO.\n 05 E 'LITERAL'.\n",
     .Messages = "1行目: 「HELLO」はデータ記述項の始まりではありません。\n"
                 "3行目: 「FOO」は解釈できない語です。\n"
                 "4行目: データ記述項が終止符（.）で終わっていません。\n"
                 "5行目: PICTURE 句が2回指定されています。\n"
                 "6行目: USAGE 句の指定が不完全です。\n"
                 "7行目: 「'LITERAL'」は解釈できない語です。\n"},
    {.Name = "LiteralNotClosed",
     .Source = "01 R.\n 05 A PIC X VALUE 'ABC.\n",
     .Messages = "2行目: 文字定数が閉じていません。\n"},
    {.Name = "NoRecord",
     .Source = "77 A PIC X.\n",
     .Messages = "コピーブックにレコード（01 レベルの項目）がありません。\n"},
    {.Name = "ItemsAfterA77Item",
     .Source = "01 R.\n 05 A PIC X.\n77 X PIC X.\n 05 B PIC X.\n",
     .Messages = "4行目: この項目を含む 01 レベルの項目がありません。\n"},
    {.Name = "RecordNotFound",
     .Source = "01 R.\n 05 A PIC X.\n",
     .Messages = "--record に指定された 01 レベルの項目 NOPE がありません。\n",
     .Record = "NOPE"},
    {.Name = "RedefinesOptionMatchesNothing",
     .Source = "01 R.\n 05 A PIC X.\n 05 B REDEFINES A PIC X.\n",
     .Messages = "--redefines に指定された A は、レコードの中の REDEFINES 句のある項目にありません。\n",
     .Redefines = {"A"}},
    {.Name = "RedefinesOptionPicksTwoOfOneChain",
     .Source = "01 R.\n 05 A PIC X.\n 05 B REDEFINES A PIC X.\n 05 C REDEFINES A PIC X.\n",
     .Messages = "--redefines に、同じ項目を再定義する B と C が指定されています。\n",
     .Redefines = {"B", "C"}},
    {.Name = "OptionValues",
     .Source = "01 R.\n 05 A PIC X.\n",
     .Messages = "オプション --text の値「jis」は使えません。\n"
                 "オプション --kanji の値「sjis」は使えません。\n"
                 "オプション --kanji-to の値「jisk」は使えません。\n",
     .TextCode = "jis",
     .KanjiCode = "sjis",
     .KanjiTarget = "jisk"},
};

// The prefix Rows can be used again because the suite's name is part of the full test name.
INSTANTIATE_TEST_SUITE_P(Rows, Refuses, testing::ValuesIn(RefuseCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------
// The limits of the instruction file: 99 conversion lines and 5,000 bytes, and with the
// "limits=host" line that qorv-copybook writes first where a layout needs it, 9,999 and 32,760.
// --limits spec refuses what needs the line.

std::string NumberFields(int count) {
  // PIC 9 is one zoned byte, and numbers are never merged into a shared line. The count is
  // therefore both the record length and the number of conversion lines: 99 fields give 99 bytes
  // and 99 lines.
  std::string source = "01 R.\n";
  for (int i = 1; i <= count; ++i) source += " 05 F" + std::to_string(i) + " PIC 9.\n";
  return source;
}

using TMessages = std::vector<std::string>;

// The tests pass "spec", which holds to the 99 lines and 5,000 bytes, or "host", which allows more
// with the extra first line. One test passes an unknown value on purpose.
TCopybookOptions LimitOptions(const char* limits) {
  TCopybookOptions options;
  options.FreeForm = true;
  options.LineEnd = "none";
  options.Limits = limits;
  return options;
}

TEST(CopybookLimits, SpecLimitsWriteNinetyNineLinesAndRefuseAHundred) {
  const TCopybookResult accepted = ConvertCopybook(NumberFields(99), LimitOptions("spec"));
  EXPECT_TRUE(accepted.Written);
  EXPECT_EQ(accepted.Messages.back(), "レコード長 99 バイト、変換行 99 行の変換指示データを作成しました。");
  // The last field must still have its line. The leading line feed ties the match to the start of
  // a line, so the tail of a longer number cannot satisfy it.
  EXPECT_NE(accepted.Instructions.find("\n99,99,uzon,string\n"), std::string::npos);

  // 100 bytes are far below 5,000, so this copybook breaks only the limit on lines.
  const TCopybookResult refused = ConvertCopybook(NumberFields(100), LimitOptions("spec"));
  EXPECT_FALSE(refused.Written);
  EXPECT_EQ(Joined(refused.Messages),
            "変換行が 100 行になり、99行を超えています。\n変換指示データを作成できませんでした。\n");
}

TEST(CopybookLimits, SpecLimitsWriteFiveThousandBytesAndRefuseOneMore) {
  const TCopybookResult accepted =
      ConvertCopybook("01 R.\n 05 A PIC X(4999).\n 05 B PIC X.\n", LimitOptions("spec"));
  // The two text items merge, so one line covers 1 to 5000, and the record sits exactly on the
  // limit.
  EXPECT_EQ(accepted.Instructions, "length=5000\n1,5000,ebck,jis\n");

  // OCCURS 2 adds a single byte to the accepted layout: 4999 + 2 = 5001.
  const TCopybookResult refused =
      ConvertCopybook("01 R.\n 05 A PIC X(4999).\n 05 B PIC X OCCURS 2.\n", LimitOptions("spec"));
  EXPECT_FALSE(refused.Written);
  EXPECT_EQ(Joined(refused.Messages),
            "レコード長 5001 バイトが5000バイトを超えています。\n変換指示データを作成できませんでした。\n");

  // Sizes far beyond any record are counted without overflow and refused the same way.
  const TCopybookResult huge = ConvertCopybook(
      "01 R.\n 05 A OCCURS 999999999.\n  10 B OCCURS 999999999.\n   15 C PIC X(999999999).\n",
      LimitOptions("spec"));
  EXPECT_FALSE(huge.Written);
  // Three factors of 999,999,999 make about 10 to the power of 27, far past the 9.2 × 10^18 that a
  // signed 64-bit integer can hold. The message therefore says only that the limit is exceeded,
  // without the byte count that the 5001 case shows.
  EXPECT_EQ(huge.Messages.front(), "レコード長が5000バイトを超えています。");
}

// One row for the host limits. Source is a std::string, unlike in TCase, because many rows build
// theirs with NumberFields.
struct THostLimitCase {
  const char* Name;
  std::string Source;
  // A prefix is enough here, since the rows with many fields would need thousands of lines. It
  // also decides whether Written is expected.
  const char* Start;     // how the instruction file begins; "" when refused
  TMessages Messages;    // every line, the closing one included
};

std::ostream& operator<<(std::ostream& out, const THostLimitCase& c) { return out << c.Name; }

class HostLimits : public testing::TestWithParam<THostLimitCase> {};

// The limits=host line has to appear exactly when a layout goes past 99 lines or 5,000 bytes, and
// then as the very first line.
TEST_P(HostLimits, WriteTheLineFirstWhereNeeded) {
  const THostLimitCase& c = GetParam();
  const TCopybookResult result = ConvertCopybook(c.Source, LimitOptions("host"));
  EXPECT_EQ(result.Messages, c.Messages);
  // An empty Start marks a row that must be refused, so no separate flag is needed.
  EXPECT_EQ(result.Written, *c.Start != '\0');
  // substr cuts at the end of a shorter text without throwing. For a refused row this compares two
  // empty strings and proves nothing; the check of Written above does the work there.
  EXPECT_EQ(result.Instructions.substr(0, std::string(c.Start).size()), c.Start);
  // Where the line is not expected at the start, it must not turn up further down either. This
  // covers refused rows as well, whose instructions have to be free of it.
  if (std::string(c.Start).rfind("limits", 0) != 0)
    EXPECT_EQ(result.Instructions.find("limits"), std::string::npos);
}

// Common tail of the note that limits=host was written; each row puts its reason in front. It is
// built at run time, so it must stay above HostLimitCases: objects in one file are initialized in
// the order they are defined.
const std::string HostNote = "ため、変換指示データの先頭に limits=host の行を書きました"
                             "（99行・5000バイトまでの変換指示データだけを作るには --limits spec を指定します）。";

// The rows stand in pairs on both sides of an edge: 99 and 100 lines, 5,000 and 5,001 bytes,
// 32,760 and 32,761 bytes, 9,999 and 10,000 lines. LongRecordAndManyLines crosses both lower
// limits at once, with 150 + 6000 = 6150 bytes and 150 + 1 = 151 lines, and its note gives both
// reasons in one sentence. PastTheHostLines has only 10,000 bytes, so it is the number of lines
// that gets it refused.
const THostLimitCase HostLimitCases[] = {
    {"NinetyNineLines", NumberFields(99), "length=99\n1,1,uzon,string\n",
     {"レコード長 99 バイト、変換行 99 行の変換指示データを作成しました。"}},
    {"AHundredLines", NumberFields(100), "limits=host\nlength=100\n1,1,uzon,string\n",
     {"変換行が 100 行で99行を超える" + HostNote,
      "レコード長 100 バイト、変換行 100 行の変換指示データを作成しました。"}},
    {"FiveThousandBytes", "01 R.\n 05 A PIC X(5000).\n", "length=5000\n1,5000,ebck,jis\n",
     {"レコード長 5000 バイト、変換行 1 行の変換指示データを作成しました。"}},
    {"FiveThousandAndOneBytes", "01 R.\n 05 A PIC X(5001).\n", "limits=host\nlength=5001\n1,5001,ebck,jis\n",
     {"レコード長 5001 バイトが5000バイトを超える" + HostNote,
      "レコード長 5001 バイト、変換行 1 行の変換指示データを作成しました。"}},
    {"LongRecordAndManyLines", NumberFields(150) + " 05 T PIC X(6000).\n", "limits=host\nlength=6150\n",
     {"レコード長 6150 バイトが5000バイトを超えるうえ、変換行が 151 行で99行を超える" + HostNote,
      "レコード長 6150 バイト、変換行 151 行の変換指示データを作成しました。"}},
    {"HostLength", "01 R.\n 05 A PIC X(32759).\n 05 B PIC 9.\n",
     "limits=host\nlength=32760\n1,32759,ebck,jis\n32760,32760,uzon,string\n",
     {"レコード長 32760 バイトが5000バイトを超える" + HostNote,
      "レコード長 32760 バイト、変換行 2 行の変換指示データを作成しました。"}},
    {"PastTheHostLength", "01 R.\n 05 A PIC X(32760).\n 05 B PIC 9.\n", "",
     {"レコード長 32761 バイトが32760バイトを超えています。", "変換指示データを作成できませんでした。"}},
    {"FarPastTheHostLength", "01 R.\n 05 A OCCURS 999999999.\n  10 B PIC X(999999999).\n", "",
     {"レコード長が32760バイトを超えています。", "変換指示データを作成できませんでした。"}},
    {"HostLines", NumberFields(9999), "limits=host\nlength=9999\n",
     {"レコード長 9999 バイトが5000バイトを超えるうえ、変換行が 9999 行で99行を超える" + HostNote,
      "レコード長 9999 バイト、変換行 9999 行の変換指示データを作成しました。"}},
    {"PastTheHostLines", NumberFields(10000), "",
     {"変換行が 10000 行になり、9999行を超えています。", "変換指示データを作成できませんでした。"}},
};

// ValuesIn copies the table, and NumberFields has built the sources of the large rows before any
// test runs.
INSTANTIATE_TEST_SUITE_P(Rows, HostLimits, testing::ValuesIn(HostLimitCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CopybookLimits, UnknownLimitsValueIsRefused) {
  // Three one-byte fields fit within either set of limits, so the refusal can come only from the
  // option's value. An unknown word is not quietly read as "spec" or "host".
  const TCopybookResult result = ConvertCopybook(NumberFields(3), LimitOptions("mainframe"));
  EXPECT_FALSE(result.Written);
  EXPECT_EQ(Joined(result.Messages),
            "オプション --limits の値「mainframe」は使えません。\n変換指示データを作成できませんでした。\n");
}

// ---------------------------------------------------------------------------------------------
// Fixed form: sequence numbers in columns 1 to 6, the indicator in column 7, code in 8 to 72.

// One fixed-form line: a sequence number, the indicator and the code, padded to column 72 and
// followed by an identification field that must be ignored.
std::string FixedLine(char indicator, const std::string& code) {
  // The six digits fill columns 1 to 6. For "01  REC." the code takes columns 8 to 15, and 57
  // blanks bring the line to column 72.
  std::string line = "000100";
  line += indicator;
  line += code;
  // The test comes first because the subtraction is unsigned: for a line longer than 72 it would
  // wrap to a huge count. Longer code is not cut, it only pushes the identification field further
  // right.
  if (line.size() < 72) line.append(72 - line.size(), ' ');
  // The eight characters fill columns 73 to 80 when the code has not run past column 72.
  return line + "IGNORED1\n";
}

// FreeForm is left at its default, which is fixed form, so these tests also pin that default.
TCopybookResult ConvertFixed(const std::string& source) {
  TCopybookOptions options;
  options.LineEnd = "none";
  return ConvertCopybook(source, options);
}

// The same record as in several tests below, each time written in another way. The length is 4
// bytes of NAME and 3 packed bytes of AMOUNT.
constexpr const char* RecInstructions = "length=7\n1,4,ebck,jis\n5,7,spac,string,1\n";
constexpr const char* RecMap =
    "field,input_start,input_end,output_start,output_end,code,target,decimals\n"
    "NAME,1,4,1,4,ebck,jis,\nAMOUNT,5,7,5,11,spac,string,1\n";

TEST(CopybookFixedForm, SequenceAndIdentificationAreIgnored) {
  // If the sequence number or IGNORED1 were read as code, it would be a word that fits no entry,
  // and the copybook would be refused.
  const std::string source = FixedLine(' ', "01  REC.") + FixedLine(' ', "    05  NAME    PIC X(4).") +
                             FixedLine(' ', "    05  AMOUNT  PIC S9(3)V9 COMP-3.");
  const TCopybookResult result = ConvertFixed(source);
  EXPECT_EQ(result.Instructions, RecInstructions);
  EXPECT_EQ(result.Map, RecMap);
}

TEST(CopybookFixedForm, CommentDebuggingAndContinuationLines) {
  // Every line has a trap. A debugging line read as code would add 100 bytes to the record. The
  // periods and the *> inside the literal must neither end the entry nor start a comment, while
  // the *> after COMP-3 does start one. CO and MP-3 must join into COMP-3 across the padding at
  // the end of the first line; a lost usage would make AMOUNT a zoned field of 4 bytes.
  const std::string source =
      FixedLine('*', " A COMMENT WITH 05 X PIC X(100).") + FixedLine('/', " A NEW PAGE") +
      FixedLine(' ', "01  REC.") + FixedLine('D', "    05  DEBUG   PIC X(100).") +
      FixedLine('d', "    05  DEBUG   PIC X(100).") +
      FixedLine(' ', "    05  NAME    PIC X(4)   VALUE 'A. B *> C") + FixedLine('-', "        'D. E'.") +
      FixedLine(' ', "    05  AMOUNT  PIC S9(3)V9 CO") + FixedLine('-', "        MP-3.   *> packed");
  const TCopybookResult result = ConvertFixed(source);
  // The message is compared as well, to show that the skipped lines and the continuations raise no
  // warning.
  EXPECT_EQ(Joined(result.Messages), "レコード長 7 バイト、変換行 2 行の変換指示データを作成しました。\n");
  EXPECT_EQ(result.Instructions, RecInstructions);
  EXPECT_EQ(result.Map, RecMap);
}

TEST(CopybookFixedForm, TabsLowerCaseCarriageReturnsAndByteOrderMark) {
  // The byte order mark must not count as columns or as text. A tab, whether it opens the line or
  // follows the six-digit sequence number, has to lead past the indicator column into the code.
  // The carriage returns at the line ends must not become part of a word.
  const std::string source =
      "\xEF\xBB\xBF\t01 rec.\r\n\t    05 NAME\tpic x(4).\r\n000200\t05 AMOUNT pic s9(3)v9 comp-3.\r\n";
  const TCopybookResult result = ConvertFixed(source);
  EXPECT_EQ(result.Instructions, RecInstructions);
  EXPECT_EQ(result.Map, RecMap);
}

TEST(CopybookFixedForm, CodeBeyondColumn72IsIgnored) {
  // COMP-3 stands in columns 73 to 79: the item is read as a zoned number of four digits.
  std::string amount = "000300     05  AMOUNT  PIC S9(3)V9";
  // Blanks fill the line to column 72, so COMP-3 and its period start exactly at column 73. Since
  // that period is ignored too, the next line supplies the one that ends the entry.
  amount.append(72 - amount.size(), ' ');
  const std::string source = FixedLine(' ', "01  REC.") + FixedLine(' ', "    05  NAME    PIC X(4).") +
                             amount + "COMP-3.\n" + FixedLine(' ', "    .");
  const TCopybookResult result = ConvertFixed(source);
  // As a zoned number S9(3)V9 takes one byte for each digit, so AMOUNT is 5 to 8 and the record 8
  // bytes, where the packed form ends at 7.
  EXPECT_EQ(result.Instructions, "length=8\n1,4,ebck,jis\n5,8,zon,string,1\n");
}

TEST(CopybookFixedForm, FaultsOfTheSourceForm) {
  const std::string rec = FixedLine(' ', "01  REC.");
  // The second case reports the line where the literal opens, not the one where its end was
  // expected. The third case reports the continuation line instead. Its last item, PIC X(100000),
  // is beyond every record limit, yet no message about the length may follow, because a source
  // that could not be read properly gives no layout to measure.
  const struct {
    const char* Name;
    std::string Source;
    const char* Messages;
  } cases[] = {
      {"IndicatorOfNoMeaning", rec + FixedLine('X', "    05  NAME PIC X(4)."),
       "2行目: 7桁目の「X」は標識ではありません。固定形式でないコピーブックには --free を指定してください。\n"},
      {"LiteralOpenAtTheNextLine", rec + FixedLine(' ', "    05  A PIC X VALUE 'OPEN") + FixedLine(' ', "    ."),
       "2行目: 文字定数が閉じていません。\n"},
      {"ContinuedLiteralWithoutItsQuote",
       rec + FixedLine(' ', "    05  A PIC X VALUE 'OPEN") + FixedLine('-', "    CLOSE'.") +
           FixedLine(' ', "    05  B PIC X(100000)."),
       "3行目: 継続行の文字定数が引用符で始まっていません。\n"},
  };
  for (const auto& c : cases) {
    // The cases share one test body, so the trace is what tells in a failure which of them went
    // wrong.
    SCOPED_TRACE(c.Name);
    const TCopybookResult result = ConvertFixed(c.Source);
    EXPECT_FALSE(result.Written);
    EXPECT_EQ(Joined(result.Messages), std::string(c.Messages) + "変換指示データを作成できませんでした。\n");
  }
}

// ---------------------------------------------------------------------------------------------
// Encodings: a copybook kept on a PC in UTF-8 (columns count characters) or Shift_JIS (bytes).

// A fixed-form line whose code fills columns 8 to 72 exactly, `columns` being the columns the
// code takes in its encoding; an identification field follows, which must be ignored.
std::string FixedColumns(const std::string& code, std::size_t columns) {
  // Columns 8 to 72 are 65 in number. The caller passes the width because size() would count
  // bytes, which is wrong for UTF-8: the line for 金額 takes 31 columns there and 33 in Shift_JIS,
  // where each kanji is two bytes. A width above 65 would wrap the unsigned subtraction.
  return "000100 " + code + std::string(65 - columns, ' ') + "IDENTIFY\n";
}

// With Auto the reader has to work out the encoding from the text itself. Passing Utf8 or ShiftJis
// settles it in advance.
TCopybookResult ConvertEncoded(const std::string& source, TSourceEncoding encoding = TSourceEncoding::Auto) {
  TCopybookOptions options;
  options.LineEnd = "none";
  options.Encoding = encoding;
  return ConvertCopybook(source, options);
}

// The same copybook in both encodings: a literal whose closing quote stands in column 72 (past
// byte 72 in UTF-8), and data names in Japanese, which reach the map and messages in UTF-8.
const std::string Utf8Copybook =
    FixedColumns("01  REC.", 8) +
    FixedColumns("    05  顧客名  PIC X(16) VALUE '日本語のタイトル日本語のタイトル日本語のタイトル日本語のタイトル。'.",
                 65) +
    FixedColumns("    05  金額    PIC S9(5) COMP-3.", 31) +
    FixedColumns("    05  ｶﾅ      PIC X(2) COMP-3.", 32);
// The literal differs from the UTF-8 one in text and length, which is harmless because VALUE never
// reaches the instructions or the map. What matters is that both lines fill all 65 code columns.
// Half-width kana take one byte each in Shift_JIS, so the last line has the same width, 32, in
// both encodings.
const std::string ShiftJisCopybook =
    FixedColumns("01  REC.", 8) +
    FixedColumns("    05  \x8C\xDA\x8B\x71\x96\xBC  PIC X(16) VALUE '"
                 "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x5E\x83\x43\x83\x67\x83\x8B"
                 "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x83\x5E\x83\x43\x83\x67'.",
                 65) +
    FixedColumns("    05  \x8B\xE0\x8A\x7A    PIC S9(5) COMP-3.", 33) +
    FixedColumns("    05  \xB6\xC5      PIC X(2) COMP-3.", 32);

TEST(CopybookEncodings, Utf8AndShiftJisGiveTheSameLayoutNamesAndMessages) {
  const TCopybookResult utf8 = ConvertEncoded(Utf8Copybook);
  const TCopybookResult shiftJis = ConvertEncoded(ShiftJisCopybook);
  // The last item is faulty on purpose: COMP-3 does not fit PIC X, and the message this raises has
  // to carry a Japanese name in UTF-8 from either source.
  EXPECT_EQ(Joined(utf8.Messages),
            "4行目: ｶﾅ の PICTURE は USAGE COMP-3 に使えません。\n"
            "変換指示データを作成できませんでした。\n");
  EXPECT_EQ(Joined(shiftJis.Messages), Joined(utf8.Messages));

  // Without the faulty last item both are written, with the same names.
  const std::size_t lastLine = Utf8Copybook.rfind("000100");
  const TCopybookResult written = ConvertEncoded(Utf8Copybook.substr(0, lastLine));
  EXPECT_TRUE(written.Written) << Joined(written.Messages);
  // 16 bytes of text and 3 packed bytes for five digits and a sign make 19.
  EXPECT_EQ(written.Instructions, "length=19\n1,16,ebck,jis\n17,19,spac,string\n");
  EXPECT_EQ(written.Map, std::string(MapHeader) + "顧客名,1,16,1,16,ebck,jis,\n金額,17,19,17,22,spac,string,0\n");
  const TCopybookResult sjisWritten = ConvertEncoded(ShiftJisCopybook.substr(0, ShiftJisCopybook.rfind("000100")));
  // Comparing with the UTF-8 result shows that the names were converted and not passed through as
  // Shift_JIS bytes.
  EXPECT_EQ(sjisWritten.Instructions, written.Instructions);
  EXPECT_EQ(sjisWritten.Map, written.Map);
}

TEST(CopybookEncodings, TheOptionOverridesDetection) {
  // The faulty last item is cut off here too, so that only the choice of encoding decides between
  // success and failure.
  const std::string copybook = Utf8Copybook.substr(0, Utf8Copybook.rfind("000100"));
  // Read as Shift_JIS, the UTF-8 line is 72 characters but 134 bytes: the literal's quote falls
  // past column 72.
  const TCopybookResult asShiftJis = ConvertEncoded(copybook, TSourceEncoding::ShiftJis);
  EXPECT_FALSE(asShiftJis.Written);
  // Only this message is searched for, since a copybook read in the wrong encoding may raise
  // others that are of no interest here.
  EXPECT_NE(Joined(asShiftJis.Messages).find("2行目: 文字定数が閉じていません。"), std::string::npos);
  // The same text converts once the right encoding is named, so the failure above comes from the
  // option and not from the copybook.
  EXPECT_TRUE(ConvertEncoded(copybook, TSourceEncoding::Utf8).Written);
}

TEST(CopybookEncodings, AFullWidthIndicatorIsShownWhole) {
  // In UTF-8 this character is three bytes but fills only column 7. The message must quote all of
  // it, as the first byte alone would not be valid text.
  const TCopybookResult result = ConvertEncoded(FixedColumns("01  REC.", 8) + "000200全   05 A PIC X.\n");
  EXPECT_EQ(Joined(result.Messages),
            "2行目: 7桁目の「全」は標識ではありません。固定形式でないコピーブックには --free を指定してください。\n"
            "変換指示データを作成できませんでした。\n");
}

}  // namespace
}  // namespace qorv::copybook
