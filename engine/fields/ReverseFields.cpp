// SPDX-License-Identifier: Apache-2.0
// The character fields back to the host: text and kanji one look-up per byte or pair, mixed fields
// one character at a time with the room of their width in view.

#include "fields/ReverseFields.h"

#include <bit>
#include <cstring>

#include "fields/IbmHostTables.h"  // ShiftOut, ShiftIn

namespace qorv {
namespace {

void StorePair(std::uint8_t* out, std::uint16_t code) {
  out[0] = static_cast<std::uint8_t>(code >> 8);
  out[1] = static_cast<std::uint8_t>(code);
}

constexpr bool IsSjisLead(std::uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

constexpr bool IsSjisTrail(std::uint8_t byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

constexpr bool IsEucByte(std::uint8_t byte) { return byte >= 0xA1 && byte <= 0xFE; }

}  // namespace

namespace {

// The JIS X 0208 pair of every Shift_JIS pair, 0 for none: one load per pair in the loop.
consteval TReversePairTable BuildJisOfSjis() {
  TReversePairTable table{};
  for (int code = 0; code < 65536; ++code)
    table[code] = SjisToJis(static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code));
  return table;
}

constinit const TReversePairTable JisPairOfSjis = BuildJisOfSjis();

// The host pair of an EUC-JP pair for "jisk" (bit 7 cleared) or "euck" (kept), 0 for a pair that
// is not two bytes A1 to FE.
template <bool KeepHighBits>
std::uint16_t JisOfEuc(std::uint8_t first, std::uint8_t second) {
  const bool valid = IsEucByte(first) && IsEucByte(second);
  const auto pair = static_cast<std::uint16_t>(first << 8 | second);
  return valid ? static_cast<std::uint16_t>(KeepHighBits ? pair : pair & 0x7F7F) : 0;
}

// The loop of a kanji field, with its pair rule settled at compile time.
template <typename TRule>
int ConvertPairs(const std::uint8_t* in, int length, std::uint8_t* out, std::uint16_t space, TRule rule) {
  int missing = 0;
  int i = 0;
  for (; i + 1 < length; i += 2) {
    const std::uint16_t code = rule(in[i], in[i + 1]);
    missing += code == 0;
    StorePair(out + i, code != 0 ? code : space);
  }
  if (i < length) out[i] = static_cast<std::uint8_t>(space >> 8);
  return missing;
}

}  // namespace

std::uint16_t HostPairOf(TPcKanji pc, THostKanji host, std::uint8_t first, std::uint8_t second) {
  const int index = first * 256 + second;
  if (host == THostKanji::Ibmk)
    return pc == TPcKanji::Sjis ? IbmHostPairOfSjis[index] : IbmHostPairOfEuc[index];
  const std::uint16_t jis = pc == TPcKanji::Sjis ? JisPairOfSjis[index] : JisOfEuc<false>(first, second);
  return jis != 0 && host == THostKanji::Euck ? static_cast<std::uint16_t>(jis | 0x8080) : jis;
}

int ReverseKanjiField(const std::uint8_t* in, int length, std::uint8_t* out, TPcKanji pc, THostKanji host) {
  const std::uint16_t space = HostKanjiSpace(host);
  const auto lookUp = [](const TReversePairTable& table) {
    return [&table](std::uint8_t a, std::uint8_t b) { return table[a * 256 + b]; };
  };
  if (host == THostKanji::Ibmk)
    return ConvertPairs(in, length, out, space, lookUp(pc == TPcKanji::Sjis ? IbmHostPairOfSjis : IbmHostPairOfEuc));
  if (pc == TPcKanji::Euc)
    return host == THostKanji::Jisk ? ConvertPairs(in, length, out, space, JisOfEuc<false>)
                                    : ConvertPairs(in, length, out, space, JisOfEuc<true>);
  if (host == THostKanji::Jisk) return ConvertPairs(in, length, out, space, lookUp(JisPairOfSjis));
  return ConvertPairs(in, length, out, space, [](std::uint8_t a, std::uint8_t b) {
    const std::uint16_t jis = JisPairOfSjis[a * 256 + b];
    return static_cast<std::uint16_t>(jis != 0 ? jis | 0x8080 : 0);
  });
}

TMixedResult ReverseMixedField(const std::uint8_t* in, int length, std::uint8_t* out,
                               const TReverseByteTable& singleBytes) {
  TMixedResult result;
  int pos = 0;
  bool inRun = false;
  bool spaceBefore = false;  // out[pos - 1] is a PC space outside a run, free to become SO
  int i = 0;
  while (i < length) {
    const bool pair = i + 1 < length && IsSjisLead(in[i]) && IsSjisTrail(in[i + 1]);
    if (pair) {
      // A run needs its pair and, always, a byte left for its SI.
      const int shiftOut = inRun || spaceBefore ? 0 : 1;
      if (pos + shiftOut + 3 > length) {
        result.CutAt = i;
        result.CutLength = 2;
        break;
      }
      if (!inRun) {
        if (spaceBefore)
          out[pos - 1] = ShiftOut;
        else
          out[pos++] = ShiftOut;
        inRun = true;
      }
      const std::uint16_t code = IbmHostPairOfSjis[in[i] * 256 + in[i + 1]];
      result.Unmapped += code == 0;
      StorePair(out + pos, code != 0 ? code : 0x4040);
      pos += 2;
      spaceBefore = false;
      i += 2;
      continue;
    }
    if (inRun) {  // a single byte ends the run: a space becomes its SI, else SI goes in before it
      out[pos++] = ShiftIn;
      inRun = false;
      if (in[i] == 0x20) {
        spaceBefore = false;
        ++i;
        continue;
      }
    }
    if (pos + 1 > length) {
      int rest = i;
      while (rest < length && in[rest] == 0x20) ++rest;
      if (rest < length) {  // more than spaces left out: the first of them is named
        result.CutAt = rest;
        result.CutLength = rest + 1 < length && IsSjisLead(in[rest]) && IsSjisTrail(in[rest + 1]) ? 2 : 1;
      }
      break;
    }
    const std::uint16_t code = singleBytes[in[i]];
    out[pos++] = static_cast<std::uint8_t>(code);
    result.Unmapped += (code & NoHostCode) != 0;
    spaceBefore = in[i] == 0x20;
    ++i;
  }
  if (inRun) out[pos++] = ShiftIn;
  for (; pos < length; ++pos) out[pos] = EbcdicSpace;
  return result;
}

}  // namespace qorv
