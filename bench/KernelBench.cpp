// Bytes per second of the range converters on one record buffer, and of the segment loops of
// every kernel level on a batch of records, apart from any file I/O.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "BinaryNumber.h"
#include "BlockPlan.h"
#include "CharRange.h"
#include "Engine.h"
#include "KernelLevel.h"
#include "PackedDecimal.h"
#include "SegmentLoops.h"

namespace {

using namespace qorv;

class TSilentHost final : public TRunHost {
 public:
  void ShowRunMessage(std::string_view) override {}
  void SetProgress(int) override {}
};

constexpr int RecordLength = 5000;

std::vector<std::uint8_t> RandomRecord(std::uint8_t low, std::uint8_t high) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(low, high);
  std::vector<std::uint8_t> record(RecordLength);
  for (auto& b : record) b = static_cast<std::uint8_t>(byte(random));
  return record;
}

TConvEntry Entry(const char* from, const char* to, int decimals = 0) {
  TConvEntry entry;
  entry.StartColumn = 1;
  entry.EndColumn = RecordLength;
  std::strcpy(entry.FromCode, from);
  std::strcpy(entry.ToCode, to);
  entry.Decimals = decimals;
  return entry;
}

void CharRangeBench(benchmark::State& state, const char* from, char caseOption) {
  const auto record = RandomRecord(0x40, 0xF9);
  std::vector<std::uint8_t> output(RecordLength);
  const TConvEntry entry = Entry(from, "jis");
  for (auto _ : state) {
    benchmark::DoNotOptimize(ConvertCharRange(record.data(), entry, caseOption, output.data(), 0));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * RecordLength);
}
BENCHMARK_CAPTURE(CharRangeBench, EbcToJis, "ebc", '0');
BENCHMARK_CAPTURE(CharRangeBench, EbckToJisUpperCase, "ebck", '1');
BENCHMARK_CAPTURE(CharRangeBench, EbcaToJis, "ebca", '0');

void KanjiBench(benchmark::State& state, const char* from, const char* to) {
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
  for (std::size_t i = 0; i < record.size(); ++i)
    record[i] = static_cast<std::uint8_t>((random() % 10) << 4 | (i % 5 == 4 ? 0x0C : random() % 10));
  std::vector<std::uint8_t> output(3 * RecordLength);
  TSilentHost host;
  for (auto _ : state) {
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

// One field of each record of a batch of 256, at a level: regular fields, as real data holds.
void SegmentBench(benchmark::State& state, TKernelLevel level, TSegmentKind kind, int length) {
  if (level > ProcessorKernelLevel()) return state.SkipWithError("not on this processor");
  constexpr std::size_t Records = 256;
  constexpr int Stride = 200;
  std::mt19937 random(13);
  std::vector<std::uint8_t> in(Records * Stride + BatchPad);
  for (std::size_t r = 0; r < Records; ++r) {
    std::uint8_t* field = &in[r * Stride];
    for (int i = 0; i < length; ++i) {
      switch (kind) {
        case TSegmentKind::PackedString: field[i] = static_cast<std::uint8_t>((random() % 10) << 4 | random() % 10); break;
        case TSegmentKind::Zoned: field[i] = static_cast<std::uint8_t>(0xF0 | random() % 10); break;
        default: field[i] = static_cast<std::uint8_t>(0x40 + random() % 0xBA); break;
      }
    }
    if (kind == TSegmentKind::PackedString) field[length - 1] = static_cast<std::uint8_t>((field[length - 1] & 0xF0) | 0x0C);
    if (kind == TSegmentKind::Zoned) field[length - 1] = static_cast<std::uint8_t>(0xD0 | (field[length - 1] & 0x0F));
  }
  TSegment segment;
  segment.Kind = kind;
  segment.InLength = length;
  segment.Table = &EbckTable;
  segment.Decimals = 2;
  segment.OutLength = kind == TSegmentKind::PackedString ? 2 * length + 1
                      : kind == TSegmentKind::Zoned   ? length + 2
                      : kind == TSegmentKind::Binary  ? BinaryOutputLength(length, true, 2)
                                                      : length;
  segment.OutRoom = Stride;
  std::vector<std::uint8_t> out(Records * Stride * 2);
  std::vector<std::uint8_t> careful(Records);
  TRecordBatch batch;
  batch.In = in.data();
  batch.InStride = Stride;
  batch.Out = out.data();
  batch.OutStride = Stride * 2;
  batch.Count = Records;
  batch.InPad = BatchPad;
  batch.Careful = careful.data();
  const TSegmentLoops& loops = SegmentLoopsFor(level);
  for (auto _ : state) {
    loops.Run(segment, batch);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Records * length));
}

#define QORV_SEGMENT_BENCH(name, kind, length)                                            \
  BENCHMARK_CAPTURE(SegmentBench, name##Plain, TKernelLevel::Plain, kind, length);        \
  BENCHMARK_CAPTURE(SegmentBench, name##Avx2, TKernelLevel::Avx2, kind, length);          \
  BENCHMARK_CAPTURE(SegmentBench, name##Avx512, TKernelLevel::Avx512, kind, length)

QORV_SEGMENT_BENCH(Text3, TSegmentKind::Translate, 3);
QORV_SEGMENT_BENCH(Text10, TSegmentKind::Translate, 10);
QORV_SEGMENT_BENCH(Text20, TSegmentKind::Translate, 20);
QORV_SEGMENT_BENCH(Text80, TSegmentKind::Translate, 80);
QORV_SEGMENT_BENCH(Kanji20, TSegmentKind::KanjiToSjis, 20);
QORV_SEGMENT_BENCH(Packed5, TSegmentKind::PackedString, 5);
QORV_SEGMENT_BENCH(Packed9, TSegmentKind::PackedString, 9);
QORV_SEGMENT_BENCH(Zoned8, TSegmentKind::Zoned, 8);
QORV_SEGMENT_BENCH(Binary2, TSegmentKind::Binary, 2);
QORV_SEGMENT_BENCH(Binary4, TSegmentKind::Binary, 4);
QORV_SEGMENT_BENCH(Binary8, TSegmentKind::Binary, 8);

}  // namespace

BENCHMARK_MAIN();
