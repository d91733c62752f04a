// VEX under DECODE_MODERN: the generated vectors of the whole VEX space (tests/vectors), the record of one
// form per family, the texts of the four syntaxes, the prefix rules, limits, and the default decoder
// left as it was.
#include "core/decoding.h"
#include "core/vector_state.h"
#include "harness.h"

using namespace x86dec_test;

namespace {

constexpr uint64_t M = DECODE_MODERN;

// ---- The generated vectors (tests/vectors)
// ------------------------------------------------------------------
TEST(Vex, VectorsOf64BitCode) { CheckVectorFile("vex64.txt"); }
TEST(Vex, VectorsOf32BitCode) { CheckVectorFile("vex32.txt"); }

// ---- Texts --------------------------------------------------------------------------------------------
TEST(Vex, TextsOfTheFourSyntaxes) {
  CheckVectors({
      {64, M, "C5 F4 58 10", 4, "vaddps ymm2, ymm1, ymmword ptr [rax]"},
      {64, M | SYNTAX_INTEL_BARE, "C5 F4 58 10", 4, "vaddps ymm2, ymm1, ymmword [rax]"},
      {64, M | SYNTAX_INTEL_SHORT, "C5 F4 58 10", 4, "vaddps ymm2, ymm1, y [rax]"},
      {64, M | SYNTAX_ATT, "C5 F4 58 10", 4, "vaddps (%rax), %ymm1, %ymm2"},
      {64, M, "C4 E2 71 B8 C2", 5, "vfmadd231ps xmm0, xmm1, xmm2"},
      {64, M, "C4 E3 71 4A C2 30", 6, "vblendvps xmm0, xmm1, xmm2, xmm3"},
      {64, M | SYNTAX_ATT, "C4 E3 71 4A C2 30", 6, "vblendvps %xmm3, %xmm2, %xmm1, %xmm0"},
      {64, M, "C4 E2 60 F2 C1", 5, "andn eax, ebx, ecx"},
      {64, M | SYNTAX_ATT, "C4 E2 E0 F2 C1", 5, "andnq %rcx, %rbx, %rax"},
      {64, M, "C5 F9 70 01 1B", 5, "vpshufd xmm0, dqword ptr [rcx], 1Bh"},
      {64, M | SYNTAX_ATT | NUMBER_PREFIX_0X, "C5 F9 70 01 1B", 5, "vpshufd $0x1B, (%rcx), %xmm0"},
      {64, M, "C5 FA 58 01", 4, "vaddss xmm0, xmm0, dword ptr [rcx]"},
      {64, M | SYNTAX_ATT, "C5 FA 58 01", 4, "vaddssl (%rcx), %xmm0, %xmm0"},
      {64, M, "C4 E2 7D 90 14 F1", 6, "vpgatherdd ymm2, dword ptr [rcx+ymm6*8], ymm0"},
      {64, M | SYNTAX_ATT, "C4 E2 7D 90 14 F1", 6, "vpgatherddl %ymm0, (%rcx,%ymm6,8), %ymm2"},
      {64, M, "C4 A2 7D 92 14 F1", 6, "vgatherdps ymm2, dword ptr [rcx+ymm14*8], ymm0"},
      {64, M, "C4 E2 FD 91 14 F1", 6, "vpgatherqq ymm2, qword ptr [rcx+ymm6*8], ymm0"},
      {64, M, "C4 E2 7D 93 14 F1", 6, "vgatherqps xmm2, dword ptr [rcx+ymm6*8], xmm0"},
      {64, M, "C4 E3 D1 6B C2 30", 6, "vfmaddsd xmm0, xmm5, xmm3, xmm2"},
      {64, M | SYNTAX_ATT, "C4 E3 D1 6B C2 30", 6, "vfmaddsd %xmm2, %xmm3, %xmm5, %xmm0"},
      {64, M, "C4 E2 7B 4B 0C 21", 6, "tileloadd tmm1, [rcx]"},
      {64, M, "C4 E2 73 5E C2", 5, "tdpbssd tmm0, tmm2, tmm1"},
      {64, M, "C5 F8 77", 3, "vzeroupper "},
      {64, M, "C5 FC 77", 3, "vzeroall "},
      {64, M, "C4 E3 79 44 C1 11", 6, "vpclmulhqhqdq xmm0, xmm0, xmm1"},
      {64, M, "C4 E3 79 44 C1 02", 6, "vpclmulqdq xmm0, xmm0, xmm1, 02h"},
      {64, M, "C5 F8 90 C9", 4, "kmovw k1, k1"},
      {64, M, "C5 F8 93 C1", 4, "kmovw eax, k1"},
      {64, M, "C5 F8 92 C8", 4, "kmovw k1, eax"},
      {64, M, "C4 E1 F9 7E C0", 5, "vmovq rax, xmm0"},
      {32, M, "C4 E1 F9 7E C0", 5, "vmovd eax, xmm0"},  // W is ignored outside 64-bit code
      {64, M | SEGMENTS_SHOWN, "C5 F8 28 44 24 10", 6, "vmovaps xmm0, dqword ptr ss:[rsp+10h]"},
      {64, M, "64 C5 F8 28 01", 5, "vmovaps xmm0, dqword ptr fs:[rcx]"},
      {64, M, "67 C5 F8 28 01", 5, "vmovaps xmm0, dqword ptr [ecx]"},
      {32, M, "C5 F8 28 01", 4, "vmovaps xmm0, dqword ptr [ecx]"},
      {16, M, "C5 F8 28 07", 4, "vmovaps xmm0, dqword ptr [bx]"},
      {64, M, "C4 C1 7C 28 C7", 5, "vmovaps ymm0, ymm15"},
      {32, M, "C4 C1 7C 28 C7", 5, "vmovaps ymm0, ymm7"},  // B is ignored outside 64-bit code
  });
}

// The two mnemonics longer than MnemonicText: Text has them whole, MnemonicText their first 12 characters
// and a mark that they go on.
TEST(Vex, LongMnemonics) {
  Decoded d = Decode(64, "C4 E3 79 DF C1 05", M);
  EXPECT_STREQ(d->Text, "vaeskeygenassist xmm0, xmm1, 05h");
  EXPECT_STREQ(d->Instruction.MnemonicText, "vaeskeygenas...");
  d = Decode(64, "C4 E3 F1 CF C2 05", M | SYNTAX_ATT);
  EXPECT_STREQ(d->Text, "vgf2p8affineinvqb $05h, %xmm2, %xmm1, %xmm0");
  EXPECT_STREQ(d->Instruction.MnemonicText, "vgf2p8affine...");
}

// ---- The record ----------------------------------------------------------------------------------------
struct Operand {
  uint32_t kind, size, access;
};
struct RecordCase {
  const char* hex;
  uint32_t category, opcode, reserved;
  Operand op1, op2, op3;
};

constexpr uint32_t kXmm = ARG_REGISTER + REGCLASS_SSE;
constexpr uint32_t kGpr = ARG_REGISTER + REGCLASS_GENERAL;
constexpr uint32_t R = ACCESS_READ, W = ACCESS_WRITE, RW = ACCESS_READ | ACCESS_WRITE;
constexpr Operand kNone = {ARG_NONE, 0, R};
// Reserved: encoding, L << 2, W << 4, vvvv << 5 and 1 << 10 when vvvv names an operand, map << 22.
constexpr uint32_t Vex(uint32_t map, uint32_t l, uint32_t w, int vvvv = -1) {
  return ENCODING_VEX | l << 2 | w << 4 | (vvvv >= 0 ? static_cast<uint32_t>(vvvv) << 5 | 1u << 10 : 0) |
         map << 22;
}

TEST(Vex, RecordOfOneFormPerFamily) {
  const RecordCase cases[] = {
      // vaddps ymm2, ymm1, ymmword ptr [rax]
      {"C5 F4 58 10",
       SET_AVX + KIND_ARITH,
       0x0F58,
       Vex(1, 1, 0, 1),
       {kXmm + REG_BIT2, 256, W},
       {kXmm + REG_BIT1, 256, R},
       {ARG_MEMORY, 256, R}},
      // vfmadd231ps xmm0, xmm1, xmm2: the destination is read too
      {"C4 E2 71 B8 C2",
       SET_AVX + KIND_FMA,
       0x0F38B8,
       Vex(2, 0, 0, 1),
       {kXmm + REG_BIT0, 128, RW},
       {kXmm + REG_BIT1, 128, R},
       {kXmm + REG_BIT2, 128, R}},
      // andn rax, rbx, rcx
      {"C4 E2 E0 F2 C1",
       SET_AVX + KIND_LOGIC,
       0x0F38F2,
       Vex(2, 0, 1, 3),
       {kGpr + REG_BIT0, 64, W},
       {kGpr + REG_BIT3, 64, R},
       {kGpr + REG_BIT1, 64, R}},
      // vmovups ymmword ptr [rcx], ymm9: a store; vvvv names nothing
      {"C5 7C 11 09",
       SET_AVX + KIND_TRANSFER,
       0x0F11,
       Vex(1, 1, 0),
       {ARG_MEMORY, 256, W},
       {kXmm + REG_BIT9, 256, R},
       kNone},
      // vptest ymm0, ymm1: both read, flags written
      {"C4 E2 7D 17 C1",
       SET_AVX + KIND_PTEST,
       0x0F3817,
       Vex(2, 1, 0),
       {kXmm + REG_BIT0, 256, R},
       {kXmm + REG_BIT1, 256, R},
       kNone},
      // vpgatherdd xmm2, dword ptr [rcx+xmm6*8], xmm0: destination and mask read and written
      {"C4 E2 79 90 14 F1",
       SET_AVX + KIND_GATHER,
       0x0F3890,
       Vex(2, 0, 0, 0),
       {kXmm + REG_BIT2, 128, RW},
       {ARG_MEMORY, 32, R},
       {kXmm + REG_BIT0, 128, RW}},
      // kandw k1, k2, k3
      {"C5 EC 41 CB",
       SET_AVX + KIND_MASK,
       0x0F41,
       Vex(1, 1, 0, 2),
       {ARG_REGISTER + REGCLASS_SPECIAL + (REG_K0 << 1), 64, W},
       {ARG_REGISTER + REGCLASS_SPECIAL + (REG_K0 << 2), 64, R},
       {ARG_REGISTER + REGCLASS_SPECIAL + (REG_K0 << 3), 64, R}},
      // tdpbssd tmm0, tmm2, tmm1
      {"C4 E2 73 5E C2",
       SET_AVX + KIND_TILE,
       0x0F385E,
       Vex(2, 0, 0, 1),
       {ARG_REGISTER + REGCLASS_SPECIAL + REG_TMM0, 8192, RW},
       {ARG_REGISTER + REGCLASS_SPECIAL + REG_HIGH16 + REG_BIT2, 8192, R},
       {ARG_REGISTER + REGCLASS_SPECIAL + REG_HIGH16 + REG_BIT1, 8192, R}},
      // vextracti128 xmm1, ymm2, 01h
      {"C4 E3 7D 39 D1 01",
       SET_AVX + KIND_INSERTEXTRACT,
       0x0F3A39,
       Vex(3, 1, 0),
       {kXmm + REG_BIT1, 128, W},
       {kXmm + REG_BIT2, 256, R},
       {ARG_CONSTANT + ARG_ABSOLUTE, 8, R}},
  };
  for (const RecordCase& c : cases) {
    const Decoded d = Decode(64, c.hex, M);
    ASSERT_GT(d.result, 0) << c.hex;
    EXPECT_EQ(d->Instruction.CategoryCode, c.category) << c.hex;
    EXPECT_EQ(d->Instruction.OpcodeValue, c.opcode) << c.hex;
    EXPECT_EQ(d->Prefixes.Reserved, c.reserved) << c.hex;
    EXPECT_EQ(d->Prefixes.Count, 0u) << c.hex;
    const OperandInfo* ops[3] = {&d->Operand1, &d->Operand2, &d->Operand3};
    const Operand* want[3] = {&c.op1, &c.op2, &c.op3};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(ops[i]->Kind, want[i]->kind) << c.hex << " operand " << i + 1;
      EXPECT_EQ(ops[i]->Size, want[i]->size) << c.hex << " operand " << i + 1;
      if (want[i]->kind != ARG_NONE) {
        EXPECT_EQ(ops[i]->Access, want[i]->access) << c.hex << " operand " << i + 1;
      }
    }
  }
}

