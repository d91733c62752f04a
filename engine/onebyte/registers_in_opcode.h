// Register-in-opcode instructions: inc and dec of a general register (40-4F outside 64-bit mode), push
// and pop of a general register (50-5F), xchg with the accumulator, nop and pause (90-97) and mov of an
// immediate into a register (B0-BF).
#pragma once

#include "core/decoding.h"

namespace x86dec {

void IncDecRegister(DecodeRecord* r);    // 40-47 inc, 48-4F dec (16- and 32-bit code; REX in 64-bit code)
void PushPopRegister(DecodeRecord* r);   // 50-57 push, 58-5F pop
void NopPauseXchg(DecodeRecord* r);      // 90
void XchgAccumulator(DecodeRecord* r);   // 91-97
void MovByteImmediate(DecodeRecord* r);  // B0-B7
void MovFullImmediate(DecodeRecord* r);  // B8-BF

inline constexpr Slot kRegisterInOpcodeSlots[] = {
    {0x40, IncDecRegister},   {0x41, IncDecRegister},   {0x42, IncDecRegister},   {0x43, IncDecRegister},
    {0x44, IncDecRegister},   {0x45, IncDecRegister},   {0x46, IncDecRegister},   {0x47, IncDecRegister},
    {0x48, IncDecRegister},   {0x49, IncDecRegister},   {0x4A, IncDecRegister},   {0x4B, IncDecRegister},
    {0x4C, IncDecRegister},   {0x4D, IncDecRegister},   {0x4E, IncDecRegister},   {0x4F, IncDecRegister},
    {0x50, PushPopRegister},  {0x51, PushPopRegister},  {0x52, PushPopRegister},  {0x53, PushPopRegister},
    {0x54, PushPopRegister},  {0x55, PushPopRegister},  {0x56, PushPopRegister},  {0x57, PushPopRegister},
    {0x58, PushPopRegister},  {0x59, PushPopRegister},  {0x5A, PushPopRegister},  {0x5B, PushPopRegister},
    {0x5C, PushPopRegister},  {0x5D, PushPopRegister},  {0x5E, PushPopRegister},  {0x5F, PushPopRegister},
    {0x90, NopPauseXchg},     {0x91, XchgAccumulator},  {0x92, XchgAccumulator},  {0x93, XchgAccumulator},
    {0x94, XchgAccumulator},  {0x95, XchgAccumulator},  {0x96, XchgAccumulator},  {0x97, XchgAccumulator},
    {0xB0, MovByteImmediate}, {0xB1, MovByteImmediate}, {0xB2, MovByteImmediate}, {0xB3, MovByteImmediate},
    {0xB4, MovByteImmediate}, {0xB5, MovByteImmediate}, {0xB6, MovByteImmediate}, {0xB7, MovByteImmediate},
    {0xB8, MovFullImmediate}, {0xB9, MovFullImmediate}, {0xBA, MovFullImmediate}, {0xBB, MovFullImmediate},
    {0xBC, MovFullImmediate}, {0xBD, MovFullImmediate}, {0xBE, MovFullImmediate}, {0xBF, MovFullImmediate},
};

}  // namespace x86dec
