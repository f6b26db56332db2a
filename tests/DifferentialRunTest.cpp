// SPDX-License-Identifier: Apache-2.0
// Whole runs of random instruction sets over random records (of fixed length, or of any length
// after descriptor words, now and then with a framing fault), through the record-by-record
// reference loop and through the block loop at every kernel level this processor has, alone and
// on two threads, with chunks and blocks small enough to cut records everywhere, some onto a full
// disk or a file that cannot grow past a limit: the same output bytes, the same messages in the
// same order, the same progress calls.

#include <gtest/gtest.h>

#include <sys/resource.h>  // setrlimit

#include <csignal>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "KernelLevel.h"
#include "records/RecordLoops.h"
#include "TestSupport.h"

namespace qorv {
namespace {

using test::TBytes;
using test::TTempDir;

// One random conversion: an instruction file, the input, and how the field of each range is
// filled.
struct TRandomRun {
  std::string Instructions;
  TBytes Input;
  std::string Description;  // for a failure
};

enum class TFill { Text, Kanji, Packed, Zoned, IbmKanji, IbmMixed };

struct TRange {
  int Start, End;  // 1-based, inclusive
  std::string From, To;
  int Decimals;
  TFill Fill;
};

class TRunMaker {
 public:
  // With `hostLimits`, records of 5,001 to 32,760 bytes with hundreds or thousands of ranges, after
  // a "limits=host" line. With `variableOnly`, every run of records after descriptor words, one in
  // two with a framing fault; with `cutAtRangeEnds` too, most records end at a range's end or just
  // after it, so that the records of one batch take many shorter layouts.
  explicit TRunMaker(unsigned seed, bool hostLimits = false, bool variableOnly = false, bool cutAtRangeEnds = false)
      : Random(seed), HostLimits(hostLimits), VariableOnly(variableOnly), CutAtRangeEnds(cutAtRangeEnds) {}

