// SPDX-License-Identifier: Apache-2.0
// The run back to the host against the run into the PC: random layouts of every code with
// valid host data go into the PC and back, and must come back byte for byte, but for what the run
// into the PC makes the same (a plus sign comes back as C, zoned B as D, a byte that several host
// bytes share as the code page's own). At every kernel level, on one thread and two.

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "fields/CodeTables.h"
#include "fields/IbmHostGrids.h"
#include "fields/IbmHostTables.h"
#include "fields/ReverseTables.h"
#include "KernelLevel.h"
#include "records/RecordLoops.h"
#include "TestSupport.h"
#include "ToHost.h"

namespace qorv {
namespace {

using test::TBytes;

// A layout with its host records and the host records expected back.
struct TRoundTrip {
  // Given unchanged to both directions: one set of lines describes the run into the PC and the run
  // back.
  std::string Instructions;
  // All records one after another, each exactly as long as the length line says, with nothing
  // between them.
  TBytes Host;
  // As long as Host, byte for byte in step with it, because Push appends to both at once.
  TBytes Expected;
  std::string Description;
};

// Draws one layout and its data from a seed, so a failure can be repeated from the seed in the
// trace. The draws come from one generator in sequence: an extra Pick anywhere changes all that
// follows for that seed.
class TMaker {
 public:
  explicit TMaker(unsigned seed) : Random(seed) {}

  // The layout is settled first, since each record is then filled by walking the same list of
  // fields. Copied columns are in that list too, so that the records have no holes.
  TRoundTrip Make() {
    const char lineEnds[] = {'0', 'd', 'u', 'm'};
    LineEnd = lineEnds[Pick(4)];
    // The fields, each with a maker of its host bytes and of what comes back.
    int column = 1;
    std::string lines;
    Fields.clear();
    const int count = 1 + Pick(8);
    for (int f = 0; f < count; ++f) {
      if (Pick(3) == 0) {  // copied columns before the field
        const int gap = 1 + Pick(4);
        // No instruction line is written for "copy"; it is a mark for AddField. Columns that no
        // line names are carried over as they are, and this is how they get their bytes.
        Fields.push_back({"copy", column, gap, 0});
        column += gap;
      }
      TField field = RandomField(column);
      // Columns are counted from 1 and the end is included: a field of 4 bytes at column 3 gives
      // "3,6". Decimals of 0 are left off the line.
      lines += std::to_string(column) + "," + std::to_string(column + field.Length - 1) + "," + field.Code +
               "," + Target(field.Code) + (field.Decimals != 0 ? "," + std::to_string(field.Decimals) : "") + "\n";
      Fields.push_back(field);
      column += field.Length;
    }
    if (Pick(2) == 0) {
      Fields.push_back({"copy", column, 1 + Pick(3), 0});
      column += Fields.back().Length;
    }
    // The column variable points at the next free column, one past the end. With fields of 3 and 4
    // bytes it stands at 8 and the length is 7.
    const int length = column - 1;
    TRoundTrip trip;
    // Line end '0' writes no code line, and the PC file is then cut by length alone; the other
    // three letters stand for CR LF, LF and CR.
    trip.Instructions = "length=" + std::to_string(length) + "\n" +
                        (LineEnd == 'd' ? "code=CR,LF\n" : LineEnd == 'u' ? "code=LF\n" : LineEnd == 'm' ? "code=CR\n" : "") +
                        lines;
    const int records = 1 + Pick(30);
    for (int r = 0; r < records; ++r)
      for (const TField& field : Fields) AddField(field, trip);
    trip.Description = trip.Instructions;
    return trip;
  }

 private:
  struct TField {
    std::string Code;
    int Start;
    int Length;
    int Decimals;
    std::string Target = "";
  };

  // Gives 0 to n - 1. A count of 0 would divide by zero, so callers pass at least 1.
  int Pick(int n) { return static_cast<int>(Random() % static_cast<unsigned>(n)); }

