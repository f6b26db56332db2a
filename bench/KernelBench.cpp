// SPDX-License-Identifier: Apache-2.0
// Bytes per second of the range converters on one record buffer, and of the segment loops of
// every kernel level on a batch of records, apart from any file I/O.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fields/BinaryNumber.h"
#include "records/BlockConverter.h"
#include "records/BlockPlan.h"
#include "records/CharRange.h"
#include "fields/IbmHostTables.h"
#include "Engine.h"
#include "KernelLevel.h"
#include "fields/PackedDecimal.h"
#include "kernels/SegmentLoops.h"

namespace {

using namespace qorv;

// Times conversion at three depths: a range converter on one record, one segment loop on a batch
// of records, and the block converter on records laid out by instruction text. Each benchmark
// makes its input from a fixed seed before the timed loop, converts that same input in every
// iteration and reports throughput in input bytes, not output bytes. The batch benchmarks take a
// kernel level and skip themselves where the processor's level is lower. The host with empty
// methods takes the messages and progress that the converters and the instruction reader send, so
// that reporting costs next to nothing.
class TSilentHost final : public TRunHost {
 public:
  void ShowRunMessage(std::string_view) override {}
  void SetProgress(int) override {}
};

// Must stay a multiple of 5 and of 2: PackedBench cuts the record into 1000 fields of 5 bytes, and
// KanjiBench reads it as 2500 pairs.
constexpr int RecordLength = 5000;

std::vector<std::uint8_t> RandomRecord(std::uint8_t low, std::uint8_t high) {
  std::mt19937 random(7);
  // Both bounds are inclusive. The distribution runs over int because the standard does not define
  // it for 8-bit types.
  std::uniform_int_distribution<int> byte(low, high);
  std::vector<std::uint8_t> record(RecordLength);
  for (auto& b : record) b = static_cast<std::uint8_t>(byte(random));
  return record;
}

TConvEntry Entry(const char* from, const char* to, int decimals = 0) {
  TConvEntry entry;
  // Columns are 1-based and inclusive, so 1 to 5000 takes in the whole record.
  entry.StartColumn = 1;
  entry.EndColumn = RecordLength;
  // strcpy checks no length: a code and its terminator must fit the entry's array.
  std::strcpy(entry.FromCode, from);
  std::strcpy(entry.ToCode, to);
  entry.Decimals = decimals;
  return entry;
}

void CharRangeBench(benchmark::State& state, const char* from, char caseOption) {
  // From the EBCDIC space, 0x40, to the digit 9, 0xF9, so no control characters below the space
  // turn up.
  const auto record = RandomRecord(0x40, 0xF9);
  std::vector<std::uint8_t> output(RecordLength);
  const TConvEntry entry = Entry(from, "jis");
  for (auto _ : state) {
    // The converted bytes are never read here; without DoNotOptimize and ClobberMemory the
    // compiler could drop work whose result nobody uses.
    benchmark::DoNotOptimize(ConvertCharRange(record.data(), entry, caseOption, output.data(), 0));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * RecordLength);
}
// The second argument names the case, and what follows is passed on after the state.
BENCHMARK_CAPTURE(CharRangeBench, EbcToJis, "ebc", '0');
BENCHMARK_CAPTURE(CharRangeBench, EbckToJisUpperCase, "ebck", '1');
BENCHMARK_CAPTURE(CharRangeBench, EbcaToJis, "ebca", '0');

void KanjiBench(benchmark::State& state, const char* from, const char* to) {
  // Both bytes of a pair stay within 0x21 to 0x7E, the range of the row and cell bytes of a JIS X
  // 0208 code.
  const auto record = RandomRecord(0x21, 0x7E);
  std::vector<std::uint8_t> output(RecordLength);
  const TConvEntry entry = Entry(from, to);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ConvertCharRange(record.data(), entry, '0', output.data(), 0));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * RecordLength);
}
BENCHMARK_CAPTURE(KanjiBench, JiskToSjis, "jisk", "sjis");
BENCHMARK_CAPTURE(KanjiBench, EuckToEuc, "euck", "euc");

