// SPDX-License-Identifier: Apache-2.0
// The third stage: tokens into data description entries, one per level number, with the clauses
// that decide the layout. Levels 66 and 88, VALUE, JUSTIFIED, BLANK WHEN ZERO, INDEXED BY and KEY
// are read and left out; COPY and REPLACE are refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Diagnostics.h"
#include "Picture.h"
#include "Tokens.h"

namespace qorv::copybook {

enum class TUsage {
  None,     // not given
  Display,
  Display1,
  National,
  Binary,        // COMP, COMP-4, BINARY
  NativeBinary,  // COMP-5
  Packed,        // COMP-3, PACKED-DECIMAL
  Float4,        // COMP-1
  Float8,        // COMP-2
  Index,
  Pointer,
};

enum class TSignPosition { None, Leading, Trailing };

struct TOccurs {
  bool Present = false;
  bool Depending = false;
  std::int64_t Min = 0;
  std::int64_t Max = 0;
};

struct TEntry {
  int Line = 0;
  int Level = 0;
  std::string Name;  // as written; empty for FILLER and unnamed entries
  std::string Redefines;
  bool HasPicture = false;
  std::string PictureText;
  TPicture Picture;
  TUsage Usage = TUsage::None;
  std::string UsageWord;  // the usage as written, for messages
  TSignPosition Sign = TSignPosition::None;
  bool SignSeparate = false;
  bool Sync = false;
  TOccurs Occurs;
};

// The entries of levels 01 to 49 and 77 in the order of the copybook.
std::vector<TEntry> ParseEntries(const std::vector<TToken>& tokens, TDiagnostics& diagnostics);

}  // namespace qorv::copybook
