// SPDX-License-Identifier: Apache-2.0
// Whether two paths lead to one file, for the tools that refuse to write over one of their inputs.
#pragma once

#include <filesystem>
#include <string>

namespace qorv {

// Whether both paths name an existing file and it is the same one (the same device and inode,
// whatever links or names lead to it).
bool SameExistingFile(const std::string& first, const std::string& second);

// The path a write to `path` lands on: each symbolic link followed to its target, as an open
// does, even when the target does not exist yet (at most 40 links, as the kernel allows), then
// ".", ".." and the links of its folders resolved; two paths of a file not made yet compare by it.
std::filesystem::path WriteTarget(const std::filesystem::path& path);

}  // namespace qorv
