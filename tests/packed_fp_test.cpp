// Packed and scalar floating point of the two-byte map: every member with its prefix, text, memory size
// and category; prefix precedence and states; the conversions between register classes; the predicate
// compares and shuffles with their immediate byte; the rejected forms and the limit.
#include "harness.h"

#include <string>

using namespace x86dec_test;

namespace {

// This is the options value for AT&T text in CheckVectors rows.
constexpr uint64_t kAtt = SYNTAX_ATT;

// One member in its memory form (ModRM 00: [eax] in 32-bit code): the text shows the size keyword of its
// size code; the length is the number of bytes.
struct MemberRow {
  const char* hex;
  const char* text;
  uint32_t category;
};

// Every row is decoded as 32-bit code with the default options. Each must use all its bytes, match
// its text and category, write Operand1 without reading it, and carry no third operand. This holds
// even for the compare members, which the default decoder also records as written.
void CheckMembers(const std::vector<MemberRow>& rows) {
  for (const MemberRow& row : rows) {
    Decoded d = Decode(32, row.hex);
    EXPECT_EQ(d.result, static_cast<int32_t>(Bytes(row.hex).size())) << row.hex;
    EXPECT_STREQ(d->Text, row.text) << row.hex;
    EXPECT_EQ(d->Instruction.CategoryCode, row.category) << row.hex;
    EXPECT_EQ(d->Operand1.Access, ACCESS_WRITE) << row.hex;
    EXPECT_EQ(d->State.ThirdOperand, 0) << row.hex;
  }
}

// One opcode has four members chosen by its prefix: none gives ps, 66 gives pd, F3 gives ss and F2
// gives sd. The memory keyword follows the element: ss reads a dword, sd a qword, and the packed
// forms a dqword.
TEST(PackedFp, FourMemberArithmetic) {
  CheckMembers({
      {"F2 0F 51 00", "sqrtsd xmm0, qword ptr [eax]", SET_SSE2 + KIND_ARITH},
      {"F3 0F 51 00", "sqrtss xmm0, dword ptr [eax]", SET_SSE + KIND_ARITH},
      {"66 0F 51 00", "sqrtpd xmm0, dqword ptr [eax]", SET_SSE2 + KIND_ARITH},
      {"0F 51 00", "sqrtps xmm0, dqword ptr [eax]", SET_SSE + KIND_ARITH},
      {"F2 0F 58 00", "addsd xmm0, qword ptr [eax]", SET_SSE2 + KIND_ARITH},
      {"F3 0F 58 00", "addss xmm0, dword ptr [eax]", SET_SSE + KIND_ARITH},
      {"66 0F 58 00", "addpd xmm0, dqword ptr [eax]", SET_SSE2 + KIND_ARITH},
      {"0F 58 00", "addps xmm0, dqword ptr [eax]", SET_SSE + KIND_ARITH},
      {"F2 0F 59 00", "mulsd xmm0, qword ptr [eax]", SET_SSE2 + KIND_ARITH},
      {"F3 0F 59 00", "mulss xmm0, dword ptr [eax]", SET_SSE2 + KIND_ARITH},
      {"66 0F 59 00", "mulpd xmm0, dqword ptr [eax]", SET_SSE2 + KIND_ARITH},
      {"0F 59 00", "mulps xmm0, dqword ptr [eax]", SET_SSE2 + KIND_ARITH},
      {"F2 0F 5C 00", "subsd xmm0, qword ptr [eax]", SET_SSE2 + KIND_ARITH},
      {"F3 0F 5C 00", "subss xmm0, dword ptr [eax]", SET_SSE + KIND_ARITH},
      {"66 0F 5C 00", "subpd xmm0, dqword ptr [eax]", SET_SSE2 + KIND_ARITH},
      {"0F 5C 00", "subps xmm0, dqword ptr [eax]", SET_SSE + KIND_ARITH},
      {"F2 0F 5D 00", "minsd xmm0, qword ptr [eax]", SET_SSE2 + KIND_ARITH},
      {"F3 0F 5D 00", "minss xmm0, dword ptr [eax]", SET_SSE + KIND_ARITH},
      {"66 0F 5D 00", "minpd xmm0, dqword ptr [eax]", SET_SSE2 + KIND_ARITH},
      {"0F 5D 00", "minps xmm0, dqword ptr [eax]", SET_SSE + KIND_ARITH},
      {"F2 0F 5E 00", "divsd xmm0, qword ptr [eax]", SET_SSE2 + KIND_ARITH},
      {"F3 0F 5E 00", "divss xmm0, dword ptr [eax]", SET_SSE + KIND_ARITH},
      {"66 0F 5E 00", "divpd xmm0, dqword ptr [eax]", SET_SSE2 + KIND_ARITH},
      {"0F 5E 00", "divps xmm0, dqword ptr [eax]", SET_SSE + KIND_ARITH},
      {"F2 0F 5F 00", "maxsd xmm0, qword ptr [eax]", SET_SSE2 + KIND_ARITH},
      {"F3 0F 5F 00", "maxss xmm0, dword ptr [eax]", SET_SSE + KIND_ARITH},
      {"66 0F 5F 00", "maxpd xmm0, dqword ptr [eax]", SET_SSE2 + KIND_ARITH},
      {"0F 5F 00", "maxps xmm0, dqword ptr [eax]", SET_SSE + KIND_ARITH},
      {"F3 0F 52 00", "rsqrtss xmm0, dword ptr [eax]", SET_SSE + KIND_ARITH},
      {"0F 52 00", "rsqrtps xmm0, dqword ptr [eax]", SET_SSE + KIND_ARITH},
      {"F3 0F 53 00", "rcpss xmm0, dword ptr [eax]", SET_SSE + KIND_ARITH},
      {"0F 53 00", "rcpps xmm0, dqword ptr [eax]", SET_SSE + KIND_ARITH},
  });
}

// These opcodes have only the two packed members, chosen by 66 or its absence, except 0F D0, whose
// members are chosen by F2 and 66. Scalar compares read a qword with 66 but a dqword without it.
TEST(PackedFp, TwoMemberForms) {
  CheckMembers({
      {"66 0F 14 00", "unpcklpd xmm0, dqword ptr [eax]", SET_SSE2 + KIND_SHUFFLE},
      {"0F 14 00", "unpcklps xmm0, dqword ptr [eax]", SET_SSE2 + KIND_SHUFFLE},
      {"66 0F 15 00", "unpckhpd xmm0, dqword ptr [eax]", SET_SSE2 + KIND_SHUFFLE},
      {"0F 15 00", "unpckhps xmm0, dqword ptr [eax]", SET_SSE2 + KIND_SHUFFLE},
      {"66 0F 2E 00", "ucomisd xmm0, qword ptr [eax]", SET_SSE2 + KIND_COMPARE},
      {"0F 2E 00", "ucomiss xmm0, dqword ptr [eax]", SET_SSE + KIND_COMPARE},
      {"66 0F 2F 00", "comisd xmm0, qword ptr [eax]", SET_SSE2 + KIND_COMPARE},
      {"0F 2F 00", "comiss xmm0, dqword ptr [eax]", SET_SSE + KIND_COMPARE},
      {"66 0F 54 00", "andpd xmm0, dqword ptr [eax]", SET_SSE + KIND_LOGIC},
      {"0F 54 00", "andps xmm0, dqword ptr [eax]", SET_SSE + KIND_LOGIC},
      {"66 0F 55 00", "andnpd xmm0, dqword ptr [eax]", SET_SSE + KIND_LOGIC},
      {"0F 55 00", "andnps xmm0, dqword ptr [eax]", SET_SSE + KIND_LOGIC},
      {"66 0F 56 00", "orpd xmm0, dqword ptr [eax]", SET_SSE2 + KIND_LOGIC},
      {"0F 56 00", "orps xmm0, dqword ptr [eax]", SET_SSE + KIND_LOGIC},
      {"66 0F 57 00", "xorpd xmm0, dqword ptr [eax]", SET_SSE2 + KIND_LOGIC},
      {"0F 57 00", "xorps xmm0, dqword ptr [eax]", SET_SSE + KIND_LOGIC},
      {"66 0F 7C 00", "haddpd xmm0, dqword ptr [eax]", SET_SSE3 + KIND_HORIZONTAL},
      {"0F 7C 00", "haddps xmm0, dqword ptr [eax]", SET_SSE3 + KIND_HORIZONTAL},
      {"66 0F 7D 00", "hsubpd xmm0, dqword ptr [eax]", SET_SSE3 + KIND_HORIZONTAL},
      {"0F 7D 00", "hsubps xmm0, dqword ptr [eax]", SET_SSE3 + KIND_HORIZONTAL},
      {"F2 0F D0 00", "addsubps xmm0, dqword ptr [eax]", SET_SSE3 + KIND_ADDSUB},
      {"66 0F D0 00", "addsubpd xmm0, dqword ptr [eax]", SET_SSE3 + KIND_ADDSUB},
  });
}

// The conversions change register class and element count, so the memory size follows the source.
// cvtps2pd and cvtdq2pd read only a qword because two elements widen into 128 bits, and the 2pi
// forms write an mm register.
TEST(PackedFp, Conversions) {
  CheckMembers({
      {"F2 0F 2A 00", "cvtsi2sd xmm0, dword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"F3 0F 2A 00", "cvtsi2ss xmm0, dword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"66 0F 2A 00", "cvtpi2pd xmm0, qword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"0F 2A 00", "cvtpi2ps xmm0, qword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"F2 0F 2C 00", "cvttsd2si eax, qword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"F3 0F 2C 00", "cvttss2si eax, dword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"66 0F 2C 00", "cvttpd2pi mm0, dqword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"0F 2C 00", "cvttps2pi mm0, qword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"F2 0F 2D 00", "cvtsd2si eax, qword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"F3 0F 2D 00", "cvtss2si eax, dword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"66 0F 2D 00", "cvtpd2pi mm0, dqword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"0F 2D 00", "cvtps2pi mm0, qword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"F2 0F 5A 00", "cvtsd2ss xmm0, qword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"F3 0F 5A 00", "cvtss2sd xmm0, dword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"66 0F 5A 00", "cvtpd2ps xmm0, dqword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"0F 5A 00", "cvtps2pd xmm0, qword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"F3 0F 5B 00", "cvttps2dq xmm0, dqword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"66 0F 5B 00", "cvtps2dq xmm0, dqword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"0F 5B 00", "cvtdq2ps xmm0, dqword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"F2 0F E6 00", "cvtpd2dq xmm0, dqword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"F3 0F E6 00", "cvtdq2pd xmm0, qword ptr [eax]", SET_SSE2 + KIND_CONVERT},
      {"66 0F E6 00", "cvttpd2dq xmm0, dqword ptr [eax]", SET_SSE2 + KIND_CONVERT},
  });
}

// With a register ModRM the operand classes differ by member: mm for the pi forms, a general
// register for the si forms, and xmm otherwise. REX.W widens the general register to 64 bits, and
// REX.R and REX.B reach xmm8 to xmm15 and r8.
TEST(PackedFp, RegisterFormsAndClasses) {
  CheckVectors({
      {32, 0, "0F 58 C1", 3, "addps xmm0, xmm1"},
      {64, 0, "F2 45 0F 59 C7", 5, "mulsd xmm8, xmm15"},
      {32, 0, "0F 2A C1", 3, "cvtpi2ps xmm0, mm1"},
      {32, 0, "66 0F 2A C1", 4, "cvtpi2pd xmm0, mm1"},
      {32, 0, "F2 0F 2A C1", 4, "cvtsi2sd xmm0, ecx"},
      {32, 0, "F3 0F 2A C1", 4, "cvtsi2ss xmm0, ecx"},
      {32, 0, "0F 2D C1", 3, "cvtps2pi mm0, xmm1"},
      {32, 0, "66 0F 2C C1", 4, "cvttpd2pi mm0, xmm1"},
      {32, 0, "F3 0F 2C C1", 4, "cvttss2si eax, xmm1"},
      {64, 0, "F2 48 0F 2D C0", 5, "cvtsd2si rax, xmm0"},
      {64, 0, "F2 48 0F 2A 00", 5, "cvtsi2sd xmm0, qword ptr [rax]"},
      {64, 0, "F3 48 0F 2A C1", 5, "cvtsi2ss xmm0, rcx"},
      {64, 0, "F2 4D 0F 2D C1", 5, "cvtsd2si r8, xmm9"},
      // A 66 prefix beside F2 is not taken and keeps its 16-bit operand size for the general register.
      {32, 0, "66 F2 0F 2D C1", 5, "cvtsd2si ax, xmm1"},
      {32, 0, "66 F2 0F 2A C1", 5, "cvtsi2sd xmm0, cx"},
      {32, 0, "0F 2A 44 24 08", 5, "cvtpi2ps xmm0, qword ptr [esp+08h]"},
      {32, kAtt, "F3 0F 58 00", 4, "addssl (%eax), %xmm0"},
      {32, kAtt, "F2 0F 58 00", 4, "addsdq (%eax), %xmm0"},
      {32, kAtt, "0F 58 C1", 3, "addps %xmm1, %xmm0"},
  });
}

// F2 wins over both 66 and F3, and F3 wins over 66. The prefix that picks the member is MANDATORY,
// a 66 left over as an operand size is USED, and a repeat prefix that loses is SEEN.
TEST(PackedFp, PrefixPrecedenceAndStates) {
  Decoded d = Decode(32, "F2 66 0F 58 C1");
  EXPECT_STREQ(d->Text, "addsd xmm0, xmm1");
  EXPECT_EQ(d->Prefixes.Repne, PFX_MANDATORY);
  EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_USED);

