// SPDX-License-Identifier: Apache-2.0
// Text back to the host: the bytes through the kernels' table loop, then a check of eight bytes at a
// time for a byte that no host byte gives.

#include "records/ReverseText.h"

#include <cstring>

#include "kernels/ByteKernels.h"

namespace qorv {

int ReverseTextField(const std::uint8_t* in, int length, std::uint8_t* out, const TReverseByteTable& table,
                     const TDirectTable& bytes) {
  TranslateBytes(in, static_cast<std::size_t>(length), out, bytes);
  // A byte without a host code came out as the EBCDIC space though it is no PC space: eight bytes
  // at a time, each byte's top bit set where out is 40 and where in is not 20, exactly.
  constexpr std::uint64_t Low = 0x7F7F7F7F7F7F7F7FULL;
  std::uint64_t suspect = 0;
  int i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t o, p;
    std::memcpy(&o, out + i, 8);
    std::memcpy(&p, in + i, 8);
    o ^= 0x4040404040404040ULL;
    p ^= 0x2020202020202020ULL;
    const std::uint64_t spaceOut = ~(((o & Low) + Low) | o | Low);
    const std::uint64_t otherIn = (((p & Low) + Low) | p) & ~Low;
    suspect |= spaceOut & otherIn;
  }
  for (; i < length; ++i) suspect |= (out[i] == EbcdicSpace) & (in[i] != 0x20);
  if (suspect == 0) return 0;
  int count = 0;
  for (int k = 0; k < length; ++k) count += (table[in[k]] & NoHostCode) != 0;
  return count;
}

}  // namespace qorv