  // A code not named above the last line is a number code. It gets string, because packed into
  // zone or into packed is refused on the way back.
  static std::string Target(const std::string& code) {
    if (code == "ebc" || code == "ebck" || code == "ebca") return "jis";
    if (code == "ibm930" || code == "ibm939") return "sjis";
    if (code == "jisk" || code == "euck" || code == "ibmk") return "sjis";
    return "string";
  }

  TField RandomField(int column) {
    static const char* const Codes[] = {"ebc", "ebck", "ebca", "jisk", "euck", "ibmk", "ibm930", "ibm939",
                                        "jiske", "euckj", "ibmke", "pac", "spac", "upac", "zon", "uzon", "bin", "ubin"};
    std::string code = Codes[Pick(static_cast<int>(std::size(Codes)))];
    TField field{code, column, 1 + Pick(12), 0};
    // Kanji into EUC: the same codes with "euc" as their target.
    if (code == "jiske" || code == "euckj" || code == "ibmke") {
      field.Code = code == "jiske" ? "jisk" : code == "euckj" ? "euck" : "ibmk";
      field.Target = "euc";
    }
    // Kanji are pairs of bytes, so the length is even, 2 to 12. An odd one would leave half a pair
    // at the end of the field.
    if (field.Code == "jisk" || field.Code == "euck" || field.Code == "ibmk") field.Length = 2 * (1 + Pick(6));
    // Binary numbers take 1 to 8 bytes, not the up to 12 drawn for the other codes.
    if (field.Code == "bin" || field.Code == "ubin") field.Length = 1 + Pick(8);
    if (field.Code == "pac" || field.Code == "spac" || field.Code == "upac" || field.Code == "zon" ||
        field.Code == "uzon" ||
        field.Code == "bin" || field.Code == "ubin")
      field.Decimals = Pick(4) == 0 ? 0 : Pick(6);  // some beyond the digits, which are ignored
    return field;
  }

  void Push(TRoundTrip& trip, std::uint8_t host, std::uint8_t expected) {
    trip.Host.push_back(host);
    trip.Expected.push_back(expected);
  }

  // Draws bytes from 40 to FF until one has a character in the grid. What is expected back is
  // found by going through that character: the grid gives it, the reverse table gives its one host
  // byte. Where two host bytes share a character, both therefore come back as the same byte.
  void AddText(TRoundTrip& trip, const TCodeGrid& grid, const TReverseByteTable& reverse, int length) {
    for (int i = 0; i < length; ++i) {
      int byte;
      do byte = 0x40 + Pick(0xC0);
      while (GridCell(grid, byte) == None);
      Push(trip, static_cast<std::uint8_t>(byte), static_cast<std::uint8_t>(reverse[GridCell(grid, byte)]));
    }
  }

  std::uint16_t IbmPair(bool euc) {
    const TIbmKanjiTable& table = euc ? IbmKanjiEucTable : IbmKanjiSjisTable;
    for (;;) {
      // The first byte falls in 41 to 72 and the second in 41 to FE, so the double-byte space 4040
      // could not come up by itself and gets one draw in twenty. The table is indexed by both
      // bytes as one number.
      const int host = Pick(20) == 0 ? 0x4040 : (0x41 + Pick(0x32)) * 256 + 0x41 + Pick(0xBE);
      if (table[host] != 0) return static_cast<std::uint16_t>(host);
    }
  }