  TRandomRun Make() {
    TRandomRun run;
    const int length = HostLimits ? Pick({5001, 8191, 12000, 32760}) - Below(2)
                                  : Pick({1, 2, 5, 17, 40, 64, 80, 120, 200, 333}) + Below(4);
    const std::size_t maxRanges = HostLimits ? 9999 : 99;
    std::string& text = run.Instructions;
    if (HostLimits) text += "limits=host\n";
    text += "length=" + std::to_string(length) + "\n";
    const char* lineEnds[] = {"", "code=CR,LF\n", "code=CR\n", "code=LF\n"};
    text += lineEnds[Below(4)];
    const char* cases[] = {"", "convert=lowercase-into-uppercase\n", "convert=uppercase-into-lowercase\n"};
    text += cases[Below(3)];

    // Ranges one after the other with gaps, in a shuffled order in the file.
    std::vector<TRange> ranges;
    int column = 1 + Below(3);
    while (column <= length && ranges.size() < maxRanges) {
      TRange range = RandomRange(column, length);
      if (range.End > length) break;
      ranges.push_back(range);
      column = range.End + 1 + (Below(3) == 0 ? Below(4) : 0);
    }
    std::vector<TRange> inFileOrder = ranges;
    std::shuffle(inFileOrder.begin(), inFileOrder.end(), Random);
    for (const TRange& r : inFileOrder) {
      text += std::to_string(r.Start) + "," + std::to_string(r.End) + "," + r.From + "," + r.To;
      if (r.Decimals != 0 || Below(2) == 0) text += "," + std::to_string(r.Decimals);
      text += "\n";
    }

    // A selector over a few columns; the records carry its key about half the time.
    const bool selector = Below(4) == 0;
    int keyStart = 0, keyLength = 0;
    TBytes key;
    if (selector) {
      keyLength = 1 + Below(std::min(length, 3));
      keyStart = 1 + Below(length - keyLength + 1);
      std::string hex;
      for (int i = 0; i < keyLength; ++i) {
        key.push_back(static_cast<std::uint8_t>(Below(3) == 0 ? 0x00 : 0xC1 + Below(3)));
        const char digits[] = "0123456789abcdef";
        hex += digits[key.back() >> 4];
        hex += digits[key.back() & 15];
      }
      text += "select=" + std::to_string(keyStart) + "," + std::to_string(keyStart + keyLength - 1) +
              "," + hex + "\n";
    }

    // One run in three of records after descriptor words, of any length.
    const char format = !VariableOnly && Pick({0, 0, 0, 0, 1, 2}) == 0 ? 'f' : Below(2) == 0 ? 'r' : 'b';
    if (format != 'f') text += format == 'r' ? "format=rdw\n" : "format=bdw\n";
    const int records = HostLimits ? Pick({1, 3, 40, 101}) : Pick({0, 1, 3, 99, 100, 101, 250, 1000, 3000});
    TBytes block;
    for (int r = 0; r < records; ++r) {
      TBytes record(static_cast<std::size_t>(length));
      for (auto& b : record) b = static_cast<std::uint8_t>(Random());
      for (const TRange& range : ranges) Fill(range, record.data() + range.Start - 1);
      if (selector && Below(2) == 0)
        std::copy(key.begin(), key.end(), record.begin() + keyStart - 1);
      if (format == 'f') {
        run.Input.insert(run.Input.end(), record.begin(), record.end());
        continue;
      }
      if (CutAtRangeEnds && !ranges.empty() && Below(4) != 0) {
        const TRange& range = ranges[static_cast<std::size_t>(Below(static_cast<int>(ranges.size())))];
        record.resize(static_cast<std::size_t>(std::min(length, range.End + (Below(4) == 0 ? Below(3) : 0))));
        AddFramed(format, record, block, run.Input);
        continue;
      }
      // Cut anywhere (to nothing now and then), whole, or with a tail beyond the layout.
      switch (Below(4)) {
        case 0: record.resize(static_cast<std::size_t>(Below(4) == 0 ? 0 : Below(length + 1))); break;
        case 1: for (int i = Below(Below(8) == 0 ? 2000 : 30); i >= 0; --i) record.push_back(static_cast<std::uint8_t>(Random())); break;
        default: break;
      }
      AddFramed(format, record, block, run.Input);
    }
    if (format == 'b' && !block.empty()) AddBlock(block, run.Input);
    if (format == 'f') {
      for (int i = Below(3) == 0 ? Below(length) : 0; i > 0; --i)  // a piece of a record at the end
        run.Input.push_back(static_cast<std::uint8_t>(Random()));
    } else if (Below(VariableOnly ? 2 : 4) == 0 && !run.Input.empty()) {
      // A framing fault: a byte of the file changed, or the file cut short.
      if (Below(2) == 0) {
        run.Input[static_cast<std::size_t>(Below(static_cast<int>(run.Input.size())))] ^= static_cast<std::uint8_t>(1 + Below(255));
      } else {
        run.Input.resize(static_cast<std::size_t>(Below(static_cast<int>(run.Input.size()))));
      }
    }
    run.Description = text;
    return run;
  }

 private:
  int Below(int n) { return static_cast<int>(Random() % static_cast<unsigned>(n)); }
  int Pick(std::initializer_list<int> values) { return *(values.begin() + Below(static_cast<int>(values.size()))); }

