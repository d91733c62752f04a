// The fix-ups and the text of the vector forms: the Vector variants of the fix-ups and of both text
// builders. This file is compiled apart from the link-time optimisation of the shared library (see
// CMakeLists.txt), so that these variants do not change how the code of the other instructions is
// inlined there.
#include "core/fixups.h"
#include "text/att.h"
#include "text/intel.h"

namespace x86dec {

namespace {

// FMA4 and XOP with W1: the manual's third operand is the register in bits 7-4 of the immediate, the r/m
// operand comes fourth. The text has them in that order (the builders take the r/m operand from Operand3);
// once it is written, Operand3 becomes that register, read, and a register r/m operand stays in the text
// only. A memory operand keeps Operand3: the record has no other place for its address (base, index,
// displacement, RIP-relative target), and the register is in the text and in ImmediateValue.
void PutIs4RegisterThird(DecodeRecord* r) {
  const DecoderState& s = r->State;
  const int number = static_cast<int>(r->Instruction.ImmediateValue >> 4) & (s.ArchMode == 64 ? 15 : 7);
  OperandInfo& op = r->Operand3;
  op = OperandInfo{};
  SetVectorRegister(&op, number, FourthRegisterBits(s.FourthOperand));
  op.Access = ACCESS_READ;
}

}  // namespace

void FinishVectorForm(DecodeRecord* r) {
  fixups::Fixups<true>(r);
  if (TextWanted(r)) {  // TEXT_NONE: the entry clears the texts
    if (r->State.SyntaxCode == static_cast<int32_t>(SYNTAX_ATT)) {
      att_text::BuildText<true>(r);
    } else {
      intel_text::BuildText<true>(r);
    }
  }
  if (FourthBeforeThird(r->State.FourthOperand) && !(r->Operand3.Kind & ARG_MEMORY)) PutIs4RegisterThird(r);
  if (VECTOR_MAP(r->Prefixes.Reserved) == 4) FinishMap4(r);  // APX: the marks and fields of the EVEX map 4
}

}  // namespace x86dec
