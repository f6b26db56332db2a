// SPDX-License-Identifier: Apache-2.0
// Reading the copybook and replacing the output files whole.

#include "OutputFiles.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "SameFile.h"

namespace qorv::copybook {
namespace {

bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

TReadStatus ReadWholeFile(const std::string& path, std::string& content) {
  const bool standardInput = path == "-";
  std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
  if (file == nullptr) return TReadStatus::OpenFailed;
  content.clear();
  char buffer[65536];
  TReadStatus status = TReadStatus::Read;
  for (;;) {
    const std::size_t count = std::fread(buffer, 1, sizeof buffer, file);
    content.append(buffer, count);
    if (content.size() > MaxCopybookBytes) {
      status = TReadStatus::TooLarge;
      break;
    }
    if (count < sizeof buffer) {
      if (std::ferror(file)) status = TReadStatus::ReadFailed;
      break;
    }
  }
  if (!standardInput) std::fclose(file);
  return status;
}

TReplacingFile::~TReplacingFile() {
  if (!TemporaryPath.empty()) ::unlink(TemporaryPath.c_str());
}

bool TReplacingFile::Write(const std::string& path, std::string_view content) {
  Path = path;
  Content = content;
  TemporaryPath.clear();
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  // A FIFO, a device or a terminal is written into, as it cannot be replaced by a copy.
  if (exists && !S_ISREG(existing.st_mode)) return !S_ISDIR(existing.st_mode);
  // The file that links lead to is the one replaced, beside itself.
  std::error_code error;
  Path = exists ? std::filesystem::canonical(path, error).string() : WriteTarget(path).string();
  if (error) Path = path;
  std::string pattern = Path + ".XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  // A folder that takes no new file: an existing file is written into.
  if (fd < 0) return exists;
  TemporaryPath = pattern;
  mode_t mode = existing.st_mode & 07777;
  if (!exists) {
    mode = ::umask(0);
    ::umask(mode);
    mode = 0666 & ~mode;
  } else if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    // Only the owner's mode bits are kept where the owner cannot be (not run as root).
    mode &= 0777;
  }
  bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, content);
  written = ::close(fd) == 0 && written;
  return written;
}

bool TReplacingFile::Commit() {
  if (TemporaryPath.empty()) {
    const int fd = ::open(Path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    // A regular file (in a folder that took no temporary file) loses what lies past the text.
    struct stat written {};
    bool done = WriteAll(fd, Content) && ::fstat(fd, &written) == 0 &&
                (!S_ISREG(written.st_mode) || ::ftruncate(fd, static_cast<off_t>(Content.size())) == 0);
    return ::close(fd) == 0 && done;
  }
  if (::rename(TemporaryPath.c_str(), Path.c_str()) != 0) return false;
  TemporaryPath.clear();
  return true;
}

bool WriteStandardOutput(std::string_view content) {
  return std::fwrite(content.data(), 1, content.size(), stdout) == content.size() &&
         std::fflush(stdout) == 0;
}

bool SameFile(const std::string& first, const std::string& second) {
  if (first == second) return true;
  struct stat a {}, b {};
  const bool firstExists = ::stat(first.c_str(), &a) == 0;
  const bool secondExists = ::stat(second.c_str(), &b) == 0;
  if (firstExists && secondExists) return SameExistingFile(first, second);
  return WriteTarget(first) == WriteTarget(second);  // files not made yet too
}

}  // namespace qorv::copybook
