// SIMD data movement of the two-byte map and the shared SIMD mechanism: mandatory-prefix selection,
// the operand letters, the memory size codes and the trailing immediate byte.
#include "harness.h"

using namespace x86dec_test;

namespace {

// Short aliases for the AT&T syntax and 0x-number options that the OtherSyntaxes rows pass as
// their second field.
constexpr uint64_t kAtt = SYNTAX_ATT;
constexpr uint64_t k0x = NUMBER_PREFIX_0X;

TEST(SimdMoves, EveryMember) {
  CheckVectors({
      // 0F 10 / 0F 11: F2, F3, 66, none.
      {32, 0, "0F 10 C1", 3, "movups xmm0, xmm1"},
      {32, 0, "0F 10 00", 3, "movups xmm0, dqword ptr [eax]"},
      {32, 0, "66 0F 10 00", 4, "movupd xmm0, dqword ptr [eax]"},
      {32, 0, "F3 0F 10 00", 4, "movss xmm0, dword ptr [eax]"},
      {32, 0, "F2 0F 10 00", 4, "movsd xmm0, qword ptr [eax]"},
      {32, 0, "F2 0F 10 C1", 4, "movsd xmm0, xmm1"},
      {32, 0, "0F 11 00", 3, "movups dqword ptr [eax], xmm0"},
      {32, 0, "0F 11 C1", 3, "movups xmm1, xmm0"},
      {32, 0, "66 0F 11 00", 4, "movupd dqword ptr [eax], xmm0"},
      {32, 0, "F3 0F 11 00", 4, "movss dword ptr [eax], xmm0"},
      {32, 0, "F2 0F 11 00", 4, "movsd qword ptr [eax], xmm0"},
      // 0F 12 / 0F 16: the mod field picks the no-prefix member.
      {32, 0, "0F 12 C1", 3, "movhlps xmm0, xmm1"},
      {32, 0, "0F 12 00", 3, "movlps xmm0, qword ptr [eax]"},
      {32, 0, "66 0F 12 00", 4, "movlpd xmm0, qword ptr [eax]"},
      {32, 0, "F3 0F 12 00", 4, "movsldup xmm0, qword ptr [eax]"},
      {32, 0, "F2 0F 12 00", 4, "movddup xmm0, qword ptr [eax]"},
      {32, 0, "F3 0F 12 C1", 4, "movsldup xmm0, xmm1"},
      {32, 0, "0F 13 00", 3, "movlps qword ptr [eax], xmm0"},
      {32, 0, "66 0F 13 00", 4, "movlpd qword ptr [eax], xmm0"},
      {32, 0, "0F 13 C1", 3, "movlps xmm1, xmm0"},
      {32, 0, "0F 16 C1", 3, "movlhps xmm0, xmm1"},
      {32, 0, "0F 16 00", 3, "movhps xmm0, qword ptr [eax]"},
      {32, 0, "66 0F 16 00", 4, "movhpd xmm0, qword ptr [eax]"},
      {32, 0, "F3 0F 16 00", 4, "movshdup xmm0, qword ptr [eax]"},
      {32, 0, "F2 0F 16 C1", 4, "movlhps xmm0, xmm1"},  // F2 is not tested here
      {32, 0, "0F 17 00", 3, "movhps qword ptr [eax], xmm0"},
      {32, 0, "66 0F 17 00", 4, "movhpd qword ptr [eax], xmm0"},
      // Aligned and non-temporal moves.
      {32, 0, "0F 28 C1", 3, "movaps xmm0, xmm1"},
      {32, 0, "66 0F 28 00", 4, "movapd xmm0, dqword ptr [eax]"},
      {32, 0, "0F 29 00", 3, "movaps dqword ptr [eax], xmm0"},
      {32, 0, "66 0F 29 C1", 4, "movapd xmm1, xmm0"},
      {32, 0, "0F 2B 00", 3, "movntps dqword ptr [eax], xmm0"},
      {32, 0, "66 0F 2B 00", 4, "movntpd dqword ptr [eax], xmm0"},
      {32, 0, "0F 2B C0", -1, "??? "},
      {32, 0, "66 0F 2B C0", -1, "??? "},
      {32, 0, "0F 50 C1", 3, "movmskps eax, xmm1"},
      {32, 0, "66 0F 50 C1", 4, "movmskpd eax, xmm1"},
      {32, 0, "0F 50 00", -1, "??? "},
      // movd / movq and the MMX/XMM transfers.
      {32, 0, "0F 6E C0", 3, "movd mm0, eax"},
      {32, 0, "0F 6E 00", 3, "movd mm0, dword ptr [eax]"},
      {32, 0, "66 0F 6E C0", 4, "movd xmm0, eax"},
      {32, 0, "0F 6F C1", 3, "movq mm0, mm1"},
      {32, 0, "0F 6F 00", 3, "movq mm0, qword ptr [eax]"},
      {32, 0, "66 0F 6F 00", 4, "movdqa xmm0, dqword ptr [eax]"},
      {32, 0, "F3 0F 6F C1", 4, "movdqu xmm0, xmm1"},
      {32, 0, "F3 66 0F 6F C1", 5, "movdqu xmm0, xmm1"},
      {32, 0, "0F 7E C0", 3, "movd eax, mm0"},
      {32, 0, "0F 7E 00", 3, "movd dword ptr [eax], mm0"},
      {32, 0, "66 0F 7E C0", 4, "movd eax, xmm0"},
      {32, 0, "F3 0F 7E C1", 4, "movq xmm0, xmm1"},
      {32, 0, "F3 0F 7E 00", 4, "movq xmm0, qword ptr [eax]"},
      {32, 0, "0F 7F 00", 3, "movq qword ptr [eax], mm0"},
      {32, 0, "66 0F 7F 00", 4, "movdqa dqword ptr [eax], xmm0"},
      {32, 0, "F3 0F 7F C1", 4, "movdqu xmm1, xmm0"},
      {32, 0, "F2 0F D6 C1", 4, "movdq2q mm0, xmm1"},
      {32, 0, "F2 0F D6 00", 4, "movdq2q mm0, dqword ptr [eax]"},
      {32, 0, "F3 0F D6 C1", 4, "movq2dq xmm0, mm1"},
      {32, 0, "F3 0F D6 00", 4, "movq2dq xmm0, qword ptr [eax]"},
      {32, 0, "66 0F D6 C1", 4, "movq xmm1, xmm0"},
      {32, 0, "66 0F D6 00", 4, "movq qword ptr [eax], xmm0"},
      {32, 0, "0F D6 C1", -1, "??? "},
      // emms, movnti, pinsrw, pextrw, pmovmskb, movntq/movntdq, lddqu, maskmovq/maskmovdqu.
      {32, 0, "0F 77", 2, "emms "},
      {32, 0, "0F C3 00", 3, "movnti dword ptr [eax], eax"},
      {32, 0, "66 0F C3 08", 4, "movnti word ptr [eax], cx"},
      {32, 0, "0F C3 C1", 3, "movnti ecx, eax"},
      {32, 0, "0F C4 C0 07", 4, "pinsrw mm0, eax, 07h"},
      {32, 0, "0F C4 00 07", 4, "pinsrw mm0, word ptr [eax], 07h"},
      {32, 0, "66 0F C4 C0 07", 5, "pinsrw xmm0, eax, 07h"},
      {32, 0, "0F C5 C1 05", 4, "pextrw eax, mm1, 05h"},
      {32, 0, "66 0F C5 C1 FF", 5, "pextrw eax, xmm1, FFh"},
      {32, 0, "0F C5 00 05", 4, "pextrw eax, dqword ptr [eax], 05h"},
      {32, 0, "0F D7 C1", 3, "pmovmskb eax, mm1"},
      {32, 0, "66 0F D7 C1", 4, "pmovmskb eax, xmm1"},
      {32, 0, "0F D7 00", 3, "pmovmskb eax, qword ptr [eax]"},
      {32, 0, "0F E7 00", 3, "movntq qword ptr [eax], mm0"},
      {32, 0, "66 0F E7 00", 4, "movntdq dqword ptr [eax], xmm0"},
      {32, 0, "0F E7 C0", -1, "??? "},
      {32, 0, "F2 0F F0 00", 4, "lddqu xmm0, dqword ptr [eax]"},
      {32, 0, "F2 0F F0 C1", 4, "lddqu xmm0, ecx"},
      {32, 0, "0F F0 00", -1, "??? "},
      {32, 0, "66 0F F0 00", -1, "??? "},
      {32, 0, "0F F7 C1", 3, "maskmovq mm0, mm1"},
      {32, 0, "66 0F F7 C1", 4, "maskmovdqu xmm0, xmm1"},
      {32, 0, "0F F7 00", 3, "maskmovq mm0, qword ptr [eax]"},
      // Undefined slots among these opcodes.
      {32, 0, "0F 7A C1", -1, "??? "},
      {32, 0, "0F 7B C1", -1, "??? "},
      {32, 0, "0F FF C1", -1, "??? "},
  });
}

// REX.W widens movd to movq with a 64-bit general register. REX.R and REX.B pick xmm8-xmm15 but
// leave MMX registers as they are. For example, 66 4D 0F 6E C8 has ModRM C8 (reg 001, rm 000) plus
// R and B, giving xmm9 and r8, and 45 0F 6F C1 still names mm0 and mm1.
TEST(SimdMoves, SixtyFourBit) {
  CheckVectors({
      {64, 0, "48 0F 7E C0", 4, "movq rax, mm0"},
      {64, 0, "66 48 0F 6E C0", 5, "movq xmm0, rax"},
      {64, 0, "48 66 0F 6E C0", 5, "movq xmm0, rax"},
      {64, 0, "48 0F 6E 00", 4, "movq mm0, qword ptr [rax]"},
      {64, 0, "66 48 0F 7E 00", 5, "movq qword ptr [rax], xmm0"},
      {64, 0, "66 0F 7E C0", 4, "movd eax, xmm0"},
      {64, 0, "4C 0F 6E C8", 4, "movq mm1, rax"},  // REX.R does not extend an MMX register
      {64, 0, "66 4D 0F 6E C8", 5, "movq xmm9, r8"},
      {64, 0, "44 0F 10 C1", 4, "movups xmm8, xmm1"},
      {64, 0, "41 0F 10 C1", 4, "movups xmm0, xmm9"},
      {64, 0, "45 0F 6F C1", 4, "movq mm0, mm1"},
      {64, 0, "48 0F C3 00", 4, "movnti qword ptr [rax], rax"},
      {64, 0, "66 48 0F C5 C1 01", 6, "pextrw eax, xmm1, 01h"},  // taking 66 restores the size
      {64, 0, "48 0F C5 C1 01", 5, "pextrw rax, mm1, 01h"},
  });
}

// With NUMBER_PREFIX_0X the immediate prints as 0x05 rather than 05h. AT&T reverses the operand
// order, prefixes registers with % and immediates with $, and adds a size suffix to the mnemonic,
// as in pextrwl and movssl.
TEST(SimdMoves, OtherSyntaxes) {
  CheckVectors({
      {32, k0x, "0F C5 C1 05", 4, "pextrw eax, mm1, 0x05"},
      {32, kAtt, "0F C5 C1 05", 4, "pextrwl $05h, %mm1, %eax"},
      {32, kAtt, "F3 0F 10 00", 4, "movssl (%eax), %xmm0"},
      {32, kAtt, "0F 10 C1", 3, "movups %xmm1, %xmm0"},
      {64, kAtt, "48 0F 6E 00", 4, "movqq (%rax), %mm0"},
  });
}

// ModRM C1 is mod 11, reg 000, rm 001. The reg field gives Operand1 (register 0, written), and rm
// gives Operand2 (register 1, read).
TEST(SimdMoves, RegisterOperandsAndFields) {
  Decoded d = Decode(32, "0F 10 C1");
  EXPECT_EQ(d.result, 3);
  EXPECT_EQ(d->Instruction.CategoryCode, SET_SSE + KIND_ARITH);
  EXPECT_EQ(d->Operand1.Kind, ARG_REGISTER + REGCLASS_SSE + REG_BIT0);
  EXPECT_EQ(d->Operand2.Kind, ARG_REGISTER + REGCLASS_SSE + REG_BIT1);
  EXPECT_EQ(d->Operand1.Size, 128u);
  EXPECT_EQ(d->Operand1.Access, ACCESS_WRITE);
  EXPECT_EQ(d->Operand2.Access, ACCESS_READ);
  // Flags is compared byte for byte with a value-initialized FlagEffects, so movups must leave
  // every flag effect zero.
  const FlagEffects none{};
  EXPECT_EQ(std::memcmp(&d->Instruction.Flags, &none, sizeof none), 0);

  // The same ModRM under 0F 6F names MMX registers, which report a 64-bit size instead of the 128
  // bits of an XMM register.
  d = Decode(32, "0F 6F C1");
  EXPECT_EQ(d->Operand1.Kind, ARG_REGISTER + REGCLASS_MMX + REG_BIT0);
  EXPECT_EQ(d->Operand2.Kind, ARG_REGISTER + REGCLASS_MMX + REG_BIT1);
  EXPECT_EQ(d->Operand2.Size, 64u);

  // The memory operand takes its size from the selected member: movss reads a dword, so 32 bits.
  d = Decode(32, "F3 0F 10 00");
  EXPECT_EQ(d->Operand2.Kind, ARG_MEMORY);
  EXPECT_EQ(d->Operand2.Size, 32u);

  // With REX.W, movq reports a 64-bit operand for both the load form (0F 6E) and the store form
  // (66 0F 7E).
  d = Decode(64, "48 0F 6E 00");
  EXPECT_EQ(d->Operand2.Size, 64u);
  d = Decode(64, "66 48 0F 7E 00");
  EXPECT_EQ(d->Operand1.Size, 64u);

  // emms takes no operands, so all three operand slots must stay ARG_NONE.
  d = Decode(32, "0F 77");
  EXPECT_EQ(d->Instruction.CategoryCode, SET_MMX + KIND_STATE);
  EXPECT_EQ(d->Operand1.Kind, ARG_NONE);
  EXPECT_EQ(d->Operand2.Kind, ARG_NONE);
  EXPECT_EQ(d->Operand3.Kind, ARG_NONE);
}

// Each row gives the state the decoder leaves in the F2, F3 and 66 prefix fields. The prefix that
// selects the member becomes PFX_MANDATORY. A 66 next to F3 or F2 becomes PFX_USED. A prefix the
// opcode does not test stays PFX_SEEN.
TEST(SimdMoves, MandatoryPrefixStates) {
  struct Row {
    const char* hex;
    uint8_t repne, rep, operandSize;
  };
  const Row rows[] = {
      {"F3 0F 10 00", PFX_ABSENT, PFX_MANDATORY, PFX_ABSENT},
      {"F2 F3 0F 10 C1", PFX_MANDATORY, PFX_SEEN, PFX_ABSENT},  // F2 is tested first
      {"66 F3 0F 10 C1", PFX_ABSENT, PFX_MANDATORY, PFX_USED},
      {"66 0F 10 C1", PFX_ABSENT, PFX_ABSENT, PFX_MANDATORY},
      {"F2 0F 28 C1", PFX_SEEN, PFX_ABSENT, PFX_ABSENT},  // not tested by 0F 28
      {"66 F3 0F 6F C1", PFX_ABSENT, PFX_MANDATORY, PFX_USED},
      {"F2 66 0F D6 C1", PFX_MANDATORY, PFX_ABSENT, PFX_USED},
      {"F3 0F 77", PFX_ABSENT, PFX_SEEN, PFX_ABSENT},
  };
  // Every row is decoded in 32-bit mode without a limit. The final check confirms that a selecting
  // prefix never shows up as a rep text before the mnemonic.
  for (const Row& row : rows) {
    Decoded d = Decode(32, row.hex);
    EXPECT_EQ(d->Prefixes.Repne, row.repne) << row.hex;
    EXPECT_EQ(d->Prefixes.Rep, row.rep) << row.hex;
    EXPECT_EQ(d->Prefixes.OperandSizePrefix, row.operandSize) << row.hex;
    EXPECT_NE(std::strncmp(d->Text, "rep", 3), 0) << row.hex;  // a mandatory prefix is never printed
  }
}

// The category depends on the prefix that picks the member, not only on the opcode. For example,
// 0F 11 00 with F3 is SSE, while with 66 it is SSE2.
TEST(SimdMoves, Categories) {
  struct Row {
    const char* hex;
    uint32_t category;
  };
  const Row rows[] = {
      {"F2 0F 10 C1", SET_SSE2 + KIND_ARITH},
      {"F3 0F 11 00", SET_SSE + KIND_ARITH},
      {"66 0F 11 00", SET_SSE2 + KIND_ARITH},
      {"F2 0F 12 C1", SET_SSE3 + KIND_TRANSFER},
      {"0F 12 C1", SET_SSE + KIND_TRANSFER},
      {"66 0F 16 00", SET_SSE2 + KIND_TRANSFER},
      {"0F 28 C1", SET_SSE2 + KIND_TRANSFER},
      {"0F 2B 00", SET_SSE2 + KIND_CACHE},
      {"0F 50 C1", SET_SSE + KIND_TRANSFER},
      {"66 0F 50 C1", SET_SSE2 + KIND_TRANSFER},
      {"66 0F 6E C0", SET_MMX + KIND_TRANSFER},
      {"F3 0F 6F C1", SET_MMX + KIND_TRANSFER},
      {"0F C3 00", SET_SSE2 + KIND_CACHE},
      {"0F C4 C0 00", SET_SSE + KIND_SIMDINT},
      {"F3 0F D6 C1", SET_MMX + KIND_TRANSFER},
      {"0F D7 C1", SET_SSE + KIND_SIMDINT},
      {"0F E7 00", SET_SSE + KIND_CACHE},
      {"66 0F E7 00", SET_SSE2 + KIND_CACHE},
      {"F2 0F F0 00", SET_SSE3 + KIND_SPECIALLOAD},
      {"0F F7 C1", SET_SSE + KIND_CACHE},
      {"66 0F F7 C1", SET_SSE2 + KIND_CACHE},
      {"0F D6 C1", SET_MMX + KIND_TRANSFER},  // stored before the prefixes are tested, then rejected
      {"0F F0 00", 0},                        // rejected before anything is written
  };
  for (const Row& row : rows)
    EXPECT_EQ(Decode(32, row.hex)->Instruction.CategoryCode, row.category) << row.hex;
}

// pextrw puts its 8-bit immediate in Operand3. The immediate is formatted as a two-digit hex text
// with an h suffix and is also stored in ImmediateValue.
TEST(SimdMoves, ImmediateByte) {
  Decoded d = Decode(32, "0F C5 C1 05");
  EXPECT_EQ(d.result, 4);
  EXPECT_EQ(d->Operand1.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0);
  EXPECT_EQ(d->Operand3.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(d->Operand3.Size, 8u);
  EXPECT_STREQ(d->Operand3.Text, "05h");
  EXPECT_EQ(d->Instruction.ImmediateValue, 5u);

  d = Decode(32, "66 0F C4 C0 80");
  EXPECT_EQ(d->Instruction.ImmediateValue, 0x80u);  // zero-extended
}

// Each limit is one byte short of, or exactly equal to, the encoding's length. Decoding must fail
// with DECODE_OUT_OF_BLOCK as soon as a needed byte lies beyond the limit. For example, 66 0F C4
// 40 10 07 is six bytes (ModRM 40 takes a disp8, then the immediate), so a limit of 5 cuts off the
// immediate.
TEST(SimdMoves, BufferLimit) {
  struct Row {
    const char* hex;
    uint32_t limit;
    int32_t result;
  };
  // For two-byte rows such as 0F 2B, a limit of 2 stops the decoder before the ModRM byte, which
  // it needs to choose between the register and memory members. Only 0F 77 is complete without a
  // ModRM.
  const Row rows[] = {
      {"0F C5 C1 05", 3, DECODE_OUT_OF_BLOCK},  // immediate byte beyond the limit
      {"0F C5 C1 05", 4, 4},
      {"66 0F C4 40 10 07", 5, DECODE_OUT_OF_BLOCK},
      {"0F 2B", 2, DECODE_OUT_OF_BLOCK},  // the mod field read ahead
      {"0F 50", 2, DECODE_OUT_OF_BLOCK},
      {"0F 12", 2, DECODE_OUT_OF_BLOCK},
      {"0F 10", 2, DECODE_OUT_OF_BLOCK},
      {"0F 10 40 10", 3, DECODE_OUT_OF_BLOCK},  // displacement beyond the limit
      {"0F 10 40 10", 4, 4},
      {"0F 77", 2, 2},
  };
  // The fourth argument is left at 0 and the fifth carries the BufferLimit.
  for (const Row& row : rows) {
    EXPECT_EQ(Decode(32, row.hex, 0, 0, row.limit).result, row.result) << row.hex << " limit " << row.limit;
  }
}

TEST(SimdMoves, RipRelativeTargetCountsTheImmediate) {
  // 66 0F C4 05 disp32 ib: 9 bytes; the target is the next instruction plus the displacement.
  Decoded d = Decode(64, "66 0F C4 05 10 00 00 00 07", 0, 0x1000);
  // ModRM 05 in 64-bit mode is RIP-relative, and the 0x1000 passed to Decode serves as the runtime
  // address. The next instruction starts after the immediate too: 0x1000 + 9 + 0x10 = 0x1019.
  EXPECT_EQ(d.result, 9);
  EXPECT_EQ(d->Instruction.TargetAddress, 0x1000u + 9 + 0x10);
  // The displacement F0 FF FF FF is sign-extended to -0x10 and there is no immediate, so the
  // target is 0x1000 + 7 - 0x10 = 0xFF7.
  d = Decode(64, "0F 10 05 F0 FF FF FF", 0, 0x1000);
  EXPECT_EQ(d->Instruction.TargetAddress, 0x1000u + 7 - 0x10);
}

}  // namespace
