// SPDX-License-Identifier: Apache-2.0
// Whole blocks of output written on a second thread while the calling thread fills the next one,
// or at once where there is no second thread; the result of a write is known when the next block
// is handed over, or at the end.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "files/FileIO.h"

namespace qorv {

class TBlockWriter {
 public:
  // `background`: write on a thread of its own (written at once if it cannot be started).
  TBlockWriter(TOutputFile& output, bool background);
  ~TBlockWriter();

  // Waits for the block handed over last; false when it was not written whole.
  bool Wait();
  // Hands over `size` bytes at `data`, which stay untouched until Wait returns; after Wait.
  void Write(const std::uint8_t* data, std::size_t size);

 private:
  void Work();

  TOutputFile& Output;
  std::thread Writer;
  std::mutex Lock;
  std::condition_variable Wake;
  const std::uint8_t* Data = nullptr;
  std::size_t Size = 0;
  bool Pending = false;
  bool Written = true;
  bool Stop = false;
};

}  // namespace qorv
