// The ALU family, test and xchg with a ModRM byte. One shape each, driven by the member table and the
// form in the low bits of the opcode.
#include "onebyte/alu.h"

#include "onebyte/alu_members.h"

namespace x86dec {

namespace {

// Indexed by the form, opcode & 7: Eb,Gb  Ev,Gv  Gb,Eb  Gv,Ev  AL,Ib  rAX,Iz.
constexpr Handler kAluForms[6] = {PatternEbGb, PatternEvGv, PatternGbEb,
                                  PatternGvEv, PatternALIb, PatternAXIv};

}  // namespace

void AluShape(DecodeRecord* r) {
  const uint8_t opcode = OpcodeByte(r);
  const AluMember& m = kAluMembers[opcode >> 3];
  if (m.lock) AcceptLock(r);
  SetCategory(r, m.category);
  SetMnemonic(r, m.mnemonic);
  kAluForms[opcode & 7](r);
  SetFlagEffects(r, m.flags);
  if (!m.lock) r->Operand1.Access = ACCESS_READ;  // cmp only reads its first operand
}

void TestShape(DecodeRecord* r) {
  static constexpr Handler kTestForms[4] = {PatternEbGb, PatternEvGv, PatternALIb, PatternAXIv};
  const uint8_t opcode = OpcodeByte(r);
  SetCategory(r, SET_GENERAL + KIND_BITBYTE);
  SetMnemonic(r, "test ");
  r->Operand1.Access = ACCESS_READ;
  kTestForms[(opcode & 1) + (opcode >= 0xA8 ? 2 : 0)](r);
  SetFlagEffects(r, Flags("RMMUMR-----"));
}

void XchgShape(DecodeRecord* r) {
  AcceptLock(r);
  SetCategory(r, SET_GENERAL + KIND_ARITH);
  SetMnemonic(r, "xchg ");
  if (OpcodeByte(r) & 1) {
    PatternEvGv(r);
  } else {
    PatternEbGb(r);
  }
  SetFlagEffects(r, kNoFlags);
  r->Operand2.Access = ACCESS_WRITE;
}

}  // namespace x86dec
