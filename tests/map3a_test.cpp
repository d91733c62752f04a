// The three-byte map 0F 3A: every member with its immediate byte, the extracts and inserts with general
// registers, pclmulqdq and its pseudo-mnemonics, aeskeygenassist (a mnemonic that fills its field), the
// undefined bytes and the limit.
#include "guarded_decode.h"

#include <set>
#include <string>

using namespace x86dec_test;

namespace {

// Decodes the 0F 3A map, where every member carries an immediate byte after its ModRM operand.
// Texts, lengths, categories, size codes and operand records are checked in 32-bit code, plus some
// 16- and 64-bit forms. Members walks a table of memory forms and reuses each row to check the
// rejection without 66. RegisterForms covers the general-register extracts and inserts and the
// syntax options, and the pclmulqdq and aeskeygenassist tests cover how the immediate and the
// mnemonic's length shape the text. The second namespace sweeps every ModRM byte of chosen opcodes
// from three maps, comparing limited and unlimited decodes.
constexpr uint64_t kAtt = SYNTAX_ATT;

// One member in 32-bit code: its bytes, text, category and size code.
struct MemberRow {
  const char* hex;
  const char* text;
  uint32_t category;
  // Compared with State.MemSizeCode as a plain number; palignr's 128-bit and 64-bit memory forms
  // expect different codes.
  int32_t memSizeCode;
};

TEST(Map3A, Members) {
  const MemberRow rows[] = {
      {"66 0F 3A 08 00 01", "roundps xmm0, dqword ptr [eax], 01h", SET_SSE41 + KIND_ROUNDING, 108},
      {"66 0F 3A 09 00 01", "roundpd xmm0, dqword ptr [eax], 01h", SET_SSE41 + KIND_ROUNDING, 108},
      {"66 0F 3A 0A 00 04", "roundss xmm0, dword ptr [eax], 04h", SET_SSE41 + KIND_ROUNDING, 103},
      {"66 0F 3A 0B 00 04", "roundsd xmm0, qword ptr [eax], 04h", SET_SSE41 + KIND_ROUNDING, 104},
      {"66 0F 3A 0C 00 05", "blendps xmm0, dqword ptr [eax], 05h", SET_SSE41 + KIND_BLEND, 108},
      {"66 0F 3A 0D 00 05", "blendpd xmm0, dqword ptr [eax], 05h", SET_SSE41 + KIND_BLEND, 108},
      {"66 0F 3A 0E 00 05", "pblendw xmm0, dqword ptr [eax], 05h", SET_SSE41 + KIND_SAD, 108},
      {"66 0F 3A 0F 00 08", "palignr xmm0, dqword ptr [eax], 08h", SET_SSE + KIND_SIMDINT, 108},
      {"0F 3A 0F 00 08", "palignr mm0, qword ptr [eax], 08h", SET_SSE + KIND_SIMDINT, 104},
      {"66 0F 3A 14 00 01", "pextrb byte ptr [eax], xmm0, 01h", SET_SSE41 + KIND_INSERTEXTRACT, 1},
      {"66 0F 3A 15 00 01", "pextrw word ptr [eax], xmm0, 01h", SET_SSE41 + KIND_INSERTEXTRACT, 2},
      {"66 0F 3A 16 00 01", "pextrd dword ptr [eax], xmm0, 01h", SET_SSE41 + KIND_INSERTEXTRACT, 3},
      {"66 0F 3A 17 00 01", "extractps dword ptr [eax], xmm0, 01h", SET_SSE41 + KIND_INSERTEXTRACT, 3},
      {"66 0F 3A 20 00 01", "pinsrb xmm0, byte ptr [eax], 01h", SET_SSE41 + KIND_INSERTEXTRACT, 101},
      {"66 0F 3A 21 00 30", "insertps xmm0, dword ptr [eax], 30h", SET_SSE41 + KIND_INSERTEXTRACT, 103},
      {"66 0F 3A 22 00 01", "pinsrd xmm0, dword ptr [eax], 01h", SET_SSE41 + KIND_INSERTEXTRACT, 103},
      {"66 0F 3A 40 00 FF", "dpps xmm0, dqword ptr [eax], FFh", SET_SSE41 + KIND_DOTPRODUCT, 108},
      {"66 0F 3A 41 00 31", "dppd xmm0, dqword ptr [eax], 31h", SET_SSE41 + KIND_DOTPRODUCT, 108},
      {"66 0F 3A 42 00 05", "mpsadbw xmm0, dqword ptr [eax], 05h", SET_SSE41 + KIND_SAD, 108},
      {"66 0F 3A 44 00 02", "pclmulqdq xmm0, dqword ptr [eax], 02h", SET_CLMUL, 108},
      {"66 0F 3A 60 00 0C", "pcmpestrm xmm0, dqword ptr [eax], 0Ch", SET_SSE42 + KIND_COMPARE, 108},
      {"66 0F 3A 61 00 0C", "pcmpestri xmm0, dqword ptr [eax], 0Ch", SET_SSE42 + KIND_COMPARE, 108},
      {"66 0F 3A 62 00 0C", "pcmpistrm xmm0, dqword ptr [eax], 0Ch", SET_SSE42 + KIND_COMPARE, 108},
      {"66 0F 3A 63 00 0C", "pcmpistri xmm0, dqword ptr [eax], 0Ch", SET_SSE42 + KIND_COMPARE, 108},
      {"66 0F 3A DF 00 01", "aeskeygenassist xmm0, dqword ptr [eax], 01h", SET_AES, 108},
  };
  // Each row's hex ends in ModRM 00 and the immediate, with no displacement, so the opcode byte
  // sits third from the end. For example, "66 0F 3A 08 00 01" has six bytes and bytes[3] = 08,
  // giving 0x0F3A08.
  for (const MemberRow& row : rows) {
    Decoded d = Decode(32, row.hex);
    const auto bytes = Bytes(row.hex);
    EXPECT_EQ(d.result, static_cast<int32_t>(bytes.size())) << row.hex;
    EXPECT_STREQ(d->Text, row.text) << row.hex;
    EXPECT_EQ(d->Instruction.CategoryCode, row.category) << row.hex;
    EXPECT_EQ(d->State.MemSizeCode, row.memSizeCode) << row.hex;
    EXPECT_EQ(d->Instruction.OpcodeValue, 0x0F3A00u + bytes[bytes.size() - 3]) << row.hex;
    // The immediate is the last byte, and it also appears as the third operand: an absolute 8-bit
    // constant.
    EXPECT_EQ(d->Instruction.ImmediateValue, bytes.back()) << row.hex;
    EXPECT_EQ(d->State.ThirdOperand, 1) << row.hex;
    EXPECT_EQ(d->Operand3.Kind, ARG_CONSTANT + ARG_ABSOLUTE) << row.hex;
    EXPECT_EQ(d->Operand3.Size, 8u) << row.hex;
    // Operand 1 is written even for the extracts, whose first operand is the memory destination.
    EXPECT_EQ(d->Operand1.Access, ACCESS_WRITE) << row.hex;
    // Only rows that start with 66 check the prefix record; the bare palignr row has no prefix to
    // mark.
    if (bytes[0] == 0x66) {
      EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_MANDATORY) << row.hex;
    }

    // Every member but palignr needs the 66 prefix (pclmulqdq and aeskeygenassist: operand size 16).
    if (bytes[0] == 0x66 && bytes[3] != 0x0F) {
      // Skipping three characters drops "66 " from the hex string, leaving the same bytes without
      // the prefix.
      const std::string bare(row.hex + 3);
      Decoded rejected = Decode(32, bare.c_str());
      EXPECT_EQ(rejected.result, -1) << bare;
      EXPECT_STREQ(rejected->Text, "??? ") << bare;
      EXPECT_EQ(rejected->Instruction.CategoryCode, 0u) << bare;
    }
  }
}

