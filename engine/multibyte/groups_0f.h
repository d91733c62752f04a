// The two-byte groups: 0F 00 (LDTR, TR, verr/verw), 0F 01 (descriptor tables, machine status word and
// the operand-less register forms), 0F 18 (prefetch), 0F AE (state save, MXCSR, fences, clflush),
// 0F BA (bit tests with an immediate) and 0F C7 (cmpxchg8b/16b and the VMCS pointer instructions).
#pragma once

#include "core/decoding.h"

namespace x86dec {

void Group0F00(DecodeRecord* r);
void Group0F01(DecodeRecord* r);
void Group0F18(DecodeRecord* r);
void Group0FAE(DecodeRecord* r);
void Group0FBA(DecodeRecord* r);
void Group0FC7(DecodeRecord* r);

inline constexpr Slot kGroups0FSlots[] = {
    {0x00, Group0F00}, {0x01, Group0F01}, {0x18, Group0F18},
    {0xAE, Group0FAE}, {0xBA, Group0FBA}, {0xC7, Group0FC7},
};

}  // namespace x86dec
