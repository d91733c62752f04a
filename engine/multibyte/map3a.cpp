// pclmulqdq of the three-byte map 0F 3A (the other members are rows of map3a.h).
#include "multibyte/map3a.h"

namespace x86dec {

namespace {

// The four immediate values that name which quadwords are multiplied; any other value is printed.
struct ClmulForm {
  uint8_t immediate;
  Mnemonic mnemonic;
};
constexpr ClmulForm kClmulForms[] = {
    {0x00, "pclmullqlqdq "},
    {0x01, "pclmulhqlqdq "},
    {0x10, "pclmullqhqdq "},
    {0x11, "pclmulhqhqdq "},
};

}  // namespace

// 66 0F 3A 44 /r ib, tested through the operand size. The 66 prefix becomes part of the opcode but the
// operand size is not restored (no operand depends on it). The mnemonic is written only once the
// immediate byte is known to lie within the limit.
void PclmulqdqShape(DecodeRecord* r) {
  DecoderState& s = r->State;
  if (!simd::InForce(r, simd::Size16)) {
    RejectOpcode(r);
    return;
  }
  r->Prefixes.OperandSizePrefix = PFX_MANDATORY;
  SetMemSize(r, &r->Operand2, kDqword);
  SetCategory(r, SET_CLMUL);
  simd::DecodeLetter(r, simd::W, &r->Operand2);
  simd::DecodeLetter(r, simd::V, &r->Operand1);
  AdvancePastModRm(r);
  Immediate imm;
  if (!ReadImmediate(r, 1, &imm) || s.OutOfBlock) return;

  r->Instruction.ImmediateValue = imm.value;
  for (const ClmulForm& form : kClmulForms) {
    if (form.immediate == imm.value) {
      SetMnemonic(r, form.mnemonic);
      return;
    }
  }
  SetMnemonic(r, "pclmulqdq ");
  SetImmediateOperand(r, &r->Operand3, kHex2, imm.value, 8);
  s.ThirdOperand = 1;
}

}  // namespace x86dec