// For the extracts, ModRM.reg names the XMM source and rm the general destination, so 15 C8 (reg
// 1, rm 0) gives eax, xmm1. REX.W turns pextrd/pinsrd into pextrq/pinsrq, REX 4D adds R and B for
// r8 and xmm9, and without W the 64-bit form stays pinsrd. An F2 before pcmpistri is tolerated. In
// AT&T syntax the operands reverse, the immediate comes first with $, and memory forms gain a size
// suffix.
TEST(Map3A, RegisterForms) {
  CheckVectors({
      {32, 0, "66 0F 3A 0C C1 05", 6, "blendps xmm0, xmm1, 05h"},
      {32, 0, "0F 3A 0F C1 08", 5, "palignr mm0, mm1, 08h"},
      {32, 0, "66 0F 3A 0F C1 08", 6, "palignr xmm0, xmm1, 08h"},
      {32, 0, "66 0F 3A 14 C0 01", 6, "pextrb eax, xmm0, 01h"},
      {32, 0, "66 0F 3A 15 C8 01", 6, "pextrw eax, xmm1, 01h"},
      {32, 0, "66 0F 3A 16 C0 01", 6, "pextrd eax, xmm0, 01h"},
      {64, 0, "66 48 0F 3A 16 C0 01", 7, "pextrq rax, xmm0, 01h"},
      {64, 0, "66 48 0F 3A 16 00 01", 7, "pextrq qword ptr [rax], xmm0, 01h"},
      {64, 0, "66 4D 0F 3A 16 C8 01", 7, "pextrq r8, xmm9, 01h"},
      {32, 0, "66 0F 3A 17 C0 01", 6, "extractps eax, xmm0, 01h"},
      {32, 0, "66 0F 3A 20 C0 01", 6, "pinsrb xmm0, eax, 01h"},
      {32, 0, "66 0F 3A 21 C1 30", 6, "insertps xmm0, xmm1, 30h"},
      {32, 0, "66 0F 3A 22 C0 01", 6, "pinsrd xmm0, eax, 01h"},
      {64, 0, "66 48 0F 3A 22 C0 01", 7, "pinsrq xmm0, rax, 01h"},
      {64, 0, "66 48 0F 3A 22 00 01", 7, "pinsrq xmm0, qword ptr [rax], 01h"},
      {64, 0, "66 0F 3A 22 C0 01", 6, "pinsrd xmm0, eax, 01h"},
      {32, 0, "66 0F 3A 61 C1 0C", 6, "pcmpestri xmm0, xmm1, 0Ch"},
      {32, 0, "F2 66 0F 3A 63 C1 0C", 7, "pcmpistri xmm0, xmm1, 0Ch"},
      {32, NUMBER_PREFIX_0X, "66 0F 3A 0C C1 05", 6, "blendps xmm0, xmm1, 0x05"},
      {32, kAtt, "66 0F 3A 0C C1 05", 6, "blendps $05h, %xmm1, %xmm0"},
      {32, kAtt, "66 0F 3A 14 00 01", 6, "pextrbb $01h, %xmm0, (%eax)"},
      {32, kAtt, "66 0F 3A 0B 00 04", 6, "roundsdq $04h, (%eax), %xmm0"},
  });
  // The 64-bit pextrq record has a 64-bit general register of index 0 as destination and an XMM
  // register as source.
  Decoded d = Decode(64, "66 48 0F 3A 16 C0 01");
  EXPECT_EQ(d->Instruction.CategoryCode, SET_SSE41 + KIND_INSERTEXTRACT);
  EXPECT_EQ(d->Operand1.Kind, ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0);
  EXPECT_EQ(d->Operand1.Size, 64u);
  EXPECT_EQ(d->Operand2.Kind, ARG_REGISTER + REGCLASS_SSE + REG_BIT0);
}

