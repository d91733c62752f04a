// Packed integer instructions: the MMX/SSE2 shape, the 0F 70 shuffles and the shift groups 0F 71-73.
#include "guarded_decode.h"

#include <string>

using namespace x86dec_test;

namespace {

// Every member of the MMX/SSE2 shape: its MMX form (no prefix, 64-bit memory) and its XMM form (66,
// 128-bit memory), category and the access of the first operand.
struct ShapeRow {
  // Second opcode byte as hex text, appended after "0F " to form both encodings of the row.
  const char* opcode;
  // Expected mnemonic for both the MMX and the XMM form, so one row checks both texts.
  const char* mnemonic;
  // Expected CategoryCode, the same for both forms: a 66 prefix changes the registers but not the
  // category.
  uint32_t category;
  // True expects Operand1.Access to be ACCESS_READ and false expects ACCESS_WRITE, in both forms.
  bool read;
};
// Each row is decoded four times: MMX with a register and with memory, and XMM with memory. Rows
// are independent, so their order does not matter.
const ShapeRow kShapeRows[] = {
    {"60", "punpcklbw", SET_MMX + KIND_CONVERT, true}, {"61", "punpcklwd", SET_MMX + KIND_CONVERT, true},
    {"62", "punpckldq", SET_MMX + KIND_CONVERT, true}, {"63", "packsswb", SET_MMX + KIND_CONVERT, false},
    {"64", "pcmpgtb", SET_MMX + KIND_COMPARE, true},   {"65", "pcmpgtw", SET_MMX + KIND_COMPARE, true},
    {"66", "pcmpgtd", SET_MMX + KIND_COMPARE, true},   {"67", "packuswb", SET_MMX + KIND_CONVERT, false},
    {"68", "punpckhbw", SET_MMX + KIND_CONVERT, true}, {"69", "punpckhwd", SET_MMX + KIND_CONVERT, true},
    {"6A", "punpckhdq", SET_MMX + KIND_CONVERT, true}, {"6B", "packssdw", SET_MMX + KIND_CONVERT, false},
    {"74", "pcmpeqb", SET_MMX + KIND_COMPARE, true},   {"75", "pcmpeqw", SET_MMX + KIND_COMPARE, true},
    {"76", "pcmpeqd", SET_MMX + KIND_COMPARE, true},   {"D1", "psrlw", SET_MMX + KIND_SHIFT, true},
    {"D2", "psrld", SET_MMX + KIND_SHIFT, true},       {"D3", "psrlq", SET_MMX + KIND_SHIFT, true},
    {"D4", "paddq", SET_SSE2 + KIND_INT128, false},    {"D5", "pmullw", SET_MMX + KIND_ARITH, true},
    {"D8", "psubusb", SET_MMX + KIND_ARITH, true},     {"D9", "psubusw", SET_MMX + KIND_ARITH, true},
    {"DA", "pminub", SET_SSE + KIND_SIMDINT, false},   {"DB", "pand", SET_MMX + KIND_LOGIC, false},
    {"DC", "paddusb", SET_MMX + KIND_ARITH, false},    {"DD", "paddusw", SET_MMX + KIND_ARITH, false},
    {"DE", "pmaxub", SET_SSE + KIND_SIMDINT, false},   {"DF", "pandn", SET_MMX + KIND_LOGIC, false},
    {"E0", "pavgb", SET_SSE + KIND_SIMDINT, false},    {"E1", "psraw", SET_MMX + KIND_SHIFT, true},
    {"E2", "psrad", SET_MMX + KIND_SHIFT, true},       {"E3", "pavgw", SET_SSE + KIND_SIMDINT, false},
    {"E4", "pmulhuw", SET_SSE + KIND_SIMDINT, false},  {"E5", "pmulhw", SET_MMX + KIND_ARITH, true},
    {"E8", "psubsb", SET_MMX + KIND_ARITH, true},      {"E9", "psubsw", SET_MMX + KIND_ARITH, true},
    {"EA", "pminsw", SET_SSE + KIND_SIMDINT, false},   {"EB", "por", SET_MMX + KIND_LOGIC, true},
    {"EC", "paddsb", SET_MMX + KIND_ARITH, false},     {"ED", "paddsw", SET_MMX + KIND_ARITH, false},
    {"EE", "pmaxsw", SET_SSE + KIND_SIMDINT, false},   {"EF", "pxor", SET_MMX + KIND_LOGIC, true},
    {"F1", "psllw", SET_MMX + KIND_SHIFT, true},       {"F2", "pslld", SET_MMX + KIND_SHIFT, true},
    {"F3", "psllq", SET_MMX + KIND_SHIFT, true},       {"F4", "pmuludq", SET_SSE + KIND_SIMDINT, false},
    {"F5", "pmaddwd", SET_MMX + KIND_ARITH, true},     {"F6", "psadbw", SET_SSE + KIND_SIMDINT, false},
    {"F8", "psubb", SET_MMX + KIND_ARITH, true},       {"F9", "psubw", SET_MMX + KIND_ARITH, true},
    {"FA", "psubd", SET_MMX + KIND_ARITH, true},       {"FB", "psubq", SET_SSE2 + KIND_INT128, false},
    {"FC", "paddb", SET_MMX + KIND_ARITH, false},      {"FD", "paddw", SET_MMX + KIND_ARITH, false},
    {"FE", "paddd", SET_MMX + KIND_ARITH, false},
};

TEST(PackedInt, EveryShapeMember) {
  for (const ShapeRow& row : kShapeRows) {
    // Builds a hex string such as "0F FC". The ModRM byte, and the 66 for the XMM form, are added
    // around it below.
    const std::string op = std::string("0F ") + row.opcode;
    const std::string mn = row.mnemonic;
    const uint32_t access = row.read ? ACCESS_READ : ACCESS_WRITE;

    // ModRM C1 is mod 11, reg 0, rm 1, which names mm0 and mm1. The length is 3: 0F, the opcode
    // and the ModRM byte.
    Decoded mmx = Decode(32, (op + " C1").c_str());
    // Appending `op` to each failure message names the row that failed, since every row runs in
    // one test.
    EXPECT_EQ(mmx.result, 3) << op;
    EXPECT_EQ(std::string(mmx->Text), mn + " mm0, mm1") << op;
    EXPECT_EQ(mmx->Instruction.CategoryCode, row.category) << op;
    EXPECT_EQ(mmx->Operand1.Access, access) << op;

    // ModRM 00 is mod 00, reg 0, rm 0, which is [eax] in 32-bit mode with no SIB or displacement,
    // so the memory keyword must be qword for the MMX form.
    Decoded mmxMemory = Decode(32, (op + " 00").c_str());
    EXPECT_EQ(std::string(mmxMemory->Text), mn + " mm0, qword ptr [eax]") << op;

    // The same ModRM 00 behind a 66 prefix selects the XMM form. The extra prefix byte makes the
    // length 4.
    Decoded xmm = Decode(32, ("66 " + op + " 00").c_str());
    EXPECT_EQ(xmm.result, 4) << op;
    EXPECT_EQ(std::string(xmm->Text), mn + " xmm0, dqword ptr [eax]") << op;
    EXPECT_EQ(xmm->Instruction.CategoryCode, row.category) << op;
    EXPECT_EQ(xmm->Operand1.Access, access) << op;
    EXPECT_EQ(xmm->Operand2.Size, 128u) << op;
    // PFX_MANDATORY records that the 66 chose the form instead of changing the operand size.
    EXPECT_EQ(xmm->Prefixes.OperandSizePrefix, PFX_MANDATORY) << op;
  }
}

TEST(PackedInt, Vectors) {
  // For 0F FC, F3 is ignored (MMX form) and 66 selects XMM even after F2. REX.B extends xmm to
  // xmm8/xmm9 but not mm registers. For 0F 70, F2 F3 reads as F3 and 66 F2 as F2. In the shift
  // groups the ModRM reg field picks the operation: D0 is reg 2 (psrlw), E1 is reg 4 (psraw), F2
  // is reg 6 (psllw). Reg 3 and 7 of 0F 73 exist only with 66, and a memory ModRM is rejected.
  CheckVectors({
      {32, 0, "66 0F FC C1", 4, "paddb xmm0, xmm1"},
      {32, 0, "F3 0F FC C1", 4, "paddb mm0, mm1"},  // F2 and F3 are not tested
      {32, 0, "F2 66 0F FC C1", 5, "paddb xmm0, xmm1"},
      {32, 0, "0F FC 44 24 08", 5, "paddb mm0, qword ptr [esp+08h]"},
      {64, 0, "66 45 0F FC C1", 5, "paddb xmm8, xmm9"},
      {64, 0, "45 0F FC C1", 4, "paddb mm0, mm1"},
      {16, 0, "0F FC C1", 3, "paddb mm0, mm1"},  // the shape tests the prefix, not the size
      // 66 required.
      {32, 0, "0F 6C C1", -1, "??? "},
      {32, 0, "0F 6D C1", -1, "??? "},
      {32, 0, "66 0F 6C C1", 4, "punpcklqdq xmm0, xmm1"},
      {32, 0, "66 0F 6D 00", 4, "punpckhqdq xmm0, dqword ptr [eax]"},
      // 0F 70: F3, F2, 66, none.
      {32, 0, "0F 70 C1 1B", 4, "pshufw mm0, mm1, 1Bh"},
      {32, 0, "0F 70 00 1B", 4, "pshufw mm0, qword ptr [eax], 1Bh"},
      {32, 0, "66 0F 70 C1 1B", 5, "pshufd xmm0, xmm1, 1Bh"},
      {32, 0, "F2 0F 70 C1 1B", 5, "pshuflw xmm0, xmm1, 1Bh"},
      {32, 0, "F3 0F 70 00 1B", 5, "pshufhw xmm0, dqword ptr [eax], 1Bh"},
      {32, 0, "F2 F3 0F 70 C1 1B", 6, "pshufhw xmm0, xmm1, 1Bh"},
      {32, 0, "66 F2 0F 70 C1 1B", 6, "pshuflw xmm0, xmm1, 1Bh"},
      // The shift groups: the count is the second operand.
      {32, 0, "0F 71 D0 03", 4, "psrlw mm0, 03h"},
      {32, 0, "0F 71 E1 03", 4, "psraw mm1, 03h"},
      {32, 0, "0F 71 F2 03", 4, "psllw mm2, 03h"},
      {32, 0, "66 0F 71 D0 03", 5, "psrlw xmm0, 03h"},
      {32, 0, "0F 72 D3 1F", 4, "psrld mm3, 1Fh"},
      {32, 0, "0F 72 E4 1F", 4, "psrad mm4, 1Fh"},
      {32, 0, "66 0F 72 F5 1F", 5, "pslld xmm5, 1Fh"},
      {32, 0, "0F 73 D6 3F", 4, "psrlq mm6, 3Fh"},
      {32, 0, "66 0F 73 F7 3F", 5, "psllq xmm7, 3Fh"},
      {32, 0, "66 0F 73 D8 04", 5, "psrldq xmm0, 04h"},
      {32, 0, "66 0F 73 F9 04", 5, "pslldq xmm1, 04h"},
      {32, 0, "0F 73 D8 04", -1, "??? "},
      {32, 0, "0F 73 F9 04", -1, "??? "},
      {64, 0, "66 41 0F 73 D8 04", 6, "psrldq xmm8, 04h"},
      {64, 0, "66 48 0F 73 D8 04", -1, "??? "},  // REX.W after 66: the size test fails
      {64, 0, "66 48 0F 71 D0 03", 6, "psrlw mm0, 03h"},
      {16, 0, "0F 71 D0 03", 4, "psrlw xmm0, 03h"},
      {16, 0, "66 0F 71 D0 03", 5, "psrlw mm0, 03h"},
      {16, 0, "0F 73 D8 04", 4, "psrldq xmm0, 04h"},
      // Undefined reg fields and memory forms.
      {32, 0, "0F 71 C8 03", -1, "??? "},
      {32, 0, "0F 71 C0 03", -1, "??? "},
      {32, 0, "0F 72 F8 03", -1, "??? "},
      {32, 0, "0F 73 E0 03", -1, "??? "},
      {32, 0, "0F 73 E8 03", -1, "??? "},
      {32, 0, "0F 71 10 03", -1, "??? qword ptr [eax], 03h"},
      {32, 0, "66 0F 72 50 10 03", -1, "??? dqword ptr [eax+10h], 03h"},
  });
}

TEST(PackedInt, ShuffleImmediateIsTheThirdOperand) {
  // 0F 70 without a prefix is pshufw on MMX registers, yet the expected category is SET_SSE2 +
  // KIND_INT128.
  Decoded d = Decode(32, "0F 70 C1 1B");
  EXPECT_EQ(d->Instruction.CategoryCode, SET_SSE2 + KIND_INT128);
  EXPECT_EQ(d->Operand1.Kind, ARG_REGISTER + REGCLASS_MMX + REG_BIT0);
  // The shuffle order byte 1B is kept both as Operand3 and in ImmediateValue.
  EXPECT_EQ(d->Operand3.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(d->Instruction.ImmediateValue, 0x1Bu);

  // With both F2 and F3 present, F3 is marked as the mandatory prefix and F2 only as seen, which
  // matches the pshufhw reading in the vectors.
  d = Decode(32, "F2 F3 0F 70 C1 1B");
  EXPECT_EQ(d->Prefixes.Rep, PFX_MANDATORY);
  EXPECT_EQ(d->Prefixes.Repne, PFX_SEEN);
  EXPECT_EQ(d->Instruction.CategoryCode, SET_SSE2 + KIND_INT128);
}

TEST(PackedInt, ShiftGroupFields) {
  Decoded d = Decode(32, "0F 71 D0 03");
  EXPECT_EQ(d.result, 4);
  EXPECT_EQ(d->Instruction.CategoryCode, SET_MMX + KIND_SHIFT);
  EXPECT_EQ(d->Operand1.Kind, ARG_REGISTER + REGCLASS_MMX + REG_BIT0);
  // For a shift group the 8-bit count is Operand2 and Operand3 stays empty, unlike the 0F 70
  // shuffles.
  EXPECT_EQ(d->Operand2.Kind, ARG_CONSTANT + ARG_ABSOLUTE);
  EXPECT_EQ(d->Operand2.Size, 8u);
  EXPECT_EQ(d->Operand3.Kind, ARG_NONE);
  EXPECT_EQ(d->Instruction.ImmediateValue, 3u);

  d = Decode(32, "66 0F 71 D0 03");
  // The 66 form switches both the category set and the register class from MMX to SSE.
  EXPECT_EQ(d->Instruction.CategoryCode, SET_SSE + KIND_SHIFT);
  EXPECT_EQ(d->Operand1.Kind, ARG_REGISTER + REGCLASS_SSE + REG_BIT0);
  EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_USED);  // tested through the size, not taken

  d = Decode(32, "66 0F 73 D8 04");
  EXPECT_EQ(d->Instruction.CategoryCode, SET_SSE + KIND_SHIFT);

  // In 16-bit mode no prefix is seen although the form decodes as XMM, because the group follows
  // the operand size.
  d = Decode(16, "0F 71 D0 03");
  EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_ABSENT);
}

