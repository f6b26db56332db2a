// SPDX-License-Identifier: Apache-2.0
// The filter of a table run's output: the converted output records the record loop writes, in
// order (fixed-length, or each after its record descriptor word), turned into rows and written to
// the file. Where the run has two threads, each block of records is cut in two at a record's end:
// the calling thread formats the first part and a thread of the writer's own the second, each
// writing its rows when the rows before them are written.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "files/FileIO.h"
#include "table/RowFormatter.h"

namespace qorv {

// A field value that held what cannot be read: its row (0-based) and column.
struct TTableFault {
  std::int64_t Row;
  std::uint32_t Column;
};

class TTableWriter final : public TOutputFilter {
 public:
  // `recordLength`: the bytes of each output record; 0 for records after descriptor words.
  TTableWriter(const TRowFormatter& formatter, TOutputFile& output, std::size_t recordLength,
               bool background);
  ~TTableWriter();

  bool Take(const std::uint8_t* data, std::size_t size) override;
  // Waits for the rows handed over, writes the head if no row came, and the rows held; false when
  // a write failed or a piece of a record was left.
  bool Finish();

  std::int64_t Rows() const { return RowCount; }
  // The end of the last row written whole: a failed write is cut back to it.
  std::int64_t WholeBytes() const { return WholeEnd; }
  const std::vector<TTableFault>& Faults() const { return FaultList; }

 private:
  // The rows of one part of a block, formatted apart and written in turn.
  struct TPart {
    std::uint64_t Turn = 0;  // parts are written in the order of their turns
    std::vector<std::uint8_t> Out;
    std::size_t Held = 0;
    std::int64_t Rows = 0;
    std::vector<TTableFault> Faults;  // rows counted from the part's first
    std::vector<std::uint32_t> Faulty;
    bool WroteAny = false;
  };

  std::size_t Needed(const std::uint8_t* head, std::size_t held) const;
  // The end of the last whole record of the `size` bytes at `data`.
  std::size_t WholeRecords(const std::uint8_t* data, std::size_t size) const;
  // The end of the first record that ends at or after `half`, within `whole` bytes.
  std::size_t RecordEndAfter(const std::uint8_t* data, std::size_t whole, std::size_t half) const;
  void Emit(TPart& part, const std::uint8_t* record, std::size_t size);
  void FormatRecords(TPart& part, const std::uint8_t* data, std::size_t size);
  bool Write(TPart& part);
  // Writes what the part holds, adds its faults and rows, and passes the turn on.
  void Complete(TPart& part);
  void Work();

  const TRowFormatter& Formatter;
  TOutputFile& Output;
  std::int64_t WholeEnd = 0;
  std::size_t RecordLength;
  std::vector<std::uint8_t> Carry;  // the start of a record whose end comes in a later write
  TPart First;   // the calling thread's part
  TPart Second;  // the second thread's part
  std::uint64_t NextTurn = 0;
  std::int64_t RowCount = 0;
  std::vector<TTableFault> FaultList;

  std::thread Helper;
  std::mutex Lock;
  std::condition_variable Wake;
  std::uint64_t TurnsDone = 0;  // parts written whole, under Lock
  bool Written = true;          // every write so far, under Lock
  bool HeadWritten = false;     // under Lock
  std::vector<std::uint8_t> Pending;  // the second part's records, a copy
  bool HasPending = false;
  bool Stop = false;
};

}  // namespace qorv
