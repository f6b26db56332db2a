// SPDX-License-Identifier: Apache-2.0
// The fifth stage: sizes and offsets of the record's items (OCCURS, REDEFINES, the slack bytes of
// SYNCHRONIZED items), the choice among redefinitions, and the record as a list of elementary
// fields in column order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Diagnostics.h"
#include "ItemTree.h"
#include "Limits.h"

namespace qorv::copybook {

struct TField {
  std::string Path;  // the map's name: "ACCOUNT.DETAIL(2).NUMBER"
  bool Named;        // false for FILLER: converted, but left out of the map
  std::int64_t Offset;
  std::int64_t Size;
  TFieldKind Kind;
  int Digits;
  int Decimals;
};

struct TLayout {
  std::int64_t RecordLength = 0;
  std::vector<TField> Fields;  // one per occurrence of each elementary item, in column order
};

// `redefines` holds the names given with --redefines; `variableLength` when the records are as
// long as their data (no warning on OCCURS ... DEPENDING ON then). False when a message refuses
// the layout, a record longer than `maxRecordBytes` among them.
bool LayOutRecord(TRecord& record, const std::vector<std::string>& redefines, bool variableLength,
                  TLayout& layout, TDiagnostics& diagnostics, std::int64_t maxRecordBytes = HostMaxRecordLength);

}  // namespace qorv::copybook
