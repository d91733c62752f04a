// System two-byte instructions.
#include "multibyte/system_0f.h"

#include "amd/amd.h"

namespace x86dec {

// 0F 20 mov r, cr; 0F 21 mov r, dr; 0F 22 mov cr, r; 0F 23 mov dr, r. The general register comes from the
// r/m field at the current operand size; a memory form is rejected after it was decoded (the Cursor passes
// it, so that a RIP-relative operand counts from its end).
void ControlMoveShape(DecodeRecord* r) {
  DecoderState& s = r->State;
  const uint8_t opcode = OpcodeByte(r);
  const bool toSpecial = (opcode & 2) != 0;
  const bool debug = (opcode & 1) != 0;
  OperandInfo* general = toSpecial ? &r->Operand2 : &r->Operand1;
  OperandInfo* special = toSpecial ? &r->Operand1 : &r->Operand2;
  SetCategory(r, SET_SYSTEM);
  DecodeModRmOperand(general, r);
  if (s.ModField != 3) {
    AdvancePastModRm(r);
    RejectOpcode(r);
    return;
  }
  SetMnemonic(r, "mov ");
  DecodeRegOperand(special, r, debug ? RegClass::kDebug : RegClass::kControl);
  SetFlagEffects(r, Flags("UUUUUU-----"));
  Advance(r, 2 + s.ModRmExtra);
}

// vmread Ev, Gv (78) and vmwrite Gv, Ev (79); 64-bit operands in 64-bit mode.
void VmFieldShape(DecodeRecord* r) {
  if (IsAmd(r) && Sse4aShape(r)) return;  // DECODE_AMD: 66 / F2 make them SSE4A's extrq and insertq
  DecoderState& s = r->State;
  const bool read = OpcodeByte(r) == 0x78;
  SetCategory(r, SET_VMX);
  SetMnemonic(r, read ? Mnemonic("vmread ") : Mnemonic("vmwrite "));
  const bool long64 = s.ArchMode == 64;
  if (long64) s.OperandSize = 64;
  if (read) {
    PatternEvGv(r);
  } else {
    PatternGvEv(r);
  }
  if (long64) s.OperandSize = 32;
}

void ImplicitMemberShape(DecodeRecord* r) {
  const ImplicitMember& m = RowOf<kImplicitMembers>(OpcodeByte(r));
  const Mnemonic* mnemonic = &m.mnemonic;
  ImpliedOperand first = m.first, second = m.second;
  if (m.flags != 0) {
    const bool modern = IsModern(r);
    const bool long64 = r->State.ArchMode == 64;
    const bool amd = (m.flags & (kAmdEveryMode | kAmdNot64)) && IsAmd(r);
    if (((m.flags & kOnly64) && !long64 && !(amd && (m.flags & kAmdEveryMode))) ||
        ((m.flags & kModernOnly) && !modern) || (amd && (m.flags & kAmdNot64) && long64)) {
      RejectOpcode(r);
      return;
    }
    // DECODE_AMD: syscall and sysret outside 64-bit code keep the return address in ecx (no r11).
    if (amd && !long64 && (m.flags & kAmdEveryMode)) {
      first = first.kind ? kEcx : first;
      second = second.kind ? kEcx : second;
    }
    if ((m.flags & kModernForms) && modern) {
      if (m.repForm.Empty()) {
        modern::DecodeModern<kModernSystemForms>(r, false);
        return;
      }
      if (r->State.RepActive) {
        r->Prefixes.Rep = PFX_MANDATORY;
        mnemonic = &m.repForm;
      }
    }
  }
  SetCategory(r, m.category);
  SetMnemonic(r, *mnemonic);
  SetImpliedOperand(&r->Operand1, first);
  SetImpliedOperand(&r->Operand2, second);
  Advance(r, 1);
  SetFlagEffects(r, m.effects);
}

}  // namespace x86dec