  // Fills exactly the given length with single bytes and shifted runs, in any order. Two runs may
  // follow each other directly.
  void AddMixed(TRoundTrip& trip, bool ibm939, int length) {
    const std::array<int, 256>& grid = ibm939 ? Ibm939SingleByteGrid : Ibm930SingleByteGrid;
    const TReverseByteTable& reverse = ibm939 ? ReverseIbm939Table : ReverseIbm930Table;
    int left = length;
    while (left > 0) {
      // A run needs 4 bytes at the least: SO, one pair and SI.
      if (left >= 4 && Pick(3) == 0) {  // a run: SO, pairs, SI
        // The two shift codes are taken off before the pairs are counted, so the run fits. With 9
        // bytes left, (9 - 2) / 2 allows 1 to 3 pairs, and three of them use 8.
        const int pairs = 1 + Pick((left - 2) / 2);
        Push(trip, ShiftOut, ShiftOut);
        for (int p = 0; p < pairs; ++p) {
          const std::uint16_t pair = IbmPair(false);
          Push(trip, pair >> 8, pair >> 8);
          Push(trip, pair & 0xFF, pair & 0xFF);
        }
        Push(trip, ShiftIn, ShiftIn);
        left -= 2 + 2 * pairs;
        continue;
      }
      int byte;
      do byte = Pick(256);
      while (grid[byte] == None);
      Push(trip, static_cast<std::uint8_t>(byte), static_cast<std::uint8_t>(reverse[grid[byte]]));
      --left;
    }
  }

  // Begins with 0 to count zeros, so short numbers and plain zero turn up often. For 5 digits and
  // 2 leading zeros, three random digits follow. The digits are added to the end of the vector,
  // which callers pass in empty.
  void AddDigits(std::vector<int>& digits, int count) {
    const int leadingZeros = Pick(count + 1);
    for (int i = 0; i < count; ++i) digits.push_back(i < leadingZeros ? 0 : Pick(10));
  }

  // Appends the bytes of one field of one record. The order of the branches matters: by the time
  // the blank number is tried, the text, kanji and copied codes are gone and only number codes are
  // left.
  void AddField(const TField& field, TRoundTrip& trip) {
    const std::string& code = field.Code;
    const int n = field.Length;
    if (code == "copy") {
      for (int i = 0; i < n; ++i) {
        std::uint8_t byte;
        // With line ends, LF and CR must not occur in copied columns: they would reach the PC file
        // unchanged and end the line there, and the record would come back in two pieces. Records
        // cut by length take any byte.
        do byte = static_cast<std::uint8_t>(Pick(256));
        while (LineEnd != '0' && (byte == 0x0A || byte == 0x0D));
        Push(trip, byte, byte);
      }
    } else if (code == "ebc") {
      AddText(trip, EbcGrid, ReverseEbcTable, n);
    } else if (code == "ebck") {
      AddText(trip, EbckGrid, ReverseEbckTable, n);
    } else if (code == "ebca") {
      AddText(trip, EbcaGrid, ReverseEbcaTable, n);
    } else if (code == "jisk" || code == "euck") {
      const std::uint8_t high = code == "euck" ? 0x80 : 0;
      for (int i = 0; i < n; ++i) {
        // 94 values from 21 to 7E for JIS; with the high bit set they are A1 to FE for EUC.
        const auto byte = static_cast<std::uint8_t>((0x21 + Pick(94)) | high);
        Push(trip, byte, byte);
      }
    } else if (code == "ibmk") {
      for (int i = 0; i < n; i += 2) {
        const std::uint16_t pair = IbmPair(field.Target == "euc");
        Push(trip, pair >> 8, pair >> 8);
        Push(trip, pair & 0xFF, pair & 0xFF);
      }
    } else if (code == "ibm930" || code == "ibm939") {
      AddMixed(trip, code == "ibm939", n);
    } else if (Pick(8) == 0 && code != "bin" && code != "ubin") {  // a blank number
      // A field of host spaces comes back as host spaces. Binary fields are left out, since 40
      // bytes are an ordinary number there and a blank text has no binary form.
      for (int i = 0; i < n; ++i) Push(trip, 0x40, 0x40);
    } else if (code == "pac" || code == "spac" || code == "upac") {
      std::vector<int> digits;
      // Each byte holds two digits, but the last half byte is the sign: 3 bytes have 5 digits.
      AddDigits(digits, 2 * n - 1);
      // Every sign the code takes: "pac" C, D, F; "spac" IBM's A to F (B and D minus); "upac" C, F.
      static const int Signs[] = {0x0C, 0x0D, 0x0F};
      static const int IbmSigns[] = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
      static const int UnsignedSigns[] = {0x0C, 0x0F};
      const int sign = code == "upac" ? UnsignedSigns[Pick(2)] : code == "spac" ? IbmSigns[Pick(6)] : Signs[Pick(3)];
      // The sign does not survive as it was, only its meaning. 12 3F in a "pac" field comes back
      // as 12 3C, 12 3B in "spac" as 12 3D, and "upac" gives F for both of its signs.
      const int back = code == "upac" ? 0x0F : (sign == 0x0B || sign == 0x0D) ? 0x0D : 0x0C;
      for (int b = 0; b < n; ++b) {
        const int high = digits[2 * b];
        // In the last byte there is no second digit, and the index would be one past the vector.
        // The -1 tells the next step to put the sign there.
        const int low = b + 1 < n ? digits[2 * b + 1] : -1;
        Push(trip, static_cast<std::uint8_t>(high << 4 | (low < 0 ? sign : low)),
             static_cast<std::uint8_t>(high << 4 | (low < 0 ? back : low)));
      }
    } else if (code == "zon" || code == "uzon") {
      std::vector<int> digits;
      AddDigits(digits, n);
      static const int Zones[] = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
      const int zone = code == "uzon" ? 0x0F : Zones[Pick(6)];
      const int back = code == "uzon" ? 0x0F : (zone == 0x0B || zone == 0x0D) ? 0x0D : 0x0C;
      // Only the last byte carries the sign in its zone; those before it have F. Digits 1 and 2
      // with zone B are F1 B2, and F1 D2 is expected back.
      for (int b = 0; b < n; ++b)
        Push(trip, static_cast<std::uint8_t>((b + 1 < n ? 0xF0 : zone << 4) | digits[b]),
             static_cast<std::uint8_t>((b + 1 < n ? 0xF0 : back << 4) | digits[b]));
    } else {  // bin, ubin: every bit pattern is a number
      for (int i = 0; i < n; ++i) {
        const auto byte = static_cast<std::uint8_t>(Pick(256));
        Push(trip, byte, byte);
      }
    }
  }