// Valid packed fields of 5 bytes across the record, as a record of amounts holds them.
void PackedBench(benchmark::State& state, int kind, int decimals) {
  std::mt19937 random(11);
  std::vector<std::uint8_t> record(RecordLength);
  // Every fifth byte ends a field, with its last digit in the high half and the sign C in the low
  // half, as in 0x7C; the other bytes hold two digits. A field thus has nine digits.
  for (std::size_t i = 0; i < record.size(); ++i)
    record[i] = static_cast<std::uint8_t>((random() % 10) << 4 | (i % 5 == 4 ? 0x0C : random() % 10));
  // SegmentBench counts 2 * 5 + 1 = 11 bytes for such a field as a string; three bytes for each
  // input byte allow 15.
  std::vector<std::uint8_t> output(3 * RecordLength);
  TSilentHost host;
  for (auto _ : state) {
    // Each call returns the output position where the next field goes. It starts again at 0 in
    // each iteration, or the output would run past its buffer.
    int position = 0;
    for (int start = 0; start < RecordLength; start += 5)
      position = ConvertPackedRange(record.data(), 5, kind, start, output.data(), position, decimals, host);
    benchmark::DoNotOptimize(position);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * RecordLength);
}
BENCHMARK_CAPTURE(PackedBench, PackedToStringTwoDecimals, PackedToString, 2);
BENCHMARK_CAPTURE(PackedBench, PackedToZone, PackedToZone, 0);
BENCHMARK_CAPTURE(PackedBench, PackedToPacked, PackedToPacked, 0);

// One field of each record of a batch of 256, at a level: regular fields, as real data holds
// (packed ones with a sign that their code takes: C, or for "spac" B, IBM's minus).
void SegmentBench(benchmark::State& state, TKernelLevel level, TSegmentKind kind, int length,
                  TPackedSigns signs = TPackedSigns::Pac) {
  // Has to come before any kernel of the level runs: its instructions could be ones that this
  // processor lacks. The comparison relies on the enumerators rising from Plain to Avx512.
  if (level > ProcessorKernelLevel()) return state.SkipWithError("not on this processor");
  constexpr std::size_t Records = 256;
  // One field stands at the start of each 200-byte slot, so a length above 200 would run into the
  // next record. The rest of the slot stays zero.
  constexpr int Stride = 200;
  std::mt19937 random(13);
  // The padding after the last record is the amount promised to the loops as InPad below; the two
  // must change together.
  std::vector<std::uint8_t> in(Records * Stride + BatchPad);
  for (std::size_t r = 0; r < Records; ++r) {
    std::uint8_t* field = &in[r * Stride];
    for (int i = 0; i < length; ++i) {
      switch (kind) {
        case TSegmentKind::PackedString: field[i] = static_cast<std::uint8_t>((random() % 10) << 4 | random() % 10); break;
        case TSegmentKind::Zoned: field[i] = static_cast<std::uint8_t>(0xF0 | random() % 10); break;
        // Text, kanji and binary fields share this range: 0x40 plus at most 0xB9 gives 0x40 to
        // 0xF9.
        default: field[i] = static_cast<std::uint8_t>(0x40 + random() % 0xBA); break;
      }
    }
    const std::uint8_t sign = signs == TPackedSigns::Signed ? 0x0B : 0x0C;
    // The sign replaces the last digit: 0x47 becomes 0x4C, or 0x4B for signed fields. This has to
    // follow the loop, which fills all the halves with digits.
    if (kind == TSegmentKind::PackedString) field[length - 1] = static_cast<std::uint8_t>((field[length - 1] & 0xF0) | sign);
    // A zone of D marks a minus, so 0xF7 becomes 0xD7 and all the zoned fields here are negative.
    if (kind == TSegmentKind::Zoned) field[length - 1] = static_cast<std::uint8_t>(0xD0 | (field[length - 1] & 0x0F));
  }
  TSegment segment;
  segment.Kind = kind;
  segment.InLength = length;
  segment.Table = &EbckTable;
  segment.Decimals = 2;
  segment.PackedSigns = signs;
  // With two decimals a number needs room for a sign and a point. Five packed bytes hold nine
  // digits, which makes 11 = 2 * 5 + 1; eight zoned bytes hold eight, which makes 10. Text and
  // kanji keep their length. A change of Decimals has to be carried into these sums.
  segment.OutLength = kind == TSegmentKind::PackedString ? 2 * length + 1
                      : kind == TSegmentKind::Zoned   ? length + 2
                      : kind == TSegmentKind::Binary  ? BinaryOutputLength(length, true, 2)
                                                      : length;
  // The room is half of the output stride of 400, so a write that keeps to it stays within its own
  // record's slot.
  segment.OutRoom = Stride;
  std::vector<std::uint8_t> out(Records * Stride * 2);
  // One byte for each record of the batch; this benchmark hands the bytes over but does not look
  // at them.
  std::vector<std::uint8_t> careful(Records);
  TRecordBatch batch;
  batch.In = in.data();
  batch.InStride = Stride;
  batch.Out = out.data();
  batch.OutStride = Stride * 2;
  batch.Count = Records;
  batch.InPad = BatchPad;
  batch.Careful = careful.data();
  // Looked up once, outside the timed loop, so that only the conversion is measured.
  const TSegmentLoops& loops = SegmentLoopsFor(level);
  for (auto _ : state) {
    loops.Run(segment, batch);
    benchmark::ClobberMemory();
  }
  // Counts the field's bytes, not the 200-byte stride: for a field of 5 that is 256 * 5 = 1280 an
  // iteration. RecordBench counts whole records, so the two rates do not compare directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Records * length));
}

