// SPDX-License-Identifier: Apache-2.0
// The stop signals of qorv-convert.

#include "StopSignals.h"

#include <csignal>

namespace qorv {
namespace {

volatile std::sig_atomic_t Signalled = 0;

extern "C" void NoteStopSignal(int) { Signalled = 1; }

}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = NoteStopSignal;
  sigemptyset(&action.sa_mask);
  // One-shot: the handler gives way to the default action for the next signal. Reads interrupted
  // by the signal are taken up again by the engine.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool StopSignalled() { return Signalled != 0; }

}  // namespace qorv
