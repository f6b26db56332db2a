// SPDX-License-Identifier: Apache-2.0
// The IBM host kanji fields: the reference converters, one byte or pair at a time with their
// messages, and the block loop's converter of mixed fields, a stretch between shift codes at a time.

#include "fields/IbmHostFields.h"

#include <bit>
#include <cstring>

#include "Messages.h"

namespace qorv {
namespace {

void StorePair(std::uint8_t* out, std::uint16_t code) {
  out[0] = static_cast<std::uint8_t>(code >> 8);
  out[1] = static_cast<std::uint8_t>(code);
}

bool IsShiftCode(std::uint8_t byte) { return byte == ShiftOut || byte == ShiftIn; }

// The first SO or SI from `i` on, or `length`: eight bytes at a time, a byte (b & FE) ^ 0E being
// zero for those two only, and the borrow test marking the first zero byte exactly.
int NextShiftCode(const std::uint8_t* in, int i, int length) {
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= length; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, in + i, 8);
      const std::uint64_t x = (word & 0xFEFEFEFEFEFEFEFEull) ^ 0x0E0E0E0E0E0E0E0Eull;
      const std::uint64_t zero = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
      if (zero != 0) return i + std::countr_zero(zero) / 8;
    }
  }
  while (i < length && !IsShiftCode(in[i])) ++i;
  return i;
}

}  // namespace

bool ConvertIbmKanjiField(const std::uint8_t* in, int length, std::uint8_t* out,
                          const TIbmKanjiTable& table, std::uint16_t substitute, TRunHost* host) {
  bool clean = true;
  int i = 0;
  for (; i + 1 < length; i += 2) {
    const std::uint16_t code = table[in[i] * 256 + in[i + 1]];
    if (code == 0) {
      clean = false;
      if (host != nullptr) host->ShowRunWarning(MsgIbmKanjiInvalid);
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
      if (host != nullptr) host->ShowRunWarning(MsgIbmKanjiSecondByteMissing);
      out[i++] = ShiftSpace;
    } else {
      const std::uint16_t code = IbmKanjiSjisTable[byte * 256 + in[i + 1]];
      if (code == 0) {
        clean = false;
        if (host != nullptr) host->ShowRunWarning(MsgIbmKanjiInvalid);
      }
      StorePair(out + i, code != 0 ? code : SjisSubstitute);
      i += 2;
    }
  }
  return clean;
}

bool ConvertIbmMixedFieldFast(const std::uint8_t* in, int length, std::uint8_t* out,
                              const TDirectTable& singleBytes) {
  bool clean = true;
  bool run = false;
  int i = 0;
  while (i <= length) {
    // The stretch up to the next shift code (or the field's end), converted in its mode.
    const int end = NextShiftCode(in, i, length);
    if (!run) {
      for (int k = i; k < end; ++k) out[k] = singleBytes[in[k]];
    } else {
      int k = i;
      for (; k + 1 < end; k += 2) {
        const std::uint16_t code = IbmKanjiSjisTable[in[k] * 256 + in[k + 1]];
        clean &= code != 0;
        StorePair(out + k, code != 0 ? code : SjisSubstitute);
      }
      if (k < end) {  // a first byte alone before a shift code or the end
        clean = false;
        out[k] = ShiftSpace;
      }
    }
    if (end == length) break;
    out[end] = ShiftSpace;
    run = in[end] == ShiftOut;
    i = end + 1;
  }
  return clean;
}

}  // namespace qorv
