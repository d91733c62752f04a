// The one-byte group opcodes 80-83, 8F, C0/C1, C6/C7, D0-D3, F6/F7, FE/FF.
#include <cstdio>
#include <string>

#include "harness.h"

using namespace x86dec_test;

namespace {

// Option bits that select AT&T syntax.
constexpr uint64_t kAtt = SYNTAX_ATT;

// A FlagEffects value in the letters of the flag table: OF SF ZF AF PF CF TF IF DF NT RF.
std::string FlagLetters(const FlagEffects& f) {
  // This order fixes the column meaning of every flag string in CategoriesAndFlagRows, so the two
  // must change together.
  const uint8_t codes[11] = {f.OF, f.SF, f.ZF, f.AF, f.PF, f.CF, f.TF, f.IF, f.DF, f.NT, f.RF};
  std::string out;
  for (uint8_t c : codes) {
    switch (c) {
      case FX_TESTED:
        out += 'T';
        break;
      case FX_MODIFIED:
        out += 'M';
        break;
      case FX_RESET:
        out += 'R';
        break;
      case FX_SET:
        out += 'S';
        break;
      case FX_UNDEFINED:
        out += 'U';
        break;
      case FX_RESTORED:
        out += 'P';
        break;
      case 0:
        out += '-';
        break;
      default:
        out += '?';
        break;
    }
  }
  return out;
}

// The ModRM reg field picks the member. Opcode 83 sign-extends its imm8 to the operand size: F0
// prints as FFFFFFF0h in 32-bit code, FFF0h in 16-bit code and sixteen hex digits under REX.W.
// Under REX.W, 81's imm32 80000000 likewise becomes FFFFFFFF80000000h.
TEST(Groups, ImmediateArithmetic) {
  CheckVectors({
      {32, 0, "80 C0 F0", 3, "add al, F0h"},
      {32, 0, "80 08 01", 3, "or byte ptr [eax], 01h"},
      {32, 0, "81 D0 78 56 34 12", 6, "adc eax, 12345678h"},
      {32, 0, "66 81 D8 34 12", 5, "sbb ax, 1234h"},
      {32, 0, "83 E0 F0", 3, "and eax, FFFFFFF0h"},
      {32, 0, "83 68 04 10", 4, "sub dword ptr [eax+04h], 10h"},
      {32, 0, "83 F1 00", 3, "xor ecx, 00000000h"},
      {32, 0, "81 3C 24 00 01 00 00", 7, "cmp dword ptr [esp], 00000100h"},
      {16, 0, "83 C0 F0", 3, "add ax, FFF0h"},
      {16, 0, "81 06 34 12 78 56", 6, "add word ptr [1234h], 5678h"},
      {64, 0, "48 83 C0 F0", 4, "add rax, FFFFFFFFFFFFFFF0h"},
      {64, 0, "48 81 38 00 00 00 80", 7, "cmp qword ptr [rax], FFFFFFFF80000000h"},
      {64, 0, "41 80 F0 01", 4, "xor r8L, 01h"},
      // REX.R plays no part in choosing the member.
      {64, 0, "44 80 C0 01", 4, "add al, 01h"},
      // 82 is the 80 alias outside 64-bit mode.
      {32, 0, "82 F0 7F", 3, "xor al, 7Fh"},
      {16, 0, "82 38 01", 3, "cmp byte ptr [bx+si], 01h"},
      {64, 0, "82 C0 01", -1, "??? "},
      // Lock is taken by every member but cmp, and shown only before a memory destination.
      {32, 0, "F0 80 00 01", 4, "lock add byte ptr [eax], 01h"},
      {32, 0, "F0 83 08 01", 4, "lock or dword ptr [eax], 01h"},
      {32, 0, "F0 80 38 01", 4, "cmp byte ptr [eax], 01h"},
      {32, 0, "F0 80 C0 01", 4, "add al, 01h"},
      {32, kAtt, "83 28 10", 3, "subl $10h, (%eax)"},
  });
}

// The immediate counts in the length of a RIP-relative target.
TEST(Groups, RipRelativeWithImmediate) {
  // The target is the address after the whole instruction plus the displacement, so the trailing
  // immediate counts. With base 0x1000, the 7-byte add with displacement 0 targets 1007h; the
  // 6-byte jmp with displacement -10h targets 1006h - 10h = FF6h.
  CheckVectors(
      {
          {64, 0, "80 05 00 00 00 00 01", 7, "add byte ptr [0000000000001007h], 01h"},
          {64, 0, "81 3D 00 00 00 00 01 00 00 00", 10, "cmp dword ptr [000000000000100Ah], 00000001h"},
          {64, 0, "66 C7 05 00 00 00 00 34 12", 9, "mov word ptr [0000000000001009h], 1234h"},
          {64, 0, "D1 25 00 00 00 00", 6, "shl dword ptr [0000000000001006h], 1 "},
          {64, 0, "FF 25 F0 FF FF FF", 6, "jmp qword ptr [0000000000000FF6h]"},
      },
      0x1000);
}

// C0 and C1 print their imm8 at the operand width, sign-extended: FF on eax prints as FFFFFFFFh
// and 02 on ax as 0002h. D0 and D1 show the literal count "1 ", and D2 and D3 name cl.
TEST(Groups, ShiftsAndRotates) {
  CheckVectors({
      {32, 0, "C0 E0 04", 3, "shl al, 04h"},
      {32, 0, "C0 08 01", 3, "ror byte ptr [eax], 01h"},
      {32, 0, "C1 E8 04", 3, "shr eax, 04h"},
      {32, 0, "C1 F8 FF", 3, "sar eax, FFFFFFFFh"},
      {16, 0, "C1 D0 02", 3, "rcl ax, 0002h"},
      {64, 0, "48 C1 C0 00", 4, "rol rax, 0000000000000000h"},
      {32, 0, "D0 E0", 2, "shl al, 1 "},
      {32, 0, "D0 C0", 2, "rol al, 1 "},
      {32, 0, "D1 20", 2, "shl dword ptr [eax], 1 "},
      {32, 0, "D1 D8", 2, "rcr eax, 1 "},
      {32, 0, "66 D1 E8", 3, "shr ax, 1 "},
      {16, 0, "D1 E0", 2, "shl ax, 1 "},
      {32, 0, "D2 E0", 2, "shl al, cl"},
      {32, 0, "D2 38", 2, "sar byte ptr [eax], cl"},
      {32, 0, "D3 C8", 2, "ror eax, cl"},
      {64, 0, "49 D3 E0", 3, "shl r8, cl"},
      {64, 0, "D3 60 10", 3, "shl dword ptr [rax+10h], cl"},
      // reg 6 is sal.
      {32, 0, "D0 F0", 2, "sal al, 1 "},
      {32, 0, "D2 F0", 2, "sal al, cl"},
      {32, 0, "C1 F0 03", 3, "sal eax, 03h"},
      // No member takes a lock prefix.
      {32, 0, "F0 D1 20", 3, "shl dword ptr [eax], 1 "},
      {32, kAtt, "D3 E0", 2, "shll %cl, %eax"},
      {32, kAtt, "D1 E0", 2, "shll $1 , %eax"},
      {32, kAtt, "C0 20 04", 3, "shlb $04h, (%eax)"},
  });
}

// In F6 and F7, reg 0 and reg 1 both decode as test with an immediate. not and neg take a lock
// only with a memory operand. The multiply and divide members list just the explicit operand,
// because the accumulator operand has no text.
TEST(Groups, UnaryArithmetic) {
  CheckVectors({
      {32, 0, "F6 C0 12", 3, "test al, 12h"},
      {32, 0, "F6 C8 12", 3, "test al, 12h"},
      {32, 0, "F7 00 78 56 34 12", 6, "test dword ptr [eax], 12345678h"},
      {32, 0, "F7 C9 78 56 34 12", 6, "test ecx, 12345678h"},
      {16, 0, "F7 C0 34 12", 4, "test ax, 1234h"},
      {64, 0, "48 F7 C0 FF FF FF FF", 7, "test rax, FFFFFFFFFFFFFFFFh"},
      {32, 0, "F6 D0", 2, "not al"},
      {32, 0, "F7 18", 2, "neg dword ptr [eax]"},
      {32, 0, "F0 F6 10", 3, "lock not byte ptr [eax]"},
      {32, 0, "F0 F7 18", 3, "lock neg dword ptr [eax]"},
      {32, 0, "F0 F7 D8", 3, "neg eax"},
      {32, 0, "F0 F6 00 01", 4, "test byte ptr [eax], 01h"},
      // Multiply and divide show the r/m operand alone.
      {32, 0, "F6 E1", 2, "mul cl"},
      {32, 0, "F6 28", 2, "imul byte ptr [eax]"},
      {32, 0, "F7 F1", 2, "div ecx"},
      {32, 0, "66 F7 F9", 3, "idiv cx"},
      {32, 0, "F7 20", 2, "mul dword ptr [eax]"},
      {32, 0, "F7 6C 24 08", 4, "imul dword ptr [esp+08h]"},
      {16, 0, "F7 37", 2, "div word ptr [bx]"},
      {64, 0, "48 F7 E3", 3, "mul rbx"},
      {64, 0, "49 F7 38", 3, "idiv qword ptr [r8]"},
      {64, 0, "40 F6 E6", 3, "mul sil"},
      {32, 0, "F6 E4", 2, "mul ah"},
      {32, 0, "F0 F7 20", 3, "mul dword ptr [eax]"},
      {32, kAtt, "F7 E1", 2, "mull %ecx"},
      {32, kAtt, "F6 30", 2, "divb (%eax)"},
  });
}

// In 64-bit code a 66 prefix leaves call, jmp and push at 64 bits. The far forms always show an
// fword, in 16-bit code and under REX.W alike.
TEST(Groups, IncDecCallJmpPush) {
  CheckVectors({
      {32, 0, "FE C0", 2, "inc al"},
      {32, 0, "FE 08", 2, "dec byte ptr [eax]"},
      {32, 0, "F0 FE 00", 3, "lock inc byte ptr [eax]"},
      {32, 0, "FF C0", 2, "inc eax"},
      {16, 0, "FF 0F", 2, "dec word ptr [bx]"},
      {64, 0, "48 FF C8", 3, "dec rax"},
      {32, 0, "F0 FF 08", 3, "lock dec dword ptr [eax]"},
      {32, 0, "FF D0", 2, "call eax"},
      {32, 0, "FF 10", 2, "call dword ptr [eax]"},
      {32, 0, "66 FF 10", 3, "call word ptr [eax]"},
      {16, 0, "FF 17", 2, "call word ptr [bx]"},
      {64, 0, "FF D0", 2, "call rax"},
      {64, 0, "66 FF 10", 3, "call qword ptr [rax]"},
      {64, 0, "41 FF 14 24", 4, "call qword ptr [r12]"},
      {32, 0, "FF 18", 2, "call far fword ptr [eax]"},
      {16, 0, "FF 1F", 2, "call far fword ptr [bx]"},
      {64, 0, "48 FF 18", 3, "call far fword ptr [rax]"},
      {32, 0, "FF E0", 2, "jmp eax"},
      {32, 0, "FF 24 85 00 10 00 00", 7, "jmp dword ptr [00001000h+eax*4]"},
      {64, 0, "66 FF E0", 3, "jmp rax"},
      {32, 0, "FF 28", 2, "jmp far fword ptr [eax]"},
      {16, 0, "FF 2E 34 12", 4, "jmp far fword ptr [1234h]"},
      {32, 0, "FF 30", 2, "push dword ptr [eax]"},
      {32, 0, "FF F0", 2, "push eax"},
      {16, 0, "FF 36 34 12", 4, "push word ptr [1234h]"},
      {64, 0, "FF 30", 2, "push qword ptr [rax]"},
      {64, 0, "66 FF 30", 3, "push qword ptr [rax]"},
      // A register operand of the far forms is decoded like any other.
      {32, 0, "FF D8", 2, "call far eax"},
      // Only inc and dec take a lock prefix.
      {32, 0, "F0 FF 10", 3, "call dword ptr [eax]"},
      {32, 0, "F0 FF 30", 3, "push dword ptr [eax]"},
      {32, kAtt, "FF 18", 2, "lcall *(%eax)"},
      {32, kAtt, "FF 28", 2, "ljmp *(%eax)"},
      {32, kAtt, "FF D0", 2, "calll *%eax"},
      {32, kAtt, "FF 20", 2, "jmpl *(%eax)"},
      {32, kAtt, "FF 30", 2, "pushl (%eax)"},
  });
}

// Only reg 0 is defined for 8F, C6 and C7; UndefinedMembers rejects the rest. A lock on mov is not
// printed.
TEST(Groups, PopAndMovImmediate) {
  CheckVectors({
      {32, 0, "8F 00", 2, "pop dword ptr [eax]"},
      {32, 0, "8F C0", 2, "pop eax"},
      {32, 0, "66 8F 00", 3, "pop word ptr [eax]"},
      {16, 0, "8F 06 34 12", 4, "pop word ptr [1234h]"},
      {64, 0, "8F C0", 2, "pop rax"},
      {64, 0, "66 8F 00", 3, "pop qword ptr [rax]"},
      {64, 0, "41 8F 00", 3, "pop qword ptr [r8]"},
      {32, 0, "C6 00 12", 3, "mov byte ptr [eax], 12h"},
      {32, 0, "C6 C4 12", 3, "mov ah, 12h"},
      {32, 0, "C7 C0 78 56 34 12", 6, "mov eax, 12345678h"},
      {32, 0, "C7 44 24 04 01 00 00 00", 8, "mov dword ptr [esp+04h], 00000001h"},
      {16, 0, "C7 06 34 12 78 56", 6, "mov word ptr [1234h], 5678h"},
      {64, 0, "48 C7 C0 F0 FF FF FF", 7, "mov rax, FFFFFFFFFFFFFFF0h"},
      {32, 0, "F0 C6 00 12", 4, "mov byte ptr [eax], 12h"},
      {32, kAtt, "C7 00 01 00 00 00", 6, "movl $00000001h, (%eax)"},
  });
}

// These reject at the group member: FE beyond reg 1, FF reg 7, 8F and C6/C7 beyond reg 0, and 82
// in 64-bit code.
TEST(Groups, UndefinedMembers) {
  CheckVectors({
      {32, 0, "FE D0", -1, "??? "},
      {32, 0, "FE 38", -1, "??? "},
      {32, 0, "FF 38", -1, "??? "},
      {64, 0, "FF F8", -1, "??? "},
      {32, 0, "8F 08", -1, "??? "},
      {32, 0, "8F F8", -1, "??? "},
      {32, 0, "C6 08 00", -1, "??? "},
      {32, 0, "C6 F8 00", -1, "??? "},
      {32, 0, "C7 C8 00 00 00 00", -1, "??? "},
      {16, 0, "C7 38 00 00", -1, "??? "},
      {64, 0, "82 00 01", -1, "??? "},
  });
  // 8F keeps its category when it rejects; the others reject before anything is set.
  EXPECT_EQ(Decode(32, "8F 08")->Instruction.CategoryCode, SET_GENERAL + KIND_TRANSFER);
  EXPECT_EQ(Decode(32, "C7 08")->Instruction.CategoryCode, 0u);
  EXPECT_STREQ(Decode(32, "FF 38")->Instruction.MnemonicText, "??? ");
}

// Each member's category and flag row, as letters OF SF ZF AF PF CF TF IF DF NT RF.
TEST(Groups, CategoriesAndFlagRows) {
  struct Row {
    uint32_t mode;
    const char* hex;
    uint32_t category;
    const char* flags;
  };
  const Row rows[] = {
      {32, "80 C0 01", SET_GENERAL + KIND_ARITH, "MMMMMM-----"},           // add
      {32, "80 C8 01", SET_GENERAL + KIND_LOGIC, "RMMUMR-----"},           // or
      {32, "83 D0 01", SET_GENERAL + KIND_ARITH, "MMMMMM-----"},           // adc
      {32, "83 D8 01", SET_GENERAL + KIND_ARITH, "MMMMMM-----"},           // sbb
      {32, "81 E0 01 00 00 00", SET_GENERAL + KIND_LOGIC, "RMMUMR-----"},  // and
      {32, "83 E8 01", SET_GENERAL + KIND_ARITH, "MMMMMM-----"},           // sub
      {32, "83 F0 01", SET_GENERAL + KIND_LOGIC, "RMMUMR-----"},           // xor
      {32, "83 F8 01", SET_GENERAL + KIND_ARITH, "MMMMMM-----"},           // cmp
      {32, "D0 C0", SET_GENERAL + KIND_SHIFT, "M----M-----"},              // rol by 1
      {32, "C0 C8 02", SET_GENERAL + KIND_SHIFT, "U----M-----"},           // ror by imm8
      {32, "D1 D0", SET_GENERAL + KIND_SHIFT, "M----M-----"},              // rcl by 1
      {32, "D3 D8", SET_GENERAL + KIND_SHIFT, "U----M-----"},              // rcr by cl
      {32, "D1 E0", SET_GENERAL + KIND_SHIFT, "MMM-MM-----"},              // shl by 1
      {32, "D2 E8", SET_GENERAL + KIND_SHIFT, "-MM-MM-----"},              // shr by cl
      {32, "D0 F0", SET_GENERAL + KIND_SHIFT, "MMM-MM-----"},              // sal by 1: the row of shl
      {32, "D2 F0", SET_GENERAL + KIND_SHIFT, "-MM-MM-----"},              // sal by cl
      {32, "C1 F8 02", SET_GENERAL + KIND_SHIFT, "-MM-MM-----"},           // sar by imm8
      {32, "F6 C0 01", SET_GENERAL + KIND_BITBYTE, "RMMUMR-----"},         // test
      {32, "F7 D0", SET_GENERAL + KIND_LOGIC, "-----------"},              // not
      {32, "F7 D8", SET_GENERAL + KIND_ARITH, "MMMMMM-----"},              // neg
      {32, "F6 E0", SET_GENERAL + KIND_ARITH, "MUUUUM-----"},              // mul
      {32, "F7 E8", SET_GENERAL + KIND_ARITH, "MUUUUM-----"},              // imul
      {32, "F7 F0", SET_GENERAL + KIND_ARITH, "UUUUUU-----"},              // div
      {32, "F6 F8", SET_GENERAL + KIND_ARITH, "UUUUUU-----"},              // idiv
      {32, "FE C0", SET_GENERAL + KIND_ARITH, "MMMMM------"},              // inc
      {32, "FF C8", SET_GENERAL + KIND_ARITH, "MMMMM------"},              // dec
      {32, "FF D0", SET_GENERAL + KIND_CONTROL, "-----------"},            // call
      {32, "FF 28", SET_GENERAL + KIND_CONTROL, "-----------"},            // jmp far
      {32, "FF F0", SET_GENERAL + KIND_TRANSFER, "-----------"},           // push
      {32, "8F C0", SET_GENERAL + KIND_TRANSFER, "-----------"},           // pop
      {32, "C6 C0 01", SET_GENERAL + KIND_TRANSFER, "-----------"},        // mov
  };
  // Each row must decode before its category and flags mean anything.
  for (const Row& row : rows) {
    Decoded d = Decode(row.mode, row.hex);
    EXPECT_GT(d.result, 0) << row.hex;
    EXPECT_EQ(d->Instruction.CategoryCode, row.category) << row.hex;
    EXPECT_EQ(FlagLetters(d->Instruction.Flags), row.flags) << row.hex;
  }
}

// cmp with a lock is recorded as ignored and its destination is only read. add with a lock is
// recorded as used and its destination as written, with the immediate in ImmediateValue.
TEST(Groups, LockStatesAndAccess) {
  Decoded cmp = Decode(32, "F0 80 38 01");
  EXPECT_EQ(cmp->Prefixes.Lock, PFX_IGNORED);
  EXPECT_EQ(cmp->Operand1.Access, ACCESS_READ);
  Decoded add = Decode(32, "F0 80 00 01");
  EXPECT_EQ(add->Prefixes.Lock, PFX_USED);
  EXPECT_EQ(add->Operand1.Access, ACCESS_WRITE);
  EXPECT_EQ(add->Operand2.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(add->Instruction.ImmediateValue, 1u);
  EXPECT_EQ(Decode(32, "F0 F6 18")->Prefixes.Lock, PFX_USED);     // neg takes the lock, as not does
  EXPECT_EQ(Decode(32, "F0 F6 10")->Prefixes.Lock, PFX_USED);     // not
  EXPECT_EQ(Decode(32, "F0 FF 00")->Prefixes.Lock, PFX_USED);     // inc
  EXPECT_EQ(Decode(32, "F0 D0 20")->Prefixes.Lock, PFX_IGNORED);  // shl
  EXPECT_EQ(Decode(32, "F0 F7 20")->Prefixes.Lock, PFX_IGNORED);  // mul
  // test reads its destination without writing it, at the full 32-bit size.
  Decoded test = Decode(32, "F7 00 01 00 00 00");
  EXPECT_EQ(test->Operand1.Access, ACCESS_READ);
  EXPECT_EQ(test->Operand1.Size, 32u);
}

// The by-1 forms report ImmediateValue 1 as an 8-bit constant printed "1 ". The cl forms use
// general register REG_BIT1 at 8 bits and leave ImmediateValue at 0. REX.W widens a memory
// destination to 64 bits.
TEST(Groups, ShiftCounts) {
  Decoded one = Decode(32, "D0 E0");
  EXPECT_EQ(one->Instruction.ImmediateValue, 1u);
  EXPECT_STREQ(one->Operand2.Text, "1 ");
  EXPECT_EQ(one->Operand2.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(one->Operand2.Size, 8u);
  EXPECT_EQ(one->Operand1.Size, 8u);
  Decoded cl = Decode(32, "D2 E0");
  EXPECT_EQ(cl->Instruction.ImmediateValue, 0u);
  EXPECT_EQ(cl->Operand2.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT1);
  EXPECT_EQ(cl->Operand2.Size, 8u);
  Decoded word = Decode(64, "48 D1 20");
  EXPECT_EQ(word->Operand1.Kind, ARG_MEMORY);
  EXPECT_EQ(word->Operand1.Size, 64u);
  Decoded imm = Decode(32, "C1 E0 FF");
  EXPECT_EQ(imm->Instruction.ImmediateValue, 0xFFu);
  EXPECT_EQ(imm->Operand2.Size, 8u);
}

// The rows pin down, for each width, which register bits go into operand 1 and which into
// ImplicitRegs. Operand 1 has no text, and operand 2 carries the explicit source at the same width
// as operand 1.
TEST(Groups, MultiplyDivideAccumulator) {
  struct Row {
    uint32_t mode;
    const char* hex;
    uint32_t accumulatorKind;
    uint32_t accumulatorSize;
    uint32_t implicitRegs;
    uint32_t sourceSize;
  };
  constexpr uint32_t kGeneral = ARG_REGISTER + REGCLASS_GENERAL;
  const Row rows[] = {
      {32, "F6 20", kGeneral + REG_BIT0 + REG_BIT2, 8, kGeneral + REG_BIT0, 8},                  // mul
      {32, "F6 28", kGeneral + REG_BIT0 + REG_BIT2, 8, kGeneral + REG_BIT0, 8},                  // imul
      {32, "F6 30", kGeneral + REG_BIT0 + REG_BIT2, 8, kGeneral + REG_BIT0, 8},                  // div
      {32, "F6 F9", kGeneral + REG_BIT0 + REG_BIT2, 8, kGeneral + REG_BIT0, 8},                  // idiv
      {32, "F7 20", kGeneral + REG_BIT0, 32, kGeneral + REG_BIT0 + REG_BIT2, 32},                // mul
      {32, "66 F7 E1", kGeneral + REG_BIT0, 16, kGeneral + REG_BIT0 + REG_BIT2, 16},             // mul
      {16, "F7 2F", kGeneral + REG_BIT0, 16, kGeneral + REG_BIT0 + REG_BIT2, 16},                // imul
      {64, "48 F7 30", kGeneral + REG_BIT0 + REG_BIT2, 64, kGeneral + REG_BIT0 + REG_BIT2, 64},  // div
      {32, "F7 F9", kGeneral + REG_BIT0 + REG_BIT2, 32, kGeneral + REG_BIT0 + REG_BIT2, 32},     // idiv
  };
  for (const Row& row : rows) {
    Decoded d = Decode(row.mode, row.hex);
    EXPECT_GT(d.result, 0) << row.hex;
    EXPECT_STREQ(d->Operand1.Text, "") << row.hex;
    EXPECT_EQ(d->Operand1.Kind, row.accumulatorKind) << row.hex;
    EXPECT_EQ(d->Operand1.Size, row.accumulatorSize) << row.hex;
    EXPECT_EQ(d->Instruction.ImplicitRegs, row.implicitRegs) << row.hex;
    EXPECT_EQ(d->Operand2.Size, row.sourceSize) << row.hex;
  }
}

// call, jmp, push and pop through the FF and 8F groups. Stack-using forms name register REG_BIT4
// in ImplicitRegs; jmp names none.
TEST(Groups, IndirectTransfersAndStack) {
  Decoded call = Decode(64, "66 FF 10");
  EXPECT_EQ(call->Instruction.BranchKind, BRANCH_CALL);
  EXPECT_EQ(call->Instruction.ImplicitRegs, REGCLASS_GENERAL + REG_BIT4);
  EXPECT_EQ(call->Operand1.Size, 64u);
  EXPECT_EQ(call->Operand1.Access, ACCESS_READ);
  Decoded jmp = Decode(32, "FF E0");
  EXPECT_EQ(jmp->Instruction.BranchKind, BRANCH_JMP);
  EXPECT_EQ(jmp->Instruction.ImplicitRegs, 0u);
  EXPECT_EQ(jmp->Operand1.Access, ACCESS_READ);
  // The far forms are 48 bits in every mode, with or without 66.
  for (uint32_t mode : {16u, 32u, 64u}) {
    Decoded far = Decode(mode, "FF 1F");
    EXPECT_EQ(far->Operand1.Size, 48u) << mode;
    EXPECT_EQ(far->Instruction.BranchKind, BRANCH_CALL) << mode;
    EXPECT_EQ(Decode(mode, "66 FF 2F")->Operand1.Size, 48u) << mode;
  }
  // push records its stack slot as a written memory operand based on REG_BIT4. In 64-bit code 66
  // keeps it at 64 bits, while in 32-bit code it gives 16.
  Decoded push = Decode(64, "66 FF 30");
  EXPECT_EQ(push->Operand1.Kind, ARG_MEMORY);
  EXPECT_EQ(push->Operand1.Size, 64u);
  EXPECT_EQ(push->Operand1.Memory.Base, REG_BIT4);
  EXPECT_EQ(push->Operand1.Access, ACCESS_WRITE);
  EXPECT_EQ(push->Operand2.Size, 64u);
  EXPECT_EQ(push->Instruction.ImplicitRegs, REGCLASS_GENERAL + REG_BIT4);
  EXPECT_EQ(Decode(32, "66 FF 30")->Operand1.Size, 16u);
  // pop reads its stack slot as operand 2, at the 16-bit width of 16-bit code; in 64-bit code 66
  // still gives 64.
  Decoded pop = Decode(16, "8F 07");
  EXPECT_EQ(pop->Operand1.Size, 16u);
  EXPECT_EQ(pop->Operand2.Kind, ARG_MEMORY);
  EXPECT_EQ(pop->Operand2.Size, 16u);
  EXPECT_EQ(pop->Operand2.Memory.Base, REG_BIT4);
  EXPECT_EQ(pop->Instruction.ImplicitRegs, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT4);
  EXPECT_EQ(Decode(64, "66 8F C0")->Operand2.Size, 64u);
}

// Every byte the instruction needs must lie within the limit; a short buffer gives 0 and no text.
TEST(Groups, BufferLimit) {
  struct Row {
    uint32_t mode;
    const char* hex;
    uint32_t limit;
    int32_t result;
  };
  const Row rows[] = {
      {32, "80", 1, 0},  // ModRM missing
      {32, "FF", 1, 0},  // also where every member might be undefined
      {32, "FE", 1, 0},
      {32, "8F", 1, 0},
      {32, "C6", 1, 0},
      {32, "D0", 1, 0},
      {32, "F6", 1, 0},
      {32, "80 00", 2, 0},  // imm8 missing
      {32, "80 00 01", 3, 3},
      {32, "81 00 01 02 03", 5, 0},  // imm32 short by one
      {32, "81 00 01 02 03 04", 6, 6},
      {16, "81 00 01", 3, 0},  // imm16 short by one
      {32, "83 40", 2, 0},     // disp8 missing
      {32, "83 40 10", 3, 0},  // imm8 missing after the disp8
      {32, "C1 E0", 2, 0},
      {32, "D1 80 00 00 00", 5, 0},  // disp32 short by one
      {32, "D1 80 00 00 00 00", 6, 6},
      {32, "D3 04", 2, 0},           // SIB missing
      {32, "F6 C0", 2, 0},           // test imm8 missing
      {32, "F7 C0 00 00 00", 5, 0},  // test imm32 short by one
      {32, "F7 60", 2, 0},           // mul disp8 missing
      {32, "FF 15 00 00 00", 5, 0},  // call [disp32] short by one
      {32, "FF 15 00 00 00 00", 6, 6},
      {64, "FF 34 25 00 00 00", 6, 0},  // push [disp32] after a SIB short by one
      {16, "8F 06 00", 3, 0},           // pop [disp16] short by one
      {32, "C7 00 00 00 00", 5, 0},     // mov imm32 short by one
      {32, "FE 10", 2, -1},             // complete and undefined
      {64, "82", 1, -1},                // undefined in 64-bit mode whatever follows
  };
  for (const Row& row : rows) {
    Decoded d = Decode(row.mode, row.hex, 0, 0, row.limit);
    EXPECT_EQ(d.result, row.result) << row.hex;
    if (row.result == 0) {
      EXPECT_STREQ(d->Text, "") << row.hex;
    }
  }
}

// Every ModRM byte of every group opcode, in every mode: the decode needs exactly its own length. With
// the limit at that length it decodes the same; one byte less gives 0 and leaves the text alone.
TEST(Groups, LengthMatchesLimitForEveryModRm) {
  // 17 opcodes times 256 ModRM values times 3 modes gives 13056 full decodes, each checked again
  // at its exact length and at one byte less.
  const uint8_t opcodes[] = {0x80, 0x81, 0x82, 0x83, 0x8F, 0xC0, 0xC1, 0xC6, 0xC7,
                             0xD0, 0xD1, 0xD2, 0xD3, 0xF6, 0xF7, 0xFE, 0xFF};
  char hex[64];
  for (uint32_t mode : {16u, 32u, 64u}) {
    for (uint8_t opcode : opcodes) {
      for (int modrm = 0; modrm < 256; ++modrm) {
        // Nine bytes follow the ModRM, enough for the longest tail a group form can have: a SIB, a
        // 4-byte displacement and a 4-byte immediate.
        std::snprintf(hex, sizeof hex, "%02X %02X 85 11 22 33 44 55 66 77 88", opcode, modrm);
        Decoded full = Decode(mode, hex, 0, 0x1000);
        // With the buffer always long enough, a failure must be -1, undefined, and never 0.
        if (full.result <= 0) {
          EXPECT_EQ(full.result, -1) << hex;
          continue;
        }
        const uint32_t length = static_cast<uint32_t>(full.result);
        // Each byte is written as three characters and the last one drops its blank, so length n
        // takes 3n-1 characters: length 3 gives "80 C0 F0", 8 characters.
        std::string exact(hex, length * 3 - 1);
        Decoded fits = Decode(mode, exact.c_str(), 0, 0x1000, length);
        EXPECT_EQ(fits.result, full.result) << mode << ": " << hex;
        EXPECT_STREQ(fits->Text, full->Text) << mode << ": " << hex;
        // Every group form has a ModRM, so its length is at least 2 and length-1 is a positive
        // limit that always cuts the last byte.
        Decoded shorter = Decode(mode, exact.c_str(), 0, 0x1000, length - 1);
        EXPECT_EQ(shorter.result, 0) << mode << ": " << hex;
        EXPECT_STREQ(shorter->Text, "") << mode << ": " << hex;
      }
    }
  }
}

}  // namespace
