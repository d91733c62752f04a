// The decode of a modern legacy-encoded form (see modern.h).
#include "multibyte/modern.h"

namespace x86dec::modern {

namespace {

// Maps a form's width to bits: Y is 64 only under REX.W, so a 66 prefix never narrows it; Q64 is
// the default case, giving 64 in 64-bit mode and 32 elsewhere.
int WidthBits(const DecodeRecord* r, Width w) {
  const DecoderState& s = r->State;
  switch (w) {
    case V:
      return FullOperandSize(r);
    case Y:
      return s.Rex.W ? 64 : 32;
    case D:
      return 32;
    case Q:
      return 64;
    case A:
      return s.AddressSize;
    default:  // Q64
      return s.ArchMode == 64 ? 64 : 32;
  }
}

// Any width other than 64 or 32 gives kWord, e.g. 16 from a 66 prefix under V.
constexpr MemSize MemSizeOf(int bits) { return bits == 64 ? kQword : bits == 32 ? kDword : kWord; }

}  // namespace

void DecodeForm(DecodeRecord* r, const Form& form) {
  DecoderState& s = r->State;
  if (TakesPrefix(form.prefix)) TakeMandatoryPrefix(r, ClassOf(r));
  SetCategory(r, form.category);
  StoreNeeds(r, form.needs);
  SetMnemonic(r, (s.Rex.W && !form.wide.Empty()) ? form.wide : form.mnemonic);

  // Register and r/m operands are decoded while OperandSize holds the form's width, then it is
  // restored below so that later code sees the prefix-derived size again.
  const int32_t saved = s.OperandSize;
  const int bits = WidthBits(r, form.width);
  s.OperandSize = bits;
  // Without an explicit memSize the memory size follows the width: adcx (Y) without REX.W gives 32
  // bits, so kDword.
  const MemSize memSize = form.memSize != kNoMemSize ? form.memSize : MemSizeOf(bits);
  switch (form.shape) {
    case None:
      SetImpliedOperand(&r->Operand1, form.implied);
      Advance(r, 2);
      break;
    case GE:
    case GM:
      SetMemSize(r, &r->Operand2, memSize);
      DecodeModRmOperand(&r->Operand2, r);
      DecodeRegOperand(&r->Operand1, r);
      AdvancePastModRm(r);
      break;
    case EG:
      SetMemSize(r, &r->Operand1, memSize);
      DecodeModRmOperand(&r->Operand1, r);
      DecodeRegOperand(&r->Operand2, r);
      AdvancePastModRm(r);
      break;
    case Store:
      SetMemSize(r, &r->Operand1, memSize);
      DecodeModRmOperand(&r->Operand1, r);
      SetImpliedOperand(&r->Operand2, form.implied);
      AdvancePastModRm(r);
      break;
    case Load:
    case Nop:
      SetMemSize(r, &r->Operand2, memSize);
      DecodeModRmOperand(&r->Operand2, r);
      SetImpliedOperand(&r->Operand1, form.implied);
      // Clearing Access leaves the nop's operand neither read nor written.
      if (form.shape == Nop) r->Operand2.Access = 0;
      AdvancePastModRm(r);
      break;
    case VW:
      SetMemSize(r, &r->Operand2, memSize);
      DecodeModRmOperand(&r->Operand2, r, RegClass::kXmm);
      DecodeRegOperand(&r->Operand1, r, RegClass::kXmm);
      AdvancePastModRm(r);
      break;
    case Ib:
      Advance(r, 2);
      break;
  }
  s.OperandSize = saved;
  // These overrides come after the shape's decode; kReadWrite is tested second, so it wins when
  // both flags are set.
  if (form.flags & kReadsFirst) r->Operand1.Access = ACCESS_READ;
  if (form.flags & kReadWrite) r->Operand1.Access = ACCESS_READ | ACCESS_WRITE;
  SetFlagEffects(r, form.effects);
  if (form.flags & kImm) {
    Immediate imm;
    // Ib shapes have no other operand, so the immediate becomes Operand1 and ThirdOperand stays
    // unset.
    OperandInfo* op = form.shape == Ib ? &r->Operand1 : &r->Operand3;
    if (!ReadImmediate(r, 1, &imm)) return;
    r->Instruction.ImmediateValue = imm.value;
    SetImmediateOperand(r, op, kHex2, imm.value, 8);
    if (op == &r->Operand3) s.ThirdOperand = 1;
  }
}

}  // namespace x86dec::modern
