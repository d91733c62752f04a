// The prefix, REX and escape handlers, and their slots in OpcodeMap1 and OpcodeMap0F.
#pragma once

#include "core/decoding.h"

namespace x86dec {

void PrefixLock(DecodeRecord* r);         // F0
void PrefixRepne(DecodeRecord* r);        // F2
void PrefixRep(DecodeRecord* r);          // F3
void PrefixCs(DecodeRecord* r);           // 2E
void PrefixDs(DecodeRecord* r);           // 3E
void PrefixEs(DecodeRecord* r);           // 26
void PrefixSs(DecodeRecord* r);           // 36
void PrefixFs(DecodeRecord* r);           // 64
void PrefixGs(DecodeRecord* r);           // 65
void PrefixOperandSize(DecodeRecord* r);  // 66
void PrefixAddressSize(DecodeRecord* r);  // 67
void RexOrIncDec(DecodeRecord* r);        // 40-4F: REX in 64-bit mode, inc/dec otherwise
void Escape0F(DecodeRecord* r);           // 0F
void Escape0F38(DecodeRecord* r);         // 0F 38
void Escape0F3A(DecodeRecord* r);         // 0F 3A

inline constexpr Slot kPrefixSlots[] = {
    {0xF0, PrefixLock},  {0xF2, PrefixRepne},       {0xF3, PrefixRep},         {0x2E, PrefixCs},
    {0x3E, PrefixDs},    {0x26, PrefixEs},          {0x36, PrefixSs},          {0x64, PrefixFs},
    {0x65, PrefixGs},    {0x66, PrefixOperandSize}, {0x67, PrefixAddressSize}, {0x0F, Escape0F},
    {0x40, RexOrIncDec}, {0x41, RexOrIncDec},       {0x42, RexOrIncDec},       {0x43, RexOrIncDec},
    {0x44, RexOrIncDec}, {0x45, RexOrIncDec},       {0x46, RexOrIncDec},       {0x47, RexOrIncDec},
    {0x48, RexOrIncDec}, {0x49, RexOrIncDec},       {0x4A, RexOrIncDec},       {0x4B, RexOrIncDec},
    {0x4C, RexOrIncDec}, {0x4D, RexOrIncDec},       {0x4E, RexOrIncDec},       {0x4F, RexOrIncDec},
};

inline constexpr Slot kEscapeSlots0F[] = {{0x38, Escape0F38}, {0x3A, Escape0F3A}};

}  // namespace x86dec
