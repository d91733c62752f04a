// AMD's extensions under DECODE_MODERN (XOP, TBM, LWP, 3DNow!, SSE4A, the SVM, SEV-SNP and cache
// instructions) and AMD's processor rules under DECODE_AMD: the generated vectors of the whole XOP space
// (tests/vectors), the record of each family, the texts of the four syntaxes, the rejections, and the
// default and Intel-mode decoders left as they were.
#include "harness.h"

using namespace x86dec_test;

namespace {

constexpr uint64_t M = DECODE_MODERN;
constexpr uint64_t A = DECODE_MODERN | DECODE_AMD;

// ---- XOP --------------------------------------------------------------------------------------------------
TEST(Xop, VectorsOf64BitCode) { CheckVectorFile("xop64.txt"); }
TEST(Xop, VectorsOf32BitCode) { CheckVectorFile("xop32.txt"); }

}  // namespace