TEST(Vex, MemoryParts) {
  // A vector index: Memory.Index carries REGCLASS_SSE with the register's bit.
  Decoded d = Decode(64, "C4 A2 7D 92 14 F1", M);
  EXPECT_EQ(d->Operand2.Memory.Base, REG_BIT1);
  EXPECT_EQ(d->Operand2.Memory.Index, REGCLASS_SSE + REG_BIT14);
  EXPECT_EQ(d->Operand2.Memory.Scale, 8u);
  EXPECT_EQ(d->Operand2.Segment, SEG_DS);
  // RIP-relative: the target counts the VEX bytes and the immediate byte.
  d = Decode(64, "C5 F9 70 05 10 00 00 00 1B", M, 0x1000);
  EXPECT_EQ(d.result, 9);
  EXPECT_EQ(d->Instruction.TargetAddress, 0x1000u + 9 + 0x10);
  EXPECT_STREQ(d->Text, "vpshufd xmm0, dqword ptr [0000000000001019h], 1Bh");
  d = Decode(64, "C4 E3 D1 6B 15 10 00 00 00 00", M, 0x1000);
  EXPECT_EQ(d->Instruction.TargetAddress, 0x1000u + 10 + 0x10);
  EXPECT_EQ(d->Instruction.ImmediateValue, 0u);
  // The third operand in memory gets its segment.
  d = Decode(64, "65 C5 F4 58 45 08", M | SEGMENTS_SHOWN);
  EXPECT_EQ(d->Operand3.Segment, SEG_GS);
  EXPECT_STREQ(d->Text, "vaddps ymm0, ymm1, ymmword ptr gs:[rbp+08h]");
}

