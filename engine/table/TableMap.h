// SPDX-License-Identifier: Apache-2.0
// The field map of a table checked against the instructions of its run, and its fields placed in
// the converted output record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine.h"
#include "TableOptions.h"
#include "table/RowFormatter.h"

namespace qorv {

// Each column's field, or the message that refuses the map (empty when it fits): every field
// lies inside one conversion line with its codes (a number field is a whole line), inside the
// output record of `outputLength` bytes, and is text or a number written as text.
std::string PlaceTableFields(const TConvInstructions& instructions, std::size_t outputLength,
                             const std::vector<TTableColumn>& columns, std::vector<TTableField>& fields,
                             std::vector<std::int32_t>& entries);

}  // namespace qorv
