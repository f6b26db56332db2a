// SPDX-License-Identifier: Apache-2.0
// The files qorv-copybook reads and writes: a copybook read whole, and output files that change
// only when all of their new text is written.
#pragma once

#include <string>
#include <string_view>

namespace qorv::copybook {

enum class TReadStatus { Read, OpenFailed, ReadFailed, TooLarge };

// Reads the whole file ("-": standard input), up to MaxCopybookBytes.
inline constexpr std::size_t MaxCopybookBytes = 64 * 1024 * 1024;
TReadStatus ReadWholeFile(const std::string& path, std::string& content);

// A file replaced only when all of it is written: the text goes into a temporary file beside the
// file, which Commit renames over it. Until then an existing file stays as it was; a temporary
// file that is never committed is removed. The path is written as an ordinary write would write
// it: a symbolic link is followed to its target (which is replaced, the link kept), an existing
// file keeps its mode, and a file that is not a regular file (a FIFO, a device such as
// /dev/stdout) is written into at Commit, never replaced.
class TReplacingFile {
 public:
  TReplacingFile() = default;
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;
  ~TReplacingFile();

  bool Write(const std::string& path, std::string_view content);
  bool Commit();

 private:
  std::string Path;           // the file renamed over, or written into
  std::string TemporaryPath;  // empty when the file is written into
  std::string_view Content;   // kept for a file written into at Commit
};

bool WriteStandardOutput(std::string_view content);

// Whether two paths name one file: the same existing file (through hard and symbolic links), or
// the same path once ".", ".." and symbolic links (even to a file not made yet) are resolved.
bool SameFile(const std::string& first, const std::string& second);

}  // namespace qorv::copybook
