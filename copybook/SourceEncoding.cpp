// SPDX-License-Identifier: Apache-2.0
// Encodings of copybook sources: detection, columns, and Shift_JIS into UTF-8 through the C
// library's converter (part of every system's C library, so the tool needs nothing more).

#include "SourceEncoding.h"

#include <iconv.h>

#include <cerrno>

#include "Tokens.h"

namespace qorv::copybook {
namespace {

// The length of the valid UTF-8 sequence at `at`, 0 if none starts there.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the byte after the lead
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;  // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  return length;
}

}  // namespace

bool EncodingValue(std::string_view name, TSourceEncoding& encoding) {
  const std::string upper = ToUpper(name);
  if (upper == "AUTO") encoding = TSourceEncoding::Auto;
  else if (upper == "UTF-8") encoding = TSourceEncoding::Utf8;
  else if (upper == "SJIS") encoding = TSourceEncoding::ShiftJis;
  else return false;
  return true;
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceAt(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

TSourceEncoding ResolveEncoding(std::string_view source, TSourceEncoding encoding) {
  if (encoding != TSourceEncoding::Auto) return encoding;
  return IsValidUtf8(source) ? TSourceEncoding::Utf8 : TSourceEncoding::ShiftJis;
}

std::size_t ColumnBytes(std::string_view text, std::size_t at, TSourceEncoding encoding) {
  if (encoding != TSourceEncoding::Utf8) return 1;
  const std::size_t length = Utf8SequenceAt(text, at);
  return length == 0 ? 1 : length;
}

std::size_t CountColumns(std::string_view text, TSourceEncoding encoding) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < text.size(); i += ColumnBytes(text, i, encoding)) ++columns;
  return columns;
}

std::size_t ColumnOffset(std::string_view text, std::size_t column, TSourceEncoding encoding) {
  std::size_t i = 0;
  for (; i < text.size() && column > 0; --column) i += ColumnBytes(text, i, encoding);
  return i;
}

std::string ShiftJisToUtf8(std::string_view text) {
  std::string result;
  if (text.empty()) return result;
  const iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    // No converter on this system: ASCII stays itself, every other byte is no character here.
    for (const char c : text) result += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : "\xEF\xBF\xBD";
    return result;
  }
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
    result.append(buffer, static_cast<std::size_t>(out - buffer));
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      result += "\xEF\xBF\xBD";  // EILSEQ or EINVAL: skip the byte that starts no character
      ++in;
      --inLeft;
    }
  }
  iconv_close(converter);
  return result;
}

}  // namespace qorv::copybook
