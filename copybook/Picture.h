// SPDX-License-Identifier: Apache-2.0
// PICTURE character strings: the class of the item and its size in character positions.
#pragma once

#include <cstdint>
#include <string_view>

namespace qorv::copybook {

enum class TPictureClass {
  Alphanumeric,   // X, A, and alphanumeric-edited (with B, 0, /)
  NumericEdited,  // Z, *, $, +, -, ., ",", B, 0, /, CR, DB, E with 9 and V
  Numeric,        // 9, S, V
  Dbcs,           // N or G (two bytes a character), with B
};

enum class TPictureFault { None, Invalid, Scaling };

struct TPicture {
  TPictureClass Class = TPictureClass::Alphanumeric;
  std::int64_t Positions = 0;  // characters: digits of a numeric picture, DBCS characters
  int Digits = 0;              // numeric: the 9s
  int Decimals = 0;            // numeric: the 9s after V
  bool Signed = false;         // numeric: S
};

// Reads a picture string such as "S9(5)V99", "X(10)", "ZZ,ZZ9.99CR" or "G(4)"; letters in any case.
TPictureFault ParsePicture(std::string_view text, TPicture& picture);

}  // namespace qorv::copybook
