// SPDX-License-Identifier: Apache-2.0
// The reverse table of each single-byte code, chosen once per range.

#include "fields/ReverseTables.h"

namespace qorv {

const TReverseByteTable* ReverseByteTable(TSourceCode code) {
  switch (code) {
    case TSourceCode::Ebc: return &ReverseEbcTable;
    case TSourceCode::Ebck: return &ReverseEbckTable;
    case TSourceCode::Ebca: return &ReverseEbcaTable;
    case TSourceCode::Ibm930: return &ReverseIbm930Table;
    case TSourceCode::Ibm939: return &ReverseIbm939Table;
    default: return nullptr;
  }
}

const TDirectTable* ReverseByteCodes(TSourceCode code) {
  switch (code) {
    case TSourceCode::Ebc: return &ReverseEbcBytes;
    case TSourceCode::Ebck: return &ReverseEbckBytes;
    case TSourceCode::Ebca: return &ReverseEbcaBytes;
    default: return nullptr;
  }
}

}  // namespace qorv
