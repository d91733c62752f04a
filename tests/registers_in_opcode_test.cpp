// push/pop of a register, xchg/nop/pause and mov of an immediate into a register.
#include "guarded_decode.h"

using namespace x86dec_test;

namespace {

// Selects AT&T text, with size suffixes such as pushl and reversed operands.
constexpr uint64_t kAtt = SYNTAX_ATT;
// Numbers are written with a leading 0x instead of a trailing h.
constexpr uint64_t k0x = NUMBER_PREFIX_0X;
// Base kind for general registers; adding REG_BITn names register n, with the REX extension
// counted, so r9 is REG_BIT9.
constexpr uint32_t kGeneral = ARG_REGISTER + REGCLASS_GENERAL;

TEST(RegisterInOpcode, Texts) {
  // In 64-bit mode a 66 does not narrow push (66 51 is still push rcx), and REX.W overrides 66 for
  // B8 (66 48 B8 takes 8 immediate bytes). On 90, REX.W alone stays nop, but REX.B makes xchg rax,
  // r8. Any REX prefix turns B4 into spl instead of ah.
  CheckVectors({
      // push / pop: the operand size outside 64-bit mode, always 64 bits in it; REX.B only in 64-bit mode.
      {32, 0, "51", 1, "push ecx"},
      {32, 0, "66 51", 2, "push cx"},
      {16, 0, "51", 1, "push cx"},
      {16, 0, "66 57", 2, "push edi"},
      {64, 0, "51", 1, "push rcx"},
      {64, 0, "66 51", 2, "push rcx"},
      {64, 0, "41 59", 2, "pop r9"},
      {64, 0, "48 5F", 2, "pop rdi"},
      {32, 0, "5C", 1, "pop esp"},
      {32, kAtt, "55", 1, "pushl %ebp"},
      {64, kAtt, "41 5D", 2, "popq %r13"},
      // 90: nop, pause after F3, xchg rax, r8 with REX.B.
      {32, 0, "90", 1, "nop "},
      {32, 0, "66 90", 2, "nop "},
      {64, 0, "48 90", 2, "nop "},
      {32, 0, "F3 90", 2, "pause "},
      {64, 0, "F3 41 90", 3, "pause "},
      {64, 0, "49 90", 2, "xchg rax, r8"},
      {64, 0, "41 90", 2, "xchg rax, r8"},
      {64, 0, "F0 41 90", 3, "xchg rax, r8"},
      // 91-97: xchg with the accumulator of the operand size.
      {32, 0, "93", 1, "xchg eax, ebx"},
      {32, 0, "66 97", 2, "xchg ax, di"},
      {16, 0, "91", 1, "xchg ax, cx"},
      {64, 0, "49 93", 2, "xchg rax, r11"},
      {64, 0, "41 91", 2, "xchg eax, r9d"},
      {64, 0, "66 41 91", 3, "xchg ax, r9w"},
      {32, 0, "F0 93", 2, "xchg eax, ebx"},
      {32, kAtt, "93", 1, "xchgl %ebx, %eax"},
      // B0-B7: byte registers; spl..dil and r8L..r15L after a REX prefix.
      {32, 0, "B0 80", 2, "mov al, 80h"},
      {32, 0, "B4 7F", 2, "mov ah, 7Fh"},
      {32, k0x, "B7 05", 2, "mov bh, 0x05"},
      {64, 0, "B4 05", 2, "mov ah, 05h"},
      {64, 0, "40 B4 05", 3, "mov spl, 05h"},
      {64, 0, "40 B7 05", 3, "mov dil, 05h"},
      {64, 0, "41 B1 05", 3, "mov r9L, 05h"},
      {64, 0, "41 B0 05", 3, "mov r8L, 05h"},
      {64, 0, "40 B0 05", 3, "mov al, 05h"},
      {64, 0, "49 B4 05", 3, "mov r12L, 05h"},
      {32, kAtt, "B1 05", 2, "movb $05h, %cl"},
      // B8-BF: 16-, 32- and (REX.W only) 64-bit immediates.
      {32, 0, "B9 78 56 34 12", 5, "mov ecx, 12345678h"},
      {32, 0, "66 B8 34 12", 4, "mov ax, 1234h"},
      {16, 0, "BB 34 12", 3, "mov bx, 1234h"},
      {16, 0, "66 BB 78 56 34 12", 6, "mov ebx, 12345678h"},
      {64, 0, "B8 78 56 34 12", 5, "mov eax, 12345678h"},
      {64, 0, "41 B9 78 56 34 12", 6, "mov r9d, 12345678h"},
      {64, 0, "66 41 B9 34 12", 5, "mov r9w, 1234h"},
      {64, 0, "48 B8 EF CD AB 89 67 45 23 01", 10, "mov rax, 0123456789ABCDEFh"},
      {64, 0, "49 BF 00 00 00 00 00 00 00 80", 10, "mov r15, 8000000000000000h"},
      {64, 0, "66 48 B8 EF CD AB 89 67 45 23 01", 11, "mov rax, 0123456789ABCDEFh"},
      {64, kAtt, "48 BA 01 00 00 00 00 00 00 00", 10, "movq $0000000000000001h, %rdx"},
  });
}

TEST(RegisterInOpcode, PushPopFields) {
  // Push is modelled as a store: Operand1 is the stack slot at base REG_BIT4 in SS with empty
  // text, Operand2 is the pushed register, and the stack pointer appears in ImplicitRegs.
  Decoded push = Decode(32, "51");
  EXPECT_EQ(push->Instruction.CategoryCode, SET_GENERAL + KIND_TRANSFER);
  EXPECT_EQ(push->Operand1.Kind, ARG_MEMORY);
  EXPECT_EQ(push->Operand1.Size, 32u);
  EXPECT_EQ(push->Operand1.Memory.Base, REG_BIT4);
  EXPECT_STREQ(push->Operand1.Text, "");
  EXPECT_EQ(push->Operand1.Segment, SEG_SS);
  EXPECT_EQ(push->Operand2.Kind, kGeneral + REG_BIT1);
  EXPECT_EQ(push->Operand2.Size, 32u);
  EXPECT_EQ(push->Instruction.ImplicitRegs, kGeneral + REG_BIT4);
  EXPECT_EQ(push->Instruction.Flags.OF, 0);

  // Pop mirrors push: the register is written as Operand1 and the stack memory is read as
  // Operand2. 41 59 is 1 plus REX.B's 8, giving REG_BIT9.
  Decoded pop = Decode(64, "41 59");
  EXPECT_EQ(pop->Operand1.Kind, kGeneral + REG_BIT9);
  EXPECT_EQ(pop->Operand1.Size, 64u);
  EXPECT_EQ(pop->Operand1.Access, ACCESS_WRITE);
  EXPECT_EQ(pop->Operand2.Kind, ARG_MEMORY);
  EXPECT_EQ(pop->Operand2.Memory.Base, REG_BIT4);
  EXPECT_EQ(pop->Operand2.Access, ACCESS_READ);
  EXPECT_EQ(Decode(64, "66 51")->Operand2.Size, 64u);
}

TEST(RegisterInOpcode, NopPauseXchgFields) {
  // F3 90 leaves Rep only seen, not mandatory, although it changes nop into pause.
  Decoded pause = Decode(32, "F3 90");
  EXPECT_EQ(pause->Instruction.CategoryCode, SET_SSE2 + KIND_CACHE);
  EXPECT_EQ(pause->Prefixes.Rep, PFX_SEEN);
  EXPECT_EQ(pause->Operand1.Kind, ARG_NONE);

  Decoded nop = Decode(32, "90");
  EXPECT_EQ(nop->Instruction.CategoryCode, SET_GENERAL + KIND_MISC);
  EXPECT_EQ(nop->Operand1.Kind, ARG_NONE);

  Decoded r8 = Decode(64, "F0 41 90");
  EXPECT_EQ(r8->Instruction.CategoryCode, SET_GENERAL + KIND_TRANSFER);
  EXPECT_EQ(r8->Operand1.Kind, kGeneral + REG_BIT0);
  EXPECT_EQ(r8->Operand2.Kind, kGeneral + REG_BIT8);
  EXPECT_EQ(r8->Operand2.Size, 64u);
  EXPECT_EQ(r8->Operand2.Access, ACCESS_WRITE);
  EXPECT_EQ(r8->Prefixes.Lock, PFX_IGNORED);  // accepted, then dropped: no memory operand

  // 93 has low bits 3; REX.B adds 8, giving REG_BIT11. Both xchg operands are written.
  Decoded xchg = Decode(64, "49 93");
  EXPECT_EQ(xchg->Instruction.CategoryCode, SET_GENERAL + KIND_TRANSFER);
  EXPECT_EQ(xchg->Operand2.Kind, kGeneral + REG_BIT11);
  EXPECT_EQ(xchg->Operand1.Access, ACCESS_WRITE);
  EXPECT_EQ(xchg->Operand2.Access, ACCESS_WRITE);
  EXPECT_EQ(xchg->Instruction.Flags.CF, 0);
}

TEST(RegisterInOpcode, MovImmediateFields) {
  // ah is register 0 with Position 1; spl under REX is register 4 with Position 0. The position,
  // not the register number, separates the two.
  Decoded ah = Decode(32, "B4 7F");
  EXPECT_EQ(ah->Operand1.Kind, kGeneral + REG_BIT0);
  EXPECT_EQ(ah->Operand1.Position, 1u);
  EXPECT_EQ(ah->Operand1.Size, 8u);
  EXPECT_EQ(ah->Operand2.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(ah->Operand2.Size, 8u);
  EXPECT_EQ(ah->Instruction.ImmediateValue, 0x7Fu);
  EXPECT_EQ(ah->Instruction.CategoryCode, SET_GENERAL + KIND_TRANSFER);

  // B1 keeps the byte zero-extended; B0 goes through the accumulator pattern and sign-extends.
  EXPECT_EQ(Decode(32, "B1 80")->Instruction.ImmediateValue, 0x80u);
  EXPECT_EQ(Decode(32, "B0 80")->Instruction.ImmediateValue, 0xFFFFFFFFFFFFFF80u);

  Decoded spl = Decode(64, "40 B4 05");
  EXPECT_EQ(spl->Operand1.Kind, kGeneral + REG_BIT4);
  EXPECT_EQ(spl->Operand1.Position, 0u);
  // The low three opcode bits plus REX.B's 8: B1 gives 9 and B0 gives 8.
  EXPECT_EQ(Decode(64, "41 B1 05")->Operand1.Kind, kGeneral + REG_BIT9);
  EXPECT_EQ(Decode(64, "41 B0 05")->Operand1.Kind, kGeneral + REG_BIT8);

  // The eight immediate bytes are little-endian, so EF CD AB 89 67 45 23 01 reads as
  // 0x0123456789ABCDEF.
  Decoded wide = Decode(64, "48 B8 EF CD AB 89 67 45 23 01");
  EXPECT_EQ(wide->Instruction.ImmediateValue, 0x0123456789ABCDEFu);
  EXPECT_EQ(wide->Operand1.Size, 64u);
  EXPECT_EQ(wide->Operand2.Size, 64u);
  EXPECT_EQ(wide->State.ImmediateSize, 0);  // only the byte forms set it
  // A 32-bit destination keeps FFFFFFFF zero-extended in ImmediateValue rather than sign-extended
  // to 64 bits.
  Decoded r9d = Decode(64, "41 B9 FF FF FF FF");
  EXPECT_EQ(r9d->Operand1.Kind, kGeneral + REG_BIT9);
  EXPECT_EQ(r9d->Instruction.ImmediateValue, 0xFFFFFFFFu);
}

// Rows give mode, hex, limit and expected result. A limit short of the full length expects 0, for
// example B8 with 3 or 4 of its 5 bytes, or 48 B8 with 9 of its 10.
TEST(RegisterInOpcode, ImmediateBeyondLimit) {
  CheckLimits({
      {32, "B8 01 02 03 04", 3, 0},
      {32, "B8 01 02 03 04", 4, 0},
      {32, "B8 01 02 03 04", 5, 5},
      {32, "B0 01", 1, 0},
      {32, "B0 01", 2, 2},
      {32, "B3 01", 1, 0},
      {32, "B3 01", 2, 2},
      {64, "48 B8 01 02 03 04 05 06 07 08", 9, 0},
      {64, "48 B8 01 02 03 04 05 06 07 08", 10, 10},
      {32, "66 B8 01 02", 3, 0},
      {32, "66 B8 01 02", 4, 4},
      {64, "40 B4 05", 2, 0},
      {64, "41 59", 1, 0},
      {32, "51", 1, 1},
      {32, "90", 1, 1},
      {32, "F3 90", 2, 2},
  });
}

}  // namespace
