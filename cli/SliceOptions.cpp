// SPDX-License-Identifier: Apache-2.0
// Reading the slice options and writing what a slice and a plan give back.

#include "SliceOptions.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace qorv {
namespace {

// A whole non-negative decimal number.
bool ParseOffset(std::string_view text, std::int64_t& value) {
  if (text.empty()) return false;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "12x" stops early, and "-5" parses but fails the sign test. In
  // both cases value has already changed, so a caller must not use it after false.
  return fault == std::errc{} && end == text.data() + text.size() && value >= 0;
}

// "FROM:TO" or "FROM:" (to the end of the input).
bool ParseRange(std::string_view text, TRunSlice& slice) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  if (!ParseOffset(text.substr(0, colon), slice.From)) return false;
  const std::string_view to = text.substr(colon + 1);
  // An open end is kept as -1: "100:" gives From 100 and To -1. "100:50" fails on the next line,
  // while "100:100" is accepted as an empty range.
  if (to.empty()) return slice.To = -1, true;
  return ParseOffset(to, slice.To) && slice.To >= slice.From;
}

std::string Number(std::int64_t value) { return value < 0 ? "-" : std::to_string(value); }

const char* EndName(TRunEnd end) {
  switch (end) {
    case TRunEnd::Finished: return "finished";
    case TRunEnd::FirstReadFailed: return "first-read-failed";
    case TRunEnd::LaterReadFailed: return "read-failed";
    case TRunEnd::WriteFailed: return "write-failed";
    default: return "not-started";
  }
}

}  // namespace

// Walks the arguments once, from 1, as the caller has already put the program's name into rest. A
// value is the next argument or follows "=". The first bad option ends the walk, with options and
// rest filled up to there; of an option given twice, the later value stands.
bool ParseSliceOptions(int argc, char** argv, TSliceOptions& options, std::vector<char*>& rest,
                       std::string& error) {
  constexpr std::string_view Names[] = {"--slice", "--output-at", "--counts", "--plan-slices"};
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    std::string_view name, value;
    bool known = false;
    for (const std::string_view candidate : Names) {
      // A longer argument must have "=" right after the name, so "--slices" is not taken for
      // "--slice" and goes to rest.
      if (argument == candidate) {
        if (i + 1 >= argc) return error = std::string(candidate) + " needs a value", false;
        name = candidate;
        // The value is taken whatever it looks like, and the step of i keeps the loop from reading
        // it as an option.
        value = argv[++i];
        known = true;
      } else if (argument.size() > candidate.size() && argument.substr(0, candidate.size()) == candidate &&
                 argument[candidate.size()] == '=') {
        name = candidate;
        value = argument.substr(candidate.size() + 1);
        known = true;
      }
      if (known) break;
    }
    if (!known) {
      rest.push_back(argv[i]);
      continue;
    }
    options.Given = true;
    bool good = true;
    if (name == "--slice") {
      good = ParseRange(value, options.Slice);
    } else if (name == "--output-at") {
      good = ParseOffset(value, options.Slice.OutputAt);
    } else if (name == "--counts") {
      good = !value.empty();
      options.CountsPath = value;
    } else {
      // Just --plan-slices is left here. A size of 0 is refused, since a PlanBytes above 0 is what
      // later tells a plan from a run.
      good = ParseOffset(value, options.PlanBytes) && options.PlanBytes > 0;
    }
    if (!good) return error = "bad value for " + std::string(name) + ": " + std::string(value), false;
  }
  return true;
}

std::string CountsLine(const TRunCounts& counts) {
  return "read=" + std::to_string(counts.RecordsRead) + " written=" + std::to_string(counts.RecordsWritten) +
         " bytes=" + std::to_string(counts.OutputBytes) + " end=" + EndName(counts.End) + "\n";
}

std::string PlanLines(const std::vector<TSlicePlan>& slices) {
  std::string lines;
  for (const TSlicePlan& slice : slices)
    lines += Number(slice.From) + " " + Number(slice.To) + " " + Number(slice.Records) + " " +
             Number(slice.OutputAt) + "\n";
  return lines;
}

}  // namespace qorv
