// SPDX-License-Identifier: Apache-2.0
// The command line's host: each message as one UTF-8 line on standard error, and a progress bar
// drawn only when standard error is a terminal.
#pragma once

#include <string_view>

#include "Engine.h"

namespace qorv {

class TStderrHost final : public TRunHost {
 public:
  TStderrHost();
  void ShowRunMessage(std::string_view text) override;
  void SetProgress(int position) override;
  // After SIGINT or SIGTERM (see StopSignals.h).
  bool StopRequested() override;

 private:
  void ClearBar();
  bool Terminal;
  bool BarShown = false;
};

}  // namespace qorv
