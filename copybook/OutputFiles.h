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

// A file replaced only when all of it is written: the text goes into a temporary file in the same
// directory, which Commit renames over the file. Until then an existing file stays as it was; a
// temporary file that is never committed is removed.
class TReplacingFile {
 public:
  TReplacingFile() = default;
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;
  ~TReplacingFile();

  bool Write(const std::string& path, std::string_view content);
  bool Commit();

 private:
  std::string Path;
  std::string TemporaryPath;
};

bool WriteStandardOutput(std::string_view content);

// Whether two paths name one file: the same path once "." and ".." are resolved, or the same
// existing file.
bool SameFile(const std::string& first, const std::string& second);

}  // namespace qorv::copybook
