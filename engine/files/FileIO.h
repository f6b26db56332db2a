// SPDX-License-Identifier: Apache-2.0
// The run's three files on plain descriptors: large block reads and writes, explicit close with
// its result, and the identity of a file for the same-file test.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <climits>
#include <mutex>
#include <string>

namespace qorv {

struct TFileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  bool operator==(const TFileIdentity&) const = default;
};

// The identity of the file a path names, if it exists.
bool IdentifyPath(const std::string& path, TFileIdentity& identity);

// The instruction file: a stdio stream in binary mode (the reader does the text-mode work).
// Directories are refused at open, as they cannot be read as files.
//
// Each Open takes `neverBlock`: the open then cannot wait (a FIFO without its other end, a
// terminal), and a file that is neither a regular file nor a directory is refused unless it is
// ready now for its first read or write; once open it is read and written as usual.
class TInstructionFile {
 public:
  ~TInstructionFile() { Close(); }
  bool Open(const std::string& path, bool neverBlock = false);
  void Close();
  std::FILE* Stream() const { return File; }
  TFileIdentity Identity() const;

 private:
  std::FILE* File = nullptr;
};

class TInputFile {
 public:
  ~TInputFile() { Close(); }
  bool Open(const std::string& path, bool neverBlock = false);
  void Close();
  // Keeps the reads to bytes [from, to) of the file (to -1: up to its end), as if they were the
  // whole file: reads start at `from`, end there at `to`, and offsets and the size count from
  // `from`. False when the file cannot be read from `from` (a pipe, from a byte other than 0).
  bool Restrict(std::int64_t from, std::int64_t to);
  // Reads until `size` bytes are in, the end of the file or an error; returns the bytes read.
  std::size_t Read(std::uint8_t* buffer, std::size_t size);
  bool AtEnd() const { return Eof; }
  bool Failed() const { return Error; }
  // The size of the file when opened; 0 for pipes and other files without a size.
  std::int64_t Size() const;
  // Whether the file can be read at any offset (a regular file).
  bool Seekable() const;
  // Reads at `offset` until `size` bytes are in, the end of the file or an error, leaving the
  // file's own position and states alone; returns the bytes read and sets `failed` on an error.
  std::size_t ReadAt(std::int64_t offset, std::uint8_t* buffer, std::size_t size, bool& failed) const;
  TFileIdentity Identity() const;

 private:
  int Fd = -1;
  bool Eof = false;
  bool Error = false;
  std::int64_t Base = 0;       // the byte that reads count from
  std::int64_t End = -1;       // the byte that ends the reads; -1 none
  std::int64_t Position = 0;   // of the next sequential read, counted from the file's start
};

// What a table run puts between its record loop and its output file: the bytes the loop writes,
// in order, taken in place of the file.
class TOutputFilter {
 public:
  virtual bool Take(const std::uint8_t* data, std::size_t size) = 0;

 protected:
  ~TOutputFilter() = default;
};

class TOutputFile {
 public:
  ~TOutputFile() { Close(); }
  // Creates the file, or opens an existing one without changing it yet: a run that ends before
  // its record loop has read anything leaves an existing output as it was.
  bool Open(const std::string& path, bool neverBlock = false);
  // Opens the file (created if missing) to write from byte `offset` on without emptying it: a
  // part of a file that other runs fill side by side. Offsets of the writes count from `offset`,
  // and a cut (Truncate) leaves the file alone, as the bytes after this part are not its own.
  bool OpenAt(const std::string& path, std::int64_t offset);
  // An output that takes every write and keeps nothing, for a run that only checks its input.
  void OpenDiscarding() { Discarding = true; }
  // Empties an existing regular file, once, before the first byte is written to it (the writes
  // below do it themselves); false when it cannot be emptied. A part opened at an offset is
  // never emptied.
  bool Empty();
  // Writes all of `size` bytes; false on any failure (disk full, /dev/full, I/O error). Under a
  // filter, the filter takes them.
  bool Write(const std::uint8_t* data, std::size_t size) {
    return Filter != nullptr ? Filter->Take(data, size) : WriteBytes(data, size);
  }
  // Writes to the file itself, filtered or not.
  bool WriteBytes(const std::uint8_t* data, std::size_t size);
  // Hands every later Write to `filter` (nullptr: none). A filtered output is written only in
  // order: it is not Seekable.
  void FilterThrough(TOutputFilter* filter) { Filter = filter; }
  // Writes at `offset`, leaving the file's own position alone; returns the bytes written, all of
  // `size` unless a write failed. Safe from two threads at once.
  std::size_t WriteAt(std::int64_t offset, const std::uint8_t* data, std::size_t size);
  // Cuts the file to `size` bytes.
  bool Truncate(std::int64_t size);
  // Whether the file can be written at any offset (a regular file).
  bool Seekable() const;
  // Bytes from the start (or the opening offset) to the end of the furthest write.
  std::int64_t BytesWritten() const { return Furthest.load(); }
  // The first byte that a failed write did not write (counted as BytesWritten counts), or -1
  // when no write failed: the bytes before it were written by writes that went through.
  std::int64_t FailedAt() const {
    const std::int64_t at = FirstFailure.load();
    return at == NoFailure ? -1 : at;
  }
  // Whether the file was opened to be emptied and written from its start, as a regular file: the
  // file a run may cut back to its last whole record.
  bool OwnedRegularFile() const { return Fd >= 0 && !Shared && !Discarding && IsRegularFileOpen(); }
  // The bytes that writes which went through have written: up to the first failure, or all.
  std::int64_t WrittenThrough() const {
    const std::int64_t failedAt = FailedAt();
    return failedAt >= 0 ? std::min(failedAt, BytesWritten()) : BytesWritten();
  }
  // After a failed write (a full disk, a file size limit), which may have left part of a record:
  // cuts the file back to `wholeEnd`, where its last whole record ends, as a stopped run leaves
  // it. Only a file the run empties and writes from its start; a part written beside other runs'
  // parts, a pipe or a device is left alone.
  void CutBackTo(std::int64_t wholeEnd) {
    const std::int64_t end = std::min(wholeEnd, WrittenThrough());
    if (OwnedRegularFile() && end >= 0 && end < BytesWritten()) Truncate(end);
  }
  // Closes the file; false when the close reports a failure of an earlier write.
  bool Close();

 private:
  int Fd = -1;
  bool Shared = false;         // opened at an offset of a file that other runs write too
  std::int64_t Base = 0;       // the byte that offsets count from
  std::int64_t Position = 0;   // of the next sequential write, counted from Base
  std::atomic<std::int64_t> Furthest{0};  // WriteAt is called from two threads
  void Reach(std::int64_t end);
  void Fail(std::int64_t at);
  bool IsRegularFileOpen() const;
  static constexpr std::int64_t NoFailure = INT64_MAX;
  std::atomic<std::int64_t> FirstFailure{NoFailure};
  bool Discarding = false;
  TOutputFilter* Filter = nullptr;
  std::once_flag EmptyOnce;
  bool Emptied = false;
};

}  // namespace qorv
