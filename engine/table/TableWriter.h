// The filter of a table run's output: the converted output records the record loop writes, in
// order (fixed-length, or each after its record descriptor word), turned into rows and written to
// the file, on a thread of its own where the run has two.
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
  const std::vector<TTableFault>& Faults() const { return FaultList; }

 private:
  bool Format(const std::uint8_t* data, std::size_t size);
  void Emit(const std::uint8_t* record, std::size_t size);
  std::size_t Needed(const std::uint8_t* head, std::size_t held) const;
  bool Flush();
  void Work();

  const TRowFormatter& Formatter;
  TOutputFile& Output;
  std::size_t RecordLength;
  std::vector<std::uint8_t> Carry;  // the start of a record whose end comes in a later write
  std::vector<std::uint8_t> Out;    // rows waiting to be written
  std::size_t Held = 0;
  bool HeadWritten = false;
  bool Written = true;
  std::int64_t RowCount = 0;
  std::vector<std::uint32_t> Faulty;  // of one row
  std::vector<TTableFault> FaultList;

  // The second thread: one block handed over at a time.
  std::thread Formatter2;
  std::mutex Lock;
  std::condition_variable Wake;
  std::vector<std::uint8_t> Pending;
  bool HasPending = false;
  bool Stop = false;
};

}  // namespace qorv
