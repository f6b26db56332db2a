// The character fields back to the host: text and kanji one look-up per byte or pair, mixed fields
// one character at a time with the room of their width in view.

#include "fields/ReverseFields.h"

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

int ReverseTextField(const std::uint8_t* in, int length, std::uint8_t* out, const TReverseByteTable& table) {
  unsigned missing = 0;
  for (int i = 0; i < length; ++i) {
    const std::uint16_t code = table[in[i]];
    out[i] = static_cast<std::uint8_t>(code);
    missing |= code;
  }
  if ((missing & NoHostCode) == 0) return 0;
  int count = 0;
  for (int i = 0; i < length; ++i) count += (table[in[i]] & NoHostCode) != 0;
  return count;
}

std::uint16_t HostPairOf(TPcKanji pc, THostKanji host, std::uint8_t first, std::uint8_t second) {
  const int index = first * 256 + second;
  if (host == THostKanji::Ibmk)
    return pc == TPcKanji::Sjis ? IbmHostPairOfSjis[index] : IbmHostPairOfEuc[index];
  std::uint16_t jis = 0;
  if (pc == TPcKanji::Sjis)
    jis = SjisToJis(first, second);
  else if (IsEucByte(first) && IsEucByte(second))
    jis = static_cast<std::uint16_t>(index & 0x7F7F);
  return jis != 0 && host == THostKanji::Euck ? static_cast<std::uint16_t>(jis | 0x8080) : jis;
}

int ReverseKanjiField(const std::uint8_t* in, int length, std::uint8_t* out, TPcKanji pc, THostKanji host) {
  const std::uint16_t space = HostKanjiSpace(host);
  int missing = 0;
  int i = 0;
  for (; i + 1 < length; i += 2) {
    const std::uint16_t code = HostPairOf(pc, host, in[i], in[i + 1]);
    missing += code == 0;
    StorePair(out + i, code != 0 ? code : space);
  }
  if (i < length) out[i] = static_cast<std::uint8_t>(space >> 8);
  return missing;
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