// Immediates 00, 01, 10 and 11 select a pseudo-mnemonic. Bit 0 picks the first hq/lq of the name
// and bit 4 the second, so 01 gives hqlq and 10 gives lqhq. The third operand is then dropped from
// the text and the record, while ImmediateValue keeps the byte.
TEST(Map3A, PclmulqdqPseudoMnemonics) {
  struct Form {
    const char* hex;
    const char* text;
    uint64_t immediate;
  };
  const Form forms[] = {
      {"66 0F 3A 44 C1 00", "pclmullqlqdq xmm0, xmm1", 0x00},
      {"66 0F 3A 44 C1 01", "pclmulhqlqdq xmm0, xmm1", 0x01},
      {"66 0F 3A 44 C1 10", "pclmullqhqdq xmm0, xmm1", 0x10},
      {"66 0F 3A 44 C1 11", "pclmulhqhqdq xmm0, xmm1", 0x11},
  };
  for (const Form& f : forms) {
    Decoded d = Decode(32, f.hex);
    EXPECT_EQ(d.result, 6) << f.hex;
    EXPECT_STREQ(d->Text, f.text) << f.hex;
    EXPECT_EQ(d->Instruction.ImmediateValue, f.immediate) << f.hex;
    EXPECT_EQ(d->State.ThirdOperand, 0) << f.hex;
    EXPECT_EQ(d->Operand3.Kind, ARG_NONE) << f.hex;
    EXPECT_EQ(d->Instruction.CategoryCode, SET_CLMUL) << f.hex;
    EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_MANDATORY) << f.hex;
  }
  // Other immediates such as 02 and FF keep pclmulqdq and show the immediate. As with the AES
  // rounds, operand size 16 is required: the bare form works in 16-bit code, while 66 in 16-bit
  // code and REX.W in 64-bit code are rejected.
  CheckVectors({
      {32, 0, "66 0F 3A 44 C1 02", 6, "pclmulqdq xmm0, xmm1, 02h"},
      {32, 0, "66 0F 3A 44 C1 FF", 6, "pclmulqdq xmm0, xmm1, FFh"},
      {32, 0, "66 0F 3A 44 00 11", 6, "pclmulhqhqdq xmm0, dqword ptr [eax]"},
      {32, kAtt, "66 0F 3A 44 C1 00", 6, "pclmullqlqdq %xmm1, %xmm0"},
      {32, kAtt, "66 0F 3A 44 C1 02", 6, "pclmulqdq $02h, %xmm1, %xmm0"},
      {16, 0, "0F 3A 44 C1 00", 5, "pclmullqlqdq xmm0, xmm1"},  // the size test holds in 16-bit code
      {16, 0, "66 0F 3A 44 C1 00", -1, "??? "},
      {64, 0, "66 48 0F 3A 44 C1 00", -1, "??? "},
      {64, 0, "66 45 0F 3A 44 C7 00", 7, "pclmullqlqdq xmm8, xmm15"},
  });
  // The immediate byte beyond the limit: no mnemonic is written.
  Decoded d = Decode(32, "66 0F 3A 44 C1", 0, 0, 5);
  EXPECT_EQ(d.result, 0);
  // The mnemonic depends on the immediate, and a form cut before it leaves MnemonicText empty.
  EXPECT_STREQ(d->Instruction.MnemonicText, "");
}

