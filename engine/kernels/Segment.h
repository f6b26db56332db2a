// SPDX-License-Identifier: Apache-2.0
// What the kernels take: a record laid out as segments of the output record, each with a fixed
// input and output offset (every output record of a run has the same length), and a batch of
// records that a segment's loop converts with a fixed stride.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine.h"
#include "fields/CodeTables.h"
#include "fields/IbmHostTables.h"
#include "fields/PackedDecimal.h"  // TPackedSigns

namespace qorv {

enum class TSegmentKind : std::uint8_t {
  Copy,          // bytes outside the ranges, unchanged
  Translate,     // EBCDIC through a table (case rule applied)
  KanjiToSjis,   // JIS pairs into Shift_JIS, after the input mask
  KanjiToEuc,    // pairs with bit 7 set or inverted, after the input mask
  PackedString,  // "pac", "spac" or "upac" into "string"
  PackedZone,    // a packed code into "zone"
  PackedPacked,  // a packed code into "pac" ("pac" into any other target too)
  LineEnd,       // the one or two bytes after every output record
  Zoned,         // "zon" into "string"
  Binary,        // "bin" into "string"
  UnsignedBinary,  // "ubin" into "string"
  IbmKanji,      // "ibmk": host pairs through a table
  IbmMixed,      // "ibm930" or "ibm939" into Shift_JIS
  Count,
};

// The fields that can hold a fault, whose loops may leave a record to the careful path: the
// number fields (every bit pattern of a binary field is a number) and the IBM host kanji fields.
constexpr bool HasCarefulPath(TSegmentKind kind) {
  return kind == TSegmentKind::PackedString || kind == TSegmentKind::PackedZone ||
         kind == TSegmentKind::PackedPacked || kind == TSegmentKind::Zoned ||
         kind == TSegmentKind::IbmKanji || kind == TSegmentKind::IbmMixed;
}

struct TSegment {
  TSegmentKind Kind = TSegmentKind::Copy;
  std::int32_t InOffset = 0;   // of the first byte in the record
  std::int32_t InLength = 0;   // bytes of the record it reads
  std::int32_t OutOffset = 0;  // of the first byte in the output record
  std::int32_t OutLength = 0;  // bytes it writes, the same for every record
  // Bytes from OutOffset to the end of the output record: a loop may store this far past the
  // segment's start, over the segments after it, which are written later.
  std::int32_t OutRoom = 0;
  const TDirectTable* Table = nullptr;  // Translate, IbmMixed
  const TIbmKanjiTable* IbmTable = nullptr;  // IbmKanji, IbmMixed
  std::uint16_t Substitute = 0;              // IbmKanji, IbmMixed: for a pair without a code
  std::uint8_t InputMask = 0xFF;        // kanji: 0x7F for "euck"
  std::int32_t Decimals = 0;            // numbers
  TPackedSigns PackedSigns = TPackedSigns::Pac;  // packed numbers: the sign rule of their code
  std::uint8_t LineEnd[2] = {};         // LineEnd: the bytes, OutLength of them
};

// A range converts into at most one segment, a gap into one, and the line end into one: the most
// segments of a plan, at the most conversion lines a reader takes.
inline constexpr int MaxSegments = 2 * HostMaxEntries + 2;

struct TBlockPlan {
  std::int32_t RecordLength = 0;
  std::int32_t OutputLength = 0;  // of every output record, line end included
  int SegmentCount = 0;
  std::vector<TSegment> Segments;  // SegmentCount of them, in the order of the output record
  bool HasCarefulPath = false;  // some segment may leave records to the careful path
};

// A stretch of records for one segment loop: `Count` records, each `InStride` bytes after the one
// before in the input and `OutStride` bytes in the output (the record and output lengths, or more).
struct TRecordBatch {
  const std::uint8_t* In = nullptr;
  std::size_t InStride = 0;
  std::uint8_t* Out = nullptr;
  std::size_t OutStride = 0;
  std::size_t Count = 0;
  // Bytes that may be read past the last record's end (never written); a loop reads whole vectors
  // only when this is at least a vector.
  std::size_t InPad = 0;
  // One flag per record, set by the number loops for a record whose field holds a fault (or is
  // blank, or unsigned): such records are done again by the careful path, with their messages.
  std::uint8_t* Careful = nullptr;
};

// The read-ahead that block buffers keep after their last record.
inline constexpr std::size_t BatchPad = 64;

}  // namespace qorv