  d = Decode(32, "F2 F3 0F 58 C1");  // F2 is tested first
  EXPECT_STREQ(d->Text, "addsd xmm0, xmm1");
  EXPECT_EQ(d->Prefixes.Repne, PFX_MANDATORY);
  EXPECT_EQ(d->Prefixes.Rep, PFX_SEEN);

  d = Decode(32, "66 F3 0F 58 C1");
  EXPECT_STREQ(d->Text, "addss xmm0, xmm1");
  EXPECT_EQ(d->Prefixes.Rep, PFX_MANDATORY);
  EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_USED);

  d = Decode(32, "66 0F 58 C1");
  EXPECT_STREQ(d->Text, "addpd xmm0, xmm1");
  EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_MANDATORY);
  EXPECT_EQ(d->Operand2.Kind, ARG_REGISTER + REGCLASS_SSE + REG_BIT1);
  EXPECT_EQ(d->Operand2.Size, 128u);

  // Members that test only some prefixes ignore the others.
  CheckVectors({
      {32, 0, "F2 0F 7C C1", 4, "haddps xmm0, xmm1"},
      {32, 0, "F2 66 0F 7D C1", 5, "hsubpd xmm0, xmm1"},
      {32, 0, "F2 0F 52 C1", 4, "rsqrtps xmm0, xmm1"},
      {32, 0, "66 0F 53 C1", 4, "rcpps xmm0, xmm1"},
      {32, 0, "F3 0F 54 C1", 4, "andps xmm0, xmm1"},
      {32, 0, "F2 0F 5B C1", 4, "cvtdq2ps xmm0, xmm1"},
      {32, 0, "F2 F3 0F 5B C1", 5, "cvttps2dq xmm0, xmm1"},
      {32, 0, "66 F2 0F D0 C1", 5, "addsubps xmm0, xmm1"},
      {32, 0, "F3 66 0F D0 C1", 5, "addsubpd xmm0, xmm1"},
      {32, 0, "F2 F3 0F 14 C1", 5, "unpcklps xmm0, xmm1"},
  });
  // An ignored prefix is recorded as SEEN, not MANDATORY, and the absent 66 stays ABSENT.
  d = Decode(32, "F2 0F 7C C1");
  EXPECT_EQ(d->Prefixes.Repne, PFX_SEEN);
  EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_ABSENT);
}

