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
void Escape0F(DecodeRecord* r);           // 0F
void Escape0F38(DecodeRecord* r);         // 0F 38
void Escape0F3A(DecodeRecord* r);         // 0F 3A

// The REX byte at the Cursor in 64-bit mode: its bits into the working REX, REX.W's operand size, and the
// Cursor onto the next byte, which the entry then dispatches. Returns false, with OutOfBlock set, when
// that next byte lies beyond the limit. The entry applies a REX byte before any handler could see it: the
// slots 40-4F of OpcodeMap1 hold inc and dec (registers_in_opcode.h), which only 16- and 32-bit code
// reaches.
// DECODE_MODERN follows the processor where REX bytes meet other prefixes: of several REX bytes the last
// one counts alone (ReplaceRex), and a REX byte that a legacy prefix follows counts for nothing
// (DropRex, from the legacy prefix handlers); the operand size is then what the 66 prefix makes it.
void ReplaceRex(DecodeRecord* r);
void DropRex(DecodeRecord* r);

inline bool ApplyRex(DecodeRecord* r, uint8_t byte) {
  if (!WithinBuffer(2, r)) return false;
  DecoderState& s = r->State;
  if (s.Rex.State && IsModern(r)) ReplaceRex(r);
  s.Rex.W = (byte >> 3) & 1;
  s.Rex.R = (byte >> 2) & 1;
  s.Rex.X = (byte >> 1) & 1;
  s.Rex.B = byte & 1;
  s.Rex.State = 1;
  if (s.Rex.W) s.OperandSize = 64;
  Advance(r, 1);
  r->Prefixes.Count += 1;
  s.PrefixBytes += 1;
  return true;
}

inline constexpr Slot kPrefixSlots[] = {
    {0xF0, PrefixLock}, {0xF2, PrefixRepne},       {0xF3, PrefixRep},         {0x2E, PrefixCs},
    {0x3E, PrefixDs},   {0x26, PrefixEs},          {0x36, PrefixSs},          {0x64, PrefixFs},
    {0x65, PrefixGs},   {0x66, PrefixOperandSize}, {0x67, PrefixAddressSize}, {0x0F, Escape0F},
};

inline constexpr Slot kEscapeSlots0F[] = {{0x38, Escape0F38}, {0x3A, Escape0F3A}};

}  // namespace x86dec