  TRange RandomRange(int start, int length) {
    TRange range{start, start, "", "", 0, TFill::Text};
    const int room = length - start + 1;
    switch (Below(13)) {
      case 11: {  // IBM host pairs, mostly valid
        const int pairs = 1 + Below(Below(3) == 0 ? 40 : 6);
        range.End = start + 2 * pairs - 1;
        range.From = "ibmk";
        range.To = Below(2) == 0 ? "sjis" : "euc";
        range.Fill = TFill::IbmKanji;
        break;
      }
      case 12: {  // IBM host mixed fields of any length
        range.End = start + Below(std::min(room, Below(3) == 0 ? 120 : 16));
        range.From = Below(2) == 0 ? "ibm930" : "ibm939";
        range.To = "sjis";
        range.Fill = TFill::IbmMixed;
        break;
      }
      case 8: {  // zoned
        const int bytes = 1 + Below(Below(4) == 0 ? 70 : 12);
        range.End = start + bytes - 1;
        range.From = "zon";
        range.To = "string";
        range.Decimals = std::vector<int>{0, 1, 2, bytes, bytes + 1, -1}[Below(6)];
        range.Fill = TFill::Zoned;
        break;
      }
      case 9:
      case 10: {  // binary, any bits
        const int bytes = 1 + Below(8);
        range.End = start + bytes - 1;
        range.From = Below(2) == 0 ? "bin" : "ubin";
        range.To = "string";
        range.Decimals = Below(4) == 0 ? Below(22) - 1 : 0;
        break;
      }
      case 0:
      case 1:
      case 2: {  // packed by each code's sign rules, into every target, with decimals around the field's edges
        const int bytes = 1 + Below(Below(4) == 0 ? 33 : 10);
        range.End = start + bytes - 1;
        range.From = std::vector<std::string>{"pac", "pac", "spac", "upac"}[Below(4)];
        range.To = Pick({0, 0, 0, 1, 2, 3}) == 0 ? "string"
                   : range.From == "pac"          ? std::vector<std::string>{"zone", "pac", "sjis"}[Below(3)]
                                                  : std::vector<std::string>{"zone", "pac"}[Below(2)];
        range.Decimals = std::vector<int>{0, 1, 2, 2 * bytes - 1, 2 * bytes, -1, Below(5)}[Below(7)];
        range.Fill = TFill::Packed;
        break;
      }
      case 3:
      case 4: {  // kanji, whole pairs
        const int pairs = 1 + Below(Below(3) == 0 ? 40 : 6);
        range.End = start + 2 * pairs - 1;
        range.From = Below(2) == 0 ? "jisk" : "euck";
        range.To = std::vector<std::string>{"sjis", "euc", "zone", "string", "pac"}[Below(5)];
        range.Fill = TFill::Kanji;
        break;
      }
      default: {  // EBCDIC, mostly into "jis", sometimes left out
        range.End = start + Below(std::min(room, Below(3) == 0 ? 150 : 12));
        range.From = std::vector<std::string>{"ebc", "ebck", "ebca"}[Below(3)];
        range.To = Below(6) == 0 ? std::vector<std::string>{"sjis", "string"}[Below(2)] : "jis";
        break;
      }
    }
    return range;
  }

  // A record after its RDW; for 'b', into the block being filled, which goes out after a few
  // records, in the extended form now and then.
  void AddFramed(char format, const TBytes& record, TBytes& block, TBytes& input) {
    const std::size_t length = record.size() + 4;
    TBytes& to = format == 'b' ? block : input;
    to.insert(to.end(), {static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), 0, 0});
    to.insert(to.end(), record.begin(), record.end());
    if (format == 'b' && (Below(4) == 0 || block.size() > 20000)) AddBlock(block, input);
  }