TEST(Vex, FlagsAndImplicitRegisters) {
  Decoded d = Decode(64, "C4 E2 78 F3 D1", M);  // blsmsk eax, ecx
  EXPECT_STREQ(d->Text, "blsmsk eax, ecx");
  EXPECT_EQ(d->Instruction.Flags.OF, FX_RESET);
  EXPECT_EQ(d->Instruction.Flags.ZF, FX_RESET);
  EXPECT_EQ(d->Instruction.Flags.SF, FX_MODIFIED);
  EXPECT_EQ(d->Instruction.Flags.CF, FX_MODIFIED);
  d = Decode(64, "C5 F9 2F C1", M);  // vcomisd
  EXPECT_EQ(d->Instruction.Flags.ZF, FX_MODIFIED);
  EXPECT_EQ(d->Operand1.Access, ACCESS_READ);
  d = Decode(64, "C4 E2 6B F6 C1", M);  // mulx eax, edx, ecx: both destinations written, no flags
  EXPECT_EQ(d->Operand2.Access, ACCESS_WRITE);
  EXPECT_EQ(d->Instruction.Flags.CF, 0);
  EXPECT_EQ(Decode(64, "C5 F8 77", M)->Instruction.ImplicitRegs, REGCLASS_SSE + 0xFFFFu);
  EXPECT_EQ(Decode(64, "C4 E3 79 61 C1 00", M)->Instruction.ImplicitRegs, REGCLASS_GENERAL + REG_BIT1);
}