// 0F 2E and 0F 15 pick their pd member from an operand size of 16, not from the 66 byte. So 16-bit
// code without 66 gives the pd form and reports 66 as MANDATORY, and 66 in 16-bit code makes the
// size 32 and gives the ps form.
TEST(PackedFp, SizeTestOf0F15And0F2E) {
  // In 16-bit code the size test holds without a 66 byte and fails with one.
  Decoded d = Decode(16, "0F 2E C1");
  EXPECT_STREQ(d->Text, "ucomisd xmm0, xmm1");
  EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_MANDATORY);
  d = Decode(16, "66 0F 2E C1");
  EXPECT_STREQ(d->Text, "ucomiss xmm0, xmm1");
  EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_USED);
  d = Decode(16, "0F 15 C1");
  EXPECT_STREQ(d->Text, "unpckhpd xmm0, xmm1");
  EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_MANDATORY);
  // 0F 2F tests the prefix itself.
  d = Decode(16, "0F 2F C1");
  EXPECT_STREQ(d->Text, "comiss xmm0, xmm1");
  EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_ABSENT);

  // A REX.W after the 66 byte defeats the size test but not the prefix test.
  CheckVectors({
      {64, 0, "66 48 0F 2E C1", 5, "ucomiss xmm0, xmm1"},
      {64, 0, "66 48 0F 2F C1", 5, "comisd xmm0, xmm1"},
      {64, 0, "66 48 0F 15 C1", 5, "unpckhps xmm0, xmm1"},
      {64, 0, "66 48 0F 14 C1", 5, "unpcklpd xmm0, xmm1"},
      {16, 0, "66 0F 15 C1", 4, "unpckhps xmm0, xmm1"},
  });

  // Compares record no flag effects.
  d = Decode(32, "66 0F 2F 00");
  // The record is zero-initialised and then compared bytewise, so every flag field, and any
  // padding, must be zero.
  const FlagEffects zero{};
  EXPECT_EQ(std::memcmp(&d->Instruction.Flags, &zero, sizeof zero), 0);
  // comisd from memory reads a qword.
  EXPECT_EQ(d->Operand2.Size, 64u);
}

