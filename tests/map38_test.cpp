// The three-byte map 0F 38: the MMX/SSE2 members, the 66-required members, the AES rounds with their
// operand-size test, crc32 with F2 required, and the undefined bytes.
#include "harness.h"

#include <set>
#include <string>

using namespace x86dec_test;

namespace {

// Decodes each defined opcode of the 0F 38 map, mostly in 32-bit code, and checks text, length,
// category, opcode value and prefix records against three row tables. The same tables also define
// which bytes the undefined-byte sweep skips. CheckXmmForms holds the checks shared by every
// 66-prefixed row, so each TEST adds only what sets its group apart: the prefix-less MMX form, the
// rejection without 66, or the operand-size test of the AES rows. The crc32 vectors show how F2 is
// required and how 66 and REX change its operand sizes. The limit checks show that an instruction
// cut by the limit yields 0 rather than -1.
constexpr uint64_t kAtt = SYNTAX_ATT;

// One opcode byte after 0F 38, with the mnemonic and category code expected for it. The same row
// drives the MMX, XMM and rejection checks, and its byte joins the defined set in
// UndefinedBytesAndLimits.
struct Row {
  uint8_t byte;
  const char* mnemonic;
  uint32_t category;
};

// MMX registers without a prefix (64-bit memory), XMM registers with 66 (128-bit memory).
const Row kMmxSseRows[] = {
    {0x00, "pshufb", SET_SSSE3 + KIND_SHUFFLE},  {0x01, "phaddw", SET_SSSE3 + KIND_ARITH},
    {0x02, "phaddd", SET_SSSE3 + KIND_ARITH},    {0x03, "phaddsw", SET_SSSE3 + KIND_ARITH},
    {0x04, "pmaddubsw", SET_SSSE3 + KIND_ARITH}, {0x05, "phsubw", SET_SSSE3 + KIND_ARITH},
    {0x06, "phsubd", SET_SSSE3 + KIND_ARITH},    {0x07, "phsubsw", SET_SSSE3 + KIND_ARITH},
    {0x08, "psignb", SET_SSSE3 + KIND_SIGN},     {0x09, "psignw", SET_SSSE3 + KIND_SIGN},
    {0x0A, "psignd", SET_SSSE3 + KIND_SIGN},     {0x0B, "pmulhrsw", SET_SSSE3 + KIND_ARITH},
    {0x10, "pblendvb", SET_SSE41 + KIND_BLEND},  {0x1C, "pabsb", SET_MMX + KIND_ARITH},
    {0x1D, "pabsw", SET_MMX + KIND_ARITH},       {0x1E, "pabsd", SET_MMX + KIND_ARITH},
};

// XMM registers, 66 required, 128-bit memory for every one of them.
const Row kNeed66Rows[] = {
    {0x14, "blendvps", SET_SSE41 + KIND_BLEND},   {0x15, "blendvpd", SET_SSE41 + KIND_BLEND},
    {0x17, "ptest", SET_SSE41 + KIND_PTEST},      {0x20, "pmovsxbw", SET_SSE41 + KIND_CONVERT},
    {0x21, "pmovsxbd", SET_SSE41 + KIND_CONVERT}, {0x22, "pmovsxbq", SET_SSE41 + KIND_CONVERT},
    {0x23, "pmovsxwd", SET_SSE41 + KIND_CONVERT}, {0x24, "pmovsxwq", SET_SSE41 + KIND_CONVERT},
    {0x25, "pmovsxdq", SET_SSE41 + KIND_CONVERT}, {0x28, "pmuldq", SET_SSE41 + KIND_ARITH},
    {0x29, "pcmpeqq", SET_SSE41 + KIND_QWORDEQ},  {0x2A, "movntdqa", SET_SSE41 + KIND_STREAMLOAD},
    {0x2B, "packusdw", SET_SSE41 + KIND_CONVERT}, {0x30, "pmovzxbw", SET_SSE41 + KIND_CONVERT},
    {0x31, "pmovzxbd", SET_SSE41 + KIND_CONVERT}, {0x32, "pmovzxbq", SET_SSE41 + KIND_CONVERT},
    {0x33, "pmovzxwd", SET_SSE41 + KIND_CONVERT}, {0x34, "pmovzxwq", SET_SSE41 + KIND_CONVERT},
    {0x35, "pmovzxdq", SET_SSE41 + KIND_CONVERT}, {0x37, "pcmpgtq", SET_SSE42 + KIND_COMPARE},
    {0x38, "pminsb", SET_SSE41 + KIND_MINMAX},    {0x39, "pminsd", SET_SSE41 + KIND_MINMAX},
    {0x3A, "pminuw", SET_SSE41 + KIND_MINMAX},    {0x3B, "pminud", SET_SSE41 + KIND_MINMAX},
    {0x3C, "pmaxsb", SET_SSE41 + KIND_MINMAX},    {0x3D, "pmaxsd", SET_SSE41 + KIND_MINMAX},
    {0x3E, "pmaxuw", SET_SSE41 + KIND_MINMAX},    {0x3F, "pmaxud", SET_SSE41 + KIND_MINMAX},
    {0x40, "pmulld", SET_SSE41 + KIND_ARITH},     {0x41, "phminposuw", SET_SSE41 + KIND_HSEARCH},
};

// XMM registers, operand size 16 required (the 66 byte in 32- and 64-bit code).
const Row kAesRows[] = {
    {0xDB, "aesimc", SET_AES}, {0xDC, "aesenc", SET_AES},     {0xDD, "aesenclast", SET_AES},
    {0xDE, "aesdec", SET_AES}, {0xDF, "aesdeclast", SET_AES},
};

// Formats a byte as two uppercase hex digits, high nibble first, in the form Decode's hex strings
// use; 0x1C gives "1C".
std::string Hex(uint8_t byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string{kDigits[byte >> 4], kDigits[byte & 15]};
}

// Checks the 66-prefixed forms of one row in 32-bit code. ModRM C1 (mod 3, reg 0, rm 1) gives
// xmm0, xmm1 in five bytes, and ModRM 00 gives [eax] with a 128-bit second operand. The opcode
// value packs map and byte, so pabsb's 1C gives 0x0F381C.
void CheckXmmForms(const Row& row, const std::string& op) {
  const std::string mn = row.mnemonic;
  Decoded reg = Decode(32, ("66 " + op + " C1").c_str());
  EXPECT_EQ(reg.result, 5) << op;
  EXPECT_EQ(std::string(reg->Text), mn + " xmm0, xmm1") << op;
  EXPECT_EQ(reg->Instruction.CategoryCode, row.category) << op;
  EXPECT_EQ(reg->Instruction.OpcodeValue, 0x0F3800u + row.byte) << op;
  // The 66 byte belongs to the opcode here, so the record marks it mandatory rather than as a size
  // change.
  EXPECT_EQ(reg->Prefixes.OperandSizePrefix, PFX_MANDATORY) << op;
  EXPECT_EQ(reg->Operand1.Access, ACCESS_WRITE) << op;

  Decoded memory = Decode(32, ("66 " + op + " 00").c_str());
  EXPECT_EQ(std::string(memory->Text), mn + " xmm0, dqword ptr [eax]") << op;
  EXPECT_EQ(memory->Operand2.Size, 128u) << op;
}

// Without a prefix each row decodes to MMX registers in four bytes (0F 38, the byte, ModRM), with
// a qword memory form; CheckXmmForms then confirms that 66 switches it to XMM.
TEST(Map38, MmxSseMembers) {
  for (const Row& row : kMmxSseRows) {
    const std::string op = "0F 38 " + Hex(row.byte);
    const std::string mn = row.mnemonic;
    Decoded mmx = Decode(32, (op + " C1").c_str());
    EXPECT_EQ(mmx.result, 4) << op;
    EXPECT_EQ(std::string(mmx->Text), mn + " mm0, mm1") << op;
    EXPECT_EQ(mmx->Instruction.CategoryCode, row.category) << op;
    Decoded mmxMemory = Decode(32, (op + " 00").c_str());
    EXPECT_EQ(std::string(mmxMemory->Text), mn + " mm0, qword ptr [eax]") << op;
    CheckXmmForms(row, op);
  }
}

TEST(Map38, Need66Members) {
  for (const Row& row : kNeed66Rows) {
    const std::string op = "0F 38 " + Hex(row.byte);
    Decoded bare = Decode(32, (op + " C1").c_str());
    EXPECT_EQ(bare.result, -1) << op;
    EXPECT_STREQ(bare->Text, "??? ") << op;
    EXPECT_EQ(bare->Instruction.CategoryCode, 0u) << op;
    CheckXmmForms(row, op);
  }
}

// The AES rows need an operand size of 16, not the 66 byte itself. In 32-bit code the bare form is
// rejected, and in 64-bit code REX.W overrides 66, so that form is rejected too.
TEST(Map38, AesMembers) {
  for (const Row& row : kAesRows) {
    const std::string op = "0F 38 " + Hex(row.byte);
    CheckXmmForms(row, op);
    EXPECT_EQ(Decode(32, (op + " C1").c_str()).result, -1) << op;
    EXPECT_EQ(Decode(64, ("66 48 " + op + " C1").c_str()).result, -1) << op;  // REX.W: size 64
    // 16-bit code: the size test holds without a 66 byte and fails with one.
    Decoded sixteen = Decode(16, (op + " C1").c_str());
    EXPECT_EQ(std::string(sixteen->Text), std::string(row.mnemonic) + " xmm0, xmm1") << op;
    // With no 66 byte present, the 16-bit default size passes the test and the record still
    // reports the prefix as mandatory.
    EXPECT_EQ(sixteen->Prefixes.OperandSizePrefix, PFX_MANDATORY) << op;
    EXPECT_EQ(Decode(16, ("66 " + op + " C1").c_str()).result, -1) << op;
  }
}

// The F3 vector shows that F3 is neither required nor rejected here: it adds a byte (length 5) and
// the MMX form is kept. REX 45 sets R and B, so ModRM C7 (reg 0, rm 7) reads xmm8, xmm15. The AT&T
// memory form carries the operand size as the q suffix.
TEST(Map38, Vectors) {
  CheckVectors({
      {32, 0, "0F 38 10 C1", 4, "pblendvb mm0, mm1"},
      {32, 0, "F3 0F 38 00 C1", 5, "pshufb mm0, mm1"},  // F2 and F3 are not tested
      {32, 0, "F2 66 0F 38 17 C1", 6, "ptest xmm0, xmm1"},
      {64, 0, "66 45 0F 38 00 C7", 6, "pshufb xmm8, xmm15"},
      {64, 0, "66 0F 38 2A 08", 5, "movntdqa xmm1, dqword ptr [rax]"},
      {32, 0, "66 0F 38 2A C1", 5, "movntdqa xmm0, xmm1"},  // the register form decodes as W
      {32, 0, "66 0F 38 20 44 24 08", 7, "pmovsxbw xmm0, dqword ptr [esp+08h]"},
      {32, kAtt, "66 0F 38 00 C1", 5, "pshufb %xmm1, %xmm0"},
      {32, kAtt, "0F 38 00 00", 4, "pshufbq (%eax), %mm0"},
  });

  // ptest's record leaves every flag field at zero, and comparing against a value-initialized
  // FlagEffects checks them all at once.
  Decoded d = Decode(32, "66 0F 38 17 C1");
  const FlagEffects zero{};
  EXPECT_EQ(std::memcmp(&d->Instruction.Flags, &zero, sizeof zero), 0);
  // Without 66 the opcode value is unchanged and the size prefix is recorded as absent.
  d = Decode(32, "0F 38 00 C1");
  EXPECT_EQ(d->Instruction.OpcodeValue, 0x0F3800u);
  EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_ABSENT);

