// SPDX-License-Identifier: Apache-2.0
// Picture symbols with their repeat counts, the class they make and the positions they take.

#include "Picture.h"

#include <algorithm>
#include <vector>

namespace qorv::copybook {
namespace {

// Repeat counts and sums stop here: far beyond any record, far below overflow.
constexpr std::int64_t CountLimit = 1'000'000'000;

// Runs stay in source order and equal neighbours are not merged: "99" gives two runs of one,
// "9(2)" one run of two, so totals must come from CountOf, not from the number of runs.
struct TSymbolRun {
  char Symbol;  // upper case; 'C' stands for CR and 'D' for DB
  std::int64_t Count;
};

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool AllIn(const std::vector<TSymbolRun>& runs, std::string_view symbols) {
  return std::all_of(runs.begin(), runs.end(), [&](const TSymbolRun& run) {
    return symbols.find(run.Symbol) != std::string_view::npos;
  });
}

std::int64_t CountOf(const std::vector<TSymbolRun>& runs, char symbol) {
  std::int64_t count = 0;
  for (const TSymbolRun& run : runs)
    if (run.Symbol == symbol) count += run.Count;
  return count;
}

// Positions in the record: S, V and P take none, CR and DB two, every other symbol one.
std::int64_t PositionsOf(const std::vector<TSymbolRun>& runs) {
  // "ZZ,ZZ9.99CR" takes 11: nine single positions and two for CR.
  std::int64_t positions = 0;
  for (const TSymbolRun& run : runs) {
    if (run.Symbol == 'S' || run.Symbol == 'V' || run.Symbol == 'P') continue;
    positions += (run.Symbol == 'C' || run.Symbol == 'D' ? 2 : 1) * run.Count;
  }
  return std::min(positions, CountLimit);
}

// Splits the string into symbols, each with the count that "(n)" after it gives.
bool SplitSymbols(std::string_view text, std::vector<TSymbolRun>& runs) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = Upper(text[i]);
    // At the end of the text the NUL matches neither R nor B, so a last C or D falls through to
    // the symbol list, which holds neither, and is refused.
    const char next = i + 1 < text.size() ? Upper(text[i + 1]) : '\0';
    char symbol = c;
    bool pair = false;
    if ((c == 'C' && next == 'R') || (c == 'D' && next == 'B')) {
      pair = true;
      i += 2;
    } else if (std::string_view("AX9SVPZ*$+-.,B0/ENG").find(c) != std::string_view::npos) {
      ++i;
    } else {
      return false;
    }
    std::int64_t count = 1;
    if (i < text.size() && text[i] == '(') {
      const std::size_t close = text.find(')', i);
      // CR and DB take no repeat count, and "()" is as invalid as a missing parenthesis.
      if (pair || close == std::string_view::npos || close == i + 1) return false;
      count = 0;
      for (std::size_t k = i + 1; k < close; ++k) {
        if (text[k] < '0' || text[k] > '9') return false;
        // Clamping at every digit keeps count * 10 within 64 bits however long the number is.
        count = std::min(CountLimit, count * 10 + (text[k] - '0'));
      }
      if (count == 0) return false;
      i = close + 1;
    }
    runs.push_back({symbol, count});
  }
  return !runs.empty();
}

}  // namespace

// The class is chosen by elimination, so the order of the tests matters: N or G first, then A or
// X, then purely 9, S and V, and what is left must be edited. A string that cannot be split, or
// one with P, leaves `picture` untouched; later faults leave it reset with only Positions set.
TPictureFault ParsePicture(std::string_view text, TPicture& picture) {
  std::vector<TSymbolRun> runs;
  if (!SplitSymbols(text, runs)) return TPictureFault::Invalid;
  if (CountOf(runs, 'P') > 0) return TPictureFault::Scaling;
  picture = TPicture{};
  picture.Positions = PositionsOf(runs);

  if (CountOf(runs, 'N') + CountOf(runs, 'G') > 0) {
    // Two separate tests, so that N and G cannot be mixed in one picture.
    if (!AllIn(runs, "NB") && !AllIn(runs, "GB")) return TPictureFault::Invalid;
    picture.Class = TPictureClass::Dbcs;
    return TPictureFault::None;
  }
  if (CountOf(runs, 'A') + CountOf(runs, 'X') > 0) {
    if (!AllIn(runs, "AX9B0/")) return TPictureFault::Invalid;
    picture.Class = TPictureClass::Alphanumeric;
    return TPictureFault::None;
  }
  // Counts are summed, so "9V(2)9" is refused like "9V9V9".
  if (CountOf(runs, 'V') > 1) return TPictureFault::Invalid;
  if (AllIn(runs, "9SV")) {
    const std::int64_t signs = CountOf(runs, 'S');
    if (signs > 1 || (signs == 1 && runs.front().Symbol != 'S')) return TPictureFault::Invalid;
    const std::int64_t digits = CountOf(runs, '9');
    if (digits == 0) return TPictureFault::Invalid;
    std::int64_t decimals = 0;
    bool afterV = false;
    // "S9(5)V99" has 7 digits, of which the two runs after V make 2 decimals.
    for (const TSymbolRun& run : runs) {
      if (run.Symbol == 'V') afterV = true;
      if (run.Symbol == '9' && afterV) decimals += run.Count;
    }
    picture.Class = TPictureClass::Numeric;
    // The sum of several clamped runs can exceed an int, so it is clamped again before the cast.
    picture.Digits = static_cast<int>(std::min(digits, CountLimit));
    picture.Decimals = static_cast<int>(std::min(decimals, CountLimit));
    picture.Signed = signs == 1;
    return TPictureFault::None;
  }
  // S is not in this list, so "SZZ9" is invalid. C and D can only come from whole CR and DB pairs
  // here.
  if (!AllIn(runs, "9VZ*$+-.,B0/CDE")) return TPictureFault::Invalid;
  picture.Class = TPictureClass::NumericEdited;
  return TPictureFault::None;
}

}  // namespace qorv::copybook
