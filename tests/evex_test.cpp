// EVEX under DECODE_MODERN: the generated vectors of the whole EVEX space (tests/vectors), the decorations
// in the four syntaxes, the record (registers 16-31, opmask registers, sizes, scaled displacements, the EVEX
// fields of PrefixInfo.Reserved), what makes an EVEX encoding undefined, limits, and the default decoder
// left as it was.
#include "harness.h"

using namespace x86dec_test;

namespace {

constexpr uint64_t M = DECODE_MODERN;

// ---- The generated vectors (tests/vectors) ----------------------------------------------------------------
TEST(Evex, VectorsOf64BitCode) { CheckVectorFile("evex64.txt"); }
TEST(Evex, VectorsOf32BitCode) { CheckVectorFile("evex32.txt"); }

// ---- Texts ------------------------------------------------------------------------------------------------
TEST(Evex, DecorationsInTheFourSyntaxes) {
  CheckVectors({
      // A mask, and disp8*N: -1 * 64 bytes.
      {64, M, "62 F1 74 4B 58 41 FF", 7, "vaddps zmm0 {k3}, zmm1, zmmword ptr [rcx-40h]"},
      {64, M | SYNTAX_ATT, "62 F1 74 4B 58 41 FF", 7, "vaddps -40h(%rcx), %zmm1, %zmm0{%k3}"},
      {64, M | SYNTAX_INTEL_BARE, "62 F1 74 4B 58 41 FF", 7, "vaddps zmm0 {k3}, zmm1, zmmword [rcx-40h]"},
      {64, M | SYNTAX_INTEL_SHORT, "62 F1 74 4B 58 41 FF", 7, "vaddps zmm0 {k3}, zmm1, z [rcx-40h]"},
      // Zeroing.
      {64, M, "62 F1 74 CB 58 C2", 6, "vaddps zmm0 {k3}{z}, zmm1, zmm2"},
      {64, M | SYNTAX_ATT, "62 F1 74 CB 58 C2", 6, "vaddps %zmm2, %zmm1, %zmm0{%k3}{z}"},
      // A broadcast: the element's size keyword (no AT&T suffix), N elements as wide as the operand it stands
      // for (half the vector for vcvtps2pd), disp8*N by the element.
      {64, M, "62 F1 74 58 58 40 01", 7, "vaddps zmm0, zmm1, dword ptr [rax+04h]{1to16}"},
      {64, M | SYNTAX_ATT, "62 F1 74 58 58 40 01", 7, "vaddps 04h(%rax){1to16}, %zmm1, %zmm0"},
      {64, M | SYNTAX_INTEL_BARE, "62 F1 74 58 58 40 01", 7, "vaddps zmm0, zmm1, dword [rax+04h]{1to16}"},
      {64, M, "62 F1 7C 58 5A 00", 6, "vcvtps2pd zmm0, dword ptr [rax]{1to8}"},
      {64, M, "62 F1 FD 38 58 00", 6, "vaddpd ymm0, ymm0, qword ptr [rax]{1to4}"},
      // Rounding (L'L is the mode) and {sae}: after the last register, before an immediate.
      {64, M, "62 F1 74 38 58 C2", 6, "vaddps zmm0, zmm1, zmm2, {rd-sae}"},
      {64, M | SYNTAX_ATT, "62 F1 74 38 58 C2", 6, "vaddps {rd-sae}, %zmm2, %zmm1, %zmm0"},
      {64, M, "62 F1 76 78 58 C2", 6, "vaddss xmm0, xmm1, xmm2, {rz-sae}"},
      {64, M, "62 F1 7C 18 C2 D1 01", 7, "vcmpps k2, zmm0, zmm1, {sae}, 01h"},
      {64, M | SYNTAX_ATT, "62 F1 7C 18 C2 D1 01", 7, "vcmpps $01h, {sae}, %zmm1, %zmm0, %k2"},
      {64, M, "62 F3 7D 18 08 C1 04", 7, "vrndscaleps zmm0, zmm1, {sae}, 04h"},
      {64, M | SYNTAX_ATT, "62 F3 7D 18 08 C1 04", 7, "vrndscaleps $04h, {sae}, %zmm1, %zmm0"},
      // Gathers and scatters: the mask after the destination, a vector index of registers 16-31 (V').
      {64, M, "62 F2 7D 49 90 04 88", 7, "vpgatherdd zmm0 {k1}, dword ptr [rax+zmm1*4]"},
      {64, M, "62 F2 7D 41 90 04 88", 7, "vpgatherdd zmm0 {k1}, dword ptr [rax+zmm17*4]"},
      {64, M, "62 F2 FD 49 92 04 88", 7, "vgatherdpd zmm0 {k1}, qword ptr [rax+ymm1*4]"},
      {64, M, "62 F2 7D 49 A0 04 88", 7, "vpscatterdd dword ptr [rax+zmm1*4] {k1}, zmm0"},
      {64, M | SYNTAX_ATT, "62 F2 7D 49 A0 04 88", 7, "vpscatterddl %zmm0, (%rax,%zmm1,4){%k1}"},
      // Registers 16-31 (R', X, V'), opmask registers, FP16 (map 5), 32- and 16-bit code.
      {64, M, "62 81 7C 40 58 C0", 6, "vaddps zmm16, zmm16, zmm24"},
      {64, M, "62 F3 7D 08 1F C1 02", 7, "vpcmpd k0, xmm0, xmm1, 02h"},
      {64, M | SYNTAX_ATT, "62 F3 7D 08 1F C1 02", 7, "vpcmpd $02h, %xmm1, %xmm0, %k0"},
      {64, M, "62 F2 7E 48 28 C1", 6, "vpmovm2b zmm0, k1"},
      {64, M, "62 F5 7C 48 58 C1", 6, "vaddph zmm0, zmm0, zmm1"},
      {64, M, "62 F6 56 48 56 C1", 6, "vfmaddcph zmm0, zmm5, zmm1"},
      {32, M, "62 F1 74 48 58 C2", 6, "vaddps zmm0, zmm1, zmm2"},
      {16, M, "62 F1 7C 48 58 47 04", 7, "vaddps zmm0, zmm0, zmmword ptr [bx+00000100h]"},
      // The longest mnemonic with every decoration: too long for Text, it leaves out the size keyword.
      {64, M, "62 F3 D5 A9 CF 41 01 30", 8, "vgf2p8affineinvqb ymm0 {k1}{z}, ymm5, [rcx+20h], 30h"},
  });
  // A RIP-relative operand counts the four EVEX bytes; disp8*N does not apply to disp32.
  Decoded d = Decode(64, "62 F1 7C 48 58 05 10 00 00 00", M, 0x1000);
  EXPECT_STREQ(d->Text, "vaddps zmm0, zmm0, zmmword ptr [000000000000101Ah]");
  EXPECT_EQ(d->Instruction.TargetAddress, 0x1000u + 10 + 0x10);
}

// ---- The record -------------------------------------------------------------------------------------------
constexpr uint32_t kZmm = ARG_REGISTER + REGCLASS_SSE;

TEST(Evex, RecordOfRegistersMemoryAndPrefixFields) {
  // vaddps zmm16 {k3}{z}, zmm1, zmmword ptr [rcx-40h]
  Decoded d = Decode(64, "62 E1 74 CB 58 41 FF", M);
  ASSERT_EQ(d.result, 7);
  EXPECT_EQ(d->Instruction.CategoryCode, SET_AVX + KIND_ARITH);
  EXPECT_EQ(d->Instruction.OpcodeValue, 0x0F58u);
  EXPECT_EQ(d->Operand1.Kind, kZmm + REG_HIGH16 + REG_BIT0);
  EXPECT_EQ(d->Operand1.Size, 512u);
  EXPECT_EQ(d->Operand2.Kind, kZmm + REG_BIT1);
  EXPECT_EQ(d->Operand3.Kind, static_cast<uint32_t>(ARG_MEMORY));
  EXPECT_EQ(d->Operand3.Size, 512u);
  EXPECT_EQ(d->Operand3.Memory.Displacement, -64);
  uint32_t v = d->Prefixes.Reserved;
  EXPECT_EQ(VECTOR_ENCODING(v), ENCODING_EVEX);
  EXPECT_EQ(VECTOR_LENGTH(v), 512u);
  EXPECT_EQ(VECTOR_VVVV(v), 1u);
  EXPECT_EQ(VECTOR_VVVV_USED(v), 1u);
  EXPECT_EQ(VECTOR_MASK(v), 3u);
  EXPECT_EQ(VECTOR_ZEROING(v), 1u);
  EXPECT_EQ(VECTOR_BROADCAST(v), 0u);
  EXPECT_EQ(VECTOR_ROUNDING(v), ROUNDING_NONE);
  EXPECT_EQ(VECTOR_MAP(v), 1u);
  EXPECT_EQ(d->Prefixes.Count, 0u);

  // A broadcast: the element's size, N in the record, disp8*N by the element.
  d = Decode(64, "62 F1 74 58 58 40 01", M);
  v = d->Prefixes.Reserved;
  EXPECT_EQ(d->Operand3.Size, 32u);
  EXPECT_EQ(d->Operand3.Memory.Displacement, 4);
  EXPECT_EQ(VECTOR_BROADCAST(v), 1u);
  EXPECT_EQ(1u << VECTOR_BROADCAST_LOG2(v), 16u);

  // Rounding: the mode in the record, the vector 512 bits long whatever L'L was.
  d = Decode(64, "62 F1 74 38 58 C2", M);
  v = d->Prefixes.Reserved;
  EXPECT_EQ(VECTOR_ROUNDING(v), ROUNDING_RD_SAE);
  EXPECT_EQ(VECTOR_LENGTH(v), 512u);
  EXPECT_EQ(VECTOR_ROUNDING(Decode(64, "62 F1 7C 18 C2 D1 01", M)->Prefixes.Reserved), ROUNDING_SAE);

  // An opmask destination, and FP16 in map 5.
  d = Decode(64, "62 F3 7D 08 1F C1 02", M);
  EXPECT_EQ(d->Operand1.Kind, ARG_REGISTER + REGCLASS_SPECIAL + REG_K0);
  EXPECT_EQ(d->Operand1.Size, 64u);
  EXPECT_EQ(d->Operand1.Access, ACCESS_WRITE);
  EXPECT_EQ(d->Instruction.ImmediateValue, 2u);
  d = Decode(64, "62 F5 7C 48 58 C1", M);
  EXPECT_EQ(d->Instruction.OpcodeValue, 0x0558u);
  EXPECT_EQ(VECTOR_MAP(d->Prefixes.Reserved), 5u);

  // A gather: destination read and written, the vector index of registers 16-31 in Memory.Index.
  d = Decode(64, "62 F2 7D 41 90 04 88", M);
  EXPECT_EQ(d->Instruction.CategoryCode, SET_AVX + KIND_GATHER);
  EXPECT_EQ(d->Operand1.Access, ACCESS_READ | ACCESS_WRITE);
  EXPECT_EQ(d->Operand2.Size, 32u);
  EXPECT_EQ(d->Operand2.Memory.Index, REGCLASS_SSE + REG_HIGH16 + REG_BIT1);
  EXPECT_EQ(d->Operand2.Memory.Scale, 4u);
  EXPECT_EQ(VECTOR_MASK(d->Prefixes.Reserved), 1u);
  EXPECT_EQ(VECTOR_VVVV_USED(d->Prefixes.Reserved), 0u);
}

// ---- What makes an EVEX encoding undefined ---------------------------------------------------------------
TEST(Evex, UndefinedEncodings) {
  CheckVectors({
      // A legacy prefix that EVEX replaces, or REX, before it; a segment prefix is fine.
      {64, M, "66 62 F1 74 48 58 C2", -1, "??? "},
      {64, M, "F2 62 F1 74 48 58 C2", -1, "??? "},
      {64, M, "F3 62 F1 74 48 58 C2", -1, "??? "},
      {64, M, "F0 62 F1 74 48 58 C2", -1, "??? "},
      {64, M, "48 62 F1 74 48 58 C2", -1, "??? "},
      {64, M, "2E 62 F1 74 48 58 C2", 7, "vaddps zmm0, zmm1, zmm2"},
      // Reserved bits: P0 bit 3, P1 bit 2 clear; maps 0, 4, 7.
      {64, M, "62 F9 74 48 58 C2", -1, "??? "},
      {64, M, "62 F1 70 48 58 C2", -1, "??? "},
      {64, M, "62 F0 74 48 58 C2", -1, "??? "},
      {64, M, "62 F4 74 48 58 C2", -1, "??? "},
      {64, M, "62 F7 74 48 58 C2", -1, "??? "},
      // L'L = 3 except as a rounding mode; W the row does not allow.
      {64, M, "62 F1 74 68 58 C2", -1, "??? "},
      {64, M, "62 F1 74 78 58 00", -1, "??? "},
      {64, M, "62 F1 F4 48 58 C2", -1, "??? "},
      // Zeroing without a mask, or with a memory destination; a mask where the row takes none; a gather
      // with k0; EVEX.b where the row has no broadcast (memory) or no rounding (registers).
      {64, M, "62 F1 74 C8 58 C2", -1, "??? "},
      {64, M, "62 F1 7C C9 29 00", -1, "??? "},
      {64, M, "62 F1 7C 49 29 00", 6, "vmovaps zmmword ptr [rax] {k1}, zmm0"},
      {64, M, "62 F2 75 49 DC C2", -1, "??? "},
      {64, M, "62 F2 7D 48 90 04 88", -1, "??? "},
      {64, M, "62 F1 75 58 FE 00", 6, "vpaddd zmm0, zmm1, dword ptr [rax]{1to16}"},
      {64, M, "62 F1 75 58 FC 00", -1, "??? "},
      {64, M, "62 F1 75 18 FE C2", -1, "??? "},
      {64, M, "62 F1 7E 18 E6 C1", -1, "??? "},  // vcvtdq2pd is exact: no rounding
      // Extensions of registers that have none: R' for a general register, R for an opmask register in
      // ModRM.reg, B for one in r/m; V' where vvvv names nothing (and outside 64-bit code).
      {64, M, "62 E1 7E 08 2D D1", -1, "??? "},
      {64, M, "62 71 75 08 76 D1", -1, "??? "},
      {64, M, "62 D2 7E 48 28 C1", -1, "??? "},
      {64, M, "62 F1 7C 40 28 C1", -1, "??? "},
      {32, M, "62 F1 74 40 58 C2", -1, "??? "},
      // Registers that must differ: a gather's destination and index, a complex product's destination and
      // sources.
      {64, M, "62 F2 7D 49 90 04 80", -1, "??? "},
      {64, M, "62 F6 7E 48 56 C1", -1, "??? "},
      // Outside 64-bit code 62 before a byte whose top bits are not 11 stays bound.
      {32, M, "62 00", 2, "bound eax, dword ptr [eax]"},
      {16, M, "62 47 04", 3, "bound ax, dword ptr [bx+04h]"},
  });
}

TEST(Evex, LimitsAndTheDefaultDecoder) {
  // Every cut of an EVEX instruction is out of block, up to its last byte.
  const char* hex = "62 F1 7C 48 58 80 00 01 00 00";
  for (uint32_t limit = 1; limit < 10; ++limit) {
    EXPECT_EQ(Decode(64, hex, M, 0, limit).result, DECODE_OUT_OF_BLOCK) << limit;
    EXPECT_EQ(Decode(32, hex, M, 0, limit).result, DECODE_OUT_OF_BLOCK) << limit;
  }
  EXPECT_EQ(Decode(64, hex, M, 0, 10).result, 10);
  // Without DECODE_MODERN nothing changes: 62 is undefined in 64-bit code, bound (or undefined before a
  // register) elsewhere.
  EXPECT_EQ(Decode(64, "62 F1 74 48 58 C2").result, -1);
  EXPECT_EQ(Decode(64, "62 F1 74 48 58 C2")->Prefixes.Reserved, 0u);
  EXPECT_EQ(Decode(32, "62 F1 74 48 58 C2").result, -1);
  EXPECT_EQ(Decode(32, "62 00").result, 2);
}

}  // namespace