// The predicate byte becomes Operand3, an 8-bit constant, and it is printed in raw hex without a
// pseudo-mnemonic. The compare only reads Operand1. In AT&T text the immediate comes first and the
// operands are reversed.
TEST(PackedFp, PredicateCompareAndShuffle) {
  Decoded d = Decode(32, "0F C2 C1 01");
  EXPECT_EQ(d.result, 4);
  EXPECT_STREQ(d->Text, "cmpps xmm0, xmm1, 01h");
  EXPECT_EQ(d->Instruction.CategoryCode, SET_SSE + KIND_COMPARE);
  EXPECT_EQ(d->Operand1.Access, ACCESS_READ);
  EXPECT_EQ(d->Instruction.ImmediateValue, 1u);
  EXPECT_EQ(d->State.ThirdOperand, 1);
  EXPECT_EQ(d->Operand3.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(d->Operand3.Size, 8u);

  d = Decode(32, "66 0F C6 00 1B");
  EXPECT_STREQ(d->Text, "shufpd xmm0, dqword ptr [eax], 1Bh");
  EXPECT_EQ(d->Instruction.CategoryCode, SET_SSE2 + KIND_SHUFFLE);
  EXPECT_EQ(d->Operand1.Access, ACCESS_READ);
  EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_MANDATORY);

  d = Decode(32, "F2 0F C2 00 05");
  EXPECT_STREQ(d->Text, "cmpsd xmm0, qword ptr [eax], 05h");
  EXPECT_EQ(d->Instruction.CategoryCode, SET_SSE2 + KIND_COMPARE);

  CheckVectors({
      {32, 0, "F3 0F C2 00 02", 5, "cmpss xmm0, dword ptr [eax], 02h"},
      {32, 0, "66 0F C2 C1 00", 5, "cmppd xmm0, xmm1, 00h"},
      {32, 0, "0F C2 C1 08", 4, "cmpps xmm0, xmm1, 08h"},  // predicates above 7 are printed too
      {32, 0, "0F C2 C1 1F", 4, "cmpps xmm0, xmm1, 1Fh"},
      {32, 0, "0F C2 C1 FF", 4, "cmpps xmm0, xmm1, FFh"},
      {32, 0, "0F C6 C1 E4", 4, "shufps xmm0, xmm1, E4h"},
      {32, NUMBER_PREFIX_0X, "0F C6 C1 E4", 4, "shufps xmm0, xmm1, 0xE4"},
      {32, kAtt, "0F C2 C1 01", 4, "cmpps $01h, %xmm1, %xmm0"},
      {32, kAtt, "F2 0F C2 00 05", 5, "cmpsdq $05h, (%eax), %xmm0"},
  });

  // A RIP-relative operand counts the immediate byte: the target is the end of the instruction plus the
  // displacement.
  d = Decode(64, "0F C2 05 10 00 00 00 01", 0, 0x1000);
  EXPECT_EQ(d.result, 8);
  EXPECT_EQ(d->Instruction.TargetAddress, 0x1000u + 8 + 0x10);
}

