// Whether two paths lead to one file, for the tools that refuse to write over one of their inputs.
#pragma once

#include <string>

namespace qorv {

// Whether both paths name an existing file and it is the same one (the same device and inode,
// whatever links or names lead to it).
bool SameExistingFile(const std::string& first, const std::string& second);

}  // namespace qorv
