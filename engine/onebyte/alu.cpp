// The ALU family, test and xchg with a ModRM byte. The ALU rows name the operation (a member of
// kAluMembers) and the form; the immediate group takes the operation from the ModRM reg field.
#include "onebyte/alu.h"

namespace x86dec {

namespace {

// Indexed by AluForm: Eb,Gb  Ev,Gv  Gb,Eb  Gv,Ev  AL,Ib  rAX,Iz.
constexpr Handler kAluForms[6] = {PatternEbGb, PatternEvGv, PatternGbEb,
                                  PatternGvEv, PatternALIb, PatternAXIv};

// 80-83, indexed by opcode & 3: Eb,Ib  Ev,Iz  Eb,Ib (82, the 80 alias outside 64-bit mode)  Ev,Ib.
constexpr Handler kImmediateForms[4] = {PatternEbIb, PatternEvIv, PatternEbIb, PatternEvIb};

// The member's lock, category, mnemonic, then the operands, then its flag effects and access.
void DecodeAluMember(DecodeRecord* r, const AluMember& m, Handler form) {
  if (m.flags & kLock) AcceptLock(r);
  SetCategory(r, m.category);
  SetMnemonic(r, m.mnemonic);
  form(r);
  SetFlagEffects(r, m.effects);
  if (m.flags & kReadsFirst) r->Operand1.Access = ACCESS_READ;
}

}  // namespace

void AluShape(DecodeRecord* r) {
  const AluRow& row = RowOf<kAluRows>(OpcodeByte(r));
  DecodeAluMember(r, kAluMembers[row.operation], kAluForms[static_cast<int>(row.form)]);
}

void ImmediateGroupShape(DecodeRecord* r) {
  const uint8_t opcode = OpcodeByte(r);
  if (opcode == 0x82 && r->State.ArchMode == 64) {
    RejectOpcode(r);
    return;
  }
  uint8_t modrm;
  if (!ReadGroupModRm(r, &modrm)) return;
  DecodeAluMember(r, kAluMembers[r->State.RegField], kImmediateForms[opcode & 3]);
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
