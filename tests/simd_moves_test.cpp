// SIMD data movement of the two-byte map and the shared SIMD mechanism (prefix selection, operand
// letters, size codes, immediate byte).
#include "harness.h"

using namespace x86dec_test;

namespace {

TEST(SimdMoves, Smoke) {
  CheckVectors({
      {32, 0, "0F 10 C1", 3, "movups xmm0, xmm1"},
      {32, 0, "F3 0F 10 00", 4, "movss xmm0, dword ptr [eax]"},
      {32, 0, "0F C5 C1 05", 4, "pextrw eax, mm1, 05h"},
      {64, 0, "48 0F 7E C0", 4, "movq rax, mm0"},
  });
}

}  // namespace
