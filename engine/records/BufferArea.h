// SPDX-License-Identifier: Apache-2.0
// The large buffers of a loop (its chunks of input and output) in one mapping of their own.
// A page touched for the first time costs a fault, and in a virtual machine a fault took 16 µs
// for each 4 KiB: the 1.5 MB of buffers of a two-thread run cost 6 ms of CPU before its first
// write, more than some workloads spend converting. Where the run writes every page of its
// buffers anyway (its input is at least as long as they are), the mapping is advised for 2 MiB
// pages: one fault of about 0.3 ms for each 2 MiB. A shorter input keeps 4 KiB pages, so a run of
// one record touches only the pages it uses. Under AddressSanitizer each buffer is a heap block
// of its own, so that a read or write past one is caught.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace qorv {

class TBufferArea {
 public:
  static constexpr std::size_t MostBuffers = 8;
  // Under AddressSanitizer: each buffer from new[], so that a read or write past one is caught.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool SeparateBuffers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  static constexpr bool SeparateBuffers = true;
#else
  static constexpr bool SeparateBuffers = false;
#endif
#else
  static constexpr bool SeparateBuffers = false;
#endif

  // Room for buffers of the given sizes (at most MostBuffers), each from a 64-byte boundary;
  // `filled` when the run will write every byte of them. Throws std::bad_alloc as new would.
  TBufferArea(std::initializer_list<std::size_t> sizes, bool filled);
  ~TBufferArea();
  TBufferArea(const TBufferArea&) = delete;
  TBufferArea& operator=(const TBufferArea&) = delete;

  std::uint8_t* Buffer(std::size_t index) const { return Buffers[index]; }
  // Whether the mapping was advised for 2 MiB pages.
  bool LargePages() const { return Large; }

 private:
  void* Mapping = nullptr;
  std::size_t Mapped = 0;
  bool Large = false;
  std::uint8_t* Buffers[MostBuffers] = {};
};

// A buffer that starts in a buffer of an area (or in memory of its own) and moves to memory of
// its own when it must grow, which is rare: a record or a block longer than a chunk.
class TAreaBuffer {
 public:
  TAreaBuffer(std::uint8_t* start, std::size_t capacity) : Start(start), Room(capacity) {}
  explicit TAreaBuffer(std::size_t capacity)
      : Owned(new std::uint8_t[capacity]), Start(Owned.get()), Room(capacity) {}

  std::uint8_t* Data() const { return Start; }
  std::size_t Capacity() const { return Room; }

  // Room for `capacity` bytes, the first `keep` of them kept.
  void Grow(std::size_t capacity, std::size_t keep) {
    std::unique_ptr<std::uint8_t[]> larger(new std::uint8_t[capacity]);
    std::memcpy(larger.get(), Start, keep);
    Owned = std::move(larger);
    Start = Owned.get();
    Room = capacity;
  }

 private:
  std::unique_ptr<std::uint8_t[]> Owned;  // once grown, or from the start
  std::uint8_t* Start;
  std::size_t Room;
};

}  // namespace qorv