  void AddBlock(TBytes& block, TBytes& input) {
    const std::size_t length = block.size() + 4;
    if (Below(3) == 0) {
      input.insert(input.end(), {static_cast<std::uint8_t>(0x80 | length >> 24), static_cast<std::uint8_t>(length >> 16),
                                 static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    } else {
      input.insert(input.end(), {static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), 0, 0});
    }
    input.insert(input.end(), block.begin(), block.end());
    block.clear();
  }

  void Fill(const TRange& range, std::uint8_t* field) {
    const int length = range.End - range.Start + 1;
    if (range.Fill == TFill::Kanji) {
      for (int i = 0; i < length; ++i)
        field[i] = static_cast<std::uint8_t>((range.From == "euck" ? 0x80 : 0) | (0x21 + Below(94)));
    } else if (range.Fill == TFill::IbmKanji) {
      for (int i = 0; i + 1 < length; i += 2) IbmPair(field + i);
    } else if (range.Fill == TFill::IbmMixed) {
      // Single bytes and runs of pairs, a shift code now and then out of place or a byte alone.
      bool run = false;
      for (int i = 0; i < length;) {
        if (Below(5) == 0) {
          field[i++] = Below(8) == 0 ? (run ? 0x0E : 0x0F) : (run ? 0x0F : 0x0E);
          run = field[i - 1] == 0x0E;
        } else if (run && i + 1 < length && Below(12) != 0) {
          IbmPair(field + i);
          i += 2;
        } else {
          field[i++] = static_cast<std::uint8_t>(run ? 0x45 : Random());
        }
      }
    } else if (range.Fill == TFill::Zoned) {
      for (int i = 0; i < length; ++i) field[i] = static_cast<std::uint8_t>(0xF0 | Below(10));
      const int zones[] = {0xC, 0xD, 0xF, 0xC, 0xD, 0xF, 0xA, 0xB, 0xE, 0x4, 0x1};
      field[length - 1] = static_cast<std::uint8_t>(zones[Below(11)] << 4 | Below(10));
      switch (Below(12)) {
        case 0: field[Below(length)] = 0x40; break;  // a blank among the digits
        case 1: field[Below(length)] = static_cast<std::uint8_t>(Random()); break;
        case 2: std::fill(field, field + length, 0x40); break;
        case 3: field[length - 1] = 0x40; break;
        default: break;
      }
    } else if (range.Fill == TFill::Packed) {
      for (int i = 0; i < length; ++i) field[i] = static_cast<std::uint8_t>(Below(10) << 4 | Below(10));
      const int signs[] = {0xC, 0xD, 0xF, 0xC, 0xD, 0xF, 0xC, 0xA, 0xB, 0xE, 0x5};
      field[length - 1] = static_cast<std::uint8_t>((field[length - 1] & 0xF0) | signs[Below(11)]);
      switch (Below(12)) {
        case 0: field[Below(length)] |= 0xB0; break;  // a bad digit
        case 1: field[Below(length)] = static_cast<std::uint8_t>(Random()); break;
        case 2: std::fill(field, field + length, 0x40); break;  // blank
        case 3: field[0] = 0x40; break;                         // partly blank
        default: break;
      }
    }
  }

  // A kanji or user-defined pair, the wide space, or now and then a pair without a code.
  void IbmPair(std::uint8_t* pair) {
    const int kind = Below(16);
    pair[0] = static_cast<std::uint8_t>(kind == 0 ? 0x40 : kind == 1 ? 0x69 + Below(10) : 0x45 + Below(36));
    pair[1] = static_cast<std::uint8_t>(kind == 0 ? 0x40 : 0x41 + Below(190));
    if (Below(20) == 0) pair[Below(2)] = static_cast<std::uint8_t>(Random());
  }

  std::mt19937 Random;
  bool HostLimits;
  bool VariableOnly;
  bool CutAtRangeEnds;
};

// Every host call in one list, in the order made: messages (with their places) and progress
// interleaved.
class TJournalHost final : public TRunHost {
 public:
  void ShowRunMessage(std::string_view text) override { Calls.emplace_back(text); }
  void ShowPlacedMessage(std::string_view text, const TMessagePlace& place) override {
    Calls.push_back(std::string(text) + " | " + test::PlaceText(place));
  }
  void SetProgress(int position) override { Calls.push_back("progress " + std::to_string(position)); }
  std::vector<std::string> Calls;
};

struct TOutcome {
  TJournalHost Host;
  TRunStatus Status{};
  TBytes Output;
};

// Files of this process may not grow past `bytes` while it lives: a write beyond fails (EFBIG),
// one across the limit writes what fits. Unlimited for a negative size.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(long long bytes) {
    ::getrlimit(RLIMIT_FSIZE, &Saved);
    if (bytes < 0) return;
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = Saved;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &Saved); }

 private:
  rlimit Saved{};
};

