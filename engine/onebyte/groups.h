// The one-byte group opcodes: the reg field of the ModRM byte after the opcode picks the member.
#pragma once

#include "core/decoding.h"

namespace x86dec {

void PopGroupShape(DecodeRecord* r);           // 8F: pop r/m
void ShiftRotateGroupShape(DecodeRecord* r);   // C0, C1, D0-D3: rol .. sar by imm8, by 1 or by cl
void MovImmediateGroupShape(DecodeRecord* r);  // C6, C7: mov r/m, imm
void UnaryGroupShape(DecodeRecord* r);         // F6, F7: test, not, neg, mul, imul, div, idiv
void IncDecGroupShape(DecodeRecord* r);        // FE: inc, dec; FF: also indirect call and jmp, push

// 80-83, the ALU operations with an immediate, belong to the ALU family (alu.h).
inline constexpr Slot kGroupSlots[] = {
    {0x8F, PopGroupShape},         {0xC0, ShiftRotateGroupShape},  {0xC1, ShiftRotateGroupShape},
    {0xD0, ShiftRotateGroupShape}, {0xD1, ShiftRotateGroupShape},  {0xD2, ShiftRotateGroupShape},
    {0xD3, ShiftRotateGroupShape}, {0xC6, MovImmediateGroupShape}, {0xC7, MovImmediateGroupShape},
    {0xF6, UnaryGroupShape},       {0xF7, UnaryGroupShape},        {0xFE, IncDecGroupShape},
    {0xFF, IncDecGroupShape},
};

}  // namespace x86dec
