// SPDX-License-Identifier: Apache-2.0
// The files of one qorv-convert run, told apart before anything is written: a file the run writes
// must be none of the files it reads, and none of the others it writes.
#pragma once

#include <string>
#include <vector>

namespace qorv {

// Whether two paths name one file: the same existing file (through hard and symbolic links, as
// the device and inode say), or, where one does not exist yet, the same place once ".", ".." and
// symbolic links (even a link to a file not made yet) are resolved. A character device (/dev/null,
// a terminal) is no file of the run's to lose, and is never the same file.
bool SameFile(const std::string& first, const std::string& second);

// A path of the run and what the run does with it.
struct TRunPath {
  const char* Role;  // "report", "counts file", ...
  std::string Path;  // empty: the run has no such file
};

// Finds the first path of `written` that names a file of `read`, or one that a path of `written`
// before it names, and sets `clash` to it; false when there is none.
bool FindPathClash(const std::vector<TRunPath>& written, const std::vector<TRunPath>& read, TRunPath& clash);

}  // namespace qorv
