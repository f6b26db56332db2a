// SPDX-License-Identifier: Apache-2.0
// The instructions laid out once per run as the segments that the kernels convert a block of
// records by, one segment at a time.
#pragma once

#include "Engine.h"
#include "kernels/Segment.h"

namespace qorv {

// Lays out instructions that passed the checks (ranges ordered, inside the record).
void PlanBlocks(const TConvInstructions& instructions, TBlockPlan& plan);

}  // namespace qorv
