// Post-decode fix-ups: the code is in core/fixups.h, the vector variant in engine/vex/finish.cpp; the
// RIP-relative target, once the length is known, here.
#include "core/fixups.h"

namespace x86dec {

[[gnu::noinline]] void ResolveRipRelative(DecodeRecord* r) {
  const DecoderState& s = r->State;
  OperandInfo* op = s.RipOperand == 1 ? &r->Operand1 : s.RipOperand == 2 ? &r->Operand2 : &r->Operand3;
  if (op->Kind != ARG_MEMORY + ARG_RELATIVE) return;  // the handler has put another operand there
  const uint64_t target = ComputeTarget(LengthSoFar(r) + static_cast<uint64_t>(op->Memory.Displacement), r);
  r->Instruction.TargetAddress = target;
  FormatNumber(r, op->Text, kHex16, target);
}

void ApplyFixups(DecodeRecord* r) {
  fixups::Fixups<false>(r);
  if (IsModern(r)) [[unlikely]]
    ApplyModernReadings(r);
}

}  // namespace x86dec