  std::mt19937 Random;
  // Set by Make before any record is filled, as the copied columns depend on it.
  char LineEnd = '0';
  std::vector<TField> Fields;
};

// Relies on the levels being declared from the lowest to the highest. A level above the
// processor's is left out, because its instructions could not run there.
std::vector<TKernelLevel> Levels() {
  std::vector<TKernelLevel> levels;
  for (TKernelLevel level : {TKernelLevel::Plain, TKernelLevel::Avx2, TKernelLevel::Avx512})
    if (level <= ProcessorKernelLevel()) levels.push_back(level);
  return levels;
}

TEST(ToHostRoundTrip, RandomLayoutsOfEveryCodeComeBackByteForByte) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    const TRoundTrip trip = TMaker(seed).Make();
    SCOPED_TRACE(testing::Message() << "seed " << seed << "\n" << trip.Description);
    test::TTempDir dir;
    const std::string instructions = dir.Write("inst.txt", trip.Instructions);
    const std::string hostIn = dir.Write("host.dat", trip.Host);
    // Each level and thread choice repeats both directions on the same host file, writing the PC
    // file and the returned file anew.
    for (TKernelLevel level : Levels()) {
      for (TThreads threads : {TThreads::Never, TThreads::Always}) {
        SCOPED_TRACE(testing::Message() << KernelLevelName(level)
                                        << (threads == TThreads::Always ? " on two threads" : " alone"));
        TRunSettings settings;
        settings.Loop.Kernels = level;
        settings.Loop.Threads = threads;
        test::TRecordingHost forwardHost;
        ASSERT_EQ(RunConversion(dir.Path("pc.txt"), hostIn, instructions, forwardHost, settings),
                  TRunStatus::Completed);
        // One message is the summary alone, so the valid data drew no warning on the way in. The
        // same is asked of the way back.
        ASSERT_EQ(forwardHost.Messages.size(), 1u) << forwardHost.Messages.front();
        // Back on the thread count the forward run had.
        test::TRecordingHost backHost;
        TRunCounts counts;
        // Only the thread choice is handed to the way back; the kernel level is set for the run
        // into the PC.
        const TToHostThreads backThreads = threads == TThreads::Always ? TToHostThreads::Always : TToHostThreads::Never;
        ASSERT_EQ(RunToHost(dir.Path("back.dat"), dir.Path("pc.txt"), instructions, backHost, counts, backThreads),
                  TRunStatus::Completed);
        ASSERT_EQ(backHost.Messages.size(), 1u) << backHost.Messages.front();
        ASSERT_EQ(test::HexString(test::ReadFile(dir.Path("back.dat"))), test::HexString(trip.Expected));
      }
    }
  }
}