// With TAB_ON the text shows two spaces after this mnemonic, where the other options show one. The
// size rule matches the AES rounds: the bare form works in 16-bit code, while the bare form in
// 32-bit code and 66 48 in 64-bit code are rejected.
TEST(Map3A, AeskeygenassistFillsTheMnemonicField) {
  CheckVectors({
      {32, 0, "66 0F 3A DF C1 01", 6, "aeskeygenassist xmm0, xmm1, 01h"},
      {32, kAtt, "66 0F 3A DF C1 01", 6, "aeskeygenassist $01h, %xmm1, %xmm0"},
      {32, TAB_ON, "66 0F 3A DF C1 01", 6, "aeskeygenassist  xmm0, xmm1, 01h"},
      {16, 0, "0F 3A DF C1 01", 5, "aeskeygenassist xmm0, xmm1, 01h"},
      {64, 0, "66 48 0F 3A DF C1 01", -1, "??? "},
      {32, 0, "0F 3A DF C1 01", -1, "??? "},
  });
  Decoded d = Decode(32, "66 0F 3A DF C1 01");
  // The full fifteen-character name is kept in MnemonicText, not cut short.
  EXPECT_STREQ(d->Instruction.MnemonicText, "aeskeygenassist");
  EXPECT_EQ(d->Instruction.BranchKind, 0);
  EXPECT_EQ(d->Instruction.CategoryCode, SET_AES);
  EXPECT_EQ(d->Prefixes.OperandSizePrefix, PFX_MANDATORY);
}

