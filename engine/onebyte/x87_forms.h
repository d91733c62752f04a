// The x87 escapes D8-DF as data: for each escape, its memory forms by the ModRM reg field and its register
// forms by the whole ModRM byte (C0-FF, whose low three bits name st(i)). The tables read like the opcode
// map: one row per reg field, one row per block of ModRM bytes. The x87 handler (x87.cpp) decodes them;
// DecodeLength takes the defined ModRM bytes of each escape from them.
#pragma once

#include "core/decoding.h"

namespace x86dec::x87 {

// Access marks a member sets on top of the entry's defaults (Operand1 written, Operand2 read):
// kReadsFirst for the comparisons, kWritesSecond for fxch, which exchanges both.

// The implicit top of the stack: st(0) without a text.
inline constexpr uint32_t kTopOfStack = ARG_REGISTER + REGCLASS_X87 + REG_BIT0;

// ---- Memory forms -------------------------------------------------------------------------------------
// The operand a memory form describes beside its memory operand.
enum class OtherOperand : uint8_t {
  Top,         // the top of the stack, 80 bits
  State,       // frstor / fsave: the whole FPU state, 864 bits
  StatusWord,  // fstsw: the status word, an x87 register without a number, 16 bits
};

struct MemoryForm {
  Mnemonic mnemonic;  // empty: undefined
  uint8_t kind = 0;
  SizedOperand memory;  // a source in Operand2 (Load) or a store into Operand1 (Store), and its size
  OtherOperand other = OtherOperand::Top;
  uint8_t flags = 0;  // kReadsFirst, kWritesSecond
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

inline constexpr MemoryForms kD8Memory = {{
    {"fadd ", KIND_ARITH, Load(kDword)},
    {"fmul ", KIND_ARITH, Load(kDword)},
    {"fcom ", KIND_COMPARE, Load(kDword), OtherOperand::Top, kReadsFirst},
    {"fcomp ", KIND_COMPARE, Load(kDword), OtherOperand::Top, kReadsFirst},
    {"fsub ", KIND_ARITH, Load(kDword)},
    {"fsubr ", KIND_ARITH, Load(kDword)},
    {"fdiv ", KIND_ARITH, Load(kDword)},
    {"fdivr ", KIND_ARITH, Load(kDword)},
}};

inline constexpr MemoryForms kD9Memory = {{
    {"fld ", KIND_TRANSFER, Load(kDword)},
    {},
    {"fst ", KIND_TRANSFER, Store(kDword)},
    {"fstp ", KIND_TRANSFER, Store(kDword)},
    {"fldenv ", KIND_FPUCTL, Load(kUnsized)},
    {"fldcw ", KIND_FPUCTL, Load(kWord)},
    {"fstenv ", KIND_FPUCTL, Store(kUnsized)},
    {"fstcw ", KIND_FPUCTL, Store(kWord)},
}};

inline constexpr MemoryForms kDAMemory = {{
    {"fiadd ", KIND_ARITH, Load(kDword)},
    {"fimul ", KIND_ARITH, Load(kDword)},
    {"ficom ", KIND_COMPARE, Load(kDword), OtherOperand::Top, kReadsFirst},
    {"ficomp ", KIND_COMPARE, Load(kDword), OtherOperand::Top, kReadsFirst},
    {"fisub ", KIND_ARITH, Load(kDword)},
    {"fisubr ", KIND_ARITH, Load(kDword)},
    {"fidiv ", KIND_ARITH, Load(kDword)},
    {"fidivr ", KIND_ARITH, Load(kDword)},
}};

inline constexpr MemoryForms kDBMemory = {{
    {"fild ", KIND_TRANSFER, Load(kDword)},
    {"fisttp ", KIND_TRANSFER, Store(kDword)},
    {"fist ", KIND_TRANSFER, Store(kDword)},
    {"fistp ", KIND_TRANSFER, Store(kDword)},
    {},
    {"fld ", KIND_TRANSFER, Load(kTbyte)},
    {},
    {"fstp ", KIND_TRANSFER, Store(kTbyte)},
}};

inline constexpr MemoryForms kDDMemory = {{
    {"fld ", KIND_TRANSFER, Load(kQword)},
    {"fisttp ", KIND_TRANSFER, Store(kQword)},
    {"fst ", KIND_TRANSFER, Store(kQword)},
    {"fstp ", KIND_TRANSFER, Store(kQword)},
    {"frstor ", KIND_FPUCTL, Load(kUnsized), OtherOperand::State},
    {},
    {"fsave ", KIND_FPUCTL, Store(kUnsized), OtherOperand::State},
    {"fstsw ", KIND_FPUCTL, Store(kWord), OtherOperand::StatusWord},
}};

inline constexpr MemoryForms kDFMemory = {{
    {"fild ", KIND_TRANSFER, Load(kWord)},
    {"fisttp ", KIND_TRANSFER, Store(kWord)},
    {"fist ", KIND_TRANSFER, Store(kWord)},
    {"fistp ", KIND_TRANSFER, Store(kWord)},
    {"fbld ", KIND_TRANSFER, Load(kUnsized)},
    {"fild ", KIND_TRANSFER, Load(kQword)},
    {"fbstp ", KIND_TRANSFER, Store(kUnsized)},
    {"fistp ", KIND_TRANSFER, Store(kQword)},
}};

inline constexpr std::array<MemoryForms, 8> kMemoryForms = {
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
// The stack registers a register form names.
enum class StackOperands : uint8_t {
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
  StackOperands operands;
  uint8_t flags = 0;  // kReadsFirst, kWritesSecond
};

struct RegisterForm {
  Mnemonic mnemonic;  // empty: undefined
  uint8_t kind = 0;
  StackOperands operands = StackOperands::None;
  uint8_t flags = 0;  // kReadsFirst, kWritesSecond
};
using RegisterForms = std::array<RegisterForm, 64>;  // indexed by ModRM - C0

template <size_t N>
constexpr RegisterForms Expand(const RegisterRow (&rows)[N]) {
  RegisterForms forms{};
  for (const RegisterRow& row : rows) {
    for (int b = row.first; b <= row.last; ++b)
      forms[b - 0xC0] = {row.mnemonic, row.kind, row.operands, row.flags};
  }
  return forms;
}

inline constexpr RegisterRow kD8Registers[] = {
    {0xC0, 0xC7, "fadd ", KIND_ARITH, StackOperands::ZeroI},
    {0xC8, 0xCF, "fmul ", KIND_ARITH, StackOperands::ZeroI},
    {0xD0, 0xD7, "fcom ", KIND_COMPARE, StackOperands::ZeroI, kReadsFirst},
    {0xD8, 0xDF, "fcomp ", KIND_COMPARE, StackOperands::ZeroI, kReadsFirst},
    {0xE0, 0xE7, "fsub ", KIND_ARITH, StackOperands::ZeroI},
    {0xE8, 0xEF, "fsubr ", KIND_ARITH, StackOperands::ZeroI},
    {0xF0, 0xF7, "fdiv ", KIND_ARITH, StackOperands::ZeroI},
    {0xF8, 0xFF, "fdivr ", KIND_ARITH, StackOperands::ZeroI},
};

inline constexpr RegisterRow kD9Registers[] = {
    {0xC0, 0xC7, "fld ", KIND_TRANSFER, StackOperands::ZeroI},
    {0xC8, 0xCF, "fxch ", KIND_TRANSFER, StackOperands::ZeroI, kWritesSecond},
    {0xD0, 0xD0, "fnop ", KIND_FPUCTL, StackOperands::None},
    {0xD8, 0xDF, "fstp1 ", KIND_TRANSFER, StackOperands::I},
    {0xE0, 0xE0, "fchs ", KIND_ARITH, StackOperands::Top},
    {0xE1, 0xE1, "fabs ", KIND_ARITH, StackOperands::Top},
    {0xE4, 0xE4, "ftst ", KIND_COMPARE, StackOperands::None},
    {0xE5, 0xE5, "fxam ", KIND_COMPARE, StackOperands::None},
    {0xE8, 0xE8, "fld1 ", KIND_LOADCONST, StackOperands::Const},
    {0xE9, 0xE9, "fldl2t ", KIND_LOADCONST, StackOperands::Const},
    {0xEA, 0xEA, "fldl2e ", KIND_LOADCONST, StackOperands::Const},
    {0xEB, 0xEB, "fldpi ", KIND_LOADCONST, StackOperands::Const},
    {0xEC, 0xEC, "fldlg2 ", KIND_LOADCONST, StackOperands::Const},
    {0xED, 0xED, "fldln2 ", KIND_LOADCONST, StackOperands::Const},
    {0xEE, 0xEE, "fldz ", KIND_LOADCONST, StackOperands::Const},
    {0xF0, 0xF0, "f2xm1 ", KIND_LOGEXP, StackOperands::Top},
    {0xF1, 0xF1, "fyl2x ", KIND_LOGEXP, StackOperands::Top},
    {0xF2, 0xF2, "fptan ", KIND_TRIG, StackOperands::Top},
    {0xF3, 0xF3, "fpatan ", KIND_TRIG, StackOperands::Top},
    {0xF4, 0xF4, "fxtract ", KIND_ARITH, StackOperands::Top},
    {0xF5, 0xF5, "fprem1 ", KIND_ARITH, StackOperands::Top},
    {0xF6, 0xF6, "fdecstp ", KIND_FPUCTL, StackOperands::None},
    {0xF7, 0xF7, "fincstp ", KIND_FPUCTL, StackOperands::None},
    {0xF8, 0xF8, "fprem ", KIND_ARITH, StackOperands::Top},
    {0xF9, 0xF9, "fyl2xp1 ", KIND_LOGEXP, StackOperands::Top},
    {0xFA, 0xFA, "fsqrt ", KIND_ARITH, StackOperands::Top},
    {0xFB, 0xFB, "fsincos ", KIND_TRIG, StackOperands::Top},
    {0xFC, 0xFC, "frndint ", KIND_ARITH, StackOperands::Top},
    {0xFD, 0xFD, "fscale ", KIND_LOGEXP, StackOperands::Top},
    {0xFE, 0xFE, "fsin ", KIND_TRIG, StackOperands::Top},
    {0xFF, 0xFF, "fcos ", KIND_TRIG, StackOperands::Top},
};

inline constexpr RegisterRow kDARegisters[] = {
    {0xC0, 0xC7, "fcmovb ", KIND_TRANSFER, StackOperands::ZeroI},
    {0xC8, 0xCF, "fcmove ", KIND_TRANSFER, StackOperands::ZeroI},
    {0xD0, 0xD7, "fcmovbe ", KIND_TRANSFER, StackOperands::ZeroI},
    {0xD8, 0xDF, "fcmovu ", KIND_TRANSFER, StackOperands::ZeroI},
    {0xE9, 0xE9, "fucompp ", KIND_COMPARE, StackOperands::Top, kReadsFirst},
};

// The conditional moves of DB carry KIND_ARITH, those of DA KIND_TRANSFER.
inline constexpr RegisterRow kDBRegisters[] = {
    {0xC0, 0xC7, "fcmovnb ", KIND_ARITH, StackOperands::ZeroI},
    {0xC8, 0xCF, "fcmovne ", KIND_ARITH, StackOperands::ZeroI},
    {0xD0, 0xD7, "fcmovnbe ", KIND_ARITH, StackOperands::ZeroI},
    {0xD8, 0xDF, "fcmovnu ", KIND_ARITH, StackOperands::ZeroI},
    {0xE0, 0xE0, "fneni ", KIND_LEGACYFPU, StackOperands::None},
    {0xE1, 0xE1, "fndisi ", KIND_LEGACYFPU, StackOperands::None},
    {0xE2, 0xE2, "fnclex ", KIND_FPUCTL, StackOperands::None},
    {0xE3, 0xE3, "fninit ", KIND_FPUCTL, StackOperands::None},
    {0xE4, 0xE4, "fnsetpm ", KIND_LEGACYFPU, StackOperands::None},
    {0xE5, 0xE5, "frstpm ", KIND_ARITH, StackOperands::None},
    {0xE8, 0xEF, "fucomi ", KIND_COMPARE, StackOperands::ZeroI, kReadsFirst},
    {0xF0, 0xF7, "fcomi ", KIND_COMPARE, StackOperands::ZeroI, kReadsFirst},
};

// Subtract and divide come reverse-first here, the opposite of D8.
inline constexpr RegisterRow kDCRegisters[] = {
    {0xC0, 0xC7, "fadd ", KIND_ARITH, StackOperands::IZero},
    {0xC8, 0xCF, "fmul ", KIND_ARITH, StackOperands::IZero},
    {0xD0, 0xD7, "fcom2 ", KIND_COMPARE, StackOperands::I, kReadsFirst},
    {0xD8, 0xDF, "fcomp3 ", KIND_COMPARE, StackOperands::I, kReadsFirst},
    {0xE0, 0xE7, "fsubr ", KIND_ARITH, StackOperands::IZero},
    {0xE8, 0xEF, "fsub ", KIND_ARITH, StackOperands::IZero},
    {0xF0, 0xF7, "fdivr ", KIND_ARITH, StackOperands::IZero},
    {0xF8, 0xFF, "fdiv ", KIND_ARITH, StackOperands::IZero},
};

inline constexpr RegisterRow kDDRegisters[] = {
    {0xC0, 0xC7, "ffree ", KIND_FPUCTL, StackOperands::I},
    {0xC8, 0xCF, "fxch4 ", KIND_TRANSFER, StackOperands::I},
    {0xD0, 0xD7, "fst ", KIND_TRANSFER, StackOperands::I},
    {0xD8, 0xDF, "fstp ", KIND_TRANSFER, StackOperands::I},
    {0xE0, 0xE7, "fucom ", KIND_COMPARE, StackOperands::IZero, kReadsFirst},
    {0xE8, 0xEF, "fucomp ", KIND_COMPARE, StackOperands::I, kReadsFirst},
};

inline constexpr RegisterRow kDERegisters[] = {
    {0xC0, 0xC7, "faddp ", KIND_ARITH, StackOperands::IZero},
    {0xC8, 0xCF, "fmulp ", KIND_ARITH, StackOperands::IZero},
    {0xD0, 0xD7, "fcomp5 ", KIND_COMPARE, StackOperands::I, kReadsFirst},
    {0xD9, 0xD9, "fcompp ", KIND_COMPARE, StackOperands::None, kReadsFirst},
    {0xE0, 0xE7, "fsubrp ", KIND_ARITH, StackOperands::IZero},
    {0xE8, 0xEF, "fsubp ", KIND_ARITH, StackOperands::IZero},
    {0xF0, 0xF7, "fdivrp ", KIND_ARITH, StackOperands::IZero},
    {0xF8, 0xFF, "fdivp ", KIND_ARITH, StackOperands::IZero},
};

inline constexpr RegisterRow kDFRegisters[] = {
    {0xC0, 0xC7, "ffreep ", KIND_FPUCTL, StackOperands::I},
    {0xC8, 0xCF, "fxch7 ", KIND_TRANSFER, StackOperands::I},
    {0xD0, 0xD7, "fstp8 ", KIND_TRANSFER, StackOperands::I},
    {0xD8, 0xDF, "fstp9 ", KIND_TRANSFER, StackOperands::I},
    {0xE0, 0xE0, "fstsw ", KIND_FPUCTL, StackOperands::None},  // the ax form: no operand described or printed
    {0xE8, 0xEF, "fucomip ", KIND_COMPARE, StackOperands::ZeroI, kReadsFirst},
    {0xF0, 0xF7, "fcomip ", KIND_COMPARE, StackOperands::ZeroI, kReadsFirst},
};

inline constexpr std::array<RegisterForms, 8> kRegisterForms = {
    Expand(kD8Registers), Expand(kD9Registers), Expand(kDARegisters), Expand(kDBRegisters),
    Expand(kDCRegisters), Expand(kDDRegisters), Expand(kDERegisters), Expand(kDFRegisters),
};

// Whether escape D8 + `escape` defines the ModRM byte (memory forms by reg, register forms by the byte).
constexpr bool Defines(int escape, uint8_t modrm) {
  if (modrm < 0xC0) return !kMemoryForms[static_cast<size_t>(escape)][(modrm >> 3) & 7].mnemonic.Empty();
  return !kRegisterForms[static_cast<size_t>(escape)][modrm - 0xC0u].mnemonic.Empty();
}

}  // namespace x86dec::x87
