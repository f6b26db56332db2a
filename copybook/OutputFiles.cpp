// Reading the copybook and replacing the output files whole.

#include "OutputFiles.h"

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
  std::string pattern = path + ".XXXXXX";
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  TemporaryPath = pattern;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool written = ::fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, content);
  written = ::close(fd) == 0 && written;
  return written;
}

bool TReplacingFile::Commit() {
  if (TemporaryPath.empty() || ::rename(TemporaryPath.c_str(), Path.c_str()) != 0) return false;
  TemporaryPath.clear();
  return true;
}

bool WriteStandardOutput(std::string_view content) {
  return std::fwrite(content.data(), 1, content.size(), stdout) == content.size() &&
         std::fflush(stdout) == 0;
}

bool SameFile(const std::string& first, const std::string& second) {
  if (first == second) return true;
  std::error_code firstError, secondError;
  const std::filesystem::path firstPath = std::filesystem::weakly_canonical(first, firstError);
  const std::filesystem::path secondPath = std::filesystem::weakly_canonical(second, secondError);
  if (!firstError && !secondError && firstPath == secondPath) return true;  // files not made yet too
  return SameExistingFile(first, second);
}

}  // namespace qorv::copybook