TOutcome RunOnce(const TTempDir& dir, const std::string& output, const TRunSettings& settings,
                 long long sizeLimit = -1) {
  TOutcome outcome;
  {
    const TFileSizeLimit limit(sizeLimit);
    outcome.Status = RunConversion(output, dir.Path("in.dat"), dir.Path("inst.txt"), outcome.Host, settings);
  }
  if (output != "/dev/full") outcome.Output = test::ReadFile(output);
  return outcome;
}

std::vector<TKernelLevel> Levels() {
  std::vector<TKernelLevel> levels;
  for (TKernelLevel level : {TKernelLevel::Plain, TKernelLevel::Avx2, TKernelLevel::Avx512})
    if (level <= ProcessorKernelLevel()) levels.push_back(level);
  return levels;
}

void CompareLoops(int cases, unsigned firstSeed, bool hostLimits, bool variableOnly = false,
                  bool cutAtRangeEnds = false) {
  std::mt19937 sizes(99);
  for (int n = 0; n < cases; ++n) {
    const TRandomRun run =
        TRunMaker(firstSeed + static_cast<unsigned>(n), hostLimits, variableOnly, cutAtRangeEnds).Make();
    SCOPED_TRACE(testing::Message() << "case " << n << "\n" << run.Description);
    TTempDir dir;
    dir.Write("inst.txt", run.Instructions);
    dir.Write("in.dat", run.Input);
    // Chunks and blocks from a few bytes to many records; one run in ten writes to a full disk.
    TRunSettings reference;
    reference.RecordByRecord = true;
    // Some tens of chunks and blocks per run, ending at any offset in a record.
    const std::size_t least = run.Input.size() / 40 + 1;
    reference.Loop.ChunkBytes = least + sizes() % 700;
    reference.Loop.BlockBytes = least + sizes() % 700;
    reference.Loop.LeastChunkRecords = 1;
    const std::string output = n % 10 == 9 ? "/dev/full" : dir.Path("out.dat");
    // One run in ten writes to a file that cannot grow past some byte of its output.
    const long long sizeLimit = n % 10 == 4 ? static_cast<long long>(sizes() % (run.Input.size() * 2 + 1)) : -1;
    const TOutcome expected = RunOnce(dir, output, reference, sizeLimit);
    ASSERT_FALSE(expected.Host.Calls.empty());
    // The instructions were taken: the runs compared converted records.
    ASSERT_EQ(std::count(expected.Host.Calls.begin(), expected.Host.Calls.end(), "変換指示データに誤りがあります。"), 0);

    for (TKernelLevel level : Levels()) {
      for (TThreads threads : {TThreads::Never, TThreads::Always}) {
        SCOPED_TRACE(testing::Message() << KernelLevelName(level)
                                        << (threads == TThreads::Always ? " on two threads" : " alone"));
        TRunSettings fast = reference;
        fast.RecordByRecord = false;
        fast.Loop.Kernels = level;
        fast.Loop.Threads = threads;
        const TOutcome got = RunOnce(dir, output, fast, sizeLimit);
        ASSERT_EQ(got.Status, expected.Status);
        ASSERT_EQ(got.Host.Calls, expected.Host.Calls);
        ASSERT_EQ(test::HexString(got.Output), test::HexString(expected.Output));
      }
    }
  }
}

TEST(DifferentialRun, BlockLoopMatchesTheRecordByRecordLoop) { CompareLoops(200, 1000u, false); }

