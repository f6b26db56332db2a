// SPDX-License-Identifier: Apache-2.0
// The fourth stage: the entries of one record into a tree of items, with the usage, sign and
// synchronization that groups pass down, each elementary item classified by how it converts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Diagnostics.h"
#include "Entries.h"

namespace qorv::copybook {

enum class TFieldKind {
  Text,            // X, A, numeric-edited: EBCDIC text
  SignedText,      // a display number with a separate sign character: EBCDIC text too
  Dbcs,            // N, G, NATIONAL, DISPLAY-1: two bytes a character
  Zoned,           // a display number with the sign over its last digit
  UnsignedZoned,   // the same without S: the run back to the host gives it its zone F again
  Packed,          // signed COMP-3, PACKED-DECIMAL
  UnsignedPacked,  // the same without S
  Binary,          // signed COMP, COMP-4, BINARY, COMP-5
  UnsignedBinary,  // the same without S
  Copied,          // COMP-1, COMP-2, INDEX, POINTER: copied unchanged
};

struct TItem {
  std::string Name;  // as written; "FILLER" for an unnamed item
  bool Named = false;
  int Line = 0;
  int Level = 0;
  int Parent = -1;
  std::vector<int> Children;
  int ChildLevel = 0;  // the level number of the first child; the others must share it
  int Redefines = -1;  // the item that this one redefines: the first of the chain
  TOccurs Occurs;

  // Elementary items.
  TFieldKind Kind = TFieldKind::Text;
  std::int64_t Size = 0;  // bytes of one occurrence
  int Digits = 0;
  int Decimals = 0;
  int Alignment = 1;  // the boundary of a synchronized item, else 1
  TUsage Usage = TUsage::None;
  std::string UsageWord;  // as written, for messages

  // Filled by the layout.
  int LeadAlignment = 1;  // the boundary that the item's first byte must meet
  int MaxAlignment = 1;   // the largest boundary inside the item
  std::int64_t Offset = 0;  // first byte of the first occurrence, from the record's start
  std::int64_t OccurrenceSize = 0;
  std::int64_t TotalSize = 0;
  bool Active = true;  // false for a REDEFINES item not chosen, or the item it replaces

  bool IsGroup() const { return !Children.empty(); }
};

struct TRecord {
  std::vector<TItem> Items;  // Items[0] is the record itself
};

// Chooses the record (`recordName`, or the first when empty), builds its tree and classifies its
// items. False when a message refuses the record.
bool BuildRecord(const std::vector<TEntry>& entries, std::string_view recordName, TRecord& record,
                 TDiagnostics& diagnostics);

bool SameName(std::string_view a, std::string_view b);

}  // namespace qorv::copybook
