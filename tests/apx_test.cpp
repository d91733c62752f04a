// APX under DECODE_MODERN in 64-bit code: the REX2 prefix (r16..r31 in every general register field,
// pushp / popp, jmpabs, the opcodes REX2 does not allow), its record fields, its limits, and D5 left as
// aad (or undefined) outside 64-bit code or without the option.
#include <cstring>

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
      {64, M, "D5 10 90", 3, "xchg eax, r16d"},  // W clear: 32 bits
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

namespace {

// ---- The EVEX map 4 ---------------------------------------------------------------------------------------
TEST(Map4, FormsInBothSyntaxes) {
  CheckVectors({
      // ND: three operands, the new destination first; NF: "{nf} "; neither: "{evex} ".
      {64, M, "62 EC 54 14 01 D5", 6, "{nf} add r21d, r21d, r18d"},
      {64, M, "62 F4 7C 1C 83 C1 02", 7, "{nf} add eax, ecx, 02h"},
      {64, M, "62 F4 34 1C FF C0", 6, "{nf} inc r9d, eax"},
      {64, M, "62 F4 7C 18 01 44 24 10", 8, "add eax, dword ptr [rsp+10h], eax"},
      {64, M, "62 F4 7C 08 01 C1", 6, "{evex} add ecx, eax"},
      {64, M, "62 F4 7C 0C F7 E1", 6, "{nf} mul ecx"},
      {64, M, "62 F4 FC 1C D3 EA", 6, "{nf} shr rax, rdx, cl"},
      // cmovcc (ND), cfcmovcc (NF, or neither: the load and store forms), setzucc, imulzu.
      {64, M, "62 F4 7C 18 40 C1", 6, "cmovo eax, eax, ecx"},
      {64, M, "62 F4 7C 1C 40 C1", 6, "cfcmovo eax, eax, ecx"},
      {64, M, "62 F4 7C 0C 40 01", 6, "cfcmovo dword ptr [rcx], eax"},
      {64, M, "62 F4 7C 08 45 01", 6, "cfcmovne eax, dword ptr [rcx]"},
      {64, M, "62 F4 7F 18 43 C1", 6, "setzuae cl"},
      {64, M, "62 F4 7F 08 43 C1", 6, "{evex} setae cl"},
      {64, M, "62 F4 7C 18 6B C1 11", 7, "imulzu eax, ecx, 11h"},
      // ccmp / ctest: the source condition and the default flags.
      {64, M, "62 D4 04 05 39 F1", 6, "ccmpne {dfv=} r9d, esi"},
      {64, M, "62 F4 6C 02 39 C3", 6, "ccmpb {dfv=of, sf, cf} ebx, eax"},
      {64, M, "62 F4 44 0A 83 F8 05", 7, "ccmpt {dfv=of} eax, 05h"},
      {64, M, "62 F4 0C 05 85 C1", 6, "ctestne {dfv=cf} ecx, eax"},
      // push2 / pop2, with the PPX hint (W).
      {64, M, "62 F4 8C 18 FF F3", 6, "push2p r14, rbx"},
      {64, M, "62 D4 E4 18 8F C6", 6, "pop2p rbx, r14"},
      {64, M, "62 FC 74 10 FF F0", 6, "push2 r17, r16"},
      // AT&T: the operands reversed, the suffix before the default flags.
      {64, M | SYNTAX_ATT, "62 EC 54 14 01 D5", 6, "{nf} addl %r18d, %r21d, %r21d"},
      {64, M | SYNTAX_ATT, "62 F4 6C 02 39 C3", 6, "ccmpbl {dfv=of, sf, cf} %eax, %ebx"},
      {64, M | SYNTAX_ATT, "62 F4 8C 18 FF F3", 6, "push2pq %rbx, %r14"},
  });
}

TEST(Map4, RecordFields) {
  // {nf} add r21d, r21d, r18d: three registers, no flags, the fields in Reserved.
  Decoded d = Decode(64, "62 EC 54 14 01 D5", M);
  ASSERT_EQ(d.result, 6);
  EXPECT_EQ(d->Operand1.Kind, kGpr + REG_HIGH16 + REG_BIT5);
  EXPECT_EQ(d->Operand1.Access, static_cast<uint32_t>(ACCESS_WRITE));
  EXPECT_EQ(d->Operand2.Kind, kGpr + REG_HIGH16 + REG_BIT5);
  EXPECT_EQ(d->Operand3.Kind, kGpr + REG_HIGH16 + REG_BIT2);
  EXPECT_EQ(d->Operand3.Size, 32u);
  const FlagEffects none{};
  EXPECT_EQ(std::memcmp(&d->Instruction.Flags, &none, sizeof none), 0);
  uint32_t v = d->Prefixes.Reserved;
  EXPECT_EQ(VECTOR_ENCODING(v), ENCODING_EVEX);
  EXPECT_EQ(VECTOR_MAP(v), 4u);
  EXPECT_EQ(APX_FIELD(v, ND), 1u);
  EXPECT_EQ(APX_FIELD(v, NF), 1u);
  EXPECT_EQ(APX_FIELD(v, REX2), 0u);
  EXPECT_EQ(VECTOR_VVVV(v), 21u);
  EXPECT_EQ(d->Instruction.OpcodeValue, 0x0401u);
  // Without NF the flags are written.
  d = Decode(64, "62 F4 7C 18 01 44 24 10", M);
  EXPECT_EQ(d->Instruction.Flags.CF, FX_MODIFIED);
  EXPECT_EQ(d->Operand2.Kind, static_cast<uint32_t>(ARG_MEMORY));
  EXPECT_EQ(d->Operand2.Size, 32u);
  EXPECT_EQ(d->Operand2.Segment, SEG_SS);
  // ccmpb {dfv=of, sf, cf}: the source condition and the default flags.
  v = Decode(64, "62 F4 6C 02 39 C3", M)->Prefixes.Reserved;
  EXPECT_EQ(APX_FIELD(v, SCC), 2u);
  EXPECT_EQ(APX_FIELD(v, DFV), APX_DFV_OF | APX_DFV_SF | APX_DFV_CF);
  EXPECT_EQ(Decode(64, "62 F4 6C 02 39 C3", M)->Operand1.Access, static_cast<uint32_t>(ACCESS_READ));
  // setzucc and imulzu: ZU; push2p: PPX, the stack pointer implied.
  EXPECT_EQ(APX_FIELD(Decode(64, "62 F4 7F 18 43 C1", M)->Prefixes.Reserved, ZU), 1u);
  EXPECT_EQ(APX_FIELD(Decode(64, "62 F4 7C 18 6B C1 11", M)->Prefixes.Reserved, ZU), 1u);
  d = Decode(64, "62 F4 8C 18 FF F3", M);
  EXPECT_EQ(APX_FIELD(d->Prefixes.Reserved, PPX), 1u);
  EXPECT_EQ(d->Instruction.ImplicitRegs, kGpr + REG_BIT4);
  EXPECT_EQ(d->Operand1.Kind, kGpr + REG_BIT14);
  EXPECT_EQ(d->Operand2.Kind, kGpr + REG_BIT3);
}

TEST(Map4, UndefinedEncodings) {
  CheckVectors({
      // 66, F2, F3, F0 or REX before it; z, L'L, P2[1:0]; a vvvv without ND; NF where the row takes none.
      {64, M, "66 62 F4 7C 18 01 C1", -1, "??? "},
      {64, M, "F0 62 F4 7C 18 01 C1", -1, "??? "},
      {64, M, "41 62 F4 7C 18 01 C1", -1, "??? "},
      {64, M, "62 F4 7C 98 01 C1", -1, "??? "},
      {64, M, "62 F4 7C 38 01 C1", -1, "??? "},
      {64, M, "62 F4 7C 0A 01 C1", -1, "??? "},
      {64, M, "62 F4 74 08 01 C1", -1, "??? "},
      {64, M, "62 F4 7C 0C 11 C1", -1, "??? "},
      // pp F2 / F3 on the arithmetic rows; push2 / pop2 with memory, rsp or (pop2) one register twice.
      {64, M, "62 F4 7E 18 01 C1", -1, "??? "},
      {64, M, "62 F4 8C 18 FF 30", -1, "??? "},
      {64, M, "62 F4 DC 18 FF F3", -1, "??? "},
      {64, M, "62 F4 E4 18 8F C3", -1, "??? "},
      // Outside 64-bit code the map 4 stays undefined; without the option 62 is undefined in 64-bit code.
      {32, M, "62 F4 7C 18 01 C1", -1, "??? "},
      {64, 0, "62 F4 7C 18 01 C1", -1, "??? "},
  });
}

}  // namespace

namespace {

// ---- The generated vectors (tools/apx/apx_vectors.py): the REX2 and EVEX map 4 spaces ---------------------
TEST(Apx, VectorsOf64BitCode) { CheckVectorFile("apx64.txt"); }

}  // namespace
