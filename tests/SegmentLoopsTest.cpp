// SPDX-License-Identifier: Apache-2.0
// Every kernel level that this processor has, against the plain loops, on every segment kind over
// batches of records: the same bytes for every record the plain loop converts, the same records
// left to the careful path, and nothing written outside a record's room or before its segment.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "records/BlockPlan.h"
#include "fields/CodeTables.h"
#include "fields/IbmHostTables.h"
#include "KernelLevel.h"
#include "kernels/SegmentLoops.h"

namespace qorv {
namespace {

using TBytes = std::vector<std::uint8_t>;

std::vector<TKernelLevel> VectorLevels() {
  std::vector<TKernelLevel> levels;
  for (TKernelLevel level : {TKernelLevel::Avx2, TKernelLevel::Avx512})
    if (level <= ProcessorKernelLevel()) levels.push_back(level);
  return levels;
}

// A number field: mostly regular, with now and then a bad digit, an odd sign, or blanks.
void FillPacked(std::mt19937& random, std::uint8_t* field, int length) {
  for (int i = 0; i < length; ++i)
    field[i] = static_cast<std::uint8_t>((random() % 10) << 4 | random() % 10);
  static const std::uint8_t Signs[] = {0xC, 0xD, 0xF, 0xC, 0xD, 0xF, 0xA, 0xB, 0xE, 0x3};
  field[length - 1] = static_cast<std::uint8_t>((field[length - 1] & 0xF0) | Signs[random() % 10]);
  switch (random() % 8) {
    case 0: field[random() % length] |= 0xA0; break;                          // bad high nibble
    case 1: field[random() % length] = static_cast<std::uint8_t>(random()); break;
    case 2: std::fill(field, field + length, 0x40); break;                     // blank
    default: break;
  }
}

// A zoned field: digits F0 to F9 with now and then a blank, a bad byte or an odd last byte.
void FillZoned(std::mt19937& random, std::uint8_t* field, int length) {
  for (int i = 0; i < length; ++i) field[i] = static_cast<std::uint8_t>(0xF0 | random() % 10);
  static const std::uint8_t Zones[] = {0xC, 0xD, 0xF, 0xA, 0xB, 0xE, 0xC, 0xD, 0x3, 0x7};
  field[length - 1] = static_cast<std::uint8_t>(Zones[random() % 10] << 4 | random() % 10);
  switch (random() % 8) {
    case 0: field[random() % length] = 0x40; break;
    case 1: field[random() % length] = static_cast<std::uint8_t>(random()); break;
    case 2: field[length - 1] = static_cast<std::uint8_t>(0xC0 | (10 + random() % 6)); break;
    case 3: std::fill(field, field + length, 0x40); break;
    default: break;
  }
}

// A binary field: random bits, or now and then the extremes of its width, or a number next to a
// multiple of 10^8 or 10^16 (where the words of eight digits turn over), either sign.
void FillBinary(std::mt19937& random, std::uint8_t* field, int length) {
  for (int i = 0; i < length; ++i) field[i] = static_cast<std::uint8_t>(random());
  const auto write = [&](std::uint64_t value) {
    for (int i = 0; i < length; ++i) field[i] = static_cast<std::uint8_t>(value >> (8 * (length - 1 - i)));
  };
  const std::uint64_t widthMax = length == 8 ? ~0ULL : (1ULL << (8 * length)) - 1;
  switch (random() % 7) {
    case 0: std::fill(field, field + length, 0x00); break;
    case 1: std::fill(field, field + length, 0xFF); break;
    case 2: std::fill(field, field + length, 0x00); field[0] = 0x80; break;  // the most negative
    case 3: std::fill(field, field + length, 0xFF); field[0] = 0x7F; break;  // the most positive
    case 4:
    case 5: {
      const std::uint64_t unit = random() % 2 == 0 ? 100000000ULL : 10000000000000000ULL;
      const std::uint64_t multiple = (std::mt19937_64(random())() % (widthMax / unit + 1)) * unit;
      const std::uint64_t value = multiple + random() % 3 - 1;
      write(random() % 2 == 0 ? value : 0 - value);
      break;
    }
    default: break;
  }
}

enum class TFill { Random, Packed, Zoned, Binary, IbmPairs, IbmMixed };

// Host pairs, most of them kanji with a code, now and then a byte of any value.
void FillIbmPairs(std::mt19937& random, std::uint8_t* field, int length) {
  for (int i = 0; i + 1 < length; i += 2) {
    field[i] = static_cast<std::uint8_t>(0x45 + random() % 17);
    field[i + 1] = static_cast<std::uint8_t>(0x41 + random() % 190);
    if (random() % 64 == 0) field[i + random() % 2] = static_cast<std::uint8_t>(random());
  }
}

// A mixed field, of one of four kinds so that most records are regular and the vector loops'
// bytes are compared with the plain loop's: single bytes and runs of pairs between SO and SI,
// now and then an SI with no SO, an SO SI with nothing between and a run left open at the field's
// end; the same with one byte changed (an odd byte in a run, a pair without a code, a stray SO);
// a run from an SO at the field's first byte or the next (pairs on either parity of the windows'
// edges), perhaps closed by an SI at its last byte; and any bytes, shift codes dense among them.
void FillIbmMixed(std::mt19937& random, std::uint8_t* field, int length) {
  const auto pair = [&](std::uint8_t* at) {
    do {
      at[0] = static_cast<std::uint8_t>(0x40 + random() % 0x33);
      at[1] = static_cast<std::uint8_t>(0x40 + random() % 0xC0);
    } while (IbmKanjiSjisTable[at[0] * 256 + at[1]] == 0);
  };
  const auto single = [&]() { return static_cast<std::uint8_t>(0x10 + random() % 0xF0); };
  const unsigned kind = random() % 8;
  if (kind < 5) {
    int i = 0;
    while (i < length) {
      const unsigned choice = random() % 8;
      if (choice < 3 && length - i >= 3) {
        field[i++] = 0x0E;
        for (int pairs = 1 + static_cast<int>(random() % 12); pairs > 0 && i + 2 <= length; --pairs, i += 2)
          pair(field + i);
        if (i < length && random() % 8 != 0) field[i++] = 0x0F;
        if (i == length - 1) field[i++] = 0x0F;  // else an odd byte would end the open run
      } else if (choice == 3) {
        field[i++] = random() % 2 == 0 ? 0x0F : 0x0E;  // a stray SI, or an SO SI with nothing between
        if (field[i - 1] == 0x0E && i < length) field[i++] = 0x0F;
      } else {
        field[i++] = single();
      }
    }
    if (kind == 4) {  // one byte changed
      const int at = static_cast<int>(random() % static_cast<unsigned>(length));
      static const std::uint8_t Bytes[] = {0x0E, 0x0F, 0x40, 0x41, 0xFF, 0x00, 0x73};
      field[at] = Bytes[random() % std::size(Bytes)];
    }
  } else if (kind < 7) {
    int i = static_cast<int>(random() % 2);
    for (int k = 0; k < i; ++k) field[k] = single();
    if (i < length) field[i++] = 0x0E;
    for (; i + 2 <= length; i += 2) pair(field + i);
    if (i < length) field[i++] = 0x0F;
  } else {
    static const std::uint8_t Pieces[] = {0x0E, 0x0F, 0x45, 0x41, 0x40, 0xC1, 0x72, 0xFF};
    for (int i = 0; i < length; ++i)
      field[i] = random() % 2 == 0 ? Pieces[random() % std::size(Pieces)] : static_cast<std::uint8_t>(random());
  }
}

struct TShape {
  TSegment Segment;
  TFill Fill;
};

std::vector<TShape> Shapes() {
  std::vector<TShape> shapes;
  auto add = [&](TSegmentKind kind, int inLength, int outLength, TFill fill = TFill::Random) {
    TSegment segment;
    segment.Kind = kind;
    segment.InLength = inLength;
    segment.OutLength = outLength;
    shapes.push_back({segment, fill});
  };
  for (int length : {1, 2, 3, 7, 15, 16, 17, 31, 32, 33, 63, 64, 65, 80, 130}) {
    add(TSegmentKind::Copy, length, length);
    for (int table = 0; table < 3; ++table) {
      for (char option : {'0', '1', '2'}) {
        add(TSegmentKind::Translate, length, length);
        shapes.back().Segment.Table = &FoldedTable(table, option);
      }
    }
    for (std::uint8_t mask : {std::uint8_t{0xFF}, std::uint8_t{0x7F}}) {
      add(TSegmentKind::KanjiToSjis, length, length);
      shapes.back().Segment.InputMask = mask;
      add(TSegmentKind::KanjiToEuc, length, length);
      shapes.back().Segment.InputMask = mask;
    }
  }
  for (int length = 1; length <= 33; ++length) {
    for (TPackedSigns signs : {TPackedSigns::Pac, TPackedSigns::Signed, TPackedSigns::Unsigned}) {
      for (int decimals : {-1, 0, 1, 2, 2 * length - 1, 2 * length}) {
        const bool point = decimals >= 1 && decimals <= 2 * length - 1;
        add(TSegmentKind::PackedString, length, 2 * length + (point ? 1 : 0), TFill::Packed);
        shapes.back().Segment.Decimals = decimals;
        shapes.back().Segment.PackedSigns = signs;
      }
      add(TSegmentKind::PackedZone, length, 2 * length - 1, TFill::Packed);
      shapes.back().Segment.PackedSigns = signs;
      add(TSegmentKind::PackedPacked, length, length, TFill::Packed);
      shapes.back().Segment.PackedSigns = signs;
    }
  }
  for (int length : {1, 2, 3, 9, 14, 15, 16, 29, 30, 31, 32, 61, 62, 63, 70}) {
    for (int decimals : {-1, 0, 1, 2, length - 1, length, length + 1}) {
      add(TSegmentKind::Zoned, length, 1 + length + (decimals >= 1 && decimals <= length ? 1 : 0),
          TFill::Zoned);
      shapes.back().Segment.Decimals = decimals;
    }
  }
  const int signedWidths[] = {0, 3, 5, 7, 10, 12, 15, 17, 19};
  const int unsignedWidths[] = {0, 3, 5, 8, 10, 13, 15, 17, 20};
  for (int length = 1; length <= 8; ++length) {
    for (int decimals : {0, 2}) {
      add(TSegmentKind::Binary, length, 1 + signedWidths[length] + (decimals > 0 ? 1 : 0), TFill::Binary);
      shapes.back().Segment.Decimals = decimals;
      add(TSegmentKind::UnsignedBinary, length, unsignedWidths[length] + (decimals > 0 ? 1 : 0),
          TFill::Binary);
      shapes.back().Segment.Decimals = decimals;
    }
  }
  for (int length : {2, 16, 30, 32, 34, 62, 64, 66, 130}) {
    for (const bool euc : {false, true}) {
      add(TSegmentKind::IbmKanji, length, length, TFill::IbmPairs);
      shapes.back().Segment.IbmTable = euc ? &IbmKanjiEucTable : &IbmKanjiSjisTable;
      shapes.back().Segment.Substitute = euc ? EucSubstitute : SjisSubstitute;
    }
  }
  std::vector<int> mixedLengths = {96, 127, 128, 129, 191, 192, 200};
  for (int length = 1; length <= 70; ++length) mixedLengths.push_back(length);
  for (int length : mixedLengths) {
    for (const bool ibm939 : {false, true}) {
      for (char option : {'0', '1', '2'}) {
        if (option != '0' && length % 5 != 0) continue;
        add(TSegmentKind::IbmMixed, length, length, TFill::IbmMixed);
        shapes.back().Segment.Table = &IbmSingleByteTable(ibm939, option);
        shapes.back().Segment.IbmTable = &IbmKanjiSjisTable;
        shapes.back().Segment.Substitute = SjisSubstitute;
      }
    }
  }
  for (int length : {1, 2}) {
    add(TSegmentKind::LineEnd, 0, length);
    shapes.back().Segment.LineEnd[0] = 0x0D;
    shapes.back().Segment.LineEnd[1] = 0x0A;
  }
  return shapes;
}

constexpr std::uint8_t Guard = 0xEE;
constexpr std::size_t TailGuard = 64;

// Converts `records` records through one level's loop. Each output record gives the segment
// `before` bytes ahead of it and `room` bytes from its start; the batch has `pad` bytes to read
// after its last record.
struct TOutcome {
  TBytes Output;
  TBytes Careful;
};

TOutcome RunLoop(const TSegmentLoops& loops, TSegment segment, const TBytes& input, int inStride,
                 int records, int before, int room, std::size_t pad) {
  segment.OutOffset = before;
  segment.OutRoom = room;
  const int outStride = before + room;
  TOutcome outcome{TBytes(static_cast<std::size_t>(outStride * records) + TailGuard, Guard),
                   TBytes(static_cast<std::size_t>(records), 0)};
  TRecordBatch batch;
  batch.In = input.data();
  batch.InStride = static_cast<std::size_t>(inStride);
  batch.Out = outcome.Output.data();
  batch.OutStride = static_cast<std::size_t>(outStride);
  batch.Count = static_cast<std::size_t>(records);
  batch.InPad = pad;
  batch.Careful = outcome.Careful.data();
  loops.Run(segment, batch);
  return outcome;
}

TEST(SegmentLoops, EveryLevelWritesWhatThePlainLoopsWrite) {
  const std::vector<TKernelLevel> levels = VectorLevels();
  if (levels.empty()) GTEST_SKIP() << "this processor has no vector level";
  std::mt19937 random(5);
  constexpr int Records = 11;  // more than one group of eight, and a part of one
  int mixedCompared = 0, mixedRecords = 0;  // regular mixed fields, whose bytes are compared
  for (const TShape& shape : Shapes()) {
    TSegment segment = shape.Segment;
    const int inOffset = static_cast<int>(random() % 4);
    segment.InOffset = inOffset;
    const int inStride = inOffset + segment.InLength + static_cast<int>(random() % 3);
    TBytes input(static_cast<std::size_t>(inStride * Records) + BatchPad);
    for (auto& b : input) b = static_cast<std::uint8_t>(random());
    for (int r = 0; r < Records; ++r) {
      std::uint8_t* field = &input[r * inStride + inOffset];
      if (shape.Fill == TFill::Packed) FillPacked(random, field, segment.InLength);
      if (shape.Fill == TFill::Zoned) FillZoned(random, field, segment.InLength);
      if (shape.Fill == TFill::Binary) FillBinary(random, field, segment.InLength);
      if (shape.Fill == TFill::IbmPairs) FillIbmPairs(random, field, segment.InLength);
      if (shape.Fill == TFill::IbmMixed) FillIbmMixed(random, field, segment.InLength);
    }
    for (std::size_t pad : {std::size_t{0}, BatchPad}) {
      for (int extraRoom : {0, 1, 40, 70}) {
        const int room = segment.OutLength + extraRoom;
        const int before = static_cast<int>(random() % 3);
        const TOutcome plain = RunLoop(PlainLoops, segment, input, inStride, Records, before, room, pad);
        for (TKernelLevel level : levels) {
          SCOPED_TRACE(testing::Message()
                       << KernelLevelName(level) << " kind " << static_cast<int>(segment.Kind)
                       << " signs " << static_cast<int>(segment.PackedSigns)
                       << " length " << segment.InLength << " out " << segment.OutLength
                       << " decimals " << segment.Decimals << " pad " << pad << " room " << room);
          const TOutcome fast = RunLoop(SegmentLoopsFor(level), segment, input, inStride, Records,
                                        before, room, pad);
          ASSERT_EQ(fast.Careful, plain.Careful);
          for (int r = 0; r < Records; ++r) {
            const auto record = fast.Output.begin() + r * (before + room);
            ASSERT_EQ(TBytes(record, record + before), TBytes(static_cast<std::size_t>(before), Guard))
                << "wrote before its segment in record " << r;
            if (segment.Kind == TSegmentKind::IbmMixed) ++mixedRecords;
            if (plain.Careful[r] != 0) continue;  // the careful path writes such records again
            if (segment.Kind == TSegmentKind::IbmMixed) ++mixedCompared;
            const auto expected = plain.Output.begin() + r * (before + room) + before;
            ASSERT_EQ(TBytes(record + before, record + before + segment.OutLength),
                      TBytes(expected, expected + segment.OutLength))
                << "record " << r;
          }
          ASSERT_EQ(TBytes(fast.Output.end() - TailGuard, fast.Output.end()), TBytes(TailGuard, Guard))
              << "wrote past the last record's room";
        }
      }
    }
  }
  EXPECT_GT(mixedCompared, mixedRecords / 2);
}

// Every byte value through every table at every level, short and long ranges: each output byte is
// the table's byte for its input byte.
TEST(SegmentLoops, EveryByteThroughEveryTable) {
  std::vector<TKernelLevel> levels = VectorLevels();
  levels.push_back(TKernelLevel::Plain);
  for (int length : {3, 10, 16, 31, 32, 33, 80, 200}) {
    const int records = 256 / length + 2;
    TBytes input(static_cast<std::size_t>(records * length) + BatchPad);
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<std::uint8_t>(i * 7 + 3);  // 7 is odd: every value
    for (int table = 0; table < 3; ++table) {
      for (char option : {'0', '1', '2'}) {
        TSegment segment;
        segment.Kind = TSegmentKind::Translate;
        segment.InLength = segment.OutLength = length;
        segment.Table = &FoldedTable(table, option);
        for (TKernelLevel level : levels) {
          SCOPED_TRACE(testing::Message() << KernelLevelName(level) << " table " << table << " option "
                                          << option << " length " << length);
          const TOutcome outcome = RunLoop(SegmentLoopsFor(level), segment, input, length, records, 0, length, BatchPad);
          for (int i = 0; i < records * length; ++i)
            ASSERT_EQ(outcome.Output[static_cast<std::size_t>(i)], (*segment.Table)[input[static_cast<std::size_t>(i)]])
                << "byte " << static_cast<int>(input[static_cast<std::size_t>(i)]);
        }
      }
    }
  }
}

// The plain loops leave exactly the irregular number fields to the careful path.
TEST(SegmentLoops, PlainPackedLoopsFlagEveryIrregularField) {
  struct TFlagCase {
    const char* Name;
    TBytes Field;
    bool String, Zone, Packed;  // flagged for each target
  };
  const TFlagCase cases[] = {
      {"Positive", {0x12, 0x3C}, false, false, false},
      {"Negative", {0x12, 0x3D}, false, false, false},
      {"SignF", {0x12, 0x3F}, false, false, false},
      {"Unsigned", {0x12, 0x34}, true, true, true},
      {"SignA", {0x12, 0x3A}, true, true, true},
      {"BadDigit", {0x1B, 0x3C}, true, true, false},
      {"BadLastDigit", {0x12, 0xFC}, true, true, false},
      {"Blank", {0x40, 0x40}, true, true, true},
  };
  for (const TFlagCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSegmentKind kinds[] = {TSegmentKind::PackedString, TSegmentKind::PackedZone,
                                  TSegmentKind::PackedPacked};
    const bool expected[] = {c.String, c.Zone, c.Packed};
    for (int k = 0; k < 3; ++k) {
      TSegment segment;
      segment.Kind = kinds[k];
      segment.InLength = 2;
      segment.OutLength = segment.OutRoom = 4;
      TBytes out(8, Guard);
      std::uint8_t careful = 0;
      TRecordBatch batch;
      batch.In = c.Field.data();
      batch.InStride = 2;
      batch.Out = out.data();
      batch.OutStride = 4;
      batch.Count = 1;
      batch.Careful = &careful;
      PlainLoops.Run(segment, batch);
      EXPECT_EQ(careful != 0, expected[k]) << "kind " << k;
    }
  }
}

// Each sign nibble under each packed code's rules, at every level: the signs that a code takes
// without a message are written by the loops, every other one is left to the careful path, and
// the minus signs give "-", zone 7 or 7.
TEST(SegmentLoops, PackedLoopsFollowEachCodesSigns) {
  struct TSignRule {
    TPackedSigns Signs;
    const char* Regular;  // the sign nibbles written without the careful path
    const char* Minus;
  };
  const TSignRule rules[] = {
      {TPackedSigns::Pac, "CDF", "D"},
      {TPackedSigns::Signed, "ABCDEF", "BD"},
      {TPackedSigns::Unsigned, "CF", ""},
  };
  std::vector<TKernelLevel> levels = VectorLevels();
  levels.insert(levels.begin(), TKernelLevel::Plain);
  constexpr int Length = 3;
  for (const TSignRule& rule : rules) {
    for (unsigned nibble = 0; nibble < 16; ++nibble) {
      const char name = "0123456789ABCDEF"[nibble];
      const bool regular = std::string_view(rule.Regular).find(name) != std::string_view::npos;
      const bool minus = std::string_view(rule.Minus).find(name) != std::string_view::npos;
      // The field 12 34 5s, then room to read past it.
      TBytes input = {0x12, 0x34, static_cast<std::uint8_t>(0x50 | nibble)};
      input.resize(Length + BatchPad);
      struct TTarget {
        TSegmentKind Kind;
        int OutLength;
        const char* Positive;
        const char* Negative;
      };
      const TTarget targets[] = {
          {TSegmentKind::PackedString, 6, "012345", "-12345"},
          {TSegmentKind::PackedZone, 5, "12345", "1234u"},
          {TSegmentKind::PackedPacked, 3, "\x12\x34\x53", "\x12\x34\x57"},
      };
      for (const TTarget& target : targets) {
        TSegment segment;
        segment.Kind = target.Kind;
        segment.InLength = Length;
        segment.OutLength = target.OutLength;
        segment.PackedSigns = rule.Signs;
        for (TKernelLevel level : levels) {
          SCOPED_TRACE(testing::Message() << KernelLevelName(level) << " signs " << static_cast<int>(rule.Signs)
                                          << " nibble " << name << " kind " << static_cast<int>(target.Kind));
          for (std::size_t pad : {std::size_t{0}, BatchPad}) {
            const TOutcome outcome =
                RunLoop(SegmentLoopsFor(level), segment, input, Length, 1, 0, target.OutLength + 64, pad);
            EXPECT_EQ(outcome.Careful[0] != 0, !regular);
            if (!regular) continue;
            const std::string expected = minus ? target.Negative : target.Positive;
            EXPECT_EQ(std::string(outcome.Output.begin(), outcome.Output.begin() + target.OutLength), expected);
          }
        }
      }
    }
  }
}

TEST(SegmentLoops, PlainZonedLoopFlagsEveryIrregularField) {
  struct TFlagCase {
    const char* Name;
    TBytes Field;
    bool Flagged;
  };
  const TFlagCase cases[] = {
      {"Positive", {0xF1, 0xC2}, false},   {"Negative", {0xF1, 0xD2}, false},
      {"ZoneA", {0xF1, 0xA2}, false},      {"ZoneB", {0xF1, 0xB2}, false},
      {"ZoneE", {0xF1, 0xE2}, false},      {"ZoneF", {0xF1, 0xF2}, false},
      {"BlankDigit", {0x40, 0xC2}, false}, {"BadZone", {0xF1, 0x32}, true},
      {"BadLastDigit", {0xF1, 0xCA}, true}, {"BadDigit", {0xC1, 0xC2}, true},
      {"BlankLast", {0xF1, 0x40}, true},   {"Blank", {0x40, 0x40}, true},
  };
  for (const TFlagCase& c : cases) {
    TSegment segment;
    segment.Kind = TSegmentKind::Zoned;
    segment.InLength = 2;
    segment.OutLength = segment.OutRoom = 3;
    TBytes out(3);
    std::uint8_t careful = 0;
    TRecordBatch batch;
    batch.In = c.Field.data();
    batch.InStride = 2;
    batch.Out = out.data();
    batch.OutStride = 3;
    batch.Count = 1;
    batch.Careful = &careful;
    PlainLoops.Run(segment, batch);
    EXPECT_EQ(careful != 0, c.Flagged) << c.Name;
  }
}

TEST(KernelLevel, NamesAndTheForcedLevel) {
  for (TKernelLevel level : {TKernelLevel::Plain, TKernelLevel::Avx2, TKernelLevel::Avx512}) {
    TKernelLevel parsed{};
    ASSERT_TRUE(ParseKernelLevel(KernelLevelName(level), parsed));
    EXPECT_EQ(parsed, level);
  }
  TKernelLevel parsed{};
  EXPECT_FALSE(ParseKernelLevel("AVX2", parsed));
  EXPECT_FALSE(ParseKernelLevel("", parsed));
  EXPECT_LE(ActiveKernelLevel(), ProcessorKernelLevel());
}

}  // namespace
}  // namespace qorv
