// The instructions of the three-byte map 0F 38: the SSSE3 integer operations, the SSE4.1 operations
// without an immediate byte (blends by the implicit mask register, ptest, sign and zero extensions, the
// new minimum, maximum, multiply and compare operations, the streaming load), the SSE4.2 qword compare,
// crc32 and the AES rounds.
//
// Three row builders (simd.h), one row each:
//   MmxSse      MMX registers without a prefix (64-bit memory), XMM registers with 66 (128-bit memory)
//   Need66      XMM registers, the 66 prefix required; every memory operand is 128 bits, the sign and
//               zero extensions included
//   NeedSize16  the AES rounds: the same with the operand-size test, so that a REX.W after the 66 byte
//               makes them undefined and 16-bit code has them without a 66 byte
// crc32 (F2 required) has its own handler. Every other byte of the map is undefined.
#pragma once

#include "multibyte/modern.h"
#include "multibyte/simd.h"

namespace x86dec {

void Crc32Shape(DecodeRecord* r);  // F2 0F 38 F0 (byte source), F2 0F 38 F1 (full-size source)

namespace simd {

// clang-format off
inline constexpr Opcode kSsse3Sse4Rows[] = {
    MmxSse    (0x00, "pshufb ",     SET_SSSE3 + KIND_SHUFFLE),
    MmxSse    (0x01, "phaddw ",     SET_SSSE3 + KIND_ARITH),
    MmxSse    (0x02, "phaddd ",     SET_SSSE3 + KIND_ARITH),
    MmxSse    (0x03, "phaddsw ",    SET_SSSE3 + KIND_ARITH),
    MmxSse    (0x04, "pmaddubsw ",  SET_SSSE3 + KIND_ARITH),
    MmxSse    (0x05, "phsubw ",     SET_SSSE3 + KIND_ARITH),
    MmxSse    (0x06, "phsubd ",     SET_SSSE3 + KIND_ARITH),
    MmxSse    (0x07, "phsubsw ",    SET_SSSE3 + KIND_ARITH),
    MmxSse    (0x08, "psignb ",     SET_SSSE3 + KIND_SIGN),
    MmxSse    (0x09, "psignw ",     SET_SSSE3 + KIND_SIGN),
    MmxSse    (0x0A, "psignd ",     SET_SSSE3 + KIND_SIGN),
    MmxSse    (0x0B, "pmulhrsw ",   SET_SSSE3 + KIND_ARITH),
    MmxSse    (0x10, "pblendvb ",   SET_SSE41 + KIND_BLEND),      // has an MMX member without 66
    Need66    (0x14, "blendvps ",   SET_SSE41 + KIND_BLEND),
    Need66    (0x15, "blendvpd ",   SET_SSE41 + KIND_BLEND),
    Need66    (0x17, "ptest ",      SET_SSE41 + KIND_PTEST),
    MmxSse    (0x1C, "pabsb ",      SET_MMX + KIND_ARITH),        // SET_MMX, not SET_SSSE3
    MmxSse    (0x1D, "pabsw ",      SET_MMX + KIND_ARITH),
    MmxSse    (0x1E, "pabsd ",      SET_MMX + KIND_ARITH),
    Need66    (0x20, "pmovsxbw ",   SET_SSE41 + KIND_CONVERT),
    Need66    (0x21, "pmovsxbd ",   SET_SSE41 + KIND_CONVERT),
    Need66    (0x22, "pmovsxbq ",   SET_SSE41 + KIND_CONVERT),
    Need66    (0x23, "pmovsxwd ",   SET_SSE41 + KIND_CONVERT),
    Need66    (0x24, "pmovsxwq ",   SET_SSE41 + KIND_CONVERT),
    Need66    (0x25, "pmovsxdq ",   SET_SSE41 + KIND_CONVERT),
    Need66    (0x28, "pmuldq ",     SET_SSE41 + KIND_ARITH),
    Need66    (0x29, "pcmpeqq ",    SET_SSE41 + KIND_QWORDEQ),
    Need66    (0x2A, "movntdqa ",   SET_SSE41 + KIND_STREAMLOAD),  // a register form decodes as W
    Need66    (0x2B, "packusdw ",   SET_SSE41 + KIND_CONVERT),
    Need66    (0x30, "pmovzxbw ",   SET_SSE41 + KIND_CONVERT),
    Need66    (0x31, "pmovzxbd ",   SET_SSE41 + KIND_CONVERT),
    Need66    (0x32, "pmovzxbq ",   SET_SSE41 + KIND_CONVERT),
    Need66    (0x33, "pmovzxwd ",   SET_SSE41 + KIND_CONVERT),
    Need66    (0x34, "pmovzxwq ",   SET_SSE41 + KIND_CONVERT),
    Need66    (0x35, "pmovzxdq ",   SET_SSE41 + KIND_CONVERT),
    Need66    (0x37, "pcmpgtq ",    SET_SSE42 + KIND_COMPARE),
    Need66    (0x38, "pminsb ",     SET_SSE41 + KIND_MINMAX),
    Need66    (0x39, "pminsd ",     SET_SSE41 + KIND_MINMAX),
    Need66    (0x3A, "pminuw ",     SET_SSE41 + KIND_MINMAX),
    Need66    (0x3B, "pminud ",     SET_SSE41 + KIND_MINMAX),
    Need66    (0x3C, "pmaxsb ",     SET_SSE41 + KIND_MINMAX),
    Need66    (0x3D, "pmaxsd ",     SET_SSE41 + KIND_MINMAX),
    Need66    (0x3E, "pmaxuw ",     SET_SSE41 + KIND_MINMAX),
    Need66    (0x3F, "pmaxud ",     SET_SSE41 + KIND_MINMAX),
    Need66    (0x40, "pmulld ",     SET_SSE41 + KIND_ARITH),
    Need66    (0x41, "phminposuw ", SET_SSE41 + KIND_HSEARCH),
    NeedSize16(0xDB, "aesimc ",     SET_AES),
    NeedSize16(0xDC, "aesenc ",     SET_AES),
    NeedSize16(0xDD, "aesenclast ", SET_AES),
    NeedSize16(0xDE, "aesdec ",     SET_AES),
    NeedSize16(0xDF, "aesdeclast ", SET_AES),
};
// clang-format on

}  // namespace simd

inline constexpr Slot kCrc32Slots[] = {{0xF0, Crc32Shape}, {0xF1, Crc32Shape}};

// ---- DECODE_MODERN (modern.h) ------------------------------------------------------------------------
// SHA, GFNI, the VMX and PCID invalidations, movbe (crc32 keeps F2), ADX and the CET shadow-stack writes,
// the direct stores and enqueues. Their memory-only forms reject a register operand.
namespace modern_rows {
using namespace modern;
constexpr uint32_t kSha = SET_SSE + KIND_CRYPTO;
// clang-format off
inline constexpr Form kModern0F38Forms[] = {
    Form{0x80, P66, kAny, Mem, kAny, "invept ",      SET_VMX,    GM, Q64, kDqword} | Uses(FEATURE_VMX),
    Form{0x81, P66, kAny, Mem, kAny, "invvpid ",     SET_VMX,    GM, Q64, kDqword} | Uses(FEATURE_VMX),
    Form{0x82, P66, kAny, Mem, kAny, "invpcid ",     SET_SYSTEM, GM, Q64, kDqword} | Uses(FEATURE_INVPCID),
    Form{0xC8, NP,  kAny, AnyMod, kAny, "sha1nexte ",   kSha, VW, V, kDqword} | Uses(FEATURE_SHA_NI),
    Form{0xC9, NP,  kAny, AnyMod, kAny, "sha1msg1 ",    kSha, VW, V, kDqword} | Uses(FEATURE_SHA_NI),
    Form{0xCA, NP,  kAny, AnyMod, kAny, "sha1msg2 ",    kSha, VW, V, kDqword} | Uses(FEATURE_SHA_NI),
    Form{0xCB, NP,  kAny, AnyMod, kAny, "sha256rnds2 ", kSha, VW, V, kDqword} | Uses(FEATURE_SHA_NI),
    Form{0xCC, NP,  kAny, AnyMod, kAny, "sha256msg1 ",  kSha, VW, V, kDqword} | Uses(FEATURE_SHA_NI),
    Form{0xCD, NP,  kAny, AnyMod, kAny, "sha256msg2 ",  kSha, VW, V, kDqword} | Uses(FEATURE_SHA_NI),
    Form{0xCF, P66, kAny, AnyMod, kAny, "gf2p8mulb ",   SET_SSE + KIND_CRYPTO, VW, V, kDqword} | Uses(FEATURE_GFNI),
    {0xF0, PF2, kAny, AnyMod, kAny, kReject, 0, None, V, kNoMemSize, kNoFlags, kClassic},  // crc32
    Form{0xF0, NoRep, kAny, Mem, kAny, "movbe ",     SET_GENERAL + KIND_TRANSFER, GE, V} | Uses(FEATURE_MOVBE),
    {0xF1, PF2, kAny, AnyMod, kAny, kReject, 0, None, V, kNoMemSize, kNoFlags, kClassic},  // crc32
    Form{0xF1, NoRep, kAny, Mem, kAny, "movbe ",     SET_GENERAL + KIND_TRANSFER, EG, V} | Uses(FEATURE_MOVBE),
    Form{0xF5, P66, kAny, Mem, kAny, "wrussd ",      SET_SYSTEM, EG, Y, kNoMemSize, kNoFlags, 0, "wrussq "} | Uses(FEATURE_SHSTK),
    Form{0xF6, P66, kAny, AnyMod, kAny, "adcx ",     SET_GENERAL + KIND_ARITH, GE, Y, kNoMemSize, Flags("-----M-----"), kReadWrite} | Uses(FEATURE_ADX),
    Form{0xF6, PF3, kAny, AnyMod, kAny, "adox ",     SET_GENERAL + KIND_ARITH, GE, Y, kNoMemSize, Flags("M----------"), kReadWrite} | Uses(FEATURE_ADX),
    Form{0xF6, NP,  kAny, Mem, kAny, "wrssd ",       SET_SYSTEM, EG, Y, kNoMemSize, kNoFlags, 0, "wrssq "} | Uses(FEATURE_SHSTK),
    Form{0xF8, P66, kAny, Mem, kAny, "movdir64b ",   SET_GENERAL + KIND_TRANSFER, GM, A, kZmmword} | Uses(FEATURE_MOVDIR64B),
    Form{0xF8, PF2, kAny, Mem, kAny, "enqcmd ",      SET_SYSTEM, GM, A, kZmmword, Flags("RRMRRR-----")} | Uses(FEATURE_ENQCMD),
    Form{0xF8, PF3, kAny, Mem, kAny, "enqcmds ",     SET_SYSTEM, GM, A, kZmmword, Flags("RRMRRR-----")} | Uses(FEATURE_ENQCMD),
    Form{0xF9, NP,  kAny, Mem, kAny, "movdiri ",     SET_GENERAL + KIND_TRANSFER, EG, Y} | Uses(FEATURE_MOVDIRI),
};
// clang-format on
}  // namespace modern_rows
using modern_rows::kModern0F38Forms;

inline constexpr Slot kModern0F38Slots[] = {
    {0x80, modern::ModernOnlyShape<kModern0F38Forms>}, {0x81, modern::ModernOnlyShape<kModern0F38Forms>},
    {0x82, modern::ModernOnlyShape<kModern0F38Forms>}, {0xC8, modern::ModernOnlyShape<kModern0F38Forms>},
    {0xC9, modern::ModernOnlyShape<kModern0F38Forms>}, {0xCA, modern::ModernOnlyShape<kModern0F38Forms>},
    {0xCB, modern::ModernOnlyShape<kModern0F38Forms>}, {0xCC, modern::ModernOnlyShape<kModern0F38Forms>},
    {0xCD, modern::ModernOnlyShape<kModern0F38Forms>}, {0xCF, modern::ModernOnlyShape<kModern0F38Forms>},
    {0xF5, modern::ModernOnlyShape<kModern0F38Forms>}, {0xF6, modern::ModernOnlyShape<kModern0F38Forms>},
    {0xF8, modern::ModernOnlyShape<kModern0F38Forms>}, {0xF9, modern::ModernOnlyShape<kModern0F38Forms>},
};

inline constexpr auto kSsse3Sse4Slots =
    JoinSlots(simd::MemberSlots<simd::kSsse3Sse4Rows>(), kCrc32Slots, kModern0F38Slots);

}  // namespace x86dec
