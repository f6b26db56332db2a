// SPDX-License-Identifier: Apache-2.0
#include "records/BufferArea.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace qorv {
namespace {

constexpr std::size_t LargePage = std::size_t{2} << 20;
constexpr std::size_t Line = 64;

constexpr std::size_t RoundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

TBufferArea::TBufferArea(std::initializer_list<std::size_t> sizes, bool filled) {
  if (sizes.size() > MostBuffers) throw std::bad_alloc();
  if constexpr (SeparateBuffers) {
    std::size_t index = 0;
    try {
      for (const std::size_t size : sizes) Buffers[index++] = new std::uint8_t[size == 0 ? 1 : size];
    } catch (const std::bad_alloc&) {
      for (std::uint8_t* buffer : Buffers) delete[] buffer;
      throw;
    }
    return;
  }
  std::size_t total = 0;
  for (const std::size_t size : sizes) {
    if (size > SIZE_MAX / 2 - total) throw std::bad_alloc();
    total += RoundUp(size, Line);
  }
  total = total == 0 ? Line : total;
  // Well under a large page, the small pages are as cheap: a quarter of one is 128 of them.
  Large = filled && total >= LargePage / 4;
#ifndef MADV_HUGEPAGE
  Large = false;
#endif
  // A large mapping is asked for a large page more than it needs and cut to start on one.
  const std::size_t wanted = Large ? RoundUp(total, LargePage) : total;
  const std::size_t asked = Large ? wanted + LargePage : wanted;
  void* mapping = ::mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) throw std::bad_alloc();
  auto* start = static_cast<std::uint8_t*>(mapping);
  Mapping = mapping;
  Mapped = asked;
#ifdef MADV_HUGEPAGE
  if (Large) {
    const auto address = reinterpret_cast<std::uintptr_t>(mapping);
    const std::size_t head = RoundUp(address, LargePage) - address;
    if (head > 0) ::munmap(mapping, head);
    ::munmap(start + head + wanted, LargePage - head);
    start += head;
    Mapping = start;
    Mapped = wanted;
    // Advice only: where large pages are off or none is free, the area has small ones.
    ::madvise(start, wanted, MADV_HUGEPAGE);
  }
#endif
  std::size_t at = 0;
  std::size_t index = 0;
  for (const std::size_t size : sizes) {
    Buffers[index++] = start + at;
    at += RoundUp(size, Line);
  }
}

TBufferArea::~TBufferArea() {
  if constexpr (SeparateBuffers)
    for (std::uint8_t* buffer : Buffers) delete[] buffer;
  if (Mapping != nullptr) ::munmap(Mapping, Mapped);
}

}  // namespace qorv
