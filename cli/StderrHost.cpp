// SPDX-License-Identifier: Apache-2.0
// Messages and progress of a command-line run on standard error.

#include "StderrHost.h"

#include <cstdio>
#include <string>
#include <unistd.h>  // isatty

#include "StopSignals.h"

namespace qorv {

// Writes messages and a progress bar to standard error without letting them run into each other.
// SetProgress leaves its bar without a line end and sets BarShown; ShowRunMessage calls ClearBar
// first, which erases that bar before the message is written.
TStderrHost::TStderrHost() : Terminal(::isatty(STDERR_FILENO) == 1) {}

void TStderrHost::ClearBar() {
  if (BarShown) std::fputs("\r\033[K", stderr);
  BarShown = false;
}

void TStderrHost::ShowRunMessage(std::string_view text) {
  ClearBar();
  std::string line(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void TStderrHost::SetProgress(int position) {
  if (!Terminal) return;
  constexpr int Width = 40;
  // position must lie from 0 to 100, or a string length below would turn negative; 50 gives 20
  // marks.
  const int filled = position * Width / 100;
  std::string bar = "\r[" + std::string(filled, '#') + std::string(Width - filled, ' ') + "] " +
                    std::to_string(position) + "%";
  std::fwrite(bar.data(), 1, bar.size(), stderr);
  std::fflush(stderr);
  BarShown = true;
}

bool TStderrHost::StopRequested() { return StopSignalled(); }

}  // namespace qorv
