// The bytes that end each output record, as the "code=" line names them.
#pragma once

#include <cstdint>

namespace qorv {

// The bytes of the line end `lineEnd` ('d' CR LF, 'm' CR, 'u' LF, '0' none) into `bytes`; returns
// how many.
inline int LineEndBytes(char lineEnd, std::uint8_t (&bytes)[2]) {
  switch (lineEnd) {
    case 'd': bytes[0] = 0x0D; bytes[1] = 0x0A; return 2;
    case 'm': bytes[0] = 0x0D; return 1;
    case 'u': bytes[0] = 0x0A; return 1;
    default: return 0;
  }
}

}  // namespace qorv