TEST(PackedFp, RejectsAndLimits) {
  for (const char* hex : {"0F D0 C1", "0F E6 C1", "F3 0F D0 C1"}) {
    Decoded d = Decode(32, hex);
    EXPECT_EQ(d.result, -1) << hex;
    EXPECT_STREQ(d->Text, "??? ") << hex;
    EXPECT_EQ(d->Instruction.CategoryCode, 0u) << hex;
  }
  // The immediate byte, the ModRM byte and the displacement must lie within the limit.
  EXPECT_EQ(Decode(32, "0F C2 C1 01", 0, 0, 3).result, 0);
  EXPECT_EQ(Decode(32, "0F C2 C1 01", 0, 0, 4).result, 4);
  // Opcode, ModRM, disp8 and imm8 make 6 bytes here, so the immediate falls outside a limit of 5.
  EXPECT_EQ(Decode(32, "66 0F C6 40 10 01", 0, 0, 5).result, 0);
  // With a limit of 2 the ModRM byte is missing.
  EXPECT_EQ(Decode(32, "0F 58", 0, 0, 2).result, 0);
  // ModRM 80 takes a disp32, so 1 + 2 + 1 + 4 = 8 bytes are needed. A limit of 7 fails and 8
  // succeeds.
  EXPECT_EQ(Decode(32, "F2 0F 58 80 00 00 00", 0, 0, 7).result, 0);
  EXPECT_EQ(Decode(32, "F2 0F 58 80 00 00 00 00", 0, 0, 8).result, 8);
  // In 32-bit code ModRM 05 is a bare disp32, so 2 + 1 + 4 = 7 bytes are needed, one more than the
  // limit of 6.
  EXPECT_EQ(Decode(32, "0F 2A 05 00 00 00", 0, 0, 6).result, 0);
}

}  // namespace
