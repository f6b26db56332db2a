// SPDX-License-Identifier: Apache-2.0
// An independent statement of the mixed-field rules, for cross-checks: the field is cut into
// single-byte stretches and double-byte runs at its shift codes first, and each run is then cut
// into pairs, a pair being cut short by the run's end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fields/IbmHostTables.h"

namespace qorv::reference {

struct TMixedResult {
  std::vector<std::uint8_t> Output;
  std::vector<std::string> Messages;
};

inline TMixedResult ConvertMixed(const std::vector<std::uint8_t>& field,
                                 const TDirectTable& singleBytes) {
  TMixedResult result;
  auto& out = result.Output;
  const std::size_t n = field.size();
  std::size_t i = 0;
  bool inRun = false;
  while (i < n) {
    // A stretch up to the next shift code, then the shift code itself.
    std::size_t end = i;
    while (end < n && field[end] != 0x0E && field[end] != 0x0F) ++end;
    if (!inRun) {
      for (std::size_t k = i; k < end; ++k) out.push_back(singleBytes[field[k]]);
    } else {
      std::size_t k = i;
      for (; k + 2 <= end; k += 2) {
        const std::uint16_t code = IbmKanjiSjisTable[field[k] * 256 + field[k + 1]];
        if (code == 0) result.Messages.push_back("漢字コードが不正です。□とみなします。");
        const std::uint16_t written = code == 0 ? 0x81A0 : code;
        out.push_back(static_cast<std::uint8_t>(written >> 8));
        out.push_back(static_cast<std::uint8_t>(written & 0xFF));
      }
      if (k < end) {
        result.Messages.push_back("漢字の２バイト目がありません。空白とみなします。");
        out.push_back(0x20);
      }
    }
    if (end < n) {
      out.push_back(0x20);
      inRun = field[end] == 0x0E;
    }
    i = end + 1;
  }
  return result;
}

}  // namespace qorv::reference
