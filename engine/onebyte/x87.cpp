// The x87 escapes D8-DF. One shape decodes all eight: a ModRM byte below C0 is a memory form, picked by
// its reg field from the escape's memory table; C0-FF is a register form, picked by the whole byte from
// the escape's register table (its low three bits name st(i)). The tables read like the opcode map: one
// row per reg field, one row per block of ModRM bytes.
#include "onebyte/x87.h"

namespace x86dec {

namespace {

// Access marks a member sets on top of the entry's defaults (Operand1 written, Operand2 read).
constexpr uint8_t kReadsFirst = 1;    // Operand1 is only read: the comparisons
constexpr uint8_t kWritesSecond = 2;  // Operand2 is written too: fxch exchanges both

// The implicit top of the stack: st(0) without a text.
constexpr uint32_t kTopOfStack = ARG_REGISTER + REGCLASS_X87 + REG_BIT0;

// ---- Memory forms -------------------------------------------------------------------------------------
// The operand a memory form describes beside its memory operand.
enum class Fixed : uint8_t {
  Top,         // the top of the stack, 80 bits
  State,       // frstor / fsave: the whole FPU state, 864 bits
  StatusWord,  // fstsw: the status word, an x87 register without a number, 16 bits
};

struct MemoryForm {
  Mnemonic mnemonic;  // empty: undefined
  uint8_t kind = 0;
  SizedOperand memory;  // a source in Operand2 (Load) or a store into Operand1 (Store), and its size
  Fixed other = Fixed::Top;
  uint8_t access = 0;
};
using MemoryForms = std::array<MemoryForm, 8>;

constexpr SizedOperand Load(MemSize size) { return InOperand2(size); }
constexpr SizedOperand Store(MemSize size) { return InOperand1(size); }

// "As <escape> but with another memory size": DC repeats D8 on qwords, DE repeats DA on words.
constexpr MemoryForms Resized(const MemoryForms& forms, MemSize size) {
  MemoryForms out = forms;
  for (MemoryForm& f : out) f.memory.size = size;
  return out;
}

constexpr MemoryForms kD8Memory = {{
    {"fadd ", KIND_ARITH, Load(kDword)},
    {"fmul ", KIND_ARITH, Load(kDword)},
    {"fcom ", KIND_COMPARE, Load(kDword), Fixed::Top, kReadsFirst},
    {"fcomp ", KIND_COMPARE, Load(kDword), Fixed::Top, kReadsFirst},
    {"fsub ", KIND_ARITH, Load(kDword)},
    {"fsubr ", KIND_ARITH, Load(kDword)},
    {"fdiv ", KIND_ARITH, Load(kDword)},
    {"fdivr ", KIND_ARITH, Load(kDword)},
}};

constexpr MemoryForms kD9Memory = {{
    {"fld ", KIND_TRANSFER, Load(kDword)},
    {},
    {"fst ", KIND_TRANSFER, Store(kDword)},
    {"fstp ", KIND_TRANSFER, Store(kDword)},
    {"fldenv ", KIND_FPUCTL, Load(kUnsized)},
    {"fldcw ", KIND_FPUCTL, Load(kWord)},
    {"fstenv ", KIND_FPUCTL, Store(kUnsized)},
    {"fstcw ", KIND_FPUCTL, Store(kWord)},
}};

constexpr MemoryForms kDAMemory = {{
    {"fiadd ", KIND_ARITH, Load(kDword)},
    {"fimul ", KIND_ARITH, Load(kDword)},
    {"ficom ", KIND_COMPARE, Load(kDword), Fixed::Top, kReadsFirst},
    {"ficomp ", KIND_COMPARE, Load(kDword), Fixed::Top, kReadsFirst},
    {"fisub ", KIND_ARITH, Load(kDword)},
    {"fisubr ", KIND_ARITH, Load(kDword)},
    {"fidiv ", KIND_ARITH, Load(kDword)},
    {"fidivr ", KIND_ARITH, Load(kDword)},
}};

constexpr MemoryForms kDBMemory = {{
    {"fild ", KIND_TRANSFER, Load(kDword)},
    {"fisttp ", KIND_TRANSFER, Store(kDword)},
    {"fist ", KIND_TRANSFER, Store(kDword)},
    {"fistp ", KIND_TRANSFER, Store(kDword)},
    {},
    {"fld ", KIND_TRANSFER, Load(kTbyte)},
    {},
    {"fstp ", KIND_TRANSFER, Store(kTbyte)},
}};

constexpr MemoryForms kDDMemory = {{
    {"fld ", KIND_TRANSFER, Load(kQword)},
    {"fisttp ", KIND_TRANSFER, Store(kQword)},
    {"fst ", KIND_TRANSFER, Store(kQword)},
    {"fstp ", KIND_TRANSFER, Store(kQword)},
    {"frstor ", KIND_FPUCTL, Load(kUnsized), Fixed::State},
    {},
    {"fsave ", KIND_FPUCTL, Store(kUnsized), Fixed::State},
    {"fstsw ", KIND_FPUCTL, Store(kWord), Fixed::StatusWord},
}};

constexpr MemoryForms kDFMemory = {{
    {"fild ", KIND_TRANSFER, Load(kWord)},
    {"fisttp ", KIND_TRANSFER, Store(kWord)},
    {"fist ", KIND_TRANSFER, Store(kWord)},
    {"fistp ", KIND_TRANSFER, Store(kWord)},
    {"fbld ", KIND_TRANSFER, Load(kUnsized)},
    {"fild ", KIND_TRANSFER, Load(kQword)},
    {"fbstp ", KIND_TRANSFER, Store(kUnsized)},
    {"fistp ", KIND_TRANSFER, Store(kQword)},
}};

constexpr std::array<MemoryForms, 8> kMemoryForms = {
    kD8Memory,
    kD9Memory,
    kDAMemory,
    kDBMemory,
    Resized(kD8Memory, kQword),
    kDDMemory,
    Resized(kDAMemory, kWord),
    kDFMemory,
};

// ---- Register forms -----------------------------------------------------------------------------------
enum class Shape : uint8_t {
  None,   // no operand
  ZeroI,  // st(0), st(i)
  IZero,  // st(i), st(0)
  I,      // st(i)
  Top,    // the implicit top of the stack
  Const,  // the implicit top of the stack and an 80-bit constant, neither printed
};

// One row of the map: the ModRM bytes first..last share the member.
struct RegisterRow {
  uint8_t first, last;
  Mnemonic mnemonic;
  uint8_t kind;
  Shape shape;
  uint8_t access = 0;
};

struct RegisterForm {
  Mnemonic mnemonic;  // empty: undefined
  uint8_t kind = 0;
  Shape shape = Shape::None;
  uint8_t access = 0;
};
using RegisterForms = std::array<RegisterForm, 64>;  // indexed by ModRM - C0

template <size_t N>
constexpr RegisterForms Expand(const RegisterRow (&rows)[N]) {
  RegisterForms forms{};
  for (const RegisterRow& row : rows) {
    for (int b = row.first; b <= row.last; ++b)
      forms[b - 0xC0] = {row.mnemonic, row.kind, row.shape, row.access};
  }
  return forms;
}

constexpr RegisterRow kD8Registers[] = {
    {0xC0, 0xC7, "fadd ", KIND_ARITH, Shape::ZeroI},
    {0xC8, 0xCF, "fmul ", KIND_ARITH, Shape::ZeroI},
    {0xD0, 0xD7, "fcom ", KIND_COMPARE, Shape::ZeroI, kReadsFirst},
    {0xD8, 0xDF, "fcomp ", KIND_COMPARE, Shape::ZeroI, kReadsFirst},
    {0xE0, 0xE7, "fsub ", KIND_ARITH, Shape::ZeroI},
    {0xE8, 0xEF, "fsubr ", KIND_ARITH, Shape::ZeroI},
    {0xF0, 0xF7, "fdiv ", KIND_ARITH, Shape::ZeroI},
    {0xF8, 0xFF, "fdivr ", KIND_ARITH, Shape::ZeroI},
};

constexpr RegisterRow kD9Registers[] = {
    {0xC0, 0xC7, "fld ", KIND_TRANSFER, Shape::ZeroI},
    {0xC8, 0xCF, "fxch ", KIND_TRANSFER, Shape::ZeroI, kWritesSecond},
    {0xD0, 0xD0, "fnop ", KIND_FPUCTL, Shape::None},
    {0xD8, 0xDF, "fstp1 ", KIND_TRANSFER, Shape::I},
    {0xE0, 0xE0, "fchs ", KIND_ARITH, Shape::Top},
    {0xE1, 0xE1, "fabs ", KIND_ARITH, Shape::Top},
    {0xE4, 0xE4, "ftst ", KIND_COMPARE, Shape::None},
    {0xE5, 0xE5, "fxam ", KIND_COMPARE, Shape::None},
    {0xE8, 0xE8, "fld1 ", KIND_LOADCONST, Shape::Const},
    {0xE9, 0xE9, "fldl2t ", KIND_LOADCONST, Shape::Const},
    {0xEA, 0xEA, "fldl2e ", KIND_LOADCONST, Shape::Const},
    {0xEB, 0xEB, "fldpi ", KIND_LOADCONST, Shape::Const},
    {0xEC, 0xEC, "fldlg2 ", KIND_LOADCONST, Shape::Const},
    {0xED, 0xED, "fldln2 ", KIND_LOADCONST, Shape::Const},
    {0xEE, 0xEE, "fldz ", KIND_LOADCONST, Shape::Const},
    {0xF0, 0xF0, "f2xm1 ", KIND_LOGEXP, Shape::Top},
    {0xF1, 0xF1, "fyl2x ", KIND_LOGEXP, Shape::Top},
    {0xF2, 0xF2, "fptan ", KIND_TRIG, Shape::Top},
    {0xF3, 0xF3, "fpatan ", KIND_TRIG, Shape::Top},
    {0xF4, 0xF4, "fxtract ", KIND_ARITH, Shape::Top},
    {0xF5, 0xF5, "fprem1 ", KIND_ARITH, Shape::Top},
    {0xF6, 0xF6, "fdecstp ", KIND_FPUCTL, Shape::None},
    {0xF7, 0xF7, "fincstp ", KIND_FPUCTL, Shape::None},
    {0xF8, 0xF8, "fprem ", KIND_ARITH, Shape::Top},
    {0xF9, 0xF9, "fyl2xp1 ", KIND_LOGEXP, Shape::Top},
    {0xFA, 0xFA, "fsqrt ", KIND_ARITH, Shape::Top},
    {0xFB, 0xFB, "fsincos ", KIND_TRIG, Shape::Top},
    {0xFC, 0xFC, "frndint ", KIND_ARITH, Shape::Top},
    {0xFD, 0xFD, "fscale ", KIND_LOGEXP, Shape::Top},
    {0xFE, 0xFE, "fsin ", KIND_TRIG, Shape::Top},
    {0xFF, 0xFF, "fcos ", KIND_TRIG, Shape::Top},
};

constexpr RegisterRow kDARegisters[] = {
    {0xC0, 0xC7, "fcmovb ", KIND_TRANSFER, Shape::ZeroI},
    {0xC8, 0xCF, "fcmove ", KIND_TRANSFER, Shape::ZeroI},
    {0xD0, 0xD7, "fcmovbe ", KIND_TRANSFER, Shape::ZeroI},
    {0xD8, 0xDF, "fcmovu ", KIND_TRANSFER, Shape::ZeroI},
    {0xE9, 0xE9, "fucompp ", KIND_COMPARE, Shape::Top, kReadsFirst},
};

// The conditional moves of DB carry KIND_ARITH, those of DA KIND_TRANSFER.
constexpr RegisterRow kDBRegisters[] = {
    {0xC0, 0xC7, "fcmovnb ", KIND_ARITH, Shape::ZeroI},
    {0xC8, 0xCF, "fcmovne ", KIND_ARITH, Shape::ZeroI},
    {0xD0, 0xD7, "fcmovnbe ", KIND_ARITH, Shape::ZeroI},
    {0xD8, 0xDF, "fcmovnu ", KIND_ARITH, Shape::ZeroI},
    {0xE0, 0xE0, "fneni ", KIND_LEGACYFPU, Shape::None},
    {0xE1, 0xE1, "fndisi ", KIND_LEGACYFPU, Shape::None},
    {0xE2, 0xE2, "fnclex ", KIND_FPUCTL, Shape::None},
    {0xE3, 0xE3, "fninit ", KIND_FPUCTL, Shape::None},
    {0xE4, 0xE4, "fnsetpm ", KIND_LEGACYFPU, Shape::None},
    {0xE5, 0xE5, "frstpm ", KIND_ARITH, Shape::None},
    {0xE8, 0xEF, "fucomi ", KIND_COMPARE, Shape::ZeroI, kReadsFirst},
    {0xF0, 0xF7, "fcomi ", KIND_COMPARE, Shape::ZeroI, kReadsFirst},
};

// Subtract and divide come reverse-first here, the opposite of D8.
constexpr RegisterRow kDCRegisters[] = {
    {0xC0, 0xC7, "fadd ", KIND_ARITH, Shape::IZero},
    {0xC8, 0xCF, "fmul ", KIND_ARITH, Shape::IZero},
    {0xD0, 0xD7, "fcom2 ", KIND_COMPARE, Shape::I, kReadsFirst},
    {0xD8, 0xDF, "fcomp3 ", KIND_COMPARE, Shape::I, kReadsFirst},
    {0xE0, 0xE7, "fsubr ", KIND_ARITH, Shape::IZero},
    {0xE8, 0xEF, "fsub ", KIND_ARITH, Shape::IZero},
    {0xF0, 0xF7, "fdivr ", KIND_ARITH, Shape::IZero},
    {0xF8, 0xFF, "fdiv ", KIND_ARITH, Shape::IZero},
};

constexpr RegisterRow kDDRegisters[] = {
    {0xC0, 0xC7, "ffree ", KIND_FPUCTL, Shape::I},
    {0xC8, 0xCF, "fxch4 ", KIND_TRANSFER, Shape::I},
    {0xD0, 0xD7, "fst ", KIND_TRANSFER, Shape::I},
    {0xD8, 0xDF, "fstp ", KIND_TRANSFER, Shape::I},
    {0xE0, 0xE7, "fucom ", KIND_COMPARE, Shape::IZero, kReadsFirst},
    {0xE8, 0xEF, "fucomp ", KIND_COMPARE, Shape::I, kReadsFirst},
};

constexpr RegisterRow kDERegisters[] = {
    {0xC0, 0xC7, "faddp ", KIND_ARITH, Shape::IZero},
    {0xC8, 0xCF, "fmulp ", KIND_ARITH, Shape::IZero},
    {0xD0, 0xD7, "fcomp5 ", KIND_COMPARE, Shape::I, kReadsFirst},
    {0xD9, 0xD9, "fcompp ", KIND_COMPARE, Shape::None, kReadsFirst},
    {0xE0, 0xE7, "fsubrp ", KIND_ARITH, Shape::IZero},
    {0xE8, 0xEF, "fsubp ", KIND_ARITH, Shape::IZero},
    {0xF0, 0xF7, "fdivrp ", KIND_ARITH, Shape::IZero},
    {0xF8, 0xFF, "fdivp ", KIND_ARITH, Shape::IZero},
};

constexpr RegisterRow kDFRegisters[] = {
    {0xC0, 0xC7, "ffreep ", KIND_FPUCTL, Shape::I},
    {0xC8, 0xCF, "fxch7 ", KIND_TRANSFER, Shape::I},
    {0xD0, 0xD7, "fstp8 ", KIND_TRANSFER, Shape::I},
    {0xD8, 0xDF, "fstp9 ", KIND_TRANSFER, Shape::I},
    {0xE0, 0xE0, "fstsw ", KIND_FPUCTL, Shape::None},  // the ax form: no operand described or printed
    {0xE8, 0xEF, "fucomip ", KIND_COMPARE, Shape::ZeroI, kReadsFirst},
    {0xF0, 0xF7, "fcomip ", KIND_COMPARE, Shape::ZeroI, kReadsFirst},
};

constexpr std::array<RegisterForms, 8> kRegisterForms = {
    Expand(kD8Registers), Expand(kD9Registers), Expand(kDARegisters), Expand(kDBRegisters),
    Expand(kDCRegisters), Expand(kDDRegisters), Expand(kDERegisters), Expand(kDFRegisters),
};

// ---- Decoding -----------------------------------------------------------------------------------------
inline void ApplyAccess(DecodeRecord* r, uint8_t access) {
  if (access & kReadsFirst) r->Operand1.Access = ACCESS_READ;
  if (access & kWritesSecond) r->Operand2.Access = ACCESS_WRITE;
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
    case Fixed::Top:
      SetOperand(other, "", kTopOfStack, 80);
      break;
    case Fixed::State:
      SetOperand(other, "", kTopOfStack, 864);
      break;
    case Fixed::StatusWord:
      SetOperand(other, "", ARG_REGISTER + REGCLASS_X87, 16);
      break;
  }
  ApplyAccess(r, f.access);
}

void DecodeRegisterForm(DecodeRecord* r, const RegisterForm& f, int i, const char* const* names) {
  if (f.mnemonic.Empty()) {
    RejectOpcode(r);
    return;
  }
  SetCategory(r, SET_X87 + f.kind);
  SetMnemonic(r, f.mnemonic);
  switch (f.shape) {
    case Shape::None:
      break;
    case Shape::ZeroI:
      SetStackRegister(&r->Operand1, names, 0);
      SetStackRegister(&r->Operand2, names, i);
      break;
    case Shape::IZero:
      SetStackRegister(&r->Operand1, names, i);
      SetStackRegister(&r->Operand2, names, 0);
      break;
    case Shape::I:
      SetStackRegister(&r->Operand1, names, i);
      break;
    case Shape::Top:
      SetOperand(&r->Operand1, "", kTopOfStack, 80);
      break;
    case Shape::Const:
      SetOperand(&r->Operand1, "", kTopOfStack, 80);
      SetOperand(&r->Operand2, "", ARG_CONSTANT + ARG_ABSOLUTE, 80);
      break;
  }
  ApplyAccess(r, f.access);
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
