// The code names of conversion lines, compared as whole, case-sensitive texts.
#pragma once

#include <cstring>
#include <string_view>

#include "Engine.h"  // CodeFieldSize

namespace qorv {

enum class TSourceCode {
  Ebc, Ebck, Ebca, Jisk, Euck, Pac, Zon, Bin, Ubin, Ibmk, Ibm930, Ibm939, Spac, Upac, Unknown
};
enum class TTargetCode { Jis, Sjis, Euc, Pac, Zone, String, Unknown };

inline TSourceCode ParseSourceCode(const char* name) {
  const std::string_view text(name, ::strnlen(name, CodeFieldSize));
  if (text == "ebc") return TSourceCode::Ebc;
  if (text == "ebck") return TSourceCode::Ebck;
  if (text == "ebca") return TSourceCode::Ebca;
  if (text == "jisk") return TSourceCode::Jisk;
  if (text == "euck") return TSourceCode::Euck;
  if (text == "pac") return TSourceCode::Pac;
  if (text == "zon") return TSourceCode::Zon;
  if (text == "bin") return TSourceCode::Bin;
  if (text == "ubin") return TSourceCode::Ubin;
  if (text == "ibmk") return TSourceCode::Ibmk;
  if (text == "ibm930") return TSourceCode::Ibm930;
  if (text == "ibm939") return TSourceCode::Ibm939;
  if (text == "spac") return TSourceCode::Spac;
  if (text == "upac") return TSourceCode::Upac;
  return TSourceCode::Unknown;
}

inline TTargetCode ParseTargetCode(const char* name) {
  const std::string_view text(name, ::strnlen(name, CodeFieldSize));
  if (text == "jis") return TTargetCode::Jis;
  if (text == "sjis") return TTargetCode::Sjis;
  if (text == "euc") return TTargetCode::Euc;
  if (text == "pac") return TTargetCode::Pac;
  if (text == "zone") return TTargetCode::Zone;
  if (text == "string") return TTargetCode::String;
  return TTargetCode::Unknown;
}

inline bool IsBinarySource(TSourceCode code) {
  return code == TSourceCode::Bin || code == TSourceCode::Ubin;
}

// The packed decimals: "pac" by the instruction file's rules, "spac" and "upac" by IBM's.
inline bool IsPackedSource(TSourceCode code) {
  return code == TSourceCode::Pac || code == TSourceCode::Spac || code == TSourceCode::Upac;
}

// IBM's packed decimals are written as text, zoned decimal or packed bytes only: unlike "pac",
// they take no text or kanji code as a target.
inline bool IsIbmPackedPairingWrong(TSourceCode source, TTargetCode target) {
  return (source == TSourceCode::Spac || source == TSourceCode::Upac) && target != TTargetCode::String &&
         target != TTargetCode::Zone && target != TTargetCode::Pac;
}

inline bool IsKanjiSource(TSourceCode code) {
  return code == TSourceCode::Jisk || code == TSourceCode::Euck;
}

// The IBM host mixed fields: single bytes, and pairs between SO and SI.
inline bool IsIbmMixedSource(TSourceCode code) {
  return code == TSourceCode::Ibm930 || code == TSourceCode::Ibm939;
}

// An IBM host code with a target it does not convert into: it has "sjis" and, for the pairs of
// "ibmk", "euc".
inline bool IsIbmHostPairingWrong(TSourceCode source, TTargetCode target) {
  if (source == TSourceCode::Ibmk) return target != TTargetCode::Sjis && target != TTargetCode::Euc;
  return IsIbmMixedSource(source) && target != TTargetCode::Sjis;
}

// Zoned and binary numbers are written as text only: their one target is "string".
inline bool IsTextOnlyNumberSource(TSourceCode code) {
  return code == TSourceCode::Zon || IsBinarySource(code);
}

}  // namespace qorv
