// Every XOP-encoded form, indexed by map (8, 9, 0A) and opcode.
#pragma once

#include "vector/decode.h"
#include "xop/rows_xop.h"

namespace x86dec::vec {

inline constexpr auto kXopIndex = BuildFormIndex<M8>(kXopForms, kXopGeneralForms);
static_assert(FirstOverlap(kXopIndex) == -1);

// The fields of an XOP prefix (8F, then p1 = R X B mmmmm and p2 = W vvvv L pp, the register bits inverted
// as VEX's).
constexpr PrefixFields XopPrefixFields(uint8_t p1, uint8_t p2, bool long64) {
  PrefixFields v = VexPrefixFields(true, p1, p2, long64);
  v.encoding = ENCODING_XOP;
  return v;
}

}  // namespace x86dec::vec
