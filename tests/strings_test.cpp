// String instructions, port strings and port transfers.
#include "guarded_decode.h"

using namespace x86dec_test;

namespace {

// Passed as the options value, this selects AT&T text.
constexpr uint64_t kAtt = SYNTAX_ATT;
// With this option, a 26 prefix on A4 reports ES for both operands, and the default segments are
// reported as well.
constexpr uint64_t kSegments = SEGMENTS_SHOWN;
constexpr uint32_t kGeneral = ARG_REGISTER + REGCLASS_GENERAL;

// The element size follows the mode and the 66 or 48 prefix. Per these rows, cmps stays cmpsq in
// 64-bit mode with or without 66. ins and outs with 48 stay insd and outsd. Both F2 and F3 are
// written, in that order, before a string or port-string mnemonic. in and out never write them.
TEST(Strings, Texts) {
  CheckVectors({
      {32, 0, "A4", 1, "movsb "},
      {32, 0, "A5", 1, "movsd "},
      {32, 0, "66 A5", 2, "movsw "},
      {16, 0, "A5", 1, "movsw "},
      {16, 0, "66 A5", 2, "movsd "},
      {64, 0, "A5", 1, "movsd "},
      {64, 0, "48 A5", 2, "movsq "},
      {32, 0, "A6", 1, "cmpsb "},
      {32, 0, "A7", 1, "cmpsd "},
      {32, 0, "66 A7", 2, "cmpsw "},
      {64, 0, "A7", 1, "cmpsq "},  // cmps is 64 bits wide in 64-bit mode whatever the operand size
      {64, 0, "66 A7", 2, "cmpsq "},
      {32, 0, "AA", 1, "stosb "},
      {64, 0, "48 AB", 2, "stosq "},
      {32, 0, "66 AB", 2, "stosw "},
      {32, 0, "AC", 1, "lodsb "},
      {32, 0, "AD", 1, "lodsd "},
      {32, 0, "AE", 1, "scasb "},
      {64, 0, "48 AF", 2, "scasq "},
      {16, 0, "AF", 1, "scasw "},
      // Both repeat prefixes are taken up by every string instruction.
      {32, 0, "F3 A4", 2, "rep movsb "},
      {32, 0, "F2 A4", 2, "repne movsb "},
      {32, 0, "F2 A6", 2, "repne cmpsb "},
      {32, 0, "F2 F3 A6", 3, "repne rep cmpsb "},
      {64, 0, "F3 48 AB", 3, "rep stosq "},
      {32, 0, "F3 AE", 2, "rep scasb "},
      // AT&T: the suffix of Operand1's size lands on the mnemonic; prefixes are never written.
      {32, kAtt, "F3 A4", 2, "movsbb "},
      {32, kAtt, "A5", 1, "movsdl "},
      {32, kAtt, "AC", 1, "lodsbb "},
      // Port strings.
      {32, 0, "6C", 1, "insb "},
      {32, 0, "6D", 1, "insd "},
      {32, 0, "66 6D", 2, "insw "},
      {16, 0, "6D", 1, "insw "},
      {64, 0, "48 6D", 2, "insd "},
      {32, 0, "6E", 1, "outsb "},
      {32, 0, "6F", 1, "outsd "},
      {32, 0, "66 6F", 2, "outsw "},
      {64, 0, "48 6F", 2, "outsd "},
      {32, 0, "F3 6C", 2, "rep insb "},
      {32, 0, "F2 6F", 2, "repne outsd "},
      // Port transfers: no repeat prefix is taken up.
      {32, 0, "E4 80", 2, "in al, 80h"},
      {32, 0, "E5 10", 2, "in eax, 10h"},
      {32, 0, "66 E5 10", 3, "in ax, 10h"},
      {16, 0, "E5 10", 2, "in ax, 10h"},
      {64, 0, "48 E5 10", 3, "in eax, 10h"},
      {32, 0, "E6 10", 2, "out 10h, al"},
      {32, 0, "E7 10", 2, "out 10h, eax"},
      {32, 0, "66 E7 10", 3, "out 10h, ax"},
      {64, 0, "48 E7 10", 3, "out 10h, ax"},
      {32, 0, "EC", 1, "in al, dx"},
      {32, 0, "ED", 1, "in eax, dx"},
      {16, 0, "ED", 1, "in ax, dx"},
      {64, 0, "48 ED", 2, "in eax, dx"},
      {32, 0, "EE", 1, "out dx, al"},
      {32, 0, "EF", 1, "out dx, eax"},
      {64, 0, "48 EF", 2, "out dx, ax"},
      {32, 0, "F3 EC", 2, "in al, dx"},
      {32, 0, "F2 E6 10", 3, "out 10h, al"},
      {32, kAtt, "E6 10", 2, "outb %al, $10h"},
      {32, kAtt, "ED", 1, "inl %dx, %eax"},
  });
}

// A base of REG_BIT7 marks the destination string and REG_BIT6 the source. movs and cmps imply
// both, and the other forms imply one. The compares and scas only read Operand1, while the rest
// write it.
TEST(Strings, StringFields) {
  struct Row {
    uint32_t mode;
    const char* hex;
    uint32_t op1Kind, op1Base, op1Access;
    uint32_t op2Kind, op2Base;
    uint32_t size;
    uint32_t implicitRegs;
    uint8_t df, zf;  // flag row checks: DF tested by all but stos; ZF modified by the compares
  };
  const Row rows[] = {
      {32, "A4", ARG_MEMORY, REG_BIT7, ACCESS_WRITE, ARG_MEMORY, REG_BIT6, 8, REG_BIT6 + REG_BIT7, FX_TESTED,
       0},
      {32, "66 A5", ARG_MEMORY, REG_BIT7, ACCESS_WRITE, ARG_MEMORY, REG_BIT6, 16, REG_BIT6 + REG_BIT7,
       FX_TESTED, 0},
      {64, "A7", ARG_MEMORY, REG_BIT7, ACCESS_READ, ARG_MEMORY, REG_BIT6, 64, REG_BIT6 + REG_BIT7, FX_TESTED,
       FX_MODIFIED},
      {32, "AB", ARG_MEMORY, REG_BIT7, ACCESS_WRITE, kGeneral + REG_BIT0, 0, 32, REG_BIT7, FX_TESTED, 0},
      {32, "AC", kGeneral + REG_BIT0, 0, ACCESS_WRITE, ARG_MEMORY, REG_BIT6, 8, REG_BIT6, FX_TESTED, 0},
      {64, "48 AF", kGeneral + REG_BIT0, 0, ACCESS_READ, ARG_MEMORY, REG_BIT7, 64, REG_BIT7, FX_TESTED,
       FX_MODIFIED},
      {32, "6C", ARG_MEMORY, REG_BIT7, ACCESS_WRITE, kGeneral + REG_BIT2, 0, 8, REG_BIT7, FX_TESTED, 0},
      {32, "6F", kGeneral + REG_BIT2, 0, ACCESS_READ, ARG_MEMORY, REG_BIT6, 32, REG_BIT6, FX_TESTED, 0},
  };
  for (const Row& row : rows) {
    Decoded d = Decode(row.mode, row.hex);
    SCOPED_TRACE(row.hex);
    // This detects the port-string rows by a leading '6' not followed by another '6'. "6C" counts
    // as port I/O, while "66 A5" starts with the 66 prefix and counts as a string.
    const bool io = row.hex[0] == '6' && row.hex[1] != '6';
    EXPECT_EQ(d->Instruction.CategoryCode, SET_GENERAL + (io ? KIND_IO : KIND_STRING));
    EXPECT_EQ(d->Operand1.Kind, row.op1Kind);
    EXPECT_EQ(d->Operand1.Memory.Base, row.op1Base);
    EXPECT_EQ(d->Operand1.Access, row.op1Access);
    EXPECT_EQ(d->Operand2.Kind, row.op2Kind);
    EXPECT_EQ(d->Operand2.Memory.Base, row.op2Base);
    EXPECT_STREQ(d->Operand1.Text, "");
    EXPECT_STREQ(d->Operand2.Text, "");
    // The port is always 16 bits; the string and accumulator take the element size.
    EXPECT_EQ(d->Operand1.Size, row.op1Kind == kGeneral + REG_BIT2 ? 16u : row.size);
    EXPECT_EQ(d->Operand2.Size, row.op2Kind == kGeneral + REG_BIT2 ? 16u : row.size);
    // Here ImplicitRegs holds the register class plus bits, without ARG_REGISTER.
    EXPECT_EQ(d->Instruction.ImplicitRegs, REGCLASS_GENERAL + row.implicitRegs);
    EXPECT_EQ(d->Instruction.Flags.DF, row.df);
    EXPECT_EQ(d->Instruction.Flags.ZF, row.zf);
  }
}

// F3 A4 marks Rep used and leaves Repne absent. The destination defaults to ES and the source to
// DS.
TEST(Strings, PrefixStatesAndSegments) {
  Decoded rep = Decode(32, "F3 A4");
  EXPECT_EQ(rep->Prefixes.Rep, PFX_USED);
  EXPECT_EQ(rep->Prefixes.Repne, PFX_ABSENT);
  EXPECT_EQ(rep->Operand1.Segment, SEG_ES);
  EXPECT_EQ(rep->Operand2.Segment, SEG_DS);

  // With both repeat prefixes on cmps, each is marked used.
  Decoded both = Decode(32, "F2 F3 A6");
  EXPECT_EQ(both->Prefixes.Rep, PFX_USED);
  EXPECT_EQ(both->Prefixes.Repne, PFX_USED);

  Decoded es = Decode(32, "26 A4", kSegments);
  EXPECT_EQ(es->Operand1.Segment, SEG_ES);
  EXPECT_EQ(es->Operand2.Segment, SEG_ES);

  // in / out leave the repeat prefixes seen but unused.
  Decoded in = Decode(32, "F3 EC");
  EXPECT_EQ(in->Prefixes.Rep, PFX_SEEN);
  Decoded out = Decode(32, "F2 EE");
  EXPECT_EQ(out->Prefixes.Repne, PFX_SEEN);
}

TEST(Strings, PortFields) {
  Decoded e4 = Decode(32, "E4 80");
  // E4 80 stores 0x80 sign-extended to 64 bits, while E5 80 below stores it unextended as an 8-bit
  // immediate.
  EXPECT_EQ(e4->Instruction.ImmediateValue, 0xFFFFFFFFFFFFFF80u);  // through the accumulator pattern
  EXPECT_EQ(e4->Instruction.CategoryCode, SET_GENERAL + KIND_IO);
  Decoded e5 = Decode(32, "E5 80");
  EXPECT_EQ(e5->Instruction.ImmediateValue, 0x80u);
  EXPECT_EQ(e5->State.ImmediateSize, 8);
  EXPECT_EQ(e5->Operand2.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(e5->Operand2.Size, 8u);
  EXPECT_EQ(e5->Operand1.Kind, kGeneral + REG_BIT0);
  EXPECT_EQ(e5->Operand1.Size, 32u);

  // For out with an immediate port, the port is Operand1 and is only read.
  Decoded e6 = Decode(32, "E6 10");
  EXPECT_EQ(e6->Operand1.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(e6->Operand1.Access, ACCESS_READ);
  EXPECT_EQ(e6->Operand2.Size, 8u);

  // With 48 in 64-bit mode, DX and the value are both 16 bits. No DF test and no implicit
  // registers are reported.
  Decoded ef = Decode(64, "48 EF");
  EXPECT_EQ(ef->Operand1.Kind, kGeneral + REG_BIT2);
  EXPECT_EQ(ef->Operand1.Size, 16u);
  EXPECT_EQ(ef->Operand1.Access, ACCESS_READ);
  EXPECT_EQ(ef->Operand2.Size, 16u);
  EXPECT_EQ(ef->Instruction.Flags.DF, 0);
  EXPECT_EQ(ef->Instruction.ImplicitRegs, 0u);
}

// Each row gives the mode, the bytes, the buffer limit and the expected result. Every
// immediate-port form with a limit of 1 returns 0 because its port byte is cut off. F3 A4 with a
// limit of 1 also returns 0, since only the prefix fits.
TEST(Strings, Limits) {
  CheckLimits({
      {32, "E4 10", 1, 0},
      {32, "E5 10", 1, 0},
      {32, "E6 10", 1, 0},
      {32, "E7 10", 1, 0},
      {32, "E6 10", 2, 2},
      {32, "66 E5 10", 2, 0},
      {32, "66 E5 10", 3, 3},
      {32, "A4", 1, 1},
      {32, "F3 A4", 1, 0},
      {32, "F3 A4", 2, 2},
      {32, "EC", 1, 1},
      {32, "6D", 1, 1},
  });
}

}  // namespace
