// The IBM host kanji fields, one byte or pair at a time: the reference of every faster loop.

#include "fields/IbmHostFields.h"

#include "Messages.h"

namespace qorv {
namespace {

void StorePair(std::uint8_t* out, std::uint16_t code) {
  out[0] = static_cast<std::uint8_t>(code >> 8);
  out[1] = static_cast<std::uint8_t>(code);
}

bool IsShiftCode(std::uint8_t byte) { return byte == ShiftOut || byte == ShiftIn; }

}  // namespace

bool ConvertIbmKanjiField(const std::uint8_t* in, int length, std::uint8_t* out,
                          const TIbmKanjiTable& table, std::uint16_t substitute, TRunHost* host) {
  bool clean = true;
  int i = 0;
  for (; i + 1 < length; i += 2) {
    const std::uint16_t code = table[in[i] * 256 + in[i + 1]];
    if (code == 0) {
      clean = false;
      if (host != nullptr) host->ShowRunMessage(MsgIbmKanjiInvalid);
    }
    StorePair(out + i, code != 0 ? code : substitute);
  }
  if (i < length) out[i] = in[i];
  return clean;
}

bool ConvertIbmMixedField(const std::uint8_t* in, int length, std::uint8_t* out,
                          const TDirectTable& singleBytes, TRunHost* host) {
  bool clean = true;
  bool doubleBytes = false;
  int i = 0;
  while (i < length) {
    const std::uint8_t byte = in[i];
    if (byte == ShiftOut || byte == ShiftIn) {
      // SO starts a run (or is stray within one), SI ends it (or is stray outside one).
      doubleBytes = byte == ShiftOut;
      out[i++] = ShiftSpace;
    } else if (!doubleBytes) {
      out[i] = singleBytes[byte];
      ++i;
    } else if (i + 1 == length || IsShiftCode(in[i + 1])) {
      clean = false;
      if (host != nullptr) host->ShowRunMessage(MsgIbmKanjiSecondByteMissing);
      out[i++] = ShiftSpace;
    } else {
      const std::uint16_t code = IbmKanjiSjisTable[byte * 256 + in[i + 1]];
      if (code == 0) {
        clean = false;
        if (host != nullptr) host->ShowRunMessage(MsgIbmKanjiInvalid);
      }
      StorePair(out + i, code != 0 ? code : SjisSubstitute);
      i += 2;
    }
  }
  return clean;
}

}  // namespace qorv
