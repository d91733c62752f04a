// The operand patterns and the steps families share: relative targets, segment push and pop, prefix
// bookkeeping, and what runs after the handler.
#pragma once

#include <cstdint>

#include "core/encoding.h"
#include "core/flags.h"
#include "core/operands.h"

namespace x86dec {

// ---- Operand patterns ---------------------------------------------------------------------------------
void PatternEbGb(DecodeRecord* r);
void PatternGbEb(DecodeRecord* r);
void PatternEvGv(DecodeRecord* r);
void PatternGvEv(DecodeRecord* r);
void PatternSimdStore(DecodeRecord* r);
void PatternSimdLoad(DecodeRecord* r);
void PatternEb(DecodeRecord* r);
void PatternEv(DecodeRecord* r);
void PatternGvEb(DecodeRecord* r);
void PatternGvEw(DecodeRecord* r);
void PatternEvIv(DecodeRecord* r);
void PatternEvIb(DecodeRecord* r);
void PatternEbIb(DecodeRecord* r);
void PatternALIb(DecodeRecord* r);
void PatternAXIv(DecodeRecord* r);
// The Iz immediate of the v forms (16 bits with operand size 16, else 32) as Operand2 and ImmediateValue;
// with operand size 64 its text is the value sign-extended to 64 bits (Size stays 32).
void SetFullImmediate(DecodeRecord* r, const Immediate& imm);

// ---- Steps shared by families -------------------------------------------------------------------------
// A byte r/m operand with its byte decoration: OperandSize 8 for the decode, 32 afterwards (as the byte
// patterns leave it).
void DecodeByteRmOperand(OperandInfo* op, DecodeRecord* r);

// How the digits of a relative branch target are chosen.
enum class TargetDigits : uint8_t {
  kShort,     // 70-7F, EB: 8 digits for 16-bit code, else 16 when the high half is set, else 8
  kWordFour,  // E0-E3, E9, 0F 80-8F: as kShort, but 4 digits for 16-bit code
  kCall,      // E8: 8 digits for 16-bit code, else 16 from 0x80000000 on, else 8
};
// The relative branch of every jump, call and loop: reads the displacement of `width` bytes (1, 2 or 4)
// after the last opcode byte and makes Operand1 the target, the end of the instruction plus the
// displacement (cut to 16 bits for 16-bit code), with TargetAddress. False when the displacement lies
// beyond the limit.
// Inline: every jump, call and loop handler takes it with constant width and rule.
inline int TargetDigitsOf(TargetDigits rule, bool word, uint64_t target) {
  if (word) return rule == TargetDigits::kWordFour ? kHex4 : kHex8;
  if (rule == TargetDigits::kCall) return target >= 0x80000000u ? kHex16 : kHex8;
  return (target >> 32) != 0 ? kHex16 : kHex8;
}
inline bool DecodeRelativeTarget(DecodeRecord* r, int width, TargetDigits rule) {
  const DecoderState& s = r->State;
  Advance(r, 1);
  Immediate displacement;
  if (!ReadImmediate(r, width, &displacement)) return false;
  int64_t offset = static_cast<int64_t>(LengthSoFar(r)) + displacement.Signed();
  if (rule == TargetDigits::kCall && width == 4) {
    // The near call forms its offset in 32 bits.
    offset = static_cast<int32_t>(static_cast<uint32_t>(offset));
  }
  const bool word = s.OperandSize == 16;
  uint64_t target = ComputeTarget(static_cast<uint64_t>(offset), r);
  if (word) target &= 0xFFFF;
  FormatNumber(r, r->Operand1.Text, TargetDigitsOf(rule, word, target), target);
  r->Instruction.TargetAddress = target;
  r->Operand1.Kind = ARG_CONSTANT + ARG_RELATIVE;
  r->Operand1.Size = static_cast<uint32_t>(s.OperandSize);
  r->Operand1.Access = ACCESS_READ;
  return true;
}

// push or pop of a segment register (its number: es 0, cs 1, ss 2, ds 3, fs 4, gs 5): the register in
// the operand that describes it (Operand2 for a push, Operand1 for a pop), the 16-bit stack slot in the
// other, the stack pointer in ImplicitRegs; the Cursor passes the opcode byte.
void PushPopSegmentRegister(DecodeRecord* r, bool push, int segment);

// ---- Flag effects -------------------------------------------------------------------------------------
// SetFlagEffects, with the effects written as letters: see flags.h.

// ---- Prefix bookkeeping used by handlers ---------------------------------------------------------------
// A handler that accepts lock turns the F0 handler's PFX_IGNORED into PFX_USED (the fix-ups may turn it
// back when the destination is not in memory).
inline void AcceptLock(DecodeRecord* r) {
  if (r->Prefixes.Lock == PFX_IGNORED) r->Prefixes.Lock = PFX_USED;
}
// A mandatory prefix becomes part of the opcode: F2 and F3 turn PFX_MANDATORY; a mandatory 66 gives back
// the operand size it changed.
inline void TakeMandatoryPrefix(DecodeRecord* r, MandatoryPrefix p) {
  switch (p) {
    case MandatoryPrefix::kF2:
      r->Prefixes.Repne = PFX_MANDATORY;
      break;
    case MandatoryPrefix::kF3:
      r->Prefixes.Rep = PFX_MANDATORY;
      break;
    case MandatoryPrefix::k66:
      r->State.OperandSize = r->State.SavedOperandSize;
      r->Prefixes.OperandSizePrefix = PFX_MANDATORY;
      break;
    default:
      break;
  }
}
// Conditional jumps turn a used CS prefix into a not-taken hint and a used DS prefix into a taken hint.
inline void ApplyBranchHints(DecodeRecord* r) {
  if (r->Prefixes.CS == PFX_USED) {
    r->Prefixes.CS = PFX_ABSENT;
    r->Prefixes.BranchNotTaken = 1;
  }
  if (r->Prefixes.DS == PFX_USED) {
    r->Prefixes.DS = PFX_ABSENT;
    r->Prefixes.BranchTaken = 1;
  }
}

// DECODE_MODERN: in 64-bit code a near branch (jcc, jmp, call, loop, jrcxz) ignores a 66 prefix, as Intel
// processors do: its operand size stays what it was without the prefix and the offset keeps its width;
// the prefix turns PFX_IGNORED. The default decoder takes the 16-bit form, and so does DECODE_AMD (as AMD
// processors do).
void IgnoreBranchOperandSizeIn64(DecodeRecord* r);  // the rare case, out of line (patterns.cpp)
inline void IgnoreBranchOperandSize(DecodeRecord* r) {
  if (r->State.OperandSize == 16) [[unlikely]]
    IgnoreBranchOperandSizeIn64(r);
}

// ---- After the handler ---------------------------------------------------------------------------------
// The target and text of a RIP-relative operand (RipOperand), from the instruction's end: the Cursor.
void ResolveRipRelative(DecodeRecord* r);
void ApplyFixups(DecodeRecord* r);
// DECODE_MODERN: the readings that follow the processor (x87 no-wait mnemonics, immediates as extended),
// after the fix-ups (modern_readings.cpp).
[[gnu::cold]] void ApplyModernReadings(DecodeRecord* r);
// DecodeInstruction with the runtime address taken as given: at RuntimeAddress 0 targets count from 0, not
// from CodeAddress (DecodeSweep's decode).
int32_t DecodeAtRuntimeAddress(DecodeRecord* r);
// Then the text: BuildIntelText, BuildAttText (text/builders.h, called by the entry).
// The fix-ups and the text of a vector form (PrefixInfo.Reserved nonzero): defined by the vex family, with
// memory sizes of 256 and 512 bits and in the third operand, a fourth operand and the EVEX decorations;
// no text under TEXT_NONE.
void FinishVectorForm(DecodeRecord* r);

}  // namespace x86dec
