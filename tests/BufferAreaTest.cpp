// SPDX-License-Identifier: Apache-2.0
// The buffers of a loop's area: each holds its whole size apart from the others, and the large
// page advice is taken only for buffers that a run fills and that are large enough to gain.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "records/BufferArea.h"

namespace qorv {
namespace {

struct TAreaCase {
  std::string Name;
  std::vector<std::size_t> Sizes;  // up to six
  bool Filled;
  bool Large;  // advised for large pages (never under AddressSanitizer)
};

class BufferArea : public testing::TestWithParam<TAreaCase> {};

TEST_P(BufferArea, EachBufferHoldsItsBytesApart) {
  const TAreaCase& row = GetParam();
  std::vector<std::size_t> sizes = row.Sizes;
  sizes.resize(6, 0);
  const TBufferArea area({sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5]}, row.Filled);
  EXPECT_EQ(area.LargePages(), row.Large && !TBufferArea::SeparateBuffers);
  if (area.LargePages()) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(area.Buffer(0)) % (2u << 20), 0u);
  }
  // Every byte of each buffer written with its number, then read back: a buffer that overlapped
  // another, or ran past the mapping, would show another number or fault.
  for (std::size_t b = 0; b < sizes.size(); ++b)
    for (std::size_t i = 0; i < sizes[b]; ++i) area.Buffer(b)[i] = static_cast<std::uint8_t>(b + 1);
  for (std::size_t b = 0; b < sizes.size(); ++b) {
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < sizes[b]; ++i) wrong += area.Buffer(b)[i] != b + 1;
    EXPECT_EQ(wrong, 0u) << "buffer " << b;
  }
}

constexpr std::size_t KiB = 1024;

INSTANTIATE_TEST_SUITE_P(
    Rows, BufferArea,
    testing::Values(
        // A run of one record: small buffers keep small pages, filled or not.
        TAreaCase{"OneRecord", {80 + 64, 82}, true, false},
        TAreaCase{"EmptyBuffersBetween", {0, 100, 0, 300}, true, false},
        // Two threads' chunks of 256 KiB and their output: one large page and a piece.
        TAreaCase{"TwoThreadsFilled", {256 * KiB + 64, 563 * KiB, 26 * KiB, 256 * KiB + 64, 563 * KiB, 26 * KiB}, true, true},
        TAreaCase{"TwoThreadsShortInput", {256 * KiB + 64, 563 * KiB, 0, 256 * KiB + 64, 563 * KiB, 0}, false, false},
        // Past several large pages, sizes not a multiple of 64.
        TAreaCase{"SeveralLargePages", {3 * 1024 * KiB + 7, 2 * 1024 * KiB + 1}, true, true},
        TAreaCase{"QuarterOfALargePage", {512 * KiB}, true, true},
        TAreaCase{"UnderAQuarter", {512 * KiB - 64}, true, false}),
    [](const testing::TestParamInfo<TAreaCase>& info) { return info.param.Name; });

}  // namespace
}  // namespace qorv
