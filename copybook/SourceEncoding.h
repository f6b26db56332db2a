// SPDX-License-Identifier: Apache-2.0
// The character encoding of a copybook kept on a PC: UTF-8, Shift_JIS or plain ASCII. Columns of
// the fixed form count characters in UTF-8 (a full-width character is one column, as editors
// number them) and bytes in Shift_JIS (where a byte is a display column); everything after the
// source form works on UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qorv::copybook {

enum class TSourceEncoding {
  Auto,      // UTF-8 when every byte sequence of the copybook is valid UTF-8, else Shift_JIS
  Utf8,
  ShiftJis,  // Windows' form (code page 932), as PC editors write it
};

// "auto", "utf-8" or "sjis" (letters in any case); false if unknown.
bool EncodingValue(std::string_view name, TSourceEncoding& encoding);

bool IsValidUtf8(std::string_view text);

// The encoding `Auto` stands for in this source; any other is kept.
TSourceEncoding ResolveEncoding(std::string_view source, TSourceEncoding encoding);

// The bytes of the column (character) that starts at `at`: the length of a UTF-8 sequence (1 for
// a byte that starts none), or 1 in Shift_JIS.
std::size_t ColumnBytes(std::string_view text, std::size_t at, TSourceEncoding encoding);

// The number of columns of `text`.
std::size_t CountColumns(std::string_view text, TSourceEncoding encoding);

// The byte offset of 0-based column `column` (text.size() when the text is shorter).
std::size_t ColumnOffset(std::string_view text, std::size_t column, TSourceEncoding encoding);

// Shift_JIS text into UTF-8; a byte sequence that is no character becomes U+FFFD.
std::string ShiftJisToUtf8(std::string_view text);

}  // namespace qorv::copybook
