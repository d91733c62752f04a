// Direct control transfers: conditional jumps with an 8-bit displacement, the loop family and jcxz,
// relative call and jumps, direct far call and jump, returns and interrupts.
#pragma once

#include "core/decoding.h"

namespace x86dec {

void JccShape(DecodeRecord* r);         // the rows of kShortJccMembers
void LoopShape(DecodeRecord* r);        // the rows of kLoopMembers
void JcxzShape(DecodeRecord* r);        // E3 jcxz/jecxz/jrcxz
void RelativeShape(DecodeRecord* r);    // E8 call, E9 jmp near, EB jmp short
void FarPointerShape(DecodeRecord* r);  // 9A call far, EA jmp far
void ReturnShape(DecodeRecord* r);      // C2, C3, CA, CB
void InterruptShape(DecodeRecord* r);   // CC int3, CD int, CE into, F1 int1
void InterruptReturn(DecodeRecord* r);  // CF

struct BranchMember {
  uint8_t opcode;
  Mnemonic mnemonic;
  int32_t branch;
  FlagEffects effects;
};

// The short jumps say jnbe, jle and jnle where the near jumps of 0F 80-8F say ja, jng and jg: the texts
// have always differed between the two encodings, and callers match on them.
// clang-format off
inline constexpr BranchMember kShortJccMembers[] = {
    {0x70, "jo ",   BRANCH_JO,  Flags("TTT-TT-----")}, {0x71, "jno ",  BRANCH_JNO, Flags("TTT-TT-----")},
    {0x72, "jc ",   BRANCH_JC,  Flags("TTT-TT-----")}, {0x73, "jnc ",  BRANCH_JNC, Flags("TTT-TT-----")},
    {0x74, "je ",   BRANCH_JE,  Flags("TTT-TT-----")}, {0x75, "jne ",  BRANCH_JNE, Flags("TTT-TT-----")},
    {0x76, "jbe ",  BRANCH_JNA, Flags("TTT-TT-----")}, {0x77, "jnbe ", BRANCH_JA,  Flags("TTT-TT-----")},
    {0x78, "js ",   BRANCH_JS,  Flags("TTT-TT-----")}, {0x79, "jns ",  BRANCH_JNS, Flags("TTT-TT-----")},
    {0x7A, "jp ",   BRANCH_JP,  Flags("TTT-TT-----")}, {0x7B, "jnp ",  BRANCH_JNP, Flags("TTT-TT-----")},
    {0x7C, "jl ",   BRANCH_JL,  Flags("TTT-TT-----")}, {0x7D, "jnl ",  BRANCH_JNL, Flags("TTT-TT-----")},
    {0x7E, "jle ",  BRANCH_JNG, Flags("TTT-TT-----")}, {0x7F, "jnle ", BRANCH_JG,  Flags("TTT-TT-----")},
};

inline constexpr BranchMember kLoopMembers[] = {
    {0xE0, "loopne ", BRANCH_JNE, Flags("--T--------")},
    {0xE1, "loope ",  BRANCH_JE,  Flags("--T--------")},
    {0xE2, "loop ",   BRANCH_JE,  kNoFlags},
};
// clang-format on

// The slots without a row.
inline constexpr Slot kControlOtherSlots[] = {
    {0xE3, JcxzShape},       {0xE8, RelativeShape},   {0xE9, RelativeShape},   {0xEB, RelativeShape},
    {0x9A, FarPointerShape}, {0xEA, FarPointerShape}, {0xC2, ReturnShape},     {0xC3, ReturnShape},
    {0xCA, ReturnShape},     {0xCB, ReturnShape},     {0xCC, InterruptShape},  {0xCD, InterruptShape},
    {0xCE, InterruptShape},  {0xF1, InterruptShape},  {0xCF, InterruptReturn},
};

inline constexpr auto kControlSlots =
    JoinSlots(SlotsOf<kShortJccMembers, JccShape>(), SlotsOf<kLoopMembers, LoopShape>(), kControlOtherSlots);

}  // namespace x86dec
