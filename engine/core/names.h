// Numbers and register names as the decoder writes them: what the handlers and the text builders share.
#pragma once

#include <cstdint>

#include "core/x86dec.h"

namespace x86dec {

// The four number formats: 2, 4, 8 or 16 upper-case hexadecimal digits of the value masked to 8, 16, 32
// or 64 bits ("%.2X", "%.4X", "%.8X", "%.16llX").
enum Digits : int { kHex2 = 2, kHex4 = 4, kHex8 = 8, kHex16 = 16 };

// Writes the number with the "h" suffix, or the "0x" prefix when NumberFormat is NUMBER_PREFIX_0X, and a
// NUL; returns the characters written (without the NUL). `dest` must have room for 19 bytes.
int FormatNumber(const DecodeRecord* r, char* dest, int digits, uint64_t value);

// A register name (or a 16-bit address expression) padded with NULs to eight bytes, copied whole.
struct PaddedName {
  char text[8];
};

// The name of vector register 0..31 of 128, 256 or 512 bits (xmm, ymm, zmm).
const PaddedName& VectorName(int number, uint32_t width);

}  // namespace x86dec