// Every call a host sees, in order, as text.
class TCallHost final : public TRunHost {
 public:
  void ShowRunMessage(std::string_view text) override { Calls.emplace_back(text); }
  void SetProgress(int position) override { Calls.push_back("progress " + std::to_string(position)); }
  void ShowPlacedMessage(std::string_view text, const TMessagePlace& place) override {
    Calls.push_back(std::string(text) + " | " + test::PlaceText(place));
  }
  // Messages and progress share one list, so the comparison also covers how they follow each
  // other.
  std::vector<std::string> Calls;
};

// PC files with faults everywhere (bytes changed, lines cut short or made long), many batches
// long: the two-thread loop shows, calls and writes what the one-thread loop does.
TEST(ToHostRoundTrip, OneThreadAndTwoSeeTheSameCallsOnFaultyFiles) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    const TRoundTrip trip = TMaker(seed).Make();
    SCOPED_TRACE(testing::Message() << "seed " << seed << "\n" << trip.Description);
    test::TTempDir dir;
    const std::string instructions = dir.Write("inst.txt", trip.Instructions);
    test::TRecordingHost forwardHost;
    // Enough records for several batches of the loop.
    TBytes host;
    while (host.size() < (std::size_t{3} << 20)) host.insert(host.end(), trip.Host.begin(), trip.Host.end());
    ASSERT_EQ(RunConversion(dir.Path("pc.txt"), dir.Write("host.dat", host), instructions, forwardHost),
              TRunStatus::Completed);
    TBytes pc = test::ReadFile(dir.Path("pc.txt"));
    // A generator apart from the maker's, so the faults of a seed can be repeated.
    std::mt19937 random(seed);
    // Erasing takes at most 8 bytes each time, at most 2400 in all, so the file does not run empty
    // and a position can be drawn from its size.
    for (int fault = 0; fault < 300; ++fault) {
      const std::size_t at = random() % pc.size();
      const int kind = static_cast<int>(random() % 3);
      if (kind == 0) pc[at] = static_cast<std::uint8_t>(random());
      // The end is held at the end of the file; without it, a fault near the last byte would erase
      // past the vector.
      if (kind == 1) pc.erase(pc.begin() + static_cast<long>(at), pc.begin() + static_cast<long>(std::min(pc.size(), at + random() % 9)));
      if (kind == 2) pc.insert(pc.begin() + static_cast<long>(at), random() % 9, static_cast<std::uint8_t>('7'));
    }
    const std::string pcPath = dir.Write("faulty.txt", pc);
    TCallHost one, two;
    TRunCounts counts;
    // The status is kept, not expected to be Completed, since a fault can leave the last record
    // incomplete. The other run has to end the same way.
    const TRunStatus status = RunToHost(dir.Path("one.dat"), pcPath, instructions, one, counts, TToHostThreads::Never);
    ASSERT_EQ(RunToHost(dir.Path("two.dat"), pcPath, instructions, two, counts, TToHostThreads::Always), status);
    // Makes sure the faults were noticed; two lists with hardly a call in them would be equal
    // without proving much.
    ASSERT_GT(one.Calls.size(), 2u);
    ASSERT_EQ(one.Calls, two.Calls);
    ASSERT_EQ(test::ReadFile(dir.Path("one.dat")), test::ReadFile(dir.Path("two.dat")));
  }
}

}  // namespace
}  // namespace qorv
