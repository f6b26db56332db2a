// SPDX-License-Identifier: Apache-2.0
// The writer thread: one block at a time.

#include "records/BlockWriter.h"

#include <system_error>

namespace qorv {

TBlockWriter::TBlockWriter(TOutputFile& output, bool background) : Output(output) {
  if (!background) return;
  try {
    // Started in the body because Work uses Lock and Wake, which are declared after Writer. If the
    // start fails, Writer stays unjoinable, and Write then writes on the calling thread.
    Writer = std::thread([this] { Work(); });
  } catch (const std::system_error&) {
  }
}

TBlockWriter::~TBlockWriter() {
  if (!Writer.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(Lock);
    Stop = true;
  }
  Wake.notify_all();
  Writer.join();
}

// True before any block is handed over, as Written starts true.
bool TBlockWriter::Wait() {
  std::unique_lock<std::mutex> guard(Lock);
  Wake.wait(guard, [this] { return !Pending; });
  return Written;
}

void TBlockWriter::Write(const std::uint8_t* data, std::size_t size) {
  if (!Writer.joinable()) {
    Written = Output.Write(data, size);
    return;
  }
  {
    std::lock_guard<std::mutex> guard(Lock);
    Data = data;
    Size = size;
    Pending = true;
  }
  Wake.notify_all();
}

void TBlockWriter::Work() {
  for (;;) {
    const std::uint8_t* data;
    std::size_t size;
    {
      std::unique_lock<std::mutex> guard(Lock);
      Wake.wait(guard, [this] { return Pending || Stop; });
      // Stop alone ends the thread; a block still pending is written first.
      if (!Pending) return;
      data = Data;
      size = Size;
    }
    // Written without the lock; Pending stays true until the result is stored, so Wait cannot
    // return early.
    const bool written = Output.Write(data, size);
    {
      std::lock_guard<std::mutex> guard(Lock);
      Written = written;
      Pending = false;
    }
    Wake.notify_all();
  }
}

}  // namespace qorv
