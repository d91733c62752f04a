// The entry, bounds, prefixes, registers, ModRM/SIB decoding, patterns, fix-ups and numbers.
#include "harness.h"

using namespace x86dec_test;

namespace {

constexpr uint64_t kAtt = SYNTAX_ATT;

TEST(Entry, VersionTexts) {
  EXPECT_STREQ(EngineVersion(), "4.1");
  EXPECT_STREQ(EngineRevision(), "172");
}

TEST(Entry, BasicDecodes) {
  CheckVectors({
      {32, 0, "66 8B 45 F8", 4, "mov ax, word ptr [ebp-08h]"},
      {32, kAtt, "66 8B 45 F8", 4, "movw -08h(%ebp), %ax"},
      {32, 0, "F0 01 18", 3, "lock add dword ptr [eax], ebx"},
      {32, 0, "69 C0 10 00 00 00", 6, "imul eax, eax, 00000010h"},
      {32, kAtt, "69 C0 10 00 00 00", 6, "imull $00000010h, %eax, %eax"},
      {32, 0, "0F 04", -1, "??? "},
      {0, 0, "40", 1, "inc eax"},
      {7, 0, "48", 1, "dec eax"},
  });
}

}  // namespace