TEST(PackedInt, BufferLimit) {
  // `limit` is the number of bytes the decoder may read; `result` is the expected length or error
  // code.
  struct Row {
    const char* hex;
    uint32_t limit;
    int32_t result;
  };
  // "66 0F FC 80 ..." needs a 4-byte displacement after ModRM 80 (mod 10), so 8 bytes in all, one
  // more than the limit of 7. "0F 71 50 10 03" is out of block at 4 bytes even though its memory
  // form would be rejected, so the length check comes first.
  const Row rows[] = {
      {"0F 71 D0", 3, DECODE_OUT_OF_BLOCK},  // the count byte
      {"0F 71 D0 03", 4, 4},
      {"0F 71", 2, DECODE_OUT_OF_BLOCK},  // the ModRM byte read for the reg field
      {"0F 71 50 10 03", 4, DECODE_OUT_OF_BLOCK},
      {"0F 70 C1", 3, DECODE_OUT_OF_BLOCK},
      {"0F 70 C1 1B", 4, 4},
      {"66 0F FC", 3, DECODE_OUT_OF_BLOCK},
      {"66 0F FC 80 00 00 00", 7, DECODE_OUT_OF_BLOCK},
      {"0F 6C", 2, DECODE_UNKNOWN_OPCODE},  // rejected before the ModRM byte is needed
  };
  for (const Row& row : rows) {
    // Prints the hex and the limit so a failing row can be identified.
    EXPECT_EQ(Decode(32, row.hex, 0, 0, row.limit).result, row.result) << row.hex << " limit " << row.limit;
  }
}

}  // namespace

