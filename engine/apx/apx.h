// APX under DECODE_MODERN in 64-bit code: the REX2 prefix (rex2.cpp) and the EVEX map 4 (map4.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "core/x86dec.h"

namespace x86dec {

// One bit of the APX fields of PrefixInfo.Reserved (APX_*_SHIFT).
constexpr uint32_t ApxBit(int shift) { return 1u << shift; }

namespace apx_tables {
constexpr std::array<bool, 256> Rows(std::initializer_list<int> rows, std::initializer_list<int> bytes) {
  std::array<bool, 256> out{};
  for (int row : rows) {
    for (int b = 0; b < 16; ++b) out[static_cast<size_t>(row * 16 + b)] = true;
  }
  for (int b : bytes) out[static_cast<size_t>(b)] = true;
  return out;
}
}  // namespace apx_tables

// The opcodes REX2 does not allow, by REX2.M0 (the one-byte map, the 0F map): rows 4, 7 and E, A0-A3
// (A1 with REX2.W clear is jmpabs, taken before this table) and the prefix and escape bytes; rows 3 and 8
// of the 0F map and 3DNow! (0F 0F). (With DECODE_AMD, 0F 78 / 79 are rejected too: rex2.cpp.) The full
// decoder (rex2.cpp) and DecodeLength read it.
inline constexpr std::array<bool, 256> kRex2Rejected[2] = {
    apx_tables::Rows({0x4, 0x7, 0xE}, {0xA0, 0xA1, 0xA2, 0xA3, 0x0F, 0x26, 0x2E, 0x36, 0x3E, 0x64,
                                       0x65, 0x66, 0x67, 0xF0, 0xF2, 0xF3, 0xC4, 0xC5, 0x62, 0xD5}),
    apx_tables::Rows({0x3, 0x8}, {0x0F}),
};

}  // namespace x86dec
