// The ALU family, test and xchg with a ModRM byte. One shape each: the ALU rows name the operation
// (a member of kAluMembers) and the form.
#include "onebyte/alu.h"

namespace x86dec {

namespace {

// Indexed by AluForm: Eb,Gb  Ev,Gv  Gb,Eb  Gv,Ev  AL,Ib  rAX,Iz.
constexpr Handler kAluForms[6] = {PatternEbGb, PatternEvGv, PatternGbEb,
                                  PatternGvEv, PatternALIb, PatternAXIv};

}  // namespace

void AluShape(DecodeRecord* r) {
  const AluRow& row = RowOf<kAluRows>(OpcodeByte(r));
  DecodeAluMember(r, kAluMembers[row.operation], kAluForms[static_cast<int>(row.form)]);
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