namespace {

// Every SIMD opcode of the two-byte map with each mandatory prefix and every ModRM byte: a limit below
// the instruction's length gives DECODE_OUT_OF_BLOCK (or the rejection), a limit at or above it the same
// decode as without a limit. Each limited decode reads `limit` bytes placed against an unreadable page.
TEST(SimdMechanism, LimitsAgreeWithTheLength) {
  // 32 two-byte-map opcodes; with 4 prefix choices, 3 modes and 256 ModRM bytes, the loop makes
  // 98304 checks.
  const uint8_t opcodes[] = {0x10, 0x11, 0x12, 0x13, 0x16, 0x17, 0x28, 0x29, 0x2B, 0x50, 0x60,
                             0x63, 0x6C, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0x73, 0x76, 0x77, 0x7E,
                             0x7F, 0xC3, 0xC4, 0xC5, 0xD6, 0xD7, 0xE7, 0xF0, 0xF7, 0xFC};
  // 0x00 stands for "no prefix" and is never inserted into the bytes.
  const uint8_t prefixes[] = {0x00, 0x66, 0xF2, 0xF3};
  for (uint32_t mode : {16u, 32u, 64u}) {
    for (uint8_t prefix : prefixes) {
      for (uint8_t opcode : opcodes) {
        for (int modrm = 0; modrm < 256; ++modrm) {
          // After the ModRM byte, 0x24 serves as the SIB byte where one is needed, and the next
          // bytes provide the displacement and immediate. Nine bytes cover 0F, the opcode, ModRM,
          // SIB, disp32 and imm8; with a prefix the buffer has 10.
          const uint8_t tail[] = {0x0F, opcode, static_cast<uint8_t>(modrm), 0x24, 0x11, 0x22, 0x33,
                                  0x44, 0x55};
          std::vector<uint8_t> bytes(std::begin(tail), std::end(tail));
          if (prefix) bytes.insert(bytes.begin(), prefix);

          // ASSERT stops at the first failing combination instead of reporting thousands.
          // std::to_string prints the opcode in decimal, so FC appears as 252.
          ASSERT_TRUE(CheckEveryLimit(mode, bytes, 0, 0x1000,
                                      "mode " + std::to_string(mode) + " opcode " + std::to_string(opcode) +
                                          " modrm " + std::to_string(modrm)));
        }
      }
    }
  }
}

}  // namespace