  // A RIP-relative operand counts the three opcode bytes.
  d = Decode(64, "66 0F 38 00 05 10 00 00 00", 0, 0x1000);
  // Nine bytes: 66, 0F 38 00, ModRM 05 and a four-byte displacement. The target is the end of the
  // instruction plus 0x10, so 0x1000 + 9 + 0x10 = 0x1019.
  EXPECT_EQ(d.result, 9);
  EXPECT_EQ(d->Instruction.TargetAddress, 0x1000u + 9 + 0x10);
}

// F2 is required for both bytes. F0 takes a byte source. F1 takes a source sized by the operand
// size: cx with 66, ecx without, rcx with REX.W. The destination is eax unless REX.W makes it rax.
// With a REX byte, rm 6 reads sil and rm 4 reads spl; without one, rm 4 reads ah. In 16-bit code
// 66 selects ecx instead of cx.
TEST(Map38, Crc32) {
  CheckVectors({
      {32, 0, "F2 0F 38 F0 C1", 5, "crc32 eax, cl"},
      {32, 0, "66 F2 0F 38 F0 C1", 6, "crc32 eax, cl"},
      {32, 0, "F2 0F 38 F1 C1", 5, "crc32 eax, ecx"},
      {32, 0, "66 F2 0F 38 F1 C1", 6, "crc32 eax, cx"},
      {64, 0, "F2 48 0F 38 F1 C1", 6, "crc32 rax, rcx"},
      {64, 0, "F2 48 0F 38 F0 C1", 6, "crc32 rax, cl"},
      {64, 0, "F2 40 0F 38 F0 C6", 6, "crc32 eax, sil"},
      {64, 0, "F2 44 0F 38 F0 C4", 6, "crc32 r8d, spl"},
      {32, 0, "F2 0F 38 F0 C4", 5, "crc32 eax, ah"},
      {32, 0, "F2 0F 38 F0 00", 5, "crc32 eax, byte ptr [eax]"},
      {32, 0, "F2 0F 38 F1 00", 5, "crc32 eax, dword ptr [eax]"},
      {32, 0, "66 F2 0F 38 F1 00", 6, "crc32 eax, word ptr [eax]"},
      {64, 0, "F2 48 0F 38 F1 00", 6, "crc32 rax, qword ptr [rax]"},
      {16, 0, "F2 0F 38 F1 C1", 5, "crc32 eax, cx"},
      {16, 0, "66 F2 0F 38 F1 C1", 6, "crc32 eax, ecx"},
      {32, 0, "F3 F2 0F 38 F1 C1", 6, "crc32 eax, ecx"},
      {32, kAtt, "F2 0F 38 F0 00", 5, "crc32b (%eax), %eax"},
      {32, 0, "0F 38 F0 C1", -1, "??? "},
      {32, 0, "0F 38 F1 C1", -1, "??? "},
      {32, 0, "F3 0F 38 F1 C1", -1, "??? "},
      {32, 0, "66 0F 38 F1 C1", -1, "??? "},
  });
  Decoded d = Decode(32, "66 F2 0F 38 F1 C1");
  EXPECT_EQ(d->Instruction.CategoryCode, SET_SSE42 + KIND_CRC);
  // F2 is marked mandatory, while 66 is only used because it picks the 16-bit source size rather
  // than the opcode.
  EXPECT_EQ(d->Prefixes.Repne, PFX_MANDATORY);
  EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_USED);
  EXPECT_EQ(d->Operand1.Size, 32u);
  EXPECT_EQ(d->Operand2.Size, 16u);
  // The byte form with a memory operand has an 8-bit source and, like ptest, records no flag
  // effects.
  d = Decode(32, "F2 0F 38 F0 00");
  EXPECT_EQ(d->State.MemSizeCode, 101);
  EXPECT_EQ(d->Operand2.Size, 8u);
  const FlagEffects zero{};
  EXPECT_EQ(std::memcmp(&d->Instruction.Flags, &zero, sizeof zero), 0);
}

