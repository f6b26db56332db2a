// SPDX-License-Identifier: Apache-2.0
// The code names of conversion lines, compared as whole, case-sensitive texts.
#pragma once

#include <cstddef>
#include <cstring>
#include <iterator>
#include <string_view>

#include "Engine.h"  // CodeFieldSize

namespace qorv {

enum class TSourceCode {
  Ebc, Ebck, Ebca, Jisk, Euck, Pac, Zon, Bin, Ubin, Ibmk, Ibm930, Ibm939, Spac, Upac, Uzon, Unknown
};
enum class TTargetCode { Jis, Sjis, Euc, Pac, Zone, String, Unknown };

// The names, in the order of the codes.
inline constexpr std::string_view SourceCodeNames[] = {
    "ebc", "ebck", "ebca", "jisk", "euck", "pac", "zon", "bin", "ubin", "ibmk", "ibm930", "ibm939",
    "spac", "upac", "uzon",
};
inline constexpr std::string_view TargetCodeNames[] = {"jis", "sjis", "euc", "pac", "zone", "string"};
static_assert(std::size(SourceCodeNames) == static_cast<std::size_t>(TSourceCode::Unknown) &&
              std::size(TargetCodeNames) == static_cast<std::size_t>(TTargetCode::Unknown));

constexpr std::string_view CodeName(TSourceCode code) { return SourceCodeNames[static_cast<int>(code)]; }
constexpr std::string_view CodeName(TTargetCode code) { return TargetCodeNames[static_cast<int>(code)]; }

constexpr TSourceCode ParseSourceCode(std::string_view text) {
  for (std::size_t i = 0; i < std::size(SourceCodeNames); ++i)
    if (text == SourceCodeNames[i]) return static_cast<TSourceCode>(i);
  return TSourceCode::Unknown;
}

constexpr TTargetCode ParseTargetCode(std::string_view text) {
  for (std::size_t i = 0; i < std::size(TargetCodeNames); ++i)
    if (text == TargetCodeNames[i]) return static_cast<TTargetCode>(i);
  return TTargetCode::Unknown;
}

// A code field of a conversion line, kept whole up to its 00 byte.
inline TSourceCode ParseSourceCode(const char* name) {
  return ParseSourceCode(std::string_view(name, ::strnlen(name, CodeFieldSize)));
}
inline TTargetCode ParseTargetCode(const char* name) {
  return ParseTargetCode(std::string_view(name, ::strnlen(name, CodeFieldSize)));
}

// The EBCDIC codes of single bytes through a table.
constexpr bool IsSingleByteSource(TSourceCode code) {
  return code == TSourceCode::Ebc || code == TSourceCode::Ebck || code == TSourceCode::Ebca;
}

constexpr bool IsBinarySource(TSourceCode code) {
  return code == TSourceCode::Bin || code == TSourceCode::Ubin;
}

// The packed decimals: "pac" by the instruction file's rules, "spac" and "upac" by IBM's.
constexpr bool IsPackedSource(TSourceCode code) {
  return code == TSourceCode::Pac || code == TSourceCode::Spac || code == TSourceCode::Upac;
}

// IBM's packed decimals are written as text, zoned decimal or packed bytes only: unlike "pac",
// they take no text or kanji code as a target.
constexpr bool IsIbmPackedPairingWrong(TSourceCode source, TTargetCode target) {
  return (source == TSourceCode::Spac || source == TSourceCode::Upac) && target != TTargetCode::String &&
         target != TTargetCode::Zone && target != TTargetCode::Pac;
}

constexpr bool IsKanjiSource(TSourceCode code) {
  return code == TSourceCode::Jisk || code == TSourceCode::Euck;
}

// The IBM host mixed fields: single bytes, and pairs between SO and SI.
constexpr bool IsIbmMixedSource(TSourceCode code) {
  return code == TSourceCode::Ibm930 || code == TSourceCode::Ibm939;
}

// An IBM host code with a target it does not convert into: it has "sjis" and, for the pairs of
// "ibmk", "euc".
constexpr bool IsIbmHostPairingWrong(TSourceCode source, TTargetCode target) {
  if (source == TSourceCode::Ibmk) return target != TTargetCode::Sjis && target != TTargetCode::Euc;
  return IsIbmMixedSource(source) && target != TTargetCode::Sjis;
}

// The zoned decimals: "zon" signed, "uzon" unsigned (read as "zon" is, written back with zone F).
constexpr bool IsZonedSource(TSourceCode code) { return code == TSourceCode::Zon || code == TSourceCode::Uzon; }

// Zoned and binary numbers are written as text only: their one target is "string".
constexpr bool IsTextOnlyNumberSource(TSourceCode code) {
  return IsZonedSource(code) || IsBinarySource(code);
}

}  // namespace qorv