// ---- What makes a VEX encoding undefined, and where C4/C5 stay les/lds ------------------------------
TEST(Vex, UndefinedEncodingsAndPrefixes) {
  CheckVectors({
      // A legacy prefix that the VEX prefix replaces, or REX, before it.
      {64, M, "66 C5 F8 28 C1", -1, "??? "},
      {64, M, "F2 C5 F8 28 C1", -1, "??? "},
      {64, M, "F3 C5 F8 28 C1", -1, "??? "},
      {64, M, "F0 C5 F8 28 C1", -1, "??? "},
      {64, M, "40 C5 F8 28 C1", -1, "??? "},
      {64, M, "2E C5 F8 28 C1", 5, "vmovaps xmm0, xmm1"},
      // vvvv must be 1111 where it names nothing; L and W as the form requires; maps 4..31 are reserved.
      {64, M, "C5 F0 28 C1", -1, "??? "},
      {64, M, "C5 FD 6E C1", -1, "??? "},     // vmovd is VEX.128 only
      {64, M, "C4 E2 F9 0C C1", -1, "??? "},  // vpermilps is W0
      {64, M, "C4 E4 79 28 C1", -1, "??? "},  // map 4
      {64, M, "C5 F8 AE 11", 4, "vldmxcsr dword ptr [rcx]"},
      {64, M, "C5 F8 AE 21", -1, "??? "},  // 0F AE /4 has no VEX form
      {64, M, "C5 F9 77", -1, "??? "},     // vzeroupper with 66
      // Register or memory as the form requires; VSIB and tile memory need a SIB byte.
      {64, M, "C5 F8 2B C1", -1, "??? "},
      {64, M, "C5 F9 50 01", -1, "??? "},
      {64, M, "C4 E2 79 90 11", -1, "??? "},
      {64, M, "C4 E2 7B 4B 09", -1, "??? "},
      // Gathers and tile products with a register named twice.
      {64, M, "C4 E2 79 90 04 F1", -1, "??? "},  // destination = mask
      {64, M, "C4 E2 79 90 14 D1", -1, "??? "},  // destination = index
      {64, M, "C4 E2 7B 5E C0", -1, "??? "},
      // 64-bit code only: AMX and CMPccXADD.
      {32, M, "C4 E2 7B 4B 0C 21", -1, "??? "},
      {32, M, "C4 E2 79 E0 01", -1, "??? "},
      {64, M, "C4 E2 79 E0 01", 5, "cmpoxadd dword ptr [rcx], eax, eax"},
      // Outside 64-bit code C4/C5 before a byte whose top bits are not 11 are les and lds.
      {32, M, "C5 78 7E", 3, "lds edi, fword ptr [eax+7Eh]"},
      {32, M, "C4 61 78", 3, "les esp, fword ptr [ecx+78h]"},
      {16, M, "C5 F8 77", 3, "vzeroupper "},
  });
}

