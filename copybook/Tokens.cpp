// SPDX-License-Identifier: Apache-2.0
// Words, literals and separator periods with the source line of each.

#include "Tokens.h"

namespace qorv::copybook {
namespace {

bool IsSpace(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool IsQuote(char c) { return c == '\'' || c == '"'; }

// A period, comma or semicolon that ends the text or that white space follows is a separator.
bool IsSeparatorAt(const std::string& text, std::size_t i) {
  const char c = text[i];
  if (c != '.' && c != ',' && c != ';') return false;
  return i + 1 == text.size() || IsSpace(text[i + 1]);
}

// The length of a literal's prefix (X, N, G, Z, B, U or NX before the quote), or npos when no
// literal starts at i.
std::size_t LiteralPrefixAt(const std::string& text, std::size_t i) {
  if (IsQuote(text[i])) return 0;
  for (std::size_t length = 1; length <= 2 && i + length < text.size(); ++length) {
    const std::string prefix = ToUpper(std::string_view(text).substr(i, length));
    if (!IsQuote(text[i + length])) continue;
    if (prefix == "X" || prefix == "N" || prefix == "G" || prefix == "Z" || prefix == "B" ||
        prefix == "U" || prefix == "NX")
      return length;
  }
  return std::string::npos;
}

// The end of the literal whose opening quote stands at `quote`; a doubled quote stands for one.
std::size_t LiteralEnd(const std::string& text, std::size_t quote) {
  const char q = text[quote];
  std::size_t i = quote + 1;
  while (i < text.size()) {
    if (text[i] == q) {
      if (i + 1 < text.size() && text[i + 1] == q) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return text.size();
}

}  // namespace

std::string ToUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

std::vector<TToken> Tokenize(const TSourceText& source) {
  const std::string& text = source.Text;
  std::vector<TToken> tokens;
  auto add = [&](TTokenKind kind, std::size_t begin, std::size_t end) {
    const std::string_view piece = std::string_view(text).substr(begin, end - begin);
    tokens.push_back({kind, std::string(piece), ToUpper(piece), source.LineAt(begin)});
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsSpace(text[i])) {
      ++i;
      continue;
    }
    if (IsSeparatorAt(text, i)) {
      if (text[i] == '.') add(TTokenKind::Period, i, i + 1);
      ++i;
      continue;
    }
    const std::size_t prefix = LiteralPrefixAt(text, i);
    if (prefix != std::string::npos) {
      const std::size_t end = LiteralEnd(text, i + prefix);
      add(TTokenKind::Literal, i, end);
      i = end;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !IsSpace(text[end]) && !IsQuote(text[end]) &&
           !IsSeparatorAt(text, end))
      ++end;
    add(TTokenKind::Word, i, end);
    i = end;
  }
  return tokens;
}

}  // namespace qorv::copybook
