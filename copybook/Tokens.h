// SPDX-License-Identifier: Apache-2.0
// The second stage: the logical text into words, literals and separator periods. A word is any run
// of characters up to white space, a quote, or a period, comma or semicolon that a space follows;
// so a picture string such as "ZZ,ZZ9.99" stays one word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "SourceText.h"

namespace qorv::copybook {

enum class TTokenKind { Word, Literal, Period };

struct TToken {
  TTokenKind Kind;
  std::string Text;   // as written; a literal with its quotes and prefix
  std::string Upper;  // Text with ASCII letters in upper case, for keywords and names
  int Line;
};

std::vector<TToken> Tokenize(const TSourceText& source);

// ASCII letters in upper case; other bytes unchanged.
std::string ToUpper(std::string_view text);

}  // namespace qorv::copybook
