// SPDX-License-Identifier: Apache-2.0
// Every text the engine shows its user, in one place, as whole UTF-8 sentences.
#pragma once

#include <string_view>

#include "Limits.h"

namespace qorv {

static_assert(MaxEntries == 99 && HostMaxEntries == 9999 && MaxRecordLength == 5000 &&
                  HostMaxRecordLength == 32760,
              "the messages quote the limits: a new limit needs new texts");

// Instruction file reader.
inline constexpr std::string_view MsgTooManyEntries =
    "変換指示データが９９を超えました。以降の指示データを無視します。";
inline constexpr std::string_view MsgTooManyEntriesHost =
    "変換指示データが９９９９を超えました。以降の指示データを無視します。";

// Instruction checks.
inline constexpr std::string_view MsgRecordTooLong = "レコード長が5000バイトを超えています。";
inline constexpr std::string_view MsgRecordTooLongHost = "レコード長が32760バイトを超えています。";
inline constexpr std::string_view MsgRecordLengthMissing =
    "レコード長が指定されていないか、1バイト未満です。";
inline constexpr std::string_view MsgBadRecordFormat = "レコード形式の指定が誤っています。";
inline constexpr std::string_view MsgVariableOutputTooLong =
    "出力レコードが65535バイトを超えることがあり、長さ情報を付けられません。改行コードを指定してください。";
inline constexpr std::string_view MsgSelectorStartAfterEnd =
    "レコードを選択するための文字列の開始位置が終了位置より小さい。";
inline constexpr std::string_view MsgSelectorOutsideRecord =
    "レコードを選択するための文字列がレコードの外にあります。";
inline constexpr std::string_view MsgSelectorNotHex = "レコードを選択するための文字列が１６進でない。";
inline constexpr std::string_view MsgBadFromCode = "変換前のコード区分が誤っています。";
inline constexpr std::string_view MsgBadToCode = "変換後のコード区分が誤っています。";
inline constexpr std::string_view MsgStartAfterEnd = "変換開始位置が終了位置よりも大きい。";
inline constexpr std::string_view MsgRangeOutsideRecord = "変換範囲がレコードの外にあります。";
inline constexpr std::string_view MsgKanjiRangeOdd = "漢字の変換範囲が偶数バイトではありません。";
inline constexpr std::string_view MsgBadCodePairing =
    "変換前と変換後のコード区分の組み合わせが誤っています。";
inline constexpr std::string_view MsgBinaryRangeTooLong =
    "バイナリの変換範囲が8バイトを超えています。";
inline constexpr std::string_view MsgRangesOverlap = "変換範囲が重複しています。";

// Conversion run.
inline constexpr std::string_view MsgOutputPathEmpty = "出力ファイルの名称を指定してください。";
inline constexpr std::string_view MsgInputPathEmpty = "入力ファイルの名称を指定してください。";
inline constexpr std::string_view MsgInstructionPathEmpty =
    "変換指示データを記述したファイルの名称を指定してください。";
inline constexpr std::string_view MsgInstructionOpenFailed = "変換指示データがopenできません。";
inline constexpr std::string_view MsgInputOpenFailed = "入力ファイルがopenできません。";
inline constexpr std::string_view MsgOutputOpenFailed = "出力ファイルがopenできません。";
inline constexpr std::string_view MsgOutputIsSourceFile =
    "出力ファイルが入力ファイルまたは変換指示データのファイルと同じです。";
inline constexpr std::string_view MsgInstructionsInvalid = "変換指示データに誤りがあります。";
inline constexpr std::string_view MsgInputReadFailed = "入力ファイルが読めなくなりました。";
inline constexpr std::string_view MsgOutputWriteFailed = "出力ファイルに書き込めませんでした。";
// A variable-length file whose descriptors cannot be right: the text, the 1-based offset of the
// descriptor at fault, the end.
inline constexpr std::string_view MsgFramingFault = "可変長レコードの長さ情報が不正です。（入力の ";
inline constexpr std::string_view MsgFramingFaultEnd = " バイト目）";
inline constexpr std::string_view MsgRunStopped = "変換を中止しました。";
inline constexpr std::string_view MsgSliceOffRecordBoundary =
    "入力の開始位置がレコードの境目にありません。";
// An incomplete last record: the text before and after the number of bytes left over.
inline constexpr std::string_view MsgIncompleteRecordBefore =
    "入力ファイルの最後に1レコードに満たないデータ（";
inline constexpr std::string_view MsgIncompleteRecordAfter = " バイト）があります。変換しません。";
inline constexpr std::string_view MsgSummaryRead = "入力レコードは ";
inline constexpr std::string_view MsgSummaryWritten = "件，出力レコードは ";
inline constexpr std::string_view MsgSummaryEnd = "件でした。";

// Packed-decimal and zoned-decimal fields (the sign message is shared).
inline constexpr std::string_view MsgPackedSignInvalid = "サイン桁の符号が不正です。正とみなします。";
inline constexpr std::string_view MsgPackedDigitInvalid =
    "パック形式の数値桁のデータが不正です。０とみなします。";
inline constexpr std::string_view MsgZonedDigitInvalid =
    "ゾーン形式の数値桁のデータが不正です。０とみなします。";
// A variable-length record that ends inside a number range: the range is left out.
inline constexpr std::string_view MsgRecordEndsInNumber = "レコードが数値項目の途中で終わっています。";

// IBM host kanji fields ("ibmk", "ibm930", "ibm939").
inline constexpr std::string_view MsgIbmKanjiInvalid = "漢字コードが不正です。□とみなします。";
inline constexpr std::string_view MsgIbmKanjiSecondByteMissing =
    "漢字の２バイト目がありません。空白とみなします。";

// Tables (qorv-convert --table). A field map that does not fit the instructions: the prefix, the
// map's line, the field's name in brackets, then one of the reasons.
inline constexpr std::string_view MsgTableMapLineBefore = "フィールド対応表の ";
inline constexpr std::string_view MsgTableMapLineAfter = " 行目";
inline constexpr std::string_view MsgTableFieldOutsideLine =
    "の項目が、同じコード区分の変換範囲の中にありません。";
inline constexpr std::string_view MsgTableNumberNotWholeLine =
    "の数値項目が、変換範囲と一致しません。";
inline constexpr std::string_view MsgTableOutputOutsideRecord =
    "の項目の出力位置が出力レコードの外にあります。";
inline constexpr std::string_view MsgTableBinaryField =
    "の項目は変換後がバイナリのデータで、表に書けません。";
inline constexpr std::string_view MsgTableRecordTooLong =
    "出力レコードが65535バイトを超えることがあり、表に書けません。";
inline constexpr std::string_view MsgTableMapEmpty = "フィールド対応表に表に書く項目がありません。";

// A field value that held bytes that cannot be read as Unicode, a field fault: the text, then the
// field's name in brackets.
inline constexpr std::string_view MsgTableUndecodable =
    "Unicodeにできない文字があります。U+FFFDとみなします。";
inline constexpr std::string_view MsgTableFieldBefore = "（項目 ";
inline constexpr std::string_view MsgTableFieldAfter = "）";
// Back to the host ("--to-host").
inline constexpr std::string_view MsgNoReverse =
    "この変換はホストのレコードに戻せません。";
inline constexpr std::string_view MsgNoReverseVariable =
    "可変長レコードはホストのレコードに戻せません。";
// A line of the PC file longer than its record: the text, the line, the column, the end.
inline constexpr std::string_view MsgPcLineCutBefore = "行が長すぎます。切り捨てます。（";
inline constexpr std::string_view MsgPcLineCutMiddle = " 行目の ";
inline constexpr std::string_view MsgPcLineCutAfter = " 桁目以降）";
inline constexpr std::string_view MsgNoHostCode = "ホストのコードにない文字です。空白とみなします。";
inline constexpr std::string_view MsgNoHostKanji =
    "ホストの漢字コードにない文字です。全角空白とみなします。";
// A mixed field that does not fit: the text, the record, the columns, the first character left
// out (its bytes in hexadecimal), the end.
inline constexpr std::string_view MsgMixedCutBefore =
    "漢字混在の項目に収まりません。以降を空白とします。（レコード ";
inline constexpr std::string_view MsgMixedCutColumns = "、桁 ";
inline constexpr std::string_view MsgMixedCutCharacter = "、文字 X'";
inline constexpr std::string_view MsgMixedCutAfter = "'）";
// Number texts: the text, the value as written, the end.
inline constexpr std::string_view MsgNumberNotANumber = "数値ではありません。０とみなします。（";
inline constexpr std::string_view MsgNumberTooLarge = "数値が項目に収まりません。０とみなします。（";
inline constexpr std::string_view MsgNumberTooManyDecimals =
    "小数部の桁数が多すぎます。０とみなします。（";
inline constexpr std::string_view MsgNumberNegative =
    "符号なしの項目に負の数値です。０とみなします。（";
inline constexpr std::string_view MsgNumberValueEnd = "）";
inline constexpr std::string_view MsgNumberBlankBinary = "バイナリの項目が空白です。０とみなします。";

}  // namespace qorv
