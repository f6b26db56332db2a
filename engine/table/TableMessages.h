// The messages of a run that writes a table, as whole UTF-8 sentences.
#pragma once

#include <string_view>

namespace qorv {

// A field map that does not fit the instructions: the prefix, the map's line, the field's name
// in brackets, then one of the reasons.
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

}  // namespace qorv
