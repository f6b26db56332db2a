// Telling the files of a run apart.

#include "RunPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "SameFile.h"

namespace qorv {
namespace {

// The path a write to `path` lands on: each symbolic link followed to its target, as an open
// does, even when the target does not exist yet; at most 40 links, as the kernel allows.
std::filesystem::path FollowLinks(std::filesystem::path path) {
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) break;
    const std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? path.lexically_normal() : resolved;
}

}  // namespace

bool SameFile(const std::string& first, const std::string& second) {
  if (first.empty() || second.empty()) return false;
  struct stat a {}, b {};
  const bool firstExists = ::stat(first.c_str(), &a) == 0;
  const bool secondExists = ::stat(second.c_str(), &b) == 0;
  // A device such as /dev/null or a terminal holds no file to lose: a run may write it twice.
  if (firstExists && secondExists) return !S_ISCHR(a.st_mode) && SameExistingFile(first, second);
  return FollowLinks(first) == FollowLinks(second);
}

bool FindPathClash(const std::vector<TRunPath>& written, const std::vector<TRunPath>& read, TRunPath& clash) {
  for (std::size_t i = 0; i < written.size(); ++i) {
    const std::string& path = written[i].Path;
    if (path.empty()) continue;
    bool same = false;
    for (const TRunPath& other : read) same = same || SameFile(path, other.Path);
    for (std::size_t j = 0; j < i; ++j) same = same || SameFile(path, written[j].Path);
    if (same) {
      clash = written[i];
      return true;
    }
  }
  return false;
}

}  // namespace qorv
