// SPDX-License-Identifier: Apache-2.0
// Batches of PC records: read, built, then shown and written in order. The build of a batch only
// holds its messages, so a second thread can build one while the calling thread reads the next
// and shows and writes the one before; the calls the host sees are the same either way.

#include "records/ReverseLoop.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "Messages.h"
#include "records/RecordSelector.h"
#include "records/ReverseRecord.h"

namespace qorv {
namespace {

constexpr std::size_t BatchBytes = std::size_t{1} << 20;
constexpr std::size_t MaxBatchRecords = 4096;
// Progress, and the host's stop request, every this many records.
constexpr std::int64_t RecordsPerProgress = 100;
// Input that a second thread pays for.
constexpr std::int64_t ParallelFrom = std::int64_t{4} << 20;

std::string LineCut(std::int64_t line, std::int64_t column) {
  return std::string(MsgPcLineCutBefore) + std::to_string(line) + std::string(MsgPcLineCutMiddle) +
         std::to_string(column) + std::string(MsgPcLineCutAfter);
}

// The messages of a batch's build, each with its record, its place and a copy of its bytes.
class THeldMessages final : public TRunHost {
 public:
  void Clear() {
    Messages.clear();
    Bytes.clear();
  }
  void Record(std::size_t index) { Index = index; }
  void ShowRunMessage(std::string_view text) override { ShowPlacedMessage(text, TMessagePlace{}); }
  void SetProgress(int) override {}
  void ShowPlacedMessage(std::string_view text, const TMessagePlace& place) override {
    Messages.push_back({Index, std::string(text), place, Bytes.size()});
    if (place.Bytes != nullptr) Bytes.insert(Bytes.end(), place.Bytes, place.Bytes + place.ByteCount);
  }
  // Shows the messages of record `index` from `next` on; returns where the next record's begin.
  std::size_t Show(TRunHost& host, std::size_t index, std::size_t next) const {
    for (; next < Messages.size() && Messages[next].Index == index; ++next) {
      TMessagePlace place = Messages[next].Place;
      if (place.Bytes != nullptr) place.Bytes = Bytes.data() + Messages[next].BytesAt;
      host.ShowPlacedMessage(Messages[next].Text, place);
    }
    return next;
  }

 private:
  struct THeld {
    std::size_t Index;
    std::string Text;
    TMessagePlace Place;
    std::size_t BytesAt;
  };
  std::vector<THeld> Messages;
  std::vector<std::uint8_t> Bytes;
  std::size_t Index = 0;
};

struct TBatch {
  std::vector<std::uint8_t> Pc;
  std::vector<TPcRecord> Records;
  std::vector<std::uint8_t> Host;
  std::size_t Count = 0;
  std::int64_t Before = 0;  // records of the file before the batch's first
  THeldMessages Messages;
};

class TReverseLoop {
 public:
  TReverseLoop(const TConvInstructions& instructions, const TReverseLayout& layout, TPcRecordReader& reader,
               std::int64_t inputSize, TOutputFile& output, TRunHost& host)
      : Instructions(instructions), Layout(layout), Reader(reader), InputSize(inputSize), Output(output),
        Host(host), PcWidth(static_cast<std::size_t>(layout.PcWidth)),
        HostLength(static_cast<std::size_t>(layout.HostLength)),
        Capacity(std::clamp<std::size_t>(BatchBytes / std::max(PcWidth, HostLength), 1, MaxBatchRecords)) {
    for (TBatch& batch : Batches) {
      batch.Pc.resize(Capacity * PcWidth);
      batch.Records.resize(Capacity);
      batch.Host.resize(Capacity * HostLength);
    }
  }

  TReverseResult Run(bool twoThreads) {
    TBatch* current = &Batches[0];
    TBatch* next = &Batches[1];
    Read(*current);
    if (!twoThreads) {
      while (current->Count > 0) {
        Build(*current);
        if (!Finish(*current)) return Result;
        Read(*current);
      }
      return End();
    }
    std::thread worker;
    const auto buildBeside = [&](TBatch& batch) {
      try {
        worker = std::thread([this, &batch] { Build(batch); });
      } catch (const std::system_error&) {
        Build(batch);  // no second thread: built here
      }
    };
    const auto join = [&] {
      if (worker.joinable()) worker.join();
    };
    if (current->Count > 0) buildBeside(*current);
    while (current->Count > 0) {
      Read(*next);
      join();
      if (next->Count > 0) buildBeside(*next);
      if (!Finish(*current)) {
        join();
        return Result;
      }
      std::swap(current, next);
    }
    join();
    return End();
  }

