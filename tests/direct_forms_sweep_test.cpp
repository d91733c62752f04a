// A sweep over the one-byte opcodes without a ModRM byte (register-in-opcode, strings and ports,
// control transfers, flag/decimal/misc, stack and conversions): with every limit up to the full
// length, in every mode and with the prefixes that change their shape, a decode reads nothing past the
// limit, returns 0 exactly when the instruction does not fit, and otherwise the same length as without
// a limit.
#include "guarded_decode.h"

using namespace x86dec_test;

namespace {

constexpr uint8_t kOpcodes[] = {
    0x06, 0x07, 0x0E, 0x16, 0x17, 0x1E, 0x1F, 0x27, 0x2F, 0x37, 0x3F, 0x50, 0x53, 0x57, 0x58, 0x5C,
    0x5F, 0x60, 0x61, 0x68, 0x6A, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x74, 0x7F, 0x90, 0x91, 0x97, 0x98,
    0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0xA4, 0xA5, 0xA6, 0xA7, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE,
    0xAF, 0xB0, 0xB4, 0xB7, 0xB8, 0xBF, 0xC2, 0xC3, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF,
    0xD4, 0xD5, 0xD6, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC,
    0xED, 0xEE, 0xEF, 0xF1, 0xF4, 0xF5, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD,
};

TEST(DirectForms, SweepLimitsModesPrefixes) {
  const char* prefixes[] = {"", "66 ", "67 ", "F3 ", "F2 ", "2E ", "48 ", "41 ", "66 48 "};
  const uint64_t syntaxes[] = {0, SYNTAX_ATT, SYNTAX_INTEL_BARE | NUMBER_PREFIX_0X | SEGMENTS_SHOWN | TAB_ON};
  for (uint32_t mode : {16u, 32u, 64u}) {
    for (const char* prefix : prefixes) {
      for (uint8_t opcode : kOpcodes) {
        char hex[64];
        // Trailing bytes chosen so that every immediate and displacement has high bits set.
        std::snprintf(hex, sizeof hex, "%s%02X 8F FF FF FF 80 FF 7F 80 FF", prefix, opcode);
        for (uint64_t options : syntaxes) {
          Decoded full = Decode(mode, hex, options, 0xFFFFFFFF00000000u);
          ASSERT_NE(full.result, 0) << hex;
          ASSERT_LT(std::strlen(full->Text), sizeof full->Text) << hex;
          EXPECT_TRUE(CheckEveryLimit(mode, Bytes(hex), options, 0xFFFFFFFF00000000u,
                                      std::string("mode ") + std::to_string(mode) + " bytes " + hex));
        }
      }
    }
  }
}

}  // namespace