// Every byte of the map outside the three tables and F0/F1 must be rejected under each of the four
// prefix choices.
TEST(Map38, UndefinedBytesAndLimits) {
  std::set<int> defined = {0xF0, 0xF1};
  for (const Row& row : kMmxSseRows) defined.insert(row.byte);
  for (const Row& row : kNeed66Rows) defined.insert(row.byte);
  for (const Row& row : kAesRows) defined.insert(row.byte);
  // The tables give 16 + 30 + 5 + 2 = 53 distinct bytes. A repeated or overlapping byte would
  // shrink the set and stop the test here, before the sweep of 203 bytes × 4 prefixes.
  ASSERT_EQ(defined.size(), 53u);
  for (int byte = 0; byte < 256; ++byte) {
    if (defined.count(byte)) continue;
    for (const char* prefix : {"", "66 ", "F2 ", "F3 "}) {
      const std::string hex = std::string(prefix) + "0F 38 " + Hex(static_cast<uint8_t>(byte)) + " C1";
      Decoded d = Decode(32, hex.c_str());
      EXPECT_EQ(d.result, -1) << hex;
      EXPECT_STREQ(d->Text, "??? ") << hex;
    }
  }

  // Under a limit, the decoder returns 0 when the instruction runs past it; here the ModRM byte is
  // missing.
  EXPECT_EQ(Decode(32, "0F 38 00", 0, 0, 3).result, 0);
  // ModRM 80 needs a four-byte displacement, so 9 bytes are needed: a limit of 8 gives 0 and a
  // limit of 9 gives the full length.
  EXPECT_EQ(Decode(32, "66 0F 38 00 80 00 00 00", 0, 0, 8).result, 0);
  EXPECT_EQ(Decode(32, "66 0F 38 00 80 00 00 00 00", 0, 0, 9).result, 9);
  // ModRM 44 needs a SIB byte and an 8-bit displacement; the SIB 24 fits within 6 bytes but the
  // displacement does not.
  EXPECT_EQ(Decode(32, "F2 0F 38 F1 44 24", 0, 0, 6).result, 0);
  // The escape bytes alone also count as cut rather than undefined.
  EXPECT_EQ(Decode(32, "0F 38", 0, 0, 2).result, 0);
}

}  // namespace
