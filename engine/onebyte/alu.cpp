// The ALU family, test and xchg with a ModRM byte. One shape each, driven by the member table and the
// form in the low bits of the opcode.
#include "onebyte/alu.h"

namespace x86dec {

namespace {

struct AluMember {
  const char* mnemonic;
  uint32_t category;
  int flagRow;
  bool lock;
};

// Indexed by opcode >> 3.
constexpr AluMember kAluMembers[8] = {
    {"add ", SET_GENERAL + KIND_ARITH, 5, true},   {"or ", SET_GENERAL + KIND_LOGIC, 74, true},
    {"adc ", SET_GENERAL + KIND_ARITH, 4, true},   {"sbb ", SET_GENERAL + KIND_ARITH, 93, true},
    {"and ", SET_GENERAL + KIND_LOGIC, 6, true},   {"sub ", SET_GENERAL + KIND_ARITH, 103, true},
    {"xor ", SET_GENERAL + KIND_LOGIC, 113, true}, {"cmp ", SET_GENERAL + KIND_ARITH, 20, false},
};

// Indexed by the form, opcode & 7: Eb,Gb  Ev,Gv  Gb,Eb  Gv,Ev  AL,Ib  rAX,Iz.
constexpr Handler kAluForms[6] = {PatternEbGb, PatternEvGv, PatternGbEb,
                                  PatternGvEv, PatternALIb, PatternAXIv};

inline uint8_t OpcodeByte(const DecodeRecord* r) { return static_cast<uint8_t>(r->Instruction.OpcodeValue); }

}  // namespace

void AluShape(DecodeRecord* r) {
  const uint8_t opcode = OpcodeByte(r);
  const AluMember& m = kAluMembers[opcode >> 3];
  if (m.lock) AcceptLock(r);
  SetCategory(r, m.category);
  SetMnemonic(r, m.mnemonic);
  kAluForms[opcode & 7](r);
  SetFlagEffects(r, m.flagRow);
  if (!m.lock) r->Operand1.Access = ACCESS_READ;  // cmp only reads its first operand
}

void TestShape(DecodeRecord* r) {
  static constexpr Handler kTestForms[4] = {PatternEbGb, PatternEvGv, PatternALIb, PatternAXIv};
  const uint8_t opcode = OpcodeByte(r);
  SetCategory(r, SET_GENERAL + KIND_BITBYTE);
  SetMnemonic(r, "test ");
  r->Operand1.Access = ACCESS_READ;
  kTestForms[(opcode & 1) + (opcode >= 0xA8 ? 2 : 0)](r);
  SetFlagEffects(r, 104);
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
  SetFlagEffects(r, 111);
  r->Operand2.Access = ACCESS_WRITE;
}

}  // namespace x86dec
