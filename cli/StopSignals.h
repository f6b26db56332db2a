// SPDX-License-Identifier: Apache-2.0
// Ctrl-C and kill on the command line: the first SIGINT or SIGTERM asks the run to stop after its
// current block, so the output ends at a whole record and the summary is shown; a second one ends
// the program at once, as the signal's own action does (a read waiting on a stalled pipe).
#pragma once

namespace qorv {

void CatchStopSignals();

// Whether a stop signal has arrived.
bool StopSignalled();

}  // namespace qorv
