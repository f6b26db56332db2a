// SPDX-License-Identifier: Apache-2.0
// Telling the files of a run apart.

#include "RunPaths.h"

#include <sys/stat.h>

#include "SameFile.h"

namespace qorv {

bool SameFile(const std::string& first, const std::string& second) {
  if (first.empty() || second.empty()) return false;
  struct stat a {}, b {};
  const bool firstExists = ::stat(first.c_str(), &a) == 0;
  const bool secondExists = ::stat(second.c_str(), &b) == 0;
  // A device such as /dev/null or a terminal holds no file to lose: a run may write it twice.
  if (firstExists && secondExists) return !S_ISCHR(a.st_mode) && SameExistingFile(first, second);
  return WriteTarget(first) == WriteTarget(second);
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
