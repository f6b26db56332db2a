// SPDX-License-Identifier: Apache-2.0
// Every text qorv-copybook shows its user, in one place, as whole UTF-8 sentences. Texts that name
// an item, a word or a number are built by the small functions below.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Limits.h"

namespace qorv::copybook {

// Holds the user's messages in Japanese. Fixed sentences are string_view constants and the others
// are inline functions that build a std::string, so several sources can include the header. The
// texts carry no line number of their own: TDiagnostics puts LinePrefix in front when a message
// belongs to a copybook line. The assertion guards the sentences that spell a limit as digits,
// such as the 99 and 5000 in MsgHostLimitsWritten.
static_assert(MaxEntries == 99 && HostMaxEntries == 9999 && MaxRecordLength == 5000 &&
                  HostMaxRecordLength == 32760,
              "the messages quote the limits: a new limit needs new texts");

inline std::string LinePrefix(int line) { return std::to_string(line) + "行目: "; }

// The brackets show where the user's own text begins and ends, which matters for an empty one: it
// appears as 「」. The copy to std::string is needed because operator+ takes no string_view in
// C++17.
inline std::string Quoted(std::string_view text) { return "「" + std::string(text) + "」"; }

// Source form.
inline std::string MsgBadIndicator(std::string_view c) {
  // The character comes as a string_view and not as a char, so one that takes several UTF-8 bytes
  // can be shown whole. The hint at --free is there because free-form source read as fixed form
  // can have ordinary text in column 7.
  return "7桁目の" + Quoted(c) +
         "は標識ではありません。固定形式でないコピーブックには --free を指定してください。";
}
inline constexpr std::string_view MsgLiteralNotClosed = "文字定数が閉じていません。";
inline constexpr std::string_view MsgContinuationQuote =
    "継続行の文字定数が引用符で始まっていません。";

// Statements and clauses.
inline constexpr std::string_view MsgCopyRefused =
    "COPY 文には対応していません。取り込むコピーブックの内容をその位置に書いてください。";
inline constexpr std::string_view MsgReplaceRefused = "REPLACE 文には対応していません。";
// For a statement that does not begin with a level number; MsgUnknownWord is for a word met inside
// an entry.
inline std::string MsgNotAnEntry(std::string_view word) {
  return Quoted(word) + "はデータ記述項の始まりではありません。";
}
inline constexpr std::string_view MsgMissingPeriod =
    "データ記述項が終止符（.）で終わっていません。";
inline std::string MsgUnknownWord(std::string_view word) {
  return Quoted(word) + "は解釈できない語です。";
}
// Takes the level as it was written, so a refused "005" is shown with its zeros. The list in the
// text includes 66 and 88, which the entry parser accepts but skips.
inline std::string MsgBadLevel(std::string_view level) {
  return "レベル番号 " + std::string(level) + " は使えません（01～49、66、77、88）。";
}
// Callers pass the full clause name, so a second SYNC is reported as SYNCHRONIZED.
inline std::string MsgClauseTwice(std::string_view clause) {
  return std::string(clause) + " 句が2回指定されています。";
}
// Also used when the word after the clause is there but does not fit, as in USAGE followed by a
// word that is no usage.
inline std::string MsgClauseIncomplete(std::string_view clause) {
  return std::string(clause) + " 句の指定が不完全です。";
}
inline std::string MsgBadPicture(std::string_view picture) {
  return "PICTURE 文字列" + Quoted(picture) + "が正しくありません。";
}
// P marks a digit position that is not stored, so it changes the value of a number without adding
// to its length.
inline constexpr std::string_view MsgPictureScaling =
    "PICTURE の P（位取り）には対応していません。";
inline constexpr std::string_view MsgBadOccurs = "OCCURS の回数が正しくありません。";

// Items of the record.
inline constexpr std::string_view MsgNoRecord =
    "コピーブックにレコード（01 レベルの項目）がありません。";
inline std::string MsgRecordNotFound(std::string_view name) {
  return "--record に指定された 01 レベルの項目 " + std::string(name) + " がありません。";
}
inline constexpr std::string_view MsgImplicitRecord =
    "01 レベルの項目がないため、先頭の項目をまとめて1件のレコードとみなします。";
inline constexpr std::string_view MsgNoRecordAbove =
    "この項目を含む 01 レベルの項目がありません。";
// The level is a number here, unlike in MsgBadLevel, so leading zeros are not shown: 05 appears as
// 5.
inline std::string MsgLevelMismatch(int level) {
  return "レベル番号 " + std::to_string(level) + " が上位の項目の構成と合いません。";
}
inline std::string MsgOccursAtTop(std::string_view name) {
  return std::string(name) + " は 01 レベルの項目なので OCCURS 句を指定できません。";
}
inline std::string MsgGroupWithPicture(std::string_view name) {
  return "集団項目 " + std::string(name) + " に PICTURE 句があります。";
}
inline std::string MsgMissingPicture(std::string_view name) {
  return std::string(name) + " に PICTURE 句がありません。";
}
// This is a clash with the group above; MsgUsageMismatch is a clash between an item's own PICTURE
// and its USAGE.
inline std::string MsgUsageConflict(std::string_view name) {
  return std::string(name) + " の USAGE が上位の集団項目の USAGE と異なります。";
}
inline std::string MsgUsageMismatch(std::string_view name, std::string_view usage) {
  return std::string(name) + " の PICTURE は USAGE " + std::string(usage) + " に使えません。";
}
inline std::string MsgSignMisplaced(std::string_view name) {
  return std::string(name) +
         " に SIGN 句がありますが、SIGN 句は S のある DISPLAY の数字項目にだけ指定できます。";
}
// Concerns the sign that shares a byte with the first digit. A leading sign in a byte of its own
// (SEPARATE) is a different form.
inline std::string MsgSignLeading(std::string_view name) {
  return std::string(name) +
         " の SIGN LEADING（符号を先頭桁に重ねる形式）には対応していません。";
}
// The 38 here and the 18 in the next text are plain digits that the assertion above does not
// cover, so a change to either limit needs an edit here.
inline std::string MsgTooManyDigits(std::string_view name, int digits) {
  return std::string(name) + " の桁数 " + std::to_string(digits) + " が38桁を超えています。";
}
inline std::string MsgBinaryTooManyDigits(std::string_view name, int digits) {
  return "バイナリ項目 " + std::string(name) + " の桁数 " + std::to_string(digits) +
         " が18桁を超えています。";
}
inline std::string MsgSyncOnGroup(std::string_view name) {
  return "SYNCHRONIZED 句は 01 レベル以外の集団項目 " + std::string(name) +
         " には指定できません。";
}
inline std::string MsgRedefinesTarget(std::string_view name, std::string_view target) {
  return std::string(name) + " が再定義する " + std::string(target) +
         " は、直前にある同じレベルの項目ではありません。";
}
// Both sizes are in bytes, and the redefining item comes first: with 12 and 8 the text says that
// the 12-byte item is longer than the 8-byte one.
inline std::string MsgRedefinesLarger(std::string_view name, std::int64_t size,
                                      std::string_view target, std::int64_t targetSize) {
  return std::string(name) + "（" + std::to_string(size) + "バイト）が、再定義する " +
         std::string(target) + "（" + std::to_string(targetSize) + "バイト）より長くなっています。";
}
inline std::string MsgSyncAfterTable(std::string_view name) {
  return std::string(name) +
         " の前に境界合わせの埋め草が入りますが、直前の表（OCCURS のある集団項目）の各回に入るのかが決まらないため、配置できません。";
}
inline std::string MsgSyncAtRedefines(std::string_view name) {
  return "再定義する項目 " + std::string(name) +
         " の先頭に境界合わせの埋め草が必要になり、配置が決まりません。";
}
inline std::string MsgRecordTooLong(std::int64_t length, std::int64_t limit) {
  return "レコード長 " + std::to_string(length) + " バイトが" + std::to_string(limit) +
         "バイトを超えています。";
}
// States only the limit, so the caller needs no exact length, which MsgRecordTooLong does ask for.
inline std::string MsgRecordFarTooLong(std::int64_t limit) {
  return "レコード長が" + std::to_string(limit) + "バイトを超えています。";
}
inline std::string MsgRedefinesNotFound(std::string_view name) {
  return "--redefines に指定された " + std::string(name) +
         " は、レコードの中の REDEFINES 句のある項目にありません。";
}
inline std::string MsgRedefinesConflict(std::string_view first, std::string_view second) {
  return "--redefines に、同じ項目を再定義する " + std::string(first) + " と " +
         std::string(second) + " が指定されています。";
}

// Warnings and notes.
inline std::string MsgCopiedUnchanged(std::string_view name, std::string_view usage) {
  return std::string(name) + "（USAGE " + std::string(usage) +
         "）は変換せず、そのまま複写します。";
}
inline std::string MsgLargestOccurs(std::string_view name, std::int64_t count) {
  return std::string(name) + " の OCCURS DEPENDING ON は最大の " + std::to_string(count) +
         " 回で配置します。qorv は最大の長さの固定長レコードとして変換します。";
}
// The path is separate from the name because it is the value the user is told to give to
// --redefines.
inline std::string MsgRedefinesSkipped(std::string_view name, std::string_view target,
                                       std::string_view path) {
  return std::string(name) + " は " + std::string(target) + " を再定義しています。" +
         std::string(target) + " を変換し、" + std::string(name) + " は変換しません（--redefines " +
         std::string(path) + " で切り替えられます）。";
}
// The reverse of MsgRedefinesSkipped: here name is converted and target is left out.
inline std::string MsgRedefinesPicked(std::string_view name, std::string_view target) {
  return "--redefines の指定により " + std::string(name) + " を変換し、" + std::string(target) +
         " は変換しません。";
}

// Output.
inline std::string MsgTooManyLines(int count, int limit) {
  return "変換行が " + std::to_string(count) + " 行になり、" + std::to_string(limit) + "行を超えています。";
}
// Why the instruction file begins with "limits=host": the record, the lines or both.
inline std::string MsgHostLimitsWritten(std::int64_t length, bool longRecord, int lines, bool manyLines) {
  // At least one of the two flags must be true, or the sentence would begin in the middle, at
  // "ため". With a length of 6000 and 120 lines, both over, the two reasons are joined by "うえ、";
  // with only one over, the joining word is left out.
  std::string reason;
  if (longRecord) reason = "レコード長 " + std::to_string(length) + " バイトが5000バイトを超える";
  if (longRecord && manyLines) reason += "うえ、";
  if (manyLines) reason += "変換行が " + std::to_string(lines) + " 行で99行を超える";
  return reason +
         "ため、変換指示データの先頭に limits=host の行を書きました（99行・5000バイトまでの変換指示データだけを作るには --limits spec を指定します）。";
}
inline std::string MsgWritten(std::int64_t length, int lines) {
  return "レコード長 " + std::to_string(length) + " バイト、変換行 " + std::to_string(lines) +
         " 行の変換指示データを作成しました。";
}
// Added by ConvertCopybook as a note after the errors, so it closes the messages of a refused run.
inline constexpr std::string_view MsgNotWritten = "変換指示データを作成できませんでした。";

// Command line and files.
inline std::string MsgUnknownOption(std::string_view option) {
  return "オプション " + std::string(option) + " はありません。";
}
inline std::string MsgOptionNeedsValue(std::string_view option) {
  return "オプション " + std::string(option) + " に値がありません。";
}
// Used by ParseCommandLine and by ConvertCopybook, so a bad value reads the same from both. The
// option is passed with its dashes.
inline std::string MsgBadOptionValue(std::string_view option, std::string_view value) {
  return "オプション " + std::string(option) + " の値" + Quoted(value) + "は使えません。";
}
inline constexpr std::string_view MsgOneCopybook =
    "コピーブックのファイル名を1つ指定してください。";
inline constexpr std::string_view MsgSameOutputs =
    "変換指示データとフィールドマップに同じファイルが指定されています。";
inline constexpr std::string_view MsgOutputIsCopybook =
    "出力ファイルにコピーブックと同じファイルが指定されています。";
inline constexpr std::string_view MsgSeeHelp = "使い方は qorv-copybook --help で表示されます。";
inline std::string MsgCopybookOpenFailed(std::string_view path) {
  return "コピーブック " + std::string(path) + " がopenできません。";
}
inline std::string MsgCopybookReadFailed(std::string_view path) {
  return "コピーブック " + std::string(path) + " が読めませんでした。";
}
// The size is part of the sentence, so it has to change together with the limit that the reader of
// the file applies.
inline std::string MsgCopybookTooLarge(std::string_view path) {
  return "コピーブック " + std::string(path) + " が64MiBを超えています。";
}
inline std::string MsgWriteFailed(std::string_view path) {
  return std::string(path) + " に書き込めませんでした。";
}
inline constexpr std::string_view MsgStandardOutputFailed = "標準出力に書き込めませんでした。";

}  // namespace qorv::copybook