// Records after RDWs and BDWs of both forms only: empty, cut inside any range, whole, with tails
// past the layout, and framing faults anywhere, through the one-thread and the two-thread loops,
// whose chunks cut records everywhere.
TEST(DifferentialRun, VariableLoopsMatchTheRecordByRecordLoop) { CompareLoops(150, 9000u, false, true); }

// Records after descriptor words that mostly end where a range ends or just after it, at many ends
// in one batch (more than the shorter layouts given a converter), with faults in their fields.
TEST(DifferentialRun, VariableRecordsCutAtRangeEndsMatchTheRecordByRecordLoop) {
  CompareLoops(100, 12000u, false, true, true);
}

// Records up to 32,760 bytes with up to thousands of ranges, given in shuffled order.
TEST(DifferentialRun, BlockLoopMatchesTheRecordByRecordLoopWithHostLimits) { CompareLoops(20, 5000u, true); }

// The runs of RunConversion itself, at the default settings, on input large enough for the
// worker thread: the same as the reference.
TEST(DifferentialRun, DefaultRunMatchesTheReferenceOnManyChunks) {
  TRandomRun run;
  run.Instructions = "length=120\ncode=CR,LF\nconvert=lowercase-into-uppercase\n1,40,ebck,jis\n"
                     "41,80,jisk,sjis\n81,85,pac,string,2\n86,90,pac,zone\n91,95,pac,pac\n"
                     "96,120,ebc,jis\n";
  std::mt19937 random(3);
  for (int r = 0; r < 20000; ++r) {
    for (int i = 0; i < 120; ++i) run.Input.push_back(static_cast<std::uint8_t>(random()));
    std::uint8_t* record = &run.Input[run.Input.size() - 120];
    for (int i = 40; i < 80; ++i) record[i] = static_cast<std::uint8_t>(0x21 + random() % 94);
    for (int i = 80; i < 95; ++i) record[i] = static_cast<std::uint8_t>((random() % 10) << 4 | random() % 10);
    for (int f = 84; f < 95; f += 5) record[f] = static_cast<std::uint8_t>((record[f] & 0xF0) | 0xC);
    if (r % 997 == 0) record[82] = 0xAB;  // a fault now and then
  }
  TTempDir dir;
  dir.Write("inst.txt", run.Instructions);
  dir.Write("in.dat", run.Input);
  TRunSettings reference;
  reference.RecordByRecord = true;
  const TOutcome expected = RunOnce(dir, dir.Path("expected.dat"), reference);
  TOutcome got;
  got.Status = RunConversion(dir.Path("out.dat"), dir.Path("in.dat"), dir.Path("inst.txt"), got.Host);
  EXPECT_EQ(got.Status, TRunStatus::Completed);
  EXPECT_EQ(got.Host.Calls, expected.Host.Calls);
  EXPECT_TRUE(test::ReadFile(dir.Path("out.dat")) == expected.Output);
}

TEST(DifferentialRun, ChunksOfTheTwoThreadLoopHoldManyLongRecords) {
  struct TRow {
    const char* Name;
    std::size_t ChunkBytes, LeastChunkRecords, RecordLength, Records;
  };
  const TRow rows[] = {
      {"ShortRecordsFillTheChunk", 256 << 10, 32, 200, 1310},
      {"WideRecordsTakeTheFloor", 256 << 10, 32, 12000, 32},
      {"HostRecordsUpTo1MiB", 256 << 10, 64, 32760, 32},
      {"RecordLongerThanTheChunk", 1000, 1, 5000, 1},
      {"FloorBelowTheChunk", 4000, 2, 1000, 4},
  };
  for (const TRow& row : rows) {
    TLoopOptions options;
    options.ChunkBytes = row.ChunkBytes;
    options.LeastChunkRecords = row.LeastChunkRecords;
    EXPECT_EQ(ParallelChunkRecords(options, row.RecordLength), row.Records) << row.Name;
  }
}

