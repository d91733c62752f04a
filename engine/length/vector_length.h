// DecodeLength under DECODE_MODERN: the walk over a VEX (C4, C5) or EVEX (62) prefix, up to the bytes
// whose length the ModRM byte decides. It takes the decisions of the vector decoders in their order (the
// comments at the top of vex/vex.cpp and evex/evex.cpp), on rows reduced at compile time from the
// families' own rows (vex/vex_forms.h, evex/evex_forms.h), and reads a byte only once it lies within the
// limit: 0 where they give 0, -1 where they reject.
#pragma once

#include <cstdint>

namespace x86dec::length {

// What the walk over the prefix found.
struct VectorStep {
  enum : int32_t {
    kOutOfBlock = 0,  // DECODE_OUT_OF_BLOCK
    kUndefined = -1,  // DECODE_UNKNOWN_OPCODE
    kVectorForm = 1,  // a vector instruction: its opcode byte at `opcode`, then what follows
    kLegacyForm = 2,  // outside 64-bit mode, before a byte with mod 0-2: les, lds or bound
  };
  int32_t result = kUndefined;
  uint64_t opcode = 0;    // the offset of the opcode byte
  bool modrm = false;     // a ModRM byte follows the opcode (its SIB byte and displacement as it says)
  uint8_t immediate = 0;  // bytes after the ModRM operand: an immediate or the is4 register byte
};

// The prefix at p[pos], after `pos` legacy and REX prefixes whose state bits (length_maps.h) are
// `prefixes`; `available` bytes may be read. `mode` is 16, 32 or 64; `address16`: 16-bit addressing.
VectorStep WalkVectorPrefix(const uint8_t* p, uint64_t available, uint64_t pos, unsigned prefixes, int mode,
                            bool address16);

}  // namespace x86dec::length
