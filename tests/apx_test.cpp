// APX under DECODE_MODERN in 64-bit code: the REX2 prefix (r16..r31 in every general register field,
// pushp / popp, jmpabs, the opcodes REX2 does not allow), its record fields, its limits, and D5 left as
// aad (or undefined) outside 64-bit code or without the option.
#include "harness.h"

using namespace x86dec_test;

namespace {

constexpr uint64_t M = DECODE_MODERN;
constexpr uint32_t kGpr = ARG_REGISTER + REGCLASS_GENERAL;

// ---- REX2 -------------------------------------------------------------------------------------------------
TEST(Rex2, RegistersInEveryField) {
  CheckVectors({
      // ModRM reg (R4 R3) and r/m (B4 B3), at each operand size; the byte registers r16b..r31b.
      {64, M, "D5 11 01 C0", 4, "add r24d, eax"},
      {64, M, "D5 C5 AF C0", 4, "imul r24d, r8d"},
      {64, M, "D5 48 01 C0", 4, "add rax, r16"},
      {64, M, "66 D5 50 01 C7", 5, "add r23w, r16w"},
      {64, M, "D5 10 88 C4", 4, "mov r20b, al"},
      {64, M, "D5 04 88 E0", 4, "mov al, r12L"},
      {64, M, "D5 00 88 C4", 4, "mov spl, al"},
      {64, M, "D5 D5 B6 C0", 4, "movzx r24d, r24b"},
      // SIB base (B4) and index (X4); an index field of 100 with X4 names r20; 32-bit addresses.
      {64, M, "D5 30 8B 04 20", 5, "mov eax, dword ptr [r16+r20]"},
      {64, M, "D5 20 8B 04 20", 5, "mov eax, dword ptr [rax+r20]"},
      {64, M, "D5 7B 8B 44 FF 10", 6, "mov r16, qword ptr [r31+r31*8+10h]"},
      {64, M, "67 D5 31 8B 04 00", 6, "mov eax, dword ptr [r24d+r16d]"},
      {64, M, "D5 10 D8 00", 4, "fadd dword ptr [r16]"},
      // The register in the opcode (B4 B3): mov, push, pop, bswap, xchg with the accumulator.
      {64, M, "D5 11 B8 01 00 00 00", 7, "mov r24d, 00000001h"},
      {64, M, "D5 19 B8 01 00 00 00 00 00 00 00", 11, "mov r24, 0000000000000001h"},
      {64, M, "D5 10 50", 3, "push r16"},
      {64, M, "D5 11 5F", 3, "pop r31"},
      {64, M, "D5 91 C8", 3, "bswap r24d"},
      {64, M, "D5 19 90", 3, "xchg rax, r24"},
      {64, M, "D5 10 90", 3, "xchg rax, r16"},
      {64, M, "D5 00 90", 3, "nop "},
      // REX2.M0: the 0F map without the 0F byte; vector registers keep 0-15 (R4, B4 ignored).
      {64, M, "D5 90 B6 C0", 4, "movzx eax, r16b"},
      {64, M, "D5 80 A2", 3, "cpuid "},
      {64, M, "D5 C0 58 C0", 4, "addps xmm0, xmm0"},
      {64, M, "F3 D5 C0 B8 C0", 5, "popcnt r16d, eax"},
      // Legacy prefixes before REX2 apply; W makes 64 bits.
      {64, M, "66 D5 00 01 C0", 5, "add ax, ax"},
      {64, M, "F0 D5 10 01 00", 5, "lock add dword ptr [r16], eax"},
      {64, M, "D5 18 6B C0 05", 5, "imul rax, r16, 05h"},
      // AT&T.
      {64, M | SYNTAX_ATT, "D5 30 8B 04 20", 5, "movl (%r16,%r20), %eax"},
      {64, M | SYNTAX_ATT, "D5 11 01 C0", 4, "addl %eax, %r24d"},
  });
}

TEST(Rex2, PushpPopAndJmpabs) {
  CheckVectors({
      {64, M, "D5 08 50", 3, "pushp rax"},
      {64, M, "D5 19 58", 3, "popp r24"},
      {64, M, "D5 00 A1 11 22 33 44 55 66 77 88", 11, "jmpabs 8877665544332211h"},
      {64, M | NUMBER_PREFIX_0X, "D5 00 A1 11 22 33 44 55 66 77 88", 11, "jmpabs 0x8877665544332211"},
  });
  Decoded d = Decode(64, "D5 19 58", M);
  EXPECT_EQ(d->Operand1.Kind, kGpr + REG_HIGH16 + REG_BIT8);  // r24
  d = Decode(64, "D5 09 58", M);
  EXPECT_EQ(APX_FIELD(d->Prefixes.Reserved, PPX), 1u);
  EXPECT_EQ(d->Instruction.ImplicitRegs, kGpr + REG_BIT4);
  EXPECT_EQ(APX_FIELD(Decode(64, "D5 01 58", M)->Prefixes.Reserved, PPX), 0u);

  d = Decode(64, "D5 00 A1 11 22 33 44 55 66 77 88", M, 0x1000);
  EXPECT_EQ(d->Instruction.BranchKind, BRANCH_JMP);
  EXPECT_EQ(d->Instruction.TargetAddress, 0x8877665544332211u);
  EXPECT_EQ(d->Operand1.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(d->Operand1.Size, 64u);
  InstructionLayout l{};
  const std::vector<uint8_t> code = Bytes("D5 00 A1 11 22 33 44 55 66 77 88");
  EXPECT_EQ(DecodeLength(code.data(), 0, 64, M, &l), 11);
  EXPECT_EQ(l.PrefixCount, 2);
  EXPECT_EQ(l.OpcodeOffset, 2);
  EXPECT_EQ(l.ImmediateOffset, 3);
  EXPECT_EQ(l.ImmediateSize, 8);
}

TEST(Rex2, RecordFields) {
  // mov r16, qword ptr [r31+r31*8+10h]: Prefixes.Rex carries bit 4 of each number in bit 1.
  Decoded d = Decode(64, "D5 7B 8B 44 FF 10", M);
  ASSERT_EQ(d.result, 6);
  EXPECT_EQ(d->Operand1.Kind, kGpr + REG_HIGH16 + REG_BIT0);
  EXPECT_EQ(d->Operand1.Size, 64u);
  EXPECT_EQ(d->Operand2.Memory.Base, REG_HIGH16 + REG_BIT15);
  EXPECT_EQ(d->Operand2.Memory.Index, REG_HIGH16 + REG_BIT15);
  EXPECT_EQ(d->Operand2.Segment, SEG_DS);
  EXPECT_EQ(d->Prefixes.Count, 2u);
  EXPECT_EQ(d->Prefixes.Rex.State, REX_STATE_REX2);
  EXPECT_EQ(d->Prefixes.Rex.W, 1);
  EXPECT_EQ(d->Prefixes.Rex.R, 2);
  EXPECT_EQ(d->Prefixes.Rex.X, 3);
  EXPECT_EQ(d->Prefixes.Rex.B, 3);
  EXPECT_EQ(APX_FIELD(d->Prefixes.Reserved, REX2), 1u);
  EXPECT_EQ(VECTOR_ENCODING(d->Prefixes.Reserved), ENCODING_LEGACY);
  EXPECT_EQ(VECTOR_MAP(d->Prefixes.Reserved), 0u);
  EXPECT_EQ(d->Instruction.OpcodeValue, 0x8Bu);
  // The 0F map (M0): OpcodeValue as after 0F, the map in the record.
  d = Decode(64, "D5 90 B6 C0", M);
  EXPECT_EQ(d->Instruction.OpcodeValue, 0x0FB6u);
  EXPECT_EQ(VECTOR_MAP(d->Prefixes.Reserved), 1u);
  EXPECT_EQ(d->Operand2.Kind, kGpr + REG_HIGH16 + REG_BIT0);
  EXPECT_EQ(d->Operand2.Size, 8u);
  // A byte register r20b: no high-byte position.
  d = Decode(64, "D5 10 88 C4", M);
  EXPECT_EQ(d->Operand1.Kind, kGpr + REG_HIGH16 + REG_BIT4);
  EXPECT_EQ(d->Operand1.Position, 0u);
  // An rsp-like r20 base is no stack operand: the segment stays DS.
  EXPECT_EQ(Decode(64, "D5 10 8B 04 24", M)->Operand2.Segment, SEG_DS);
}

TEST(Rex2, OpcodesRex2DoesNotAllow) {
  CheckVectors({
      // Rows 4, 7, E and A0-A3 of the one-byte map; A1 with W; rows 3 and 8 of the 0F map.
      {64, M, "D5 00 70 00", -1, "??? "},
      {64, M, "D5 00 E8 00 00 00 00", -1, "??? "},
      {64, M, "D5 00 E4 00", -1, "??? "},
      {64, M, "D5 00 A0 00 00 00 00 00 00 00 00", -1, "??? "},
      {64, M, "D5 08 A1 00 00 00 00 00 00 00 00", -1, "??? "},
      {64, M, "D5 80 84 00 00 00 00", -1, "??? "},
      {64, M, "D5 80 30", -1, "??? "},
      {64, M, "D5 80 38 00 C0", -1, "??? "},
      // Prefixes and escapes after REX2, a REX byte before it, REX2 twice; 8F beyond pop (XOP).
      {64, M, "D5 00 66 01 C0", -1, "??? "},
      {64, M, "D5 00 0F 01 C0", -1, "??? "},
      {64, M, "D5 00 C5 F8 58 C0", -1, "??? "},
      {64, M, "D5 00 62 F1 74 48 58 C2", -1, "??? "},
      {64, M, "D5 00 48 01 C0", -1, "??? "},
      {64, M, "40 D5 00 01 C0", -1, "??? "},
      {64, M, "D5 00 D5 00 01 C0", -1, "??? "},
      {64, M, "D5 00 8F C8", -1, "??? "},
      {64, M, "D5 00 8F C0", 4, "pop rax"},
      // Opcodes undefined in 64-bit code stay so.
      {64, M, "D5 00 06", -1, "??? "},
      // A legacy prefix between REX and REX2 drops the REX byte.
      {64, M, "40 66 D5 00 01 C0", 6, "add ax, ax"},
  });
}

TEST(Rex2, D5OutsideIt) {
  CheckVectors({
      {64, 0, "D5 11 01 C0", -1, "??? "},
      {32, M, "D5 0A", 2, "aad "},
      {16, M, "D5 08", 2, "aad 08h"},
      {32, 0, "D5 0A", 2, "aad "},
  });
  // Every cut of a REX2 instruction is out of block, up to its last byte; DecodeLength agrees.
  const std::vector<uint8_t> code = Bytes("D5 7B 8B 44 FF 10");
  for (uint32_t limit = 1; limit < code.size(); ++limit) {
    EXPECT_EQ(Decode(64, "D5 7B 8B 44 FF 10", M, 0, limit).result, DECODE_OUT_OF_BLOCK) << limit;
    EXPECT_EQ(DecodeLength(code.data(), limit, 64, M, nullptr), DECODE_OUT_OF_BLOCK) << limit;
  }
  EXPECT_EQ(DecodeLength(code.data(), 0, 64, M, nullptr), 6);
  EXPECT_EQ(DecodeLength(code.data(), 0, 64, 0, nullptr), -1);
}

}  // namespace
