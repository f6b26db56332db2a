// SPDX-License-Identifier: Apache-2.0
// The letter-case rule of "convert=", applied to translated single bytes only.
#pragma once

#include <cstdint>

namespace qorv {

// '1' folds a-z into A-Z, '2' folds A-Z into a-z; every other byte, katakana included, stays.
constexpr std::uint8_t ApplyCaseOption(std::uint8_t byte, char caseOption) {
  if (caseOption == '1' && byte >= 0x61 && byte <= 0x7A) return byte - 0x20;
  if (caseOption == '2' && byte >= 0x41 && byte <= 0x5A) return byte + 0x20;
  return byte;
}

}  // namespace qorv
