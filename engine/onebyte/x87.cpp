// The x87 escapes D8-DF. One handler decodes all eight: a ModRM byte below C0 is a memory form, picked by
// its reg field from the escape's memory table; C0-FF is a register form, picked by the whole byte from
// the escape's register table (x87_forms.h).
#include "onebyte/x87.h"

#include "onebyte/x87_forms.h"

namespace x86dec {

namespace {

using namespace x87;

// ---- Decoding -----------------------------------------------------------------------------------------
inline void ApplyAccess(DecodeRecord* r, uint8_t flags) {
  if (flags & kReadsFirst) r->Operand1.Access = ACCESS_READ;
  if (flags & kWritesSecond) r->Operand2.Access = ACCESS_WRITE;
}

inline void SetStackRegister(OperandInfo* op, const char* const* names, int i) {
  SetOperand(op, names[i], ARG_REGISTER + REGCLASS_X87 + RegBit(i), 80);
}

void DecodeMemoryForm(DecodeRecord* r, const MemoryForm& f) {
  if (f.mnemonic.Empty()) {
    RejectOpcode(r);
    return;
  }
  SetMemSize(r, f.memory);
  OperandInfo* memory = RmOperand(r, f.memory);
  OperandInfo* other = f.memory.operand == 2 ? &r->Operand1 : &r->Operand2;
  DecodeModRmOperand(memory, r);
  SetCategory(r, SET_X87 + f.kind);
  SetMnemonic(r, f.mnemonic);
  switch (f.other) {
    case OtherOperand::Top:
      SetOperand(other, "", kTopOfStack, 80);
      break;
    case OtherOperand::State:
      SetOperand(other, "", kTopOfStack, 864);
      break;
    case OtherOperand::StatusWord:
      SetOperand(other, "", ARG_REGISTER + REGCLASS_X87, 16);
      break;
  }
  ApplyAccess(r, f.flags);
}

void DecodeRegisterForm(DecodeRecord* r, const RegisterForm& f, int i, const char* const* names) {
  if (f.mnemonic.Empty()) {
    RejectOpcode(r);
    return;
  }
  SetCategory(r, SET_X87 + f.kind);
  SetMnemonic(r, f.mnemonic);
  switch (f.operands) {
    case StackOperands::None:
      break;
    case StackOperands::ZeroI:
      SetStackRegister(&r->Operand1, names, 0);
      SetStackRegister(&r->Operand2, names, i);
      break;
    case StackOperands::IZero:
      SetStackRegister(&r->Operand1, names, i);
      SetStackRegister(&r->Operand2, names, 0);
      break;
    case StackOperands::I:
      SetStackRegister(&r->Operand1, names, i);
      break;
    case StackOperands::Top:
      SetOperand(&r->Operand1, "", kTopOfStack, 80);
      break;
    case StackOperands::Const:
      SetOperand(&r->Operand1, "", kTopOfStack, 80);
      SetOperand(&r->Operand2, "", ARG_CONSTANT + ARG_ABSOLUTE, 80);
      break;
  }
  ApplyAccess(r, f.flags);
}

}  // namespace

// No flag effects, no lock, no prefix and no mode change the member; only the stack-register names
// follow the syntax. Every form that passed the limit check, rejected or not, moves the Cursor past
// the ModRM byte and what DecodeModRmOperand counted after it.
void X87EscapeShape(DecodeRecord* r) {
  DecoderState& s = r->State;
  s.ModRmExtra = 0;
  uint8_t modrm;
  if (!ReadModRmByte(r, &modrm)) return;
  const char* const* names =
      s.SyntaxCode == static_cast<int32_t>(SYNTAX_INTEL_BARE) ? kX87BareNames : kX87Names;
  const int escape = OpcodeByte(r) - 0xD8;
  if (modrm < 0xC0) {
    s.RegField = (modrm >> 3) & 7;
    DecodeMemoryForm(r, kMemoryForms[escape][s.RegField]);
  } else {
    DecodeRegisterForm(r, kRegisterForms[escape][modrm - 0xC0], modrm & 7, names);
  }
  Advance(r, 2 + s.ModRmExtra);
}

}  // namespace x86dec