// The 24 defined bytes are listed directly. Each undefined byte is decoded with ModRM C1 and an
// immediate under four prefix choices: 232 bytes × 4 = 928 decodes.
TEST(Map3A, UndefinedBytesAndLimits) {
  const std::set<int> defined = {0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x14, 0x15, 0x16, 0x17,
                                 0x20, 0x21, 0x22, 0x40, 0x41, 0x42, 0x44, 0x60, 0x61, 0x62, 0x63, 0xDF};
  // Builds the two hex digits inline, high nibble first.
  static const char kDigits[] = "0123456789ABCDEF";
  for (int byte = 0; byte < 256; ++byte) {
    if (defined.count(byte)) continue;
    for (const char* prefix : {"", "66 ", "F2 ", "F3 "}) {
      const std::string hex =
          std::string(prefix) + "0F 3A " + kDigits[byte >> 4] + kDigits[byte & 15] + " C1 01";
      Decoded d = Decode(32, hex.c_str());
      EXPECT_EQ(d.result, -1) << hex;
      EXPECT_STREQ(d->Text, "??? ") << hex;
    }
  }

  // The immediate byte, the ModRM byte and the displacement must lie within the limit.
  EXPECT_EQ(Decode(32, "66 0F 3A 0C C1", 0, 0, 5).result, 0);
  EXPECT_EQ(Decode(32, "66 0F 3A 0C C1 05", 0, 0, 6).result, 6);
  EXPECT_EQ(Decode(32, "66 0F 3A 0C", 0, 0, 4).result, 0);
  // ModRM 80 needs a four-byte displacement and then the immediate, 10 bytes in all, so a limit of
  // 9 cuts it.
  EXPECT_EQ(Decode(32, "66 0F 3A 16 80 00 00 00 00", 0, 0, 9).result, 0);
  // In 32-bit code ModRM 05 is an absolute four-byte displacement, and only two of its bytes fit
  // within 7.
  EXPECT_EQ(Decode(32, "66 0F 3A 16 05 00 00", 0, 0, 7).result, 0);
  // The MMX palignr and aeskeygenassist likewise need their immediate within the limit.
  EXPECT_EQ(Decode(32, "0F 3A 0F C1", 0, 0, 4).result, 0);
  EXPECT_EQ(Decode(32, "66 0F 3A DF C1", 0, 0, 5).result, 0);

  // A RIP-relative operand counts the three opcode bytes and the immediate byte.
  Decoded d = Decode(64, "66 0F 3A 0C 05 10 00 00 00 05", 0, 0x1000);
  EXPECT_EQ(d.result, 10);
  // 66 0F 3A 0C, ModRM 05, the disp32 and the immediate make 10 bytes, so the target is 0x1000 +
  // 10 + 0x10 = 0x101A.
  EXPECT_EQ(d->Instruction.TargetAddress, 0x1000u + 10 + 0x10);
}

}  // namespace

namespace {

// Every opcode of the floating-point family and of the two three-byte maps, with each mandatory prefix
// and every ModRM byte: a limit below the instruction's length gives DECODE_OUT_OF_BLOCK (or the
// rejection), a limit at or above it the same decode as without a limit. Each limited decode reads `limit`
// bytes placed against an unreadable page.
TEST(SimdFpAndThreeByteMaps, LimitsAgreeWithTheLength) {
  // Escape bytes and the opcodes tried after them; the first entry is the two-byte floating-point
  // family.
  struct Map {
    std::vector<uint8_t> escape;
    std::vector<uint8_t> opcodes;
  };
  const Map maps[] = {
      {{0x0F}, {0x14, 0x15, 0x2A, 0x2C, 0x2D, 0x2E, 0x2F, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57,
                0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x7C, 0x7D, 0xC2, 0xC6, 0xD0, 0xE6}},
      {{0x0F, 0x38}, {0x00, 0x10, 0x17, 0x20, 0x2A, 0x37, 0x41, 0xDB, 0xDF, 0xF0, 0xF1}},
      {{0x0F, 0x3A}, {0x0B, 0x0F, 0x14, 0x15, 0x16, 0x17, 0x20, 0x21, 0x22, 0x44, 0x62, 0xDF}},
  };
  const std::vector<uint8_t> prefixSets[] = {{}, {0x66}, {0xF2}, {0xF3}, {0x66, 0x48}};
  for (uint32_t mode : {16u, 32u, 64u}) {
    for (const std::vector<uint8_t>& prefixes : prefixSets) {
      // Outside 64-bit code 48 is not a REX byte, so the 66 48 set is tried only in 64-bit mode.
      if (prefixes.size() == 2 && mode != 64) continue;
      for (const Map& map : maps) {
        for (uint8_t opcode : map.opcodes) {
          for (int modrm = 0; modrm < 256; ++modrm) {
            std::vector<uint8_t> bytes = prefixes;
            bytes.insert(bytes.end(), map.escape.begin(), map.escape.end());
            // After the ModRM byte come 24, which serves as a SIB byte when one is needed, and
            // five filler bytes. That covers the longest tail: SIB, a four-byte displacement and
            // an immediate, 6 bytes.
            const uint8_t tail[] = {opcode, static_cast<uint8_t>(modrm), 0x24, 0x11, 0x22, 0x33, 0x44, 0x55};
            bytes.insert(bytes.end(), std::begin(tail), std::end(tail));

            // ASSERT stops at the first failing combination, and the message names mode, opcode
            // and ModRM in decimal. The loops cover 13 mode/prefix pairs × 51 opcodes × 256 ModRM
            // bytes.
            ASSERT_TRUE(CheckEveryLimit(mode, bytes, 0, 0x1000,
                                        "mode " + std::to_string(mode) + " opcode " + std::to_string(opcode) +
                                            " modrm " + std::to_string(modrm)));
          }
        }
      }
    }
  }
}

}  // namespace
