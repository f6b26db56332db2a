// A host for fuzzing: keeps the messages and progress, and checks what a host may rely on.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Engine.h"

namespace qorv::fuzz {

class TFuzzHost final : public TRunHost {
 public:
  void ShowRunMessage(std::string_view text) override {
    if (text.empty()) std::abort();
    Messages.emplace_back(text);
    Calls.emplace_back(text);
  }
  void SetProgress(int position) override {
    if (position < 0 || position > 100) std::abort();
    Progress.push_back(position);
    Calls.push_back(std::to_string(position));
  }
  std::vector<std::string> Messages;
  std::vector<int> Progress;
  std::vector<std::string> Calls;  // messages and progress, in the order made
};

}  // namespace qorv::fuzz
