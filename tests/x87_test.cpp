// The x87 escapes D8-DF: memory forms, register forms, stack-register names by syntax.
#include <cstdio>
#include <string>

#include "harness.h"

using namespace x86dec_test;

namespace {

constexpr uint64_t kAtt = SYNTAX_ATT;
constexpr uint64_t kBare = SYNTAX_INTEL_BARE;
constexpr uint64_t kShort = SYNTAX_INTEL_SHORT;

// The kind the decoder gives st(0): x87 class with register bit 0, the value "D9 C1" reports for
// its first operand. Constant loads, fsqrt and the tbyte load and store use it for the implicit
// stack top.
constexpr uint32_t kTop = ARG_REGISTER + REGCLASS_X87 + REG_BIT0;

TEST(X87, MemoryForms) {
  // Bits 5 to 3 of the ModRM pick the member, so 00, 08 through 38 step through /0 to /7 on [eax].
  // For "D8 4D F8", 4D is mod 01, reg 1 (fmul), rm 5 (ebp), and the disp8 F8 is -8, printed as
  // ebp-08h, three bytes in all. Forms without a size word, such as fldenv or fbld, expect two
  // spaces before the bracket. The 66 and F0 prefixes leave the member and size unchanged and only
  // add a byte to the length.
  CheckVectors({
      {32, 0, "D8 00", 2, "fadd dword ptr [eax]"},
      {32, 0, "D8 4D F8", 3, "fmul dword ptr [ebp-08h]"},
      {32, 0, "D8 10", 2, "fcom dword ptr [eax]"},
      {32, 0, "D8 18", 2, "fcomp dword ptr [eax]"},
      {32, 0, "D8 20", 2, "fsub dword ptr [eax]"},
      {32, 0, "D8 28", 2, "fsubr dword ptr [eax]"},
      {32, 0, "D8 30", 2, "fdiv dword ptr [eax]"},
      {32, 0, "D8 38", 2, "fdivr dword ptr [eax]"},
      {32, 0, "D9 00", 2, "fld dword ptr [eax]"},
      {32, 0, "D9 10", 2, "fst dword ptr [eax]"},
      {32, 0, "D9 18", 2, "fstp dword ptr [eax]"},
      {32, 0, "D9 20", 2, "fldenv  [eax]"},
      {32, 0, "D9 28", 2, "fldcw word ptr [eax]"},
      {32, 0, "D9 30", 2, "fstenv  [eax]"},
      {32, 0, "D9 38", 2, "fstcw word ptr [eax]"},
      {32, 0, "DA 00", 2, "fiadd dword ptr [eax]"},
      {32, 0, "DA 08", 2, "fimul dword ptr [eax]"},
      {32, 0, "DA 10", 2, "ficom dword ptr [eax]"},
      {32, 0, "DA 18", 2, "ficomp dword ptr [eax]"},
      {32, 0, "DA 20", 2, "fisub dword ptr [eax]"},
      {32, 0, "DA 28", 2, "fisubr dword ptr [eax]"},
      {32, 0, "DA 30", 2, "fidiv dword ptr [eax]"},
      {32, 0, "DA 38", 2, "fidivr dword ptr [eax]"},
      {32, 0, "DB 00", 2, "fild dword ptr [eax]"},
      {32, 0, "DB 08", 2, "fisttp dword ptr [eax]"},
      {32, 0, "DB 10", 2, "fist dword ptr [eax]"},
      {32, 0, "DB 18", 2, "fistp dword ptr [eax]"},
      {32, 0, "DB 28", 2, "fld tbyte ptr [eax]"},
      {32, 0, "DB 38", 2, "fstp tbyte ptr [eax]"},
      {32, 0, "DC 00", 2, "fadd qword ptr [eax]"},
      {32, 0, "DC 18", 2, "fcomp qword ptr [eax]"},
      {32, 0, "DC 38", 2, "fdivr qword ptr [eax]"},
      {32, 0, "DD 00", 2, "fld qword ptr [eax]"},
      {32, 0, "DD 08", 2, "fisttp qword ptr [eax]"},
      {32, 0, "DD 10", 2, "fst qword ptr [eax]"},
      {32, 0, "DD 18", 2, "fstp qword ptr [eax]"},
      {32, 0, "DD 20", 2, "frstor  [eax]"},
      {32, 0, "DD 30", 2, "fsave  [eax]"},
      {32, 0, "DD 38", 2, "fstsw word ptr [eax]"},
      {32, 0, "DE 00", 2, "fiadd word ptr [eax]"},
      {32, 0, "DE 18", 2, "ficomp word ptr [eax]"},
      {32, 0, "DE 38", 2, "fidivr word ptr [eax]"},
      {32, 0, "DF 00", 2, "fild word ptr [eax]"},
      {32, 0, "DF 08", 2, "fisttp word ptr [eax]"},
      {32, 0, "DF 10", 2, "fist word ptr [eax]"},
      {32, 0, "DF 18", 2, "fistp word ptr [eax]"},
      {32, 0, "DF 20", 2, "fbld  [eax]"},
      {32, 0, "DF 28", 2, "fild qword ptr [eax]"},
      {32, 0, "DF 30", 2, "fbstp  [eax]"},
      {32, 0, "DF 38", 2, "fistp qword ptr [eax]"},
      // Addressing: SIB, displacements, 16-bit forms, REX.B; no prefix or mode changes the member.
      {32, 0, "D9 04 24", 3, "fld dword ptr [esp]"},
      {32, 0, "DD 80 00 01 00 00", 6, "fld qword ptr [eax+00000100h]"},
      {32, 0, "DD 05 00 10 00 00", 6, "fld qword ptr [00001000h]"},
      {16, 0, "D9 06 34 12", 4, "fld dword ptr [1234h]"},
      {16, 0, "DF 6E 02", 3, "fild qword ptr [bp+02h]"},
      {64, 0, "41 D8 00", 3, "fadd dword ptr [r8]"},
      {64, 0, "48 DB 2C 24", 4, "fld tbyte ptr [rsp]"},
      {32, 0, "66 D9 00", 3, "fld dword ptr [eax]"},
      {32, 0, "F0 D8 00", 3, "fadd dword ptr [eax]"},
      {32, kBare, "DB 28", 2, "fld tword [eax]"},
      {32, kShort, "DD 00", 2, "fld q [eax]"},
      {32, kAtt, "D8 00", 2, "faddl (%eax)"},
      {32, kAtt, "DD 18", 2, "fstpq (%eax)"},
      {32, kAtt, "DB 28", 2, "fldt (%eax)"},
      {32, kAtt, "DF 00", 2, "fildw (%eax)"},
  });
}

// With the first byte at 0x1000, ModRM 05 in 64-bit mode is RIP-relative: the target is the end of
// the instruction plus disp32. That gives 0x1000 + 6 + 0 = 0x1006, and for FFFFFFFA, which is -6,
// 0x1000 + 6 - 6 = 0x1000.
TEST(X87, RipRelativeMemory) {
  CheckVectors({{64, 0, "DD 05 00 00 00 00", 6, "fld qword ptr [0000000000001006h]"},
                {64, 0, "D9 3D FA FF FF FF", 6, "fstcw word ptr [0000000000001000h]"}},
               0x1000);
}

// The reg field picks the operation and the low three bits pick st(i): "D8 DB" is 11 011 011, so
// fcomp with st(3). D8 puts st(0) first, DC and DE put st(i) first, and DC swaps the sub and div
// members against D8, so DC E0 is fsubr where D8 E0 is fsub. The numbered aliases such as fstp1 or
// fxch4 take one operand.
TEST(X87, RegisterForms) {
  CheckVectors({
      {32, 0, "D8 C0", 2, "fadd st(0), st(0)"},
      {32, 0, "D8 C9", 2, "fmul st(0), st(1)"},
      {32, 0, "D8 D2", 2, "fcom st(0), st(2)"},
      {32, 0, "D8 DB", 2, "fcomp st(0), st(3)"},
      {32, 0, "D8 E0", 2, "fsub st(0), st(0)"},
      {32, 0, "D8 E8", 2, "fsubr st(0), st(0)"},
      {32, 0, "D8 F4", 2, "fdiv st(0), st(4)"},
      {32, 0, "D8 FF", 2, "fdivr st(0), st(7)"},
      {32, 0, "D9 C1", 2, "fld st(0), st(1)"},
      {32, 0, "D9 C9", 2, "fxch st(0), st(1)"},
      {32, 0, "D9 D0", 2, "fnop "},
      {32, 0, "D9 DA", 2, "fstp1 st(2)"},
      {32, 0, "D9 E0", 2, "fchs "},
      {32, 0, "D9 E1", 2, "fabs "},
      {32, 0, "D9 E4", 2, "ftst "},
      {32, 0, "D9 E5", 2, "fxam "},
      {32, 0, "D9 E8", 2, "fld1 "},
      {32, 0, "D9 E9", 2, "fldl2t "},
      {32, 0, "D9 EA", 2, "fldl2e "},
      {32, 0, "D9 EB", 2, "fldpi "},
      {32, 0, "D9 EC", 2, "fldlg2 "},
      {32, 0, "D9 ED", 2, "fldln2 "},
      {32, 0, "D9 EE", 2, "fldz "},
      {32, 0, "D9 F0", 2, "f2xm1 "},
      {32, 0, "D9 F1", 2, "fyl2x "},
      {32, 0, "D9 F2", 2, "fptan "},
      {32, 0, "D9 F3", 2, "fpatan "},
      {32, 0, "D9 F4", 2, "fxtract "},
      {32, 0, "D9 F5", 2, "fprem1 "},
      {32, 0, "D9 F6", 2, "fdecstp "},
      {32, 0, "D9 F7", 2, "fincstp "},
      {32, 0, "D9 F8", 2, "fprem "},
      {32, 0, "D9 F9", 2, "fyl2xp1 "},
      {32, 0, "D9 FA", 2, "fsqrt "},
      {32, 0, "D9 FB", 2, "fsincos "},
      {32, 0, "D9 FC", 2, "frndint "},
      {32, 0, "D9 FD", 2, "fscale "},
      {32, 0, "D9 FE", 2, "fsin "},
      {32, 0, "D9 FF", 2, "fcos "},
      {32, 0, "DA C1", 2, "fcmovb st(0), st(1)"},
      {32, 0, "DA CA", 2, "fcmove st(0), st(2)"},
      {32, 0, "DA D3", 2, "fcmovbe st(0), st(3)"},
      {32, 0, "DA DC", 2, "fcmovu st(0), st(4)"},
      {32, 0, "DA E9", 2, "fucompp "},
      {32, 0, "DB C1", 2, "fcmovnb st(0), st(1)"},
      {32, 0, "DB CA", 2, "fcmovne st(0), st(2)"},
      {32, 0, "DB D3", 2, "fcmovnbe st(0), st(3)"},
      {32, 0, "DB DC", 2, "fcmovnu st(0), st(4)"},
      {32, 0, "DB E0", 2, "fneni "},
      {32, 0, "DB E1", 2, "fndisi "},
      {32, 0, "DB E2", 2, "fnclex "},
      {32, 0, "DB E3", 2, "fninit "},
      {32, 0, "DB E4", 2, "fnsetpm "},
      {32, 0, "DB E5", 2, "frstpm "},
      {32, 0, "DB E9", 2, "fucomi st(0), st(1)"},
      {32, 0, "DB F7", 2, "fcomi st(0), st(7)"},
      {32, 0, "DC C0", 2, "fadd st(0), st(0)"},
      {32, 0, "DC C1", 2, "fadd st(1), st(0)"},
      {32, 0, "DC CA", 2, "fmul st(2), st(0)"},
      {32, 0, "DC D3", 2, "fcom2 st(3)"},
      {32, 0, "DC DC", 2, "fcomp3 st(4)"},
      {32, 0, "DC E0", 2, "fsubr st(0), st(0)"},
      {32, 0, "DC E8", 2, "fsub st(0), st(0)"},
      {32, 0, "DC F1", 2, "fdivr st(1), st(0)"},
      {32, 0, "DC F9", 2, "fdiv st(1), st(0)"},
      {32, 0, "DD C1", 2, "ffree st(1)"},
      {32, 0, "DD CA", 2, "fxch4 st(2)"},
      {32, 0, "DD D3", 2, "fst st(3)"},
      {32, 0, "DD DC", 2, "fstp st(4)"},
      {32, 0, "DD E5", 2, "fucom st(5), st(0)"},
      {32, 0, "DD EE", 2, "fucomp st(6)"},
      {32, 0, "DE C1", 2, "faddp st(1), st(0)"},
      {32, 0, "DE C9", 2, "fmulp st(1), st(0)"},
      {32, 0, "DE D2", 2, "fcomp5 st(2)"},
      {32, 0, "DE D9", 2, "fcompp "},
      {32, 0, "DE E1", 2, "fsubrp st(1), st(0)"},
      {32, 0, "DE E9", 2, "fsubp st(1), st(0)"},
      {32, 0, "DE F1", 2, "fdivrp st(1), st(0)"},
      {32, 0, "DE F9", 2, "fdivp st(1), st(0)"},
      {32, 0, "DF C1", 2, "ffreep st(1)"},
      {32, 0, "DF CA", 2, "fxch7 st(2)"},
      {32, 0, "DF D3", 2, "fstp8 st(3)"},
      {32, 0, "DF DC", 2, "fstp9 st(4)"},
      {32, 0, "DF E0", 2, "fstsw "},
      {32, 0, "DF E9", 2, "fucomip st(0), st(1)"},
      {32, 0, "DF F1", 2, "fcomip st(0), st(1)"},
      // The register forms ignore REX and the modes.
      {64, 0, "41 D8 C1", 3, "fadd st(0), st(1)"},
      {16, 0, "D9 C9", 2, "fxch st(0), st(1)"},
  });
}

// Stack registers are "st0".."st7" in the bare syntax, "st(0)".."st(7)" in every other one.
TEST(X87, StackRegisterNames) {
  // AT&T also reverses the operand order and marks each register with %, so Intel "fld st(0),
  // st(1)" becomes "fld %st(1), %st(0)".
  CheckVectors({
      {32, kBare, "D9 C1", 2, "fld st0, st1"},
      {32, kBare, "DC C7", 2, "fadd st7, st0"},
      {32, kBare, "DD D9", 2, "fstp st1"},
      {32, kShort, "D9 C1", 2, "fld st(0), st(1)"},
      {32, kAtt, "D9 C1", 2, "fld %st(1), %st(0)"},
      {32, kAtt, "DE F9", 2, "fdivp %st(0), %st(1)"},
      {32, kAtt, "DD C3", 2, "ffree %st(3)"},
      {32, kAtt, "D9 E8", 2, "fld1 "},
  });
}

// The memory rows use reg fields with no member, such as D9 /1, DB /4 and /6, and DD /5. The
// register rows use unassigned slots such as D9 D1 or DE D8.
TEST(X87, UndefinedForms) {
  CheckVectors({
      {32, 0, "D9 08", -1, "??? "}, {32, 0, "DB 20", -1, "??? "}, {32, 0, "DB 30", -1, "??? "},
      {32, 0, "DD 28", -1, "??? "}, {32, 0, "D9 D1", -1, "??? "}, {32, 0, "D9 D7", -1, "??? "},
      {32, 0, "D9 E2", -1, "??? "}, {32, 0, "D9 E3", -1, "??? "}, {32, 0, "D9 E6", -1, "??? "},
      {32, 0, "D9 E7", -1, "??? "}, {32, 0, "D9 EF", -1, "??? "}, {32, 0, "DA E0", -1, "??? "},
      {32, 0, "DA E8", -1, "??? "}, {32, 0, "DA EA", -1, "??? "}, {32, 0, "DA FF", -1, "??? "},
      {32, 0, "DB E6", -1, "??? "}, {32, 0, "DB E7", -1, "??? "}, {32, 0, "DB F8", -1, "??? "},
      {32, 0, "DD F0", -1, "??? "}, {32, 0, "DD FF", -1, "??? "}, {32, 0, "DE D8", -1, "??? "},
      {32, 0, "DE DA", -1, "??? "}, {32, 0, "DE DF", -1, "??? "}, {32, 0, "DF E1", -1, "??? "},
      {32, 0, "DF E7", -1, "??? "}, {32, 0, "DF F8", -1, "??? "},
  });
  // A rejected memory form decodes no operand.
  Decoded d = Decode(32, "DD 68 10");
  EXPECT_EQ(d->Operand1.Kind, ARG_NONE);
  EXPECT_EQ(d->Operand2.Kind, ARG_NONE);
  EXPECT_STREQ(d->Instruction.MnemonicText, "??? ");
}

TEST(X87, OperandDescriptions) {
  Decoded regs = Decode(32, "D9 C1");
  // Stack registers carry the register bit of their index and report 80 bits.
  EXPECT_EQ(regs->Operand1.Kind, ARG_REGISTER + REGCLASS_X87 + REG_BIT0);
  EXPECT_EQ(regs->Operand2.Kind, ARG_REGISTER + REGCLASS_X87 + REG_BIT1);
  EXPECT_EQ(regs->Operand1.Size, 80u);
  EXPECT_EQ(regs->Operand2.Size, 80u);
  EXPECT_EQ(regs->Instruction.CategoryCode, SET_X87 + KIND_TRANSFER);

  // fld1 records its implicit operands without printing them: st(0) as destination and an 80-bit
  // absolute constant as source, both with empty text.
  Decoded constant = Decode(32, "D9 E8");
  EXPECT_EQ(constant->Operand1.Kind, kTop);
  EXPECT_STREQ(constant->Operand1.Text, "");
  EXPECT_EQ(constant->Operand2.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(constant->Operand2.Size, 80u);
  EXPECT_STREQ(constant->Operand2.Text, "");
  EXPECT_EQ(constant->Instruction.CategoryCode, SET_X87 + KIND_LOADCONST);

  Decoded top = Decode(32, "D9 FA");
  EXPECT_EQ(top->Operand1.Kind, kTop);
  EXPECT_EQ(top->Operand1.Size, 80u);
  EXPECT_EQ(top->Operand2.Kind, ARG_NONE);

  // Unlike fsqrt, "DF E0" records no implicit stack operand.
  Decoded none = Decode(32, "DF E0");
  EXPECT_EQ(none->Operand1.Kind, ARG_NONE);
  EXPECT_EQ(none->Operand2.Kind, ARG_NONE);

  // The tbyte load puts memory in Operand2 and st(0) in Operand1; the store below reverses them.
  // Both operands report 80 bits.
  Decoded load = Decode(32, "DB 28");
  EXPECT_EQ(load->Operand2.Kind, ARG_MEMORY);
  EXPECT_EQ(load->Operand2.Size, 80u);
  EXPECT_EQ(load->Operand1.Kind, kTop);
  EXPECT_EQ(load->Operand1.Size, 80u);

  Decoded store = Decode(32, "DB 38");
  EXPECT_EQ(store->Operand1.Kind, ARG_MEMORY);
  EXPECT_EQ(store->Operand1.Size, 80u);
  EXPECT_EQ(store->Operand2.Kind, kTop);

  // The source of fstsw m16 is the x87 class without a register bit, so it differs from kTop, and
  // it reports 16 bits like the memory.
  Decoded status = Decode(32, "DD 38");
  EXPECT_EQ(status->Operand1.Kind, ARG_MEMORY);
  EXPECT_EQ(status->Operand1.Size, 16u);
  EXPECT_EQ(status->Operand2.Kind, ARG_REGISTER + REGCLASS_X87);
  EXPECT_EQ(status->Operand2.Size, 16u);

  // frstor reports size 0 on its memory and 864 bits, or 108 bytes, on its st(0) operand; fsave
  // carries the 864 on its second operand.
  Decoded restore = Decode(32, "DD 20");
  EXPECT_EQ(restore->Operand2.Kind, ARG_MEMORY);
  EXPECT_EQ(restore->Operand2.Size, 0u);
  EXPECT_EQ(restore->Operand1.Kind, kTop);
  EXPECT_EQ(restore->Operand1.Size, 864u);
  Decoded save = Decode(32, "DD 30");
  EXPECT_EQ(save->Operand1.Kind, ARG_MEMORY);
  EXPECT_EQ(save->Operand2.Size, 864u);

  // No flag effects and no lock.
  Decoded locked = Decode(32, "F0 D8 00");
  // The lock prefix is accepted but marked PFX_IGNORED. Flags is compared bytewise with a
  // value-initialized FlagEffects, so every byte must be zero.
  EXPECT_EQ(locked->Prefixes.Lock, PFX_IGNORED);
  const FlagEffects none_set{};
  EXPECT_EQ(std::memcmp(&locked->Instruction.Flags, &none_set, sizeof none_set), 0);
}

TEST(X87, Categories) {
  struct Row {
    const char* hex;
    uint32_t kind;
  };
  // The expected category is each row's kind plus SET_X87, and streaming row.hex names the failing
  // row. The rows mix memory and register forms of each escape.
  const Row rows[] = {
      {"D8 00", KIND_ARITH},   {"D8 D1", KIND_COMPARE},  {"D9 00", KIND_TRANSFER},  {"D9 28", KIND_FPUCTL},
      {"D9 D0", KIND_FPUCTL},  {"D9 E0", KIND_ARITH},    {"D9 E4", KIND_COMPARE},   {"D9 EE", KIND_LOADCONST},
      {"D9 F0", KIND_LOGEXP},  {"D9 FE", KIND_TRIG},     {"DA C0", KIND_TRANSFER},  {"DA E9", KIND_COMPARE},
      {"DA 10", KIND_COMPARE}, {"DB C0", KIND_ARITH},    {"DB E0", KIND_LEGACYFPU}, {"DB E3", KIND_FPUCTL},
      {"DB E5", KIND_ARITH},   {"DB F0", KIND_COMPARE},  {"DC D0", KIND_COMPARE},   {"DD 20", KIND_FPUCTL},
      {"DD C0", KIND_FPUCTL},  {"DD C8", KIND_TRANSFER}, {"DE D9", KIND_COMPARE},   {"DF 20", KIND_TRANSFER},
      {"DF E0", KIND_FPUCTL},  {"DF F0", KIND_COMPARE},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Decode(32, row.hex)->Instruction.CategoryCode, SET_X87 + row.kind) << row.hex;
  }
}

// Comparisons only read their first operand; fxch writes both. The other pairs that bit 3 of the ModRM
// byte tells apart keep the reading second operand of their first member.
TEST(X87, AccessModes) {
  struct Row {
    const char* hex;
    uint32_t access1;
    uint32_t access2;
  };
  // Arithmetic and store memory forms write Operand1 and read Operand2. The ficom and ficomp
  // memory forms read both, as do the aliases fcom2 and fcomp5. fxch7 expects write then read,
  // unlike fxch.
  const Row rows[] = {
      {"D8 00", ACCESS_WRITE, ACCESS_READ},   // fadd m32
      {"D8 10", ACCESS_READ, ACCESS_READ},    // fcom m32
      {"DC 18", ACCESS_READ, ACCESS_READ},    // fcomp m64
      {"DA 10", ACCESS_READ, ACCESS_READ},    // ficom m32
      {"DE 18", ACCESS_READ, ACCESS_READ},    // ficomp m16
      {"D9 10", ACCESS_WRITE, ACCESS_READ},   // fst m32
      {"D8 D1", ACCESS_READ, ACCESS_READ},    // fcom st(0), st(1)
      {"DC D1", ACCESS_READ, ACCESS_READ},    // fcom2 st(1)
      {"DD E1", ACCESS_READ, ACCESS_READ},    // fucom st(1), st(0)
      {"DD E9", ACCESS_READ, ACCESS_READ},    // fucomp st(1)
      {"DE D1", ACCESS_READ, ACCESS_READ},    // fcomp5 st(1)
      {"DE D9", ACCESS_READ, ACCESS_READ},    // fcompp
      {"DA E9", ACCESS_READ, ACCESS_READ},    // fucompp
      {"DB E9", ACCESS_READ, ACCESS_READ},    // fucomi
      {"DB F1", ACCESS_READ, ACCESS_READ},    // fcomi
      {"DF E9", ACCESS_READ, ACCESS_READ},    // fucomip
      {"DF F1", ACCESS_READ, ACCESS_READ},    // fcomip
      {"D9 C9", ACCESS_WRITE, ACCESS_WRITE},  // fxch
      {"D9 C1", ACCESS_WRITE, ACCESS_READ},   // fld
      {"DA C9", ACCESS_WRITE, ACCESS_READ},   // fcmove
      {"DB C9", ACCESS_WRITE, ACCESS_READ},   // fcmovne
      {"DE C9", ACCESS_WRITE, ACCESS_READ},   // fmulp
      {"DE E9", ACCESS_WRITE, ACCESS_READ},   // fsubp
      {"DD D9", ACCESS_WRITE, ACCESS_READ},   // fstp st(1)
      {"DF C9", ACCESS_WRITE, ACCESS_READ},   // fxch7
  };
  for (const Row& row : rows) {
    Decoded d = Decode(32, row.hex);
    EXPECT_EQ(d->Operand1.Access, row.access1) << row.hex;
    EXPECT_EQ(d->Operand2.Access, row.access2) << row.hex;
  }
}

// The fifth Decode argument caps the bytes the decoder may read. "D9 40" (mod 01) waits for a
// disp8, "DB 2C" (rm 100) waits for a SIB, and in 16-bit mode "DF 2E" (mod 00, rm 110) waits for a
// disp16. "DD 68" gives -1 from two bytes because ModRM 68 selects DD /5, which is rejected before
// its disp8 is needed.
TEST(X87, BufferLimit) {
  struct Row {
    uint32_t mode;
    const char* hex;
    uint32_t limit;
    int32_t result;
  };
  const Row rows[] = {
      {32, "D8", 1, 0},  // ModRM missing
      {32, "DD", 1, 0},
      {32, "D9 40", 2, 0},           // disp8 missing
      {32, "DD 80 00 01 00", 5, 0},  // disp32 short by one
      {32, "DD 80 00 01 00 00", 6, 6},
      {32, "DB 2C", 2, 0},           // SIB missing
      {16, "DF 2E 34", 3, 0},        // disp16 short by one
      {64, "DD 05 00 00 00", 5, 0},  // RIP-relative disp32 short by one
      {32, "D9 C1", 2, 2},
      {32, "D9 D1", 2, -1},  // complete and undefined
      {32, "DD 68", 2, -1},  // undefined before its displacement is needed
  };
  for (const Row& row : rows) {
    Decoded d = Decode(row.mode, row.hex, 0, 0, row.limit);
    EXPECT_EQ(d.result, row.result) << row.hex;
    if (row.result == 0) {
      EXPECT_STREQ(d->Text, "") << row.hex;
    }
  }
}

// Every ModRM byte of every escape, in every mode: the decode needs exactly its own length.
TEST(X87, LengthMatchesLimitForEveryModRm) {
  // Each pattern is the escape, the ModRM, then 85 and five more bytes. SIB 85 has base 101, which
  // with mod 00 adds a disp32, so the longest form is escape, ModRM, SIB and four displacement
  // bytes: seven of the eight given.
  char hex[64];
  for (uint32_t mode : {16u, 32u, 64u}) {
    for (int escape = 0xD8; escape <= 0xDF; ++escape) {
      for (int modrm = 0; modrm < 256; ++modrm) {
        std::snprintf(hex, sizeof hex, "%02X %02X 85 11 22 33 44 55", escape, modrm);
        Decoded full = Decode(mode, hex, 0, 0x1000);
        // With all eight bytes the input can never run short, so a non-positive result must be -1.
        if (full.result <= 0) {
          EXPECT_EQ(full.result, -1) << hex;
          continue;
        }
        const uint32_t length = static_cast<uint32_t>(full.result);
        EXPECT_TRUE(modrm < 0xC0 || length == 2) << hex;
        // Each byte takes two digits and a space, less the final space: a three-byte form keeps 8
        // characters, "D9 40 85".
        std::string exact(hex, length * 3 - 1);
        // The same 0x1000 is passed to every decode so RIP-relative texts agree. With exactly its
        // length the result and text must match the full decode; with one byte fewer the decode
        // must give 0 and empty text.
        Decoded fits = Decode(mode, exact.c_str(), 0, 0x1000, length);
        EXPECT_EQ(fits.result, full.result) << mode << ": " << hex;
        EXPECT_STREQ(fits->Text, full->Text) << mode << ": " << hex;
        Decoded shorter = Decode(mode, exact.c_str(), 0, 0x1000, length - 1);
        EXPECT_EQ(shorter.result, 0) << mode << ": " << hex;
        EXPECT_STREQ(shorter->Text, "") << mode << ": " << hex;
      }
    }
  }
}

}  // namespace