TEST(Vex, LimitsAndTheDefaultDecoder) {
  // Every cut of a VEX instruction is out of block, up to its last byte.
  const char* hex = "C4 E3 79 44 44 24 10 11";
  for (uint32_t limit = 1; limit < 8; ++limit) {
    EXPECT_EQ(Decode(64, hex, M, 0, limit).result, DECODE_OUT_OF_BLOCK) << limit;
  }
  EXPECT_EQ(Decode(64, hex, M, 0, 8).result, 8);
  // Without DECODE_MODERN nothing changes: C4/C5 are undefined in 64-bit code, les/lds elsewhere.
  EXPECT_EQ(Decode(64, "C5 F8 77").result, -1);
  EXPECT_EQ(Decode(64, "C5 F8 77")->Prefixes.Reserved, 0u);
  EXPECT_EQ(Decode(32, "C5 F8 77").result, -1);
  EXPECT_EQ(Decode(32, "C5 78 7E").result, 3);
}

}  // namespace

// ---- What EVEX builds on: decorations, compressed displacements, registers 16-31 ---------------------
namespace evex_groundwork {

constexpr uint64_t M = DECODE_MODERN;
using namespace x86dec_test;

// A decoded VEX form with the EVEX fields of PrefixInfo.Reserved put in, finished again.
std::string Refinish(const char* hex, uint32_t evexFields, uint64_t options = 0) {
  Decoded d = Decode(64, hex, M | options);
  DecodeRecord r = d.record;
  r.Prefixes.Reserved = (r.Prefixes.Reserved & ~3u) | ENCODING_EVEX | evexFields;
  x86dec::FinishVectorForm(&r);
  return r.Text;
}

TEST(VectorGroundwork, EvexDecorationsInBothBuilders) {
  const uint32_t k1z = 1u << 11 | 1u << 14;      // {k1}{z}
  const uint32_t to16 = 1u << 15 | 4u << 19;     // {1to16}
  const uint32_t rnSae = ROUNDING_RN_SAE << 16;  // {rn-sae}
  EXPECT_EQ(Refinish("C5 F4 58 10", k1z | to16), "vaddps ymm2 {k1}{z}, ymm1, ymmword ptr [rax]{1to16}");
  EXPECT_EQ(Refinish("C5 F4 58 10", k1z | to16, SYNTAX_ATT), "vaddps (%rax){1to16}, %ymm1, %ymm2{%k1}{z}");
  EXPECT_EQ(Refinish("C5 F4 58 C3", rnSae), "vaddps ymm0, ymm1, ymm3, {rn-sae}");
  EXPECT_EQ(Refinish("C5 F4 58 C3", ROUNDING_SAE << 16, SYNTAX_ATT), "vaddps {sae}, %ymm3, %ymm1, %ymm0");
}

TEST(VectorGroundwork, CompressedDisplacementAndHighIndexRegisters) {
  // vaddps-like memory operand [rax+disp8] with disp8*N, N = 64; and a VSIB index of registers 16-31.
  const std::vector<uint8_t> code = {0x58, 0x40, 0x02, 0x58, 0x44, 0xF0, 0xFF};
  DecodeRecord r{};
  r.State.Cursor = reinterpret_cast<uintptr_t>(code.data());
  r.State.AddressSize = 64;
  r.State.ArchMode = 64;
  r.State.Disp8Shift = 6;
  r.State.ModField = 1;
  r.State.ModRmExtra = 1;
  OperandInfo op{};
  x86dec::VectorRmDecoders[1][0](&op, &r, x86dec::RegClass::kGeneral);
  EXPECT_STREQ(op.Text, "rax+80h");
  EXPECT_EQ(op.Memory.Displacement, 128);

  r.State.Cursor = reinterpret_cast<uintptr_t>(code.data() + 3);
  r.State.ModRmExtra = 1;
  r.State.VsibIndex = x86dec::VsibIndexCode(512, true);  // zmm, registers 16-31
  r.State.Disp8Shift = 2;
  OperandInfo vsib{};
  x86dec::VectorRmDecoders[1][4](&vsib, &r, x86dec::RegClass::kGeneral);
  EXPECT_STREQ(vsib.Text, "rax+zmm22*8-04h");
  EXPECT_EQ(vsib.Memory.Index, REGCLASS_SSE + REG_HIGH16 + REG_BIT6);
  EXPECT_EQ(vsib.Memory.Displacement, -4);
}

}  // namespace evex_groundwork
