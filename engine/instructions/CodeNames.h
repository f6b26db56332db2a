// The code names of conversion lines, compared as whole, case-sensitive texts.
#pragma once

#include <cstring>
#include <string_view>

#include "Engine.h"  // CodeFieldSize

namespace qorv {

enum class TSourceCode {
  Ebc, Ebck, Ebca, Jisk, Euck, Pac, Zon, Bin, Ubin, Ibmk, Ibm930, Ibm939, Upac, Uzon, Unknown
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
  if (text == "upac") return TSourceCode::Upac;
  if (text == "uzon") return TSourceCode::Uzon;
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

// The unsigned packed and zoned codes, which a run back to the host writes with the sign F.
inline bool IsUnsignedDecimalSource(TSourceCode code) {
  return code == TSourceCode::Upac || code == TSourceCode::Uzon;
}

// Zoned and binary numbers, and the unsigned decimal codes, are written as text only: their one
// target is "string".
inline bool IsTextOnlyNumberSource(TSourceCode code) {
  return code == TSourceCode::Zon || IsBinarySource(code) || IsUnsignedDecimalSource(code);
}

}  // namespace qorv
