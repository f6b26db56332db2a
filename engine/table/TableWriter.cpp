// SPDX-License-Identifier: Apache-2.0
// Records into rows, block by block, in one part or two.

#include "table/TableWriter.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "Limits.h"

namespace qorv {
namespace {

// The record descriptor word before each record of a variable-length run, as a size.
constexpr auto RdwBytes = static_cast<std::size_t>(DescriptorBytes);
constexpr std::size_t WriteBytesAtOnce = std::size_t{256} << 10;

}  // namespace

TTableWriter::TTableWriter(const TRowFormatter& formatter, TOutputFile& output, std::size_t recordLength,
                           bool background)
    : Formatter(formatter), Output(output), RecordLength(recordLength) {
  const std::size_t room = WriteBytesAtOnce + formatter.MostRowBytes() + formatter.Head().size();
  First.Out.resize(room);
  if (!background) return;
  Second.Out.resize(room);
  try {
    Helper = std::thread([this] { Work(); });
  } catch (const std::system_error&) {
  }
}

TTableWriter::~TTableWriter() {
  if (!Helper.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(Lock);
    Stop = true;
  }
  Wake.notify_all();
  Helper.join();
}

std::size_t TTableWriter::Needed(const std::uint8_t* head, std::size_t held) const {
  if (RecordLength > 0) return RecordLength;
  if (held < RdwBytes) return RdwBytes;
  return std::max(RdwBytes, static_cast<std::size_t>(head[0] << 8 | head[1]));
}

std::size_t TTableWriter::WholeRecords(const std::uint8_t* data, std::size_t size) const {
  if (RecordLength > 0) return size - size % RecordLength;
  std::size_t at = 0;
  while (size - at >= RdwBytes && size - at >= Needed(data + at, size - at)) at += Needed(data + at, size - at);
  return at;
}

std::size_t TTableWriter::RecordEndAfter(const std::uint8_t* data, std::size_t whole, std::size_t half) const {
  if (RecordLength > 0) return std::min(whole, (half + RecordLength - 1) / RecordLength * RecordLength);
  std::size_t at = 0;
  while (at < half && at < whole) at += Needed(data + at, whole - at);
  return at;
}

void TTableWriter::Emit(TPart& part, const std::uint8_t* record, std::size_t size) {
  if (RecordLength == 0) {
    record += RdwBytes;
    size -= RdwBytes;
  }
  part.Faulty.clear();
  part.Held += Formatter.Row(record, size, part.Out.data() + part.Held, part.Faulty);
  for (const std::uint32_t column : part.Faulty) part.Faults.push_back({part.Rows, column});
  ++part.Rows;
}

void TTableWriter::FormatRecords(TPart& part, const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at < size;) {
    const std::size_t length = Needed(data + at, size - at);
    Emit(part, data + at, length);
    at += length;
    if (part.Held >= WriteBytesAtOnce) Write(part);
  }
}

bool TTableWriter::Write(TPart& part) {
  std::unique_lock<std::mutex> guard(Lock);
  Wake.wait(guard, [&] { return TurnsDone == part.Turn; });
  // The head comes before the first row of the run, or alone when no row comes.
  if (!HeadWritten) {
    HeadWritten = true;
    const std::string& head = Formatter.Head();
    Written = Written && Output.WriteBytes(reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
    if (Written) WholeEnd = Output.BytesWritten();
  }
  const bool written = Written && Output.WriteBytes(part.Out.data(), part.Held);
  Written = written;
  // Each write holds whole rows (the head is one of its own): where the last one that went through
  // ended, every row is whole. A write that failed on the way is cut back to there, with the rows
  // it held: where one row of them ends is not kept.
  if (written) WholeEnd = Output.BytesWritten();
  part.Held = 0;
  return written;
}

void TTableWriter::Complete(TPart& part) {
  Write(part);
  {
    std::lock_guard<std::mutex> guard(Lock);
    for (const TTableFault& fault : part.Faults) FaultList.push_back({RowCount + fault.Row, fault.Column});
    RowCount += part.Rows;
    ++TurnsDone;
  }
  part.Faults.clear();
  part.Rows = 0;
  Wake.notify_all();
}

bool TTableWriter::Take(const std::uint8_t* data, std::size_t size) {
  First.Turn = NextTurn++;
  // A record begun in an earlier write, made whole.
  if (!Carry.empty()) {
    while (size > 0) {
      const std::size_t take = std::min(Needed(Carry.data(), Carry.size()) - Carry.size(), size);
      Carry.insert(Carry.end(), data, data + take);
      data += take;
      size -= take;
      if (Carry.size() == Needed(Carry.data(), Carry.size())) {
        Emit(First, Carry.data(), Carry.size());
        Carry.clear();
        break;
      }
    }
    // Still a piece: every byte went to it.
    if (!Carry.empty()) {
      Complete(First);
      std::lock_guard<std::mutex> guard(Lock);
      return Written;
    }
  }
  const std::size_t whole = WholeRecords(data, size);
  // The second thread takes the records after the middle, where there are enough of them.
  const bool split = Helper.joinable() && whole >= 2 * Formatter.MostRowBytes();
  const std::size_t middle = split ? RecordEndAfter(data, whole, whole / 2) : whole;
  if (middle < whole) {
    std::unique_lock<std::mutex> guard(Lock);
    Wake.wait(guard, [this] { return !HasPending; });
    Pending.assign(data + middle, data + whole);
    Second.Turn = NextTurn++;
    HasPending = true;
    guard.unlock();
    Wake.notify_all();
  }
  FormatRecords(First, data, middle);
  Carry.assign(data + whole, data + size);
  Complete(First);
  std::lock_guard<std::mutex> guard(Lock);
  return Written;
}

void TTableWriter::Work() {
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(Lock);
      Wake.wait(guard, [this] { return HasPending || Stop; });
      if (!HasPending) return;
    }
    FormatRecords(Second, Pending.data(), Pending.size());
    Complete(Second);
    {
      std::lock_guard<std::mutex> guard(Lock);
      HasPending = false;
    }
    Wake.notify_all();
  }
}

bool TTableWriter::Finish() {
  First.Turn = NextTurn++;
  Complete(First);  // after every part before it: the head if nothing came
  std::lock_guard<std::mutex> guard(Lock);
  return Written && Carry.empty();
}

}  // namespace qorv