// Registers one case at the three levels: Text3 gives Text3Plain, Text3Avx2 and Text3Avx512. The
// last line has no semicolon, as the use supplies it.
#define QORV_SEGMENT_BENCH(name, kind, length)                                            \
  BENCHMARK_CAPTURE(SegmentBench, name##Plain, TKernelLevel::Plain, kind, length);        \
  BENCHMARK_CAPTURE(SegmentBench, name##Avx2, TKernelLevel::Avx2, kind, length);          \
  BENCHMARK_CAPTURE(SegmentBench, name##Avx512, TKernelLevel::Avx512, kind, length)

QORV_SEGMENT_BENCH(Text3, TSegmentKind::Translate, 3);
QORV_SEGMENT_BENCH(Text10, TSegmentKind::Translate, 10);
QORV_SEGMENT_BENCH(Text20, TSegmentKind::Translate, 20);
QORV_SEGMENT_BENCH(Text80, TSegmentKind::Translate, 80);
// Kanji lengths are in bytes and must be even: 10 is five pairs.
QORV_SEGMENT_BENCH(Kanji10, TSegmentKind::KanjiToSjis, 10);
QORV_SEGMENT_BENCH(Kanji20, TSegmentKind::KanjiToSjis, 20);
QORV_SEGMENT_BENCH(Packed5, TSegmentKind::PackedString, 5);
QORV_SEGMENT_BENCH(Packed9, TSegmentKind::PackedString, 9);
// Written out because the macro passes no signs and so leaves them at the default, Pac.
BENCHMARK_CAPTURE(SegmentBench, SignedPacked5Plain, TKernelLevel::Plain, TSegmentKind::PackedString, 5, TPackedSigns::Signed);
BENCHMARK_CAPTURE(SegmentBench, SignedPacked5Avx2, TKernelLevel::Avx2, TSegmentKind::PackedString, 5, TPackedSigns::Signed);
BENCHMARK_CAPTURE(SegmentBench, SignedPacked5Avx512, TKernelLevel::Avx512, TSegmentKind::PackedString, 5, TPackedSigns::Signed);
BENCHMARK_CAPTURE(SegmentBench, UnsignedPacked5Plain, TKernelLevel::Plain, TSegmentKind::PackedString, 5, TPackedSigns::Unsigned);
BENCHMARK_CAPTURE(SegmentBench, UnsignedPacked5Avx2, TKernelLevel::Avx2, TSegmentKind::PackedString, 5, TPackedSigns::Unsigned);
BENCHMARK_CAPTURE(SegmentBench, UnsignedPacked5Avx512, TKernelLevel::Avx512, TSegmentKind::PackedString, 5, TPackedSigns::Unsigned);
QORV_SEGMENT_BENCH(Zoned8, TSegmentKind::Zoned, 8);
QORV_SEGMENT_BENCH(Binary2, TSegmentKind::Binary, 2);
QORV_SEGMENT_BENCH(Binary4, TSegmentKind::Binary, 4);
QORV_SEGMENT_BENCH(Binary8, TSegmentKind::Binary, 8);

// The "copybook record" workload of the bench: 200 bytes, 40 fields.
const char CopybookInstructions[] =
      "length=200\ncode=CR,LF\n1,3,ebck,jis\n4,9,zon,string\n10,12,ebck,jis\n13,22,jisk,sjis\n"
      "23,25,ebck,jis\n26,30,pac,string\n31,34,bin,string\n35,37,ebck,jis\n38,43,pac,string,2\n"
      "44,49,pac,string,2\n50,56,zon,string\n57,76,jisk,sjis\n77,79,ebck,jis\n80,81,ubin,string\n"
      "82,84,pac,string\n85,88,zon,string\n89,91,ebck,jis\n92,99,pac,string,2\n100,107,ubin,string\n"
      "108,110,ebck,jis\n111,112,zon,string\n113,114,pac,string,1\n115,117,ebck,jis\n118,119,bin,string\n"
      "120,123,pac,string,4\n124,124,zon,string\n125,134,ebck,jis\n135,142,pac,string,3\n"
      "143,152,jisk,sjis\n153,160,zon,string,2\n161,164,bin,string,2\n165,167,ebck,jis\n"
      "168,172,pac,string,2\n173,177,zon,string\n178,180,ebck,jis\n181,188,bin,string\n"
      "189,193,pac,string\n194,196,zon,string\n197,197,zon,string\n198,200,ebck,jis\n";

// The "zon→string" workload: 40 bytes, five zoned fields.
const char ZonedInstructions[] =
    "length=40\ncode=LF\n1,8,zon,string,2\n9,16,zon,string,2\n17,24,zon,string,2\n25,32,zon,string,2\n"
    "33,40,zon,string,2\n";

// The "pac→string" workload: 40 bytes, eight packed fields; and the "mixed record": 40 bytes of
// text, 40 of kanji, eight packed fields.
const char PackedInstructions[] =
    "length=40\ncode=LF\n1,5,pac,string,2\n6,10,pac,string,2\n11,15,pac,string,2\n16,20,pac,string,2\n"
    "21,25,pac,string,2\n26,30,pac,string,2\n31,35,pac,string,2\n36,40,pac,string,2\n";
// The same eight fields as a copybook's S9(7)V99 COMP-3 items, read by IBM's signs.
const char SignedPackedInstructions[] =
    "length=40\ncode=LF\n1,5,spac,string,2\n6,10,spac,string,2\n11,15,spac,string,2\n16,20,spac,string,2\n"
    "21,25,spac,string,2\n26,30,spac,string,2\n31,35,spac,string,2\n36,40,spac,string,2\n";
// 40 + 40 + 8 * 5 = 120, the length given in the first line; a changed field moves the columns of
// those after it.
const char MixedInstructions[] =
    "length=120\ncode=CR,LF\nconvert=lowercase-into-uppercase\n1,40,ebck,jis\n41,80,jisk,sjis\n"
    "81,85,pac,string,2\n86,90,pac,string,2\n91,95,pac,string,2\n96,100,pac,string,2\n"
    "101,105,pac,string,2\n106,110,pac,string,2\n111,115,pac,string,2\n116,120,pac,string,2\n";

// The "ibmk→sjis" workload: 200 bytes of host pairs; and "ibm930→sjis": five 40-byte mixed fields.
const char IbmKanjiInstructions[] = "length=200\ncode=LF\n1,200,ibmk,sjis\n";
// Each field is filled on its own, so no run between SO and SI crosses from one field into the
// next.
const char IbmMixedInstructions[] =
    "length=200\ncode=LF\n1,40,ibm930,sjis\n41,80,ibm930,sjis\n81,120,ibm930,sjis\n"
    "121,160,ibm930,sjis\n161,200,ibm930,sjis\n";

// Host pairs that have a Shift_JIS code.
const std::vector<std::uint16_t>& IbmKanjiCodes() {
  // Built on the first call and kept, so the scan of the table happens once, and the reference
  // stays valid until the program ends.
  static const std::vector<std::uint16_t> codes = [] {
    std::vector<std::uint16_t> all;
    // The counter is an int because a 16-bit one would wrap from 65535 to 0 and never end the
    // loop.
    for (int pair = 0; pair < 65536; ++pair)
      if (IbmKanjiSjisTable[pair] != 0) all.push_back(static_cast<std::uint16_t>(pair));
    return all;
  }();
  return codes;
}

// Writes two bytes, high byte first: the pair 0x4481 becomes 0x44, 0x81. The list of codes must
// not be empty, as its size is the divisor.
void FillIbmPair(std::mt19937& random, std::uint8_t* at) {
  const std::uint16_t pair = IbmKanjiCodes()[random() % IbmKanjiCodes().size()];
  at[0] = static_cast<std::uint8_t>(pair >> 8);
  at[1] = static_cast<std::uint8_t>(pair);
}

// As the bench's data: single bytes and runs of 2 to 10 kanji between SO and SI, about half and half.
void FillIbmMixed(std::mt19937& random, std::uint8_t* field, int length) {
  int i = 0;
  while (i < length) {
    const int room = length - i;
    // The shortest run is SO, two pairs and SI, 6 bytes. With ample room, runs average 6 pairs and
    // single stretches 4.5 bytes, so 0.4 * 6 = 2.4 kanji stand against 0.6 * 4.5 = 2.7 single
    // characters.
    if (random() % 10 < 4 && room >= 6) {
      // Draws from 2 to the most pairs that fit beside SO and SI, at most 10. A room of 6 gives a
      // divisor of 2 - 1 = 1 and so 2 pairs; a room of 40 gives 9 and so 2 to 10. The test above
      // keeps the divisor from reaching 0.
      const int pairs = 2 + static_cast<int>(random() % static_cast<unsigned>(std::min(10, (room - 2) / 2) - 1));
      field[i++] = 0x0E;
      for (int k = 0; k < pairs; ++k, i += 2) FillIbmPair(random, field + i);
      field[i++] = 0x0F;
    } else {
      // 1 to 8 bytes, cut to the room left, so the field is filled exactly. Values run from 0x41
      // to 0xFE and never form an SO or SI.
      for (int k = std::min(room, 1 + static_cast<int>(random() % 8)); k > 0; --k)
        field[i++] = static_cast<std::uint8_t>(0x41 + random() % 0xBE);
    }
  }
}

// The "wide record": the copybook record's 40 fields fifteen times over, each text field 45 bytes
// longer (the 10-byte one 105), 12,000 bytes, as bench/make-data.py writes it.
std::string WideInstructions() {
  // Fifteen copies of 40 fields are 600 conversion lines, hence the host limits, which come first
  // so that they hold before those lines are read.
  std::string text = "limits=host\nlength=12000\ncode=CR,LF\n";
  // Skips the two header lines by their length, so this literal must match the start of
  // CopybookInstructions exactly.
  const char* lines = CopybookInstructions + std::strlen("length=200\ncode=CR,LF\n");
  int column = 1;
  for (int copy = 0; copy < 15; ++copy) {
    // Relies on a line feed after the last line too: strchr would otherwise return null. The step
    // past that last one lands on the terminator and ends the loop.
    for (const char* line = lines; *line != '\0'; line = std::strchr(line, '\n') + 1) {
      int start = 0, end = 0;
      char rest[32] = {};
      std::sscanf(line, "%d,%d,%31[^\n]", &start, &end, rest);
      int length = end - start + 1;
      // A 3-byte field becomes 48 bytes and the 10-byte one 115. Eleven of the former and one of
      // the latter add 11 * 45 + 105 = 600 to the 200, so a copy takes 800 bytes and fifteen take
      // the 12000 declared above.
      if (std::strncmp(rest, "ebck", 4) == 0) length += length == 3 ? 45 : 105;
      // Fields are laid end to end: "1,3,ebck,jis" becomes "1,48,ebck,jis", and the
      // "4,9,zon,string" after it "49,54,zon,string".
      text += std::to_string(column) + "," + std::to_string(column + length - 1) + "," + rest + "\n";
      column += length;
    }
  }
  return text;
}

// A batch of `Records` records of a bench workload (regular values) through the block converter of
// a level: every segment, or the record program.
void RecordBench(benchmark::State& state, TKernelLevel level, const std::string& instructionText,
                 std::size_t Records = TBlockConverter::MaxBatchRecords) {
  if (level > ProcessorKernelLevel()) return state.SkipWithError("not on this processor");
  // fmemopen wants a buffer it may write to, and the copy must outlive the stream.
  std::string text = instructionText;
  std::FILE* file = ::fmemopen(text.data(), text.size(), "rb");
  TConvInstructions instructions;
  TSilentHost host;
  ReadInstructions(file, instructions, host);
  std::fclose(file);
  // The host swallows any message about the cause, so this text is the only sign of a bad
  // workload.
  if (!CheckInstructions(instructions, host)) return state.SkipWithError("instructions refused");
  TBlockConverter converter(instructions, level);
  const TBlockPlan& plan = converter.Plan();
  const auto inLength = static_cast<std::size_t>(plan.RecordLength);
  std::mt19937 random(17);
  std::vector<std::uint8_t> in(Records * inLength + BatchPad);
  for (std::size_t r = 0; r < Records; ++r) {
    // Filled by the plan's segments, so each field gets bytes that suit its kind. Bytes outside
    // any segment stay zero.
    for (int s = 0; s < plan.SegmentCount; ++s) {
      const TSegment& segment = plan.Segments[s];
      std::uint8_t* field = &in[r * inLength + static_cast<std::size_t>(segment.InOffset)];
      for (int i = 0; i < segment.InLength; ++i) {
        switch (segment.Kind) {
          case TSegmentKind::PackedString: field[i] = static_cast<std::uint8_t>((random() % 10) << 4 | random() % 10); break;
          case TSegmentKind::Zoned: field[i] = static_cast<std::uint8_t>(0xF0 | random() % 10); break;
          // 0x30 to 0x6F, inside the range of JIS row and cell bytes.
          case TSegmentKind::KanjiToSjis: field[i] = static_cast<std::uint8_t>(0x30 + random() % 0x40); break;
          case TSegmentKind::Translate: field[i] = static_cast<std::uint8_t>(0x40 + random() % 0xBA); break;
          // Any value will do for binary fields. The two IBM kinds land here as well and are
          // overwritten below.
          default: field[i] = static_cast<std::uint8_t>(random()); break;
        }
      }
      if (segment.Kind == TSegmentKind::IbmMixed) FillIbmMixed(random, field, segment.InLength);
      if (segment.Kind == TSegmentKind::IbmKanji)
        for (int i = 0; i + 1 < segment.InLength; i += 2) FillIbmPair(random, field + i);
      // The sign is C for signed fields too, so the packed amounts are positive here, unlike the
      // signed ones of SegmentBench.
      if (segment.Kind == TSegmentKind::PackedString) field[segment.InLength - 1] = static_cast<std::uint8_t>((field[segment.InLength - 1] & 0xF0) | 0x0C);
    }
  }
  std::vector<std::uint8_t> out(Records * static_cast<std::size_t>(plan.OutputLength));
  std::vector<TFieldEvent> events;
  for (auto _ : state) {
    converter.Convert(in.data(), Records, out.data(), 0, nullptr, 0, events);
    benchmark::ClobberMemory();
  }
  // Whole input records count, whatever the length of the output.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Records * inLength));
}

BENCHMARK_CAPTURE(RecordBench, CopybookPlain, TKernelLevel::Plain, CopybookInstructions);
BENCHMARK_CAPTURE(RecordBench, CopybookAvx2, TKernelLevel::Avx2, CopybookInstructions);
BENCHMARK_CAPTURE(RecordBench, CopybookAvx512, TKernelLevel::Avx512, CopybookInstructions);
BENCHMARK_CAPTURE(RecordBench, ZonedPlain, TKernelLevel::Plain, ZonedInstructions);
BENCHMARK_CAPTURE(RecordBench, ZonedAvx2, TKernelLevel::Avx2, ZonedInstructions);
BENCHMARK_CAPTURE(RecordBench, ZonedAvx512, TKernelLevel::Avx512, ZonedInstructions);
BENCHMARK_CAPTURE(RecordBench, PackedPlain, TKernelLevel::Plain, PackedInstructions);
BENCHMARK_CAPTURE(RecordBench, PackedAvx2, TKernelLevel::Avx2, PackedInstructions);
BENCHMARK_CAPTURE(RecordBench, PackedAvx512, TKernelLevel::Avx512, PackedInstructions);
BENCHMARK_CAPTURE(RecordBench, SignedPackedPlain, TKernelLevel::Plain, SignedPackedInstructions);
BENCHMARK_CAPTURE(RecordBench, SignedPackedAvx2, TKernelLevel::Avx2, SignedPackedInstructions);
BENCHMARK_CAPTURE(RecordBench, SignedPackedAvx512, TKernelLevel::Avx512, SignedPackedInstructions);
BENCHMARK_CAPTURE(RecordBench, MixedPlain, TKernelLevel::Plain, MixedInstructions);
BENCHMARK_CAPTURE(RecordBench, MixedAvx2, TKernelLevel::Avx2, MixedInstructions);
BENCHMARK_CAPTURE(RecordBench, MixedAvx512, TKernelLevel::Avx512, MixedInstructions);
BENCHMARK_CAPTURE(RecordBench, IbmKanjiPlain, TKernelLevel::Plain, IbmKanjiInstructions);
BENCHMARK_CAPTURE(RecordBench, IbmKanjiAvx2, TKernelLevel::Avx2, IbmKanjiInstructions);
BENCHMARK_CAPTURE(RecordBench, IbmKanjiAvx512, TKernelLevel::Avx512, IbmKanjiInstructions);
BENCHMARK_CAPTURE(RecordBench, IbmMixedPlain, TKernelLevel::Plain, IbmMixedInstructions);
BENCHMARK_CAPTURE(RecordBench, IbmMixedAvx2, TKernelLevel::Avx2, IbmMixedInstructions);
BENCHMARK_CAPTURE(RecordBench, IbmMixedAvx512, TKernelLevel::Avx512, IbmMixedInstructions);
// The wide record in batches of 21 records (what 256 KiB hold), of 32 (the least a chunk of the
// block loop takes) and of 64.
BENCHMARK_CAPTURE(RecordBench, Wide21Avx2, TKernelLevel::Avx2, WideInstructions(), 21);
// The instruction text is built anew each time the benchmark function is called, but before its
// timed loop. 21 * 12,000 = 252,000 bytes is under the 262,144 of 256 KiB; a 22nd record would
// pass it.
BENCHMARK_CAPTURE(RecordBench, Wide21Avx512, TKernelLevel::Avx512, WideInstructions(), 21);
BENCHMARK_CAPTURE(RecordBench, Wide32Avx2, TKernelLevel::Avx2, WideInstructions(), 32);
BENCHMARK_CAPTURE(RecordBench, Wide32Avx512, TKernelLevel::Avx512, WideInstructions(), 32);
BENCHMARK_CAPTURE(RecordBench, Wide64Avx2, TKernelLevel::Avx2, WideInstructions(), 64);
BENCHMARK_CAPTURE(RecordBench, Wide64Avx512, TKernelLevel::Avx512, WideInstructions(), 64);

}  // namespace

// Defines main, which runs the registered cases; --benchmark_filter=RecordBench/Copybook picks out
// a few.
BENCHMARK_MAIN();
