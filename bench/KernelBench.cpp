// Bytes per second of the range converters on one record buffer, apart from any file I/O.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "CharRange.h"
#include "Engine.h"
#include "PackedDecimal.h"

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

}  // namespace

BENCHMARK_MAIN();