 private:
  void Read(TBatch& batch) {
    batch.Before = Taken;
    batch.Count = 0;
    while (batch.Count < Capacity &&
           Reader.Next(batch.Pc.data() + batch.Count * PcWidth, batch.Records[batch.Count]))
      ++batch.Count;
    Taken += static_cast<std::int64_t>(batch.Count);
  }

  // Builds the host records of a batch and holds their messages; touches nothing but the batch.
  void Build(TBatch& batch) const {
    batch.Messages.Clear();
    const TReverseField& last = Layout.Fields.back();
    for (std::size_t i = 0; i < batch.Count; ++i) {
      const std::uint8_t* pc = batch.Pc.data() + i * PcWidth;
      const TPcRecord& record = batch.Records[i];
      const std::int64_t number = batch.Before + static_cast<std::int64_t>(i) + 1;
      batch.Messages.Record(i);
      // A cut line is a warning about the record's last field, the one the cut follows.
      if (record.Length > Layout.PcWidth) [[unlikely]] {
        TMessagePlace place;
        place.Kind = TPlaceKind::Field;
        place.Record = number;
        place.Offset = record.Offset;
        place.Entry = &last.PcEntry;
        place.Bytes = pc + last.PcStart;
        place.ByteCount = static_cast<std::size_t>(last.PcWidth);
        batch.Messages.ShowPlacedMessage(LineCut(number, Layout.PcWidth + 1), place);
      }
      BuildHostRecord(Layout, pc, record.Given, batch.Host.data() + i * HostLength, {number, record.Offset},
                      batch.Messages);
    }
  }

  // Shows a built batch's messages and writes its kept records, with the progress and the stop
  // request of every hundredth record. False when the loop ends here.
  bool Finish(TBatch& batch) {
    std::size_t kept = 0;
    std::size_t message = 0;
    const auto write = [&] { return kept == 0 || Output.Write(batch.Host.data(), kept * HostLength); };
    for (std::size_t i = 0; i < batch.Count; ++i) {
      message = batch.Messages.Show(Host, i, message);
      const std::uint8_t* record = batch.Host.data() + i * HostLength;
      ++Result.Read;
      if (KeepsRecord(Instructions.Selector, record, Layout.HostLength)) {
        if (kept != i) std::memmove(batch.Host.data() + kept * HostLength, record, HostLength);
        ++kept;
        ++Result.Written;
      }
      if (Result.Read % RecordsPerProgress != 0) continue;
      if (InputSize > 0)
        Host.SetProgress(static_cast<int>(std::min<std::int64_t>(100, batch.Records[i].End * 100 / InputSize)));
      if (Host.StopRequested()) {
        Result.End = write() ? TReverseEnd::Stopped : TReverseEnd::WriteFailed;
        return false;
      }
    }
    if (!write()) {
      Result.End = TReverseEnd::WriteFailed;
      return false;
    }
    return true;
  }

  TReverseResult End() {
    if (Reader.Failed()) Result.End = TReverseEnd::ReadFailed;
    return Result;
  }

  const TConvInstructions& Instructions;
  const TReverseLayout& Layout;
  TPcRecordReader& Reader;
  const std::int64_t InputSize;
  TOutputFile& Output;
  TRunHost& Host;
  const std::size_t PcWidth;
  const std::size_t HostLength;
  const std::size_t Capacity;
  TBatch Batches[2];
  std::int64_t Taken = 0;
  TReverseResult Result;
};

}  // namespace

TReverseResult RunReverseLoop(const TConvInstructions& instructions, const TReverseLayout& layout,
                              TPcRecordReader& reader, std::int64_t inputSize, TOutputFile& output,
                              TRunHost& host, TToHostThreads threads) {
  const bool twoThreads =
      threads == TToHostThreads::Always ||
      (threads == TToHostThreads::Auto && std::thread::hardware_concurrency() > 1 && inputSize > ParallelFrom);
  return TReverseLoop(instructions, layout, reader, inputSize, output, host).Run(twoThreads);
}

}  // namespace qorv