// Records of 12,000 bytes, 600 fields and a long gap, at the default settings but for the threads:
// in chunks of 32 on two threads, the last one cut short, and in batches of 32 that fill several
// blocks at once on one, also into a file that cannot grow past the middle of a block: the same as
// the reference.
TEST(DifferentialRun, WideRecordsMatchTheReference) {
  struct TKind {
    const char* Code;
    int Length;
    char Fill;  // 't'ext or random, 'z'oned, 'p'acked, 'k'anji
  };
  const TKind kinds[] = {{"ebck,jis", 20, 't'}, {"zon,string,2", 8, 'z'}, {"pac,string", 8, 'p'},
                         {"bin,string", 4, 't'}, {"jisk,sjis", 20, 'k'}, {"zon,string", 5, 'z'}};
  std::string instructions = "limits=host\nlength=12000\ncode=CR,LF\n";
  std::vector<char> fill(12000, 't');
  std::vector<bool> last(12000, false);
  for (int f = 0, column = 0; f < 600; ++f) {
    const TKind& kind = kinds[f % 6];
    instructions += std::to_string(column + 1) + "," + std::to_string(column + kind.Length) + "," + kind.Code + "\n";
    std::fill(fill.begin() + column, fill.begin() + column + kind.Length, kind.Fill);
    last[static_cast<std::size_t>(column + kind.Length - 1)] = true;
    column += kind.Length;
  }
  std::mt19937 random(5);
  TBytes input(150 * 12000);
  for (std::size_t i = 0; i < input.size(); ++i) {
    const auto digit = static_cast<std::uint8_t>(random() % 10);
    switch (fill[i % 12000]) {
      case 'z': input[i] = static_cast<std::uint8_t>(0xF0 | digit); break;
      case 'p': input[i] = static_cast<std::uint8_t>(digit << 4 | (last[i % 12000] ? 0xC : random() % 10)); break;
      case 'k': input[i] = static_cast<std::uint8_t>(0x21 + random() % 94); break;
      default: input[i] = static_cast<std::uint8_t>(random()); break;
    }
  }
  // Faults in zoned fields: of record 37, and of record 120, after the record 113 whose block
  // cannot be written under the size limit, in the same batch of 32.
  input[37 * 12000 + 22] = 0xAB;
  input[120 * 12000 + 22] = 0xAB;
  TTempDir dir;
  dir.Write("inst.txt", instructions);
  dir.Write("in.dat", input);
  for (const long long sizeLimit : {-1LL, 5LL * (256 << 10) + 1000}) {
    SCOPED_TRACE(testing::Message() << "size limit " << sizeLimit);
    TRunSettings reference;
    reference.RecordByRecord = true;
    const TOutcome expected = RunOnce(dir, dir.Path("expected.dat"), reference, sizeLimit);
    ASSERT_EQ(expected.Status, sizeLimit < 0 ? TRunStatus::Completed : TRunStatus::Failed);
    // Each with its place after the text.
    ASSERT_EQ(std::count_if(expected.Host.Calls.begin(), expected.Host.Calls.end(),
                            [](const std::string& call) {
                              return call.rfind("ゾーン形式の数値桁のデータが不正です。０とみなします。", 0) == 0;
                            }),
              sizeLimit < 0 ? 2 : 1);
    for (TKernelLevel level : Levels()) {
      for (TThreads threads : {TThreads::Never, TThreads::Always}) {
        SCOPED_TRACE(testing::Message() << KernelLevelName(level)
                                        << (threads == TThreads::Always ? " on two threads" : " alone"));
        TRunSettings fast;
        fast.Loop.Kernels = level;
        fast.Loop.Threads = threads;
        const TOutcome got = RunOnce(dir, dir.Path("out.dat"), fast, sizeLimit);
        EXPECT_EQ(got.Status, expected.Status);
        EXPECT_EQ(got.Host.Calls, expected.Host.Calls);
        EXPECT_TRUE(got.Output == expected.Output);
      }
    }
  }
}

}  // namespace
}  // namespace qorv
