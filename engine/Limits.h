// SPDX-License-Identifier: Apache-2.0
// The limits of an instruction file and of a record, in one place for the engine, the copybook
// tool and the command line.
#pragma once

#include <cstdint>

namespace qorv {

// Without "limits=host": 99 conversion lines and records of 5,000 bytes.
inline constexpr int MaxEntries = 99;
inline constexpr int MaxRecordLength = 5000;
// From a "limits=host" line on: records as long as a host's (32,760 bytes) and thousands of fields.
inline constexpr int HostMaxEntries = 9999;
inline constexpr int HostMaxRecordLength = 32760;

// The bytes of a descriptor word (an RDW before each record, a BDW before each block).
inline constexpr int DescriptorBytes = 4;
// The largest record with its RDW, and the largest block of a BDW of the short form.
inline constexpr std::int32_t MaxDescribedLength = 32760;

// The longest binary field ("bin", "ubin"), in bytes.
inline constexpr int MaxBinaryLength = 8;

}  // namespace qorv
