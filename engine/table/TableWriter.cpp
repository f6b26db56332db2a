// Records into rows, block by block.

#include "table/TableWriter.h"

#include <algorithm>
#include <system_error>

namespace qorv {
namespace {

constexpr std::size_t DescriptorBytes = 4;
constexpr std::size_t WriteBytesAtOnce = std::size_t{256} << 10;

}  // namespace

TTableWriter::TTableWriter(const TRowFormatter& formatter, TOutputFile& output, std::size_t recordLength,
                           bool background)
    : Formatter(formatter), Output(output), RecordLength(recordLength) {
  Out.resize(WriteBytesAtOnce + formatter.MostRowBytes() + formatter.Head().size());
  if (!background) return;
  try {
    Formatter2 = std::thread([this] { Work(); });
  } catch (const std::system_error&) {
  }
}

TTableWriter::~TTableWriter() {
  if (!Formatter2.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(Lock);
    Stop = true;
  }
  Wake.notify_all();
  Formatter2.join();
}

bool TTableWriter::Take(const std::uint8_t* data, std::size_t size) {
  if (!Formatter2.joinable()) return Format(data, size);
  std::unique_lock<std::mutex> guard(Lock);
  Wake.wait(guard, [this] { return !HasPending; });
  if (!Written) return false;
  Pending.assign(data, data + size);
  HasPending = true;
  guard.unlock();
  Wake.notify_all();
  return true;
}

void TTableWriter::Work() {
  for (;;) {
    std::unique_lock<std::mutex> guard(Lock);
    Wake.wait(guard, [this] { return HasPending || Stop; });
    if (!HasPending) return;
    guard.unlock();
    const bool written = Format(Pending.data(), Pending.size());
    guard.lock();
    Written = Written && written;
    HasPending = false;
    guard.unlock();
    Wake.notify_all();
  }
}

bool TTableWriter::Finish() {
  if (Formatter2.joinable()) {
    std::unique_lock<std::mutex> guard(Lock);
    Wake.wait(guard, [this] { return !HasPending; });
  }
  if (!Written) return false;
  if (!HeadWritten) {
    HeadWritten = true;
    const std::string& head = Formatter.Head();
    std::copy(head.begin(), head.end(), Out.begin() + static_cast<std::ptrdiff_t>(Held));
    Held += head.size();
  }
  return Flush() && Carry.empty();
}

std::size_t TTableWriter::Needed(const std::uint8_t* head, std::size_t held) const {
  if (RecordLength > 0) return RecordLength;
  if (held < DescriptorBytes) return DescriptorBytes;
  return std::max(DescriptorBytes, static_cast<std::size_t>(head[0] << 8 | head[1]));
}

bool TTableWriter::Format(const std::uint8_t* data, std::size_t size) {
  if (!HeadWritten) {
    HeadWritten = true;
    const std::string& head = Formatter.Head();
    std::copy(head.begin(), head.end(), Out.begin() + static_cast<std::ptrdiff_t>(Held));
    Held += head.size();
  }
  while (size > 0) {
    if (!Carry.empty()) {
      const std::size_t need = Needed(Carry.data(), Carry.size());
      const std::size_t take = std::min(need - Carry.size(), size);
      Carry.insert(Carry.end(), data, data + take);
      data += take;
      size -= take;
      if (Carry.size() == Needed(Carry.data(), Carry.size())) {
        Emit(Carry.data(), Carry.size());
        Carry.clear();
      }
    } else {
      const std::size_t need = Needed(data, size);
      if (size < need) {
        Carry.assign(data, data + size);
        break;
      }
      Emit(data, need);
      data += need;
      size -= need;
    }
    if (Held >= WriteBytesAtOnce && !Flush()) return false;
  }
  return Flush();
}

void TTableWriter::Emit(const std::uint8_t* record, std::size_t size) {
  if (RecordLength == 0) {
    record += DescriptorBytes;
    size -= DescriptorBytes;
  }
  Faulty.clear();
  Held += Formatter.Row(record, size, Out.data() + Held, Faulty);
  for (const std::uint32_t column : Faulty) FaultList.push_back({RowCount, column});
  ++RowCount;
}

bool TTableWriter::Flush() {
  const bool written = Output.WriteBytes(Out.data(), Held);
  Held = 0;
  Written = Written && written;
  return written;
}

}  // namespace qorv
