// SPDX-License-Identifier: Apache-2.0
// The plain loops: one byte, pair or field at a time, on any processor. The other levels are
// tested against them.

#include <bit>
#include <cstdint>
#include <cstring>

#include "fields/BinaryNumber.h"
#include "fields/IbmHostFields.h"
#include "fields/KanjiPair.h"
#include "kernels/SegmentLoops.h"
#include "fields/NumberFields.h"

namespace qorv {
namespace {

// The record-by-record walk that every plain loop shares.
template <typename TBody>
void ForEachRecord(const TSegment& segment, const TRecordBatch& batch, TBody body) {
  // Both pointers start at the segment's place in the first record and move on by whole records,
  // so a body uses offsets within its field only; r is passed along for the loops that set the
  // record's flag in Careful.
  const std::uint8_t* in = batch.In + segment.InOffset;
  std::uint8_t* out = batch.Out + segment.OutOffset;
  // Count and strides are held in locals because a store through a std::uint8_t pointer may alias
  // the batch, and the compiler might otherwise have to reload them for each record.
  for (std::size_t r = 0, count = batch.Count, inStride = batch.InStride, outStride = batch.OutStride;
       r < count; ++r, in += inStride, out += outStride)
    body(r, in, out);
}

void CopyLoop(const TSegment& segment, const TRecordBatch& batch) {
  const auto length = static_cast<std::size_t>(segment.InLength);
  ForEachRecord(segment, batch, [&](std::size_t, const std::uint8_t* in, std::uint8_t* out) {
    // Input and output must not overlap, as memcpy requires.
    std::memcpy(out, in, length);
  });
}

// A short field (a code, a flag, a name of a few letters) in registers: its bytes taken from one
// load where the batch has room to read past the field, looked up one by one with a length known
// at compile time, and stored at once (as eight bytes where the record has room for them: the
// segments after this one are written later).
template <int Length>
void TranslateShortLoop(const TSegment& segment, const TRecordBatch& batch) {
  const TDirectTable& table = *segment.Table;
  // The quick way below reads and writes eight bytes whatever Length is, so it needs both the
  // input padding and the output room; lacking either, exactly Length bytes are read and written.
  if (batch.InPad < 8 || segment.OutRoom < 8) {
    ForEachRecord(segment, batch, [&](std::size_t, const std::uint8_t* in, std::uint8_t* out) {
      // The bytes gather in a local array first, so that no store to the output falls between the
      // look-ups.
      std::uint8_t bytes[Length];
      for (int i = 0; i < Length; ++i) bytes[i] = table[in[i]];
      std::memcpy(out, bytes, Length);
    });
    return;
  }
  ForEachRecord(segment, batch, [&](std::size_t, const std::uint8_t* in, std::uint8_t* out) {
    std::uint64_t word;
    std::memcpy(&word, in, 8);
    std::uint64_t text = 0;
    for (int i = 0; i < Length; ++i) {
      // Picks the bits that hold memory byte i, so the text comes out in field order on either
      // byte order: for i = 2 the shift is 16 on a little-endian processor and 40 on a big-endian
      // one.
      const int shift = std::endian::native == std::endian::little ? 8 * i : 56 - 8 * i;
      text |= std::uint64_t{table[(word >> shift) & 0xFF]} << shift;
    }
    // With Length 3, bytes 3 to 7 of the store are zeros that wipe whatever stood after the field,
    // which is why segments have to run in the order of their output.
    std::memcpy(out, &text, 8);
  });
}

using TTranslateShort = void (*)(const TSegment&, const TRecordBatch&);
constexpr int LongestShortTranslate = 8;
// Indexed by the field length itself, so entry 0 is only a filler that the test in TranslateLoop
// keeps from being called; a longer limit needs more entries here.
constexpr TTranslateShort TranslateShortLoops[LongestShortTranslate + 1] = {
    nullptr,
    TranslateShortLoop<1>, TranslateShortLoop<2>, TranslateShortLoop<3>, TranslateShortLoop<4>,
    TranslateShortLoop<5>, TranslateShortLoop<6>, TranslateShortLoop<7>, TranslateShortLoop<8>,
};

void TranslateLoop(const TSegment& segment, const TRecordBatch& batch) {
  const TDirectTable& table = *segment.Table;
  const int length = segment.InLength;
  // A length of 0 or above 8 falls through to the general loop, which writes nothing for 0.
  if (length >= 1 && length <= LongestShortTranslate) return TranslateShortLoops[length](segment, batch);
  ForEachRecord(segment, batch, [&](std::size_t, const std::uint8_t* in, std::uint8_t* out) {
    for (int i = 0; i < length; ++i) out[i] = table[in[i]];
  });
}

// An odd last byte (refused by the checks) is copied as it is.
void KanjiToSjisLoop(const TSegment& segment, const TRecordBatch& batch) {
  const int length = segment.InLength;
  // The mask is applied to both bytes of a pair before the arithmetic, which expects JIS codes:
  // 0x30 0x21 becomes 0x88 0x9F.
  const std::uint8_t mask = segment.InputMask;
  ForEachRecord(segment, batch, [&](std::size_t, const std::uint8_t* in, std::uint8_t* out) {
    // The test on i + 1 keeps a pair from reading past the field: for length 5 the pairs start at
    // 0 and 2, and byte 4 is left to the line after the loop.
    for (int i = 0; i + 1 < length; i += 2) {
      const TKanjiPair pair = JisToSjis(in[i] & mask, in[i + 1] & mask);
      out[i] = pair.First;
      out[i + 1] = pair.Second;
    }
    if (length % 2 != 0) out[length - 1] = in[length - 1];
  });
}

void KanjiToEucLoop(const TSegment& segment, const TRecordBatch& batch) {
  const int length = segment.InLength;
  // Clears the lowest bit, so 7 bytes give 6 to convert and the seventh stays out of the mask and
  // the flip.
  const int pairBytes = length & ~1;
  const std::uint8_t mask = segment.InputMask;
  ForEachRecord(segment, batch, [&](std::size_t, const std::uint8_t* in, std::uint8_t* out) {
    // The flip sets the high bit only where the mask has cleared it: 0x30 becomes 0xB0, but an
    // unmasked 0xB0 would turn back into 0x30.
    for (int i = 0; i < pairBytes; ++i) out[i] = (in[i] & mask) ^ 0x80;  // JisToEuc
    if (length % 2 != 0) out[length - 1] = in[length - 1];
  });
}

void PackedStringLoop(const TSegment& segment, const TRecordBatch& batch) {
  std::uint8_t* const careful = batch.Careful;
  // The sign set depends on the segment alone, so it is worked out once for the batch.
  const TPackedSignSet signs = PackedSignSetOf(segment.PackedSigns);
  ForEachRecord(segment, batch, [&](std::size_t r, const std::uint8_t* in, std::uint8_t* out) {
    // The flag is or-ed in, never assigned: one byte serves all segments of a record, and an
    // assignment would erase a fault found by an earlier one. A flagged record is converted again
    // by TBlockConverter::Convert.
    careful[r] |= !PackedStringRegular(in, segment.InLength, out, segment.Decimals, signs);
  });
}

void PackedZoneLoop(const TSegment& segment, const TRecordBatch& batch) {
  std::uint8_t* const careful = batch.Careful;
  const TPackedSignSet signs = PackedSignSetOf(segment.PackedSigns);
  ForEachRecord(segment, batch, [&](std::size_t r, const std::uint8_t* in, std::uint8_t* out) {
    // No decimals are passed here, unlike in PackedStringLoop.
    careful[r] |= !PackedZoneRegular(in, segment.InLength, out, signs);
  });
}

void PackedPackedLoop(const TSegment& segment, const TRecordBatch& batch) {
  std::uint8_t* const careful = batch.Careful;
  const TPackedSignSet signs = PackedSignSetOf(segment.PackedSigns);
  ForEachRecord(segment, batch, [&](std::size_t r, const std::uint8_t* in, std::uint8_t* out) {
    careful[r] |= !PackedPackedRegular(in, segment.InLength, out, signs);
  });
}

void ZonedLoop(const TSegment& segment, const TRecordBatch& batch) {
  std::uint8_t* const careful = batch.Careful;
  ForEachRecord(segment, batch, [&](std::size_t r, const std::uint8_t* in, std::uint8_t* out) {
    // A false result only marks the record; the message comes later from ConvertZonedRange on the
    // careful path.
    careful[r] |= !ZonedRegular(in, segment.InLength, out, segment.Decimals);
  });
}

}  // namespace

void plain::BinaryLoop(const TSegment& segment, const TRecordBatch& batch) {
  ForEachRecord(segment, batch, [&](std::size_t, const std::uint8_t* in, std::uint8_t* out) {
    // The offsets are 0 because ForEachRecord has already moved both pointers to the field. No
    // flag is set, so a binary field never sends a record to the careful path.
    ConvertBinaryRange(in, segment.InLength, true, 0, out, 0, segment.Decimals);
  });
}

void plain::UnsignedBinaryLoop(const TSegment& segment, const TRecordBatch& batch) {
  ForEachRecord(segment, batch, [&](std::size_t, const std::uint8_t* in, std::uint8_t* out) {
    // Differs from BinaryLoop only in the third argument, which turns the signed reading off.
    ConvertBinaryRange(in, segment.InLength, false, 0, out, 0, segment.Decimals);
  });
}

void plain::IbmKanjiLoop(const TSegment& segment, const TRecordBatch& batch) {
  std::uint8_t* const careful = batch.Careful;
  const TIbmKanjiTable& table = *segment.IbmTable;
  ForEachRecord(segment, batch, [&](std::size_t r, const std::uint8_t* in, std::uint8_t* out) {
    // With a null host the converter only reports by its result; the careful path calls the same
    // function with a host to get the messages.
    careful[r] |= !ConvertIbmKanjiField(in, segment.InLength, out, table, segment.Substitute, nullptr);
  });
}

void plain::IbmMixedLoop(const TSegment& segment, const TRecordBatch& batch) {
  std::uint8_t* const careful = batch.Careful;
  const TDirectTable& table = *segment.Table;
  ForEachRecord(segment, batch, [&](std::size_t r, const std::uint8_t* in, std::uint8_t* out) {
    // The fast converter takes no host, so a field it gives up on is done again by
    // ConvertIbmMixedField.
    careful[r] |= !ConvertIbmMixedFieldFast(in, segment.InLength, out, table);
  });
}

void plain::LineEndLoop(const TSegment& segment, const TRecordBatch& batch) {
  const std::uint8_t first = segment.LineEnd[0];
  const std::uint8_t second = segment.LineEnd[1];
  // The first byte is stored unconditionally, so the segment needs an OutLength of at least 1; the
  // second is stored only for exactly 2.
  const bool two = segment.OutLength == 2;
  ForEachRecord(segment, batch, [&](std::size_t, const std::uint8_t*, std::uint8_t* out) {
    out[0] = first;
    if (two) out[1] = second;
  });
}

// The loops named with plain:: are visible outside this file, so that the table of another level
// can take them where it has none of its own, as the AVX-512 one does for LineEnd.
constexpr TLoopSlots PlainSlots = {
    .Copy = CopyLoop,
    .Translate = TranslateLoop,
    .KanjiToSjis = KanjiToSjisLoop,
    .KanjiToEuc = KanjiToEucLoop,
    .PackedString = PackedStringLoop,
    .PackedZone = PackedZoneLoop,
    .PackedPacked = PackedPackedLoop,
    .LineEnd = plain::LineEndLoop,
    .Zoned = ZonedLoop,
    .Binary = plain::BinaryLoop,
    .UnsignedBinary = plain::UnsignedBinaryLoop,
    .IbmKanji = plain::IbmKanjiLoop,
    .IbmMixed = plain::IbmMixedLoop,
};

// Built at compile time, so it is ready before any dynamic initialization; other levels lean on
// it, as when the AVX-512 TranslateLoop hands fields under 8 bytes to PlainLoops.Run.
constinit const TSegmentLoops PlainLoops = MakeSegmentLoops(PlainSlots);

}  // namespace qorv
