// DecodeLength: the length of one instruction and where its parts lie, from the tables of length_maps.h.
// It walks the bytes once: the prefixes, the escapes, the opcode, then the ModRM byte, SIB byte,
// displacement and immediate the tables name. It reads a byte only after checking that it lies within
// the limit, in the order the full decoder checks them, so that a cut instruction gives 0 exactly where
// the full decoder gives 0 and an undefined one -1 exactly where it gives -1.
#include <climits>
#include <cstring>

#include "core/x86dec.h"
#include "length/length_maps.h"

namespace x86dec::length {

namespace {

// A prefix chain longer than this is rejected (the full decoder's bound: the length must fit the result).
constexpr uint64_t kLongestPrefixChain = INT32_MAX - 64;

// The sizes that the mode, 66, 67 and REX.W decide, in bytes, and the prefix condition Size16.
struct Sizes {
  uint8_t z;           // Iz, relative z: 2 at operand size 16, else 4
  uint8_t v;           // Iv: 8 at operand size 64
  uint8_t moffs;       // A0-A3: the address size
  uint8_t addressing;  // kAddress16, kAddress32, kAddress64 (RIP-relative mod 0 r/m 5)
  uint8_t size16;      // kSize16 when the operand size is 16, else 0
};

enum : uint8_t { kAddress16, kAddress32, kAddress64 };

// [mode: 16, 32, 64][66 | 67 << 1 | REX.W << 2].
constexpr Sizes BuildSizes(int mode, bool p66, bool p67, bool w) {
  int operand = mode == 16 ? (p66 ? 32 : 16) : mode == 32 ? (p66 ? 16 : 32) : (w ? 64 : p66 ? 16 : 32);
  int address = mode == 16 ? (p67 ? 32 : 16) : mode == 32 ? (p67 ? 16 : 32) : (p67 ? 32 : 64);
  Sizes s{};
  s.z = operand == 16 ? 2 : 4;
  s.v = operand == 64 ? 8 : s.z;
  s.moffs = static_cast<uint8_t>(address / 8);
  s.addressing = mode == 64 ? kAddress64 : address == 16 ? kAddress16 : kAddress32;
  s.size16 = operand == 16 ? kSize16 : 0;
  return s;
}

constexpr auto kSizes = [] {
  std::array<std::array<Sizes, 8>, 3> t{};
  const int modes[3] = {16, 32, 64};
  for (int m = 0; m < 3; ++m) {
    for (int i = 0; i < 8; ++i) t[m][i] = BuildSizes(modes[m], i & 1, i & 2, i & 4);
  }
  return t;
}();

// What follows a ModRM byte, by addressing and ModRM byte: the displacement size (low three bits), a SIB
// byte, and RIP-relative addressing (mod 0, r/m 5 in 64-bit mode, whatever the address size).
constexpr uint8_t kSib = 8, kRip = 16;
constexpr uint8_t ModRmInfo(int addressing, int modrm) {
  const int mod = modrm >> 6, rm = modrm & 7;
  if (mod == 3) return 0;
  if (addressing == kAddress16) {
    if (mod == 0) return rm == 6 ? 2 : 0;
    return mod == 1 ? 1 : 2;
  }
  uint8_t info = rm == 4 ? kSib : 0;
  if (mod == 0 && rm == 5) return addressing == kAddress64 ? 4 | kRip : 4;
  return info | (mod == 1 ? 1 : mod == 2 ? 4 : 0);
}
constexpr auto kModRmInfo = [] {
  std::array<std::array<uint8_t, 256>, 3> t{};
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 256; ++b) t[a][b] = ModRmInfo(a, b);
  }
  return t;
}();

// The immediates of an instruction: size of the first and of the second, and whether the first is a
// relative branch offset.
struct Immediates {
  uint32_t first, second;
  bool relative;
};

inline Immediates ImmediatesOf(Imm imm, const Sizes& s, uint8_t modrm) {
  switch (imm) {
    case kNone:
      return {0, 0, false};
    case kIb:
      return {1, 0, false};
    case kIw:
      return {2, 0, false};
    case kIz:
      return {s.z, 0, false};
    case kIv:
      return {s.v, 0, false};
    case kMoffs:  // the displacement, not an immediate
      return {0, 0, false};
    case kEnter:
      return {2, 1, false};
    case kFarPtr:
      return {s.z, 2, false};
    case kRel8:
      return {1, 0, true};
    case kRelZ:
      return {s.z, 0, true};
    case kTestIb:
      return {((modrm >> 3) & 7) < 2 ? 1u : 0u, 0, false};
    case kTestIz:
      return {((modrm >> 3) & 7) < 2 ? s.z : 0u, 0, false};
  }
  return {0, 0, false};
}

// The walk: the result, and in `out` every field of the layout but Length (left as it is when the result
// is 0 or -1).
inline int32_t Walk(const uint8_t* p, uint64_t available, int mode, bool modern, InstructionLayout& out) {
  const bool long64 = mode == 2;
  const MapSet& maps = kMaps[modern][long64];
  const std::array<uint8_t, 256>& prefixBytes = kPrefixBytes[modern][long64];

  // Prefixes: each needs the byte after it within the limit.
  uint64_t pos = 0;
  uint8_t state = 0;
  uint8_t b = p[0];  // the first byte is read without a check, as the full decoder reads it
  for (uint8_t bits; (bits = prefixBytes[b]) != 0;) {
    if (pos + 2 > available) return DECODE_OUT_OF_BLOCK;
    state |= bits;
    if (++pos > kLongestPrefixChain) return DECODE_UNKNOWN_OPCODE;
    b = p[pos];
  }
  out.PrefixCount = static_cast<uint8_t>(pos);
  const Sizes& sizes = kSizes[mode][(state >> 2) & 7];

  // Escapes: each needs the next byte within the limit.
  Entry e = maps[0][b];
  if (e.form == kEscape0F) {
    if (pos + 2 > available) return DECODE_OUT_OF_BLOCK;
    b = p[++pos];
    e = maps[1][b];
    if (e.form == kEscape38 || e.form == kEscape3A) {
      if (pos + 2 > available) return DECODE_OUT_OF_BLOCK;
      const int next = e.form == kEscape38 ? 2 : 3;
      b = p[++pos];
      e = maps[next][b];
    }
  }
  const uint64_t opcode = pos;
  out.OpcodeOffset = static_cast<uint8_t>(opcode);
  uint64_t end = opcode + 1;

  if (e.form == kPlain) {
    if (e.imm == kMoffs) {
      out.DisplacementOffset = static_cast<uint8_t>(end);
      out.DisplacementSize = sizes.moffs;
      end += sizes.moffs;
    } else {
      const Immediates imm = ImmediatesOf(e.imm, sizes, 0);
      if (imm.first != 0) {
        out.ImmediateOffset = static_cast<uint8_t>(end);
        out.ImmediateSize = static_cast<uint8_t>(imm.first);
        if (imm.relative) out.Flags = LAYOUT_RELATIVE_BRANCH;
        end += imm.first;
        if (imm.second != 0) {
          out.Immediate2Offset = static_cast<uint8_t>(end);
          out.Immediate2Size = static_cast<uint8_t>(imm.second);
          end += imm.second;
        }
      }
    }
    if (end > available) return DECODE_OUT_OF_BLOCK;
    return static_cast<int32_t>(end);
  }
  if (e.form != kModRm) return DECODE_UNKNOWN_OPCODE;

  // The ModRM byte: a rule with an early set looks at it before the prefixes, one without tests the
  // prefixes before the byte is read.
  const Rule& rule = kRules[e.rule];
  const uint8_t inForce = (state & (kF2 | kF3 | k66)) | sizes.size16;
  const bool prefixesMissing = rule.needs != 0 && (rule.needs & inForce) == 0;
  if (!rule.hasEarly && prefixesMissing) return DECODE_UNKNOWN_OPCODE;
  if (opcode + 2 > available) return DECODE_OUT_OF_BLOCK;
  const uint8_t modrm = p[opcode + 1];
  if (rule.hasEarly && (!rule.early[sizes.size16 != 0].Has(modrm) || prefixesMissing)) {
    return DECODE_UNKNOWN_OPCODE;
  }
  out.ModRmOffset = static_cast<uint8_t>(opcode + 1);
  end = opcode + 2;

  // SIB and displacement.
  const uint8_t info = kModRmInfo[sizes.addressing][modrm];
  uint32_t displacement = info & 7;
  if (info & kSib) {
    if (end + 1 > available) return DECODE_OUT_OF_BLOCK;
    if ((modrm >> 6) == 0 && (p[end] & 7) == 5) displacement = 4;  // no base: a 32-bit displacement
    end += 1;
  }
  if (displacement != 0) {
    out.DisplacementOffset = static_cast<uint8_t>(end);
    out.DisplacementSize = static_cast<uint8_t>(displacement);
    end += displacement;
    if (info & kRip) out.Flags = LAYOUT_RIP_RELATIVE;
  }

  // The immediate, then the members rejected once the whole instruction is read.
  const Immediates imm = ImmediatesOf(e.imm, sizes, modrm);
  if (imm.first != 0) {
    out.ImmediateOffset = static_cast<uint8_t>(end);
    out.ImmediateSize = static_cast<uint8_t>(imm.first);
    end += imm.first;
  }
  if (end > available) return DECODE_OUT_OF_BLOCK;
  if (!rule.late.Has(modrm)) return DECODE_UNKNOWN_OPCODE;
  return static_cast<int32_t>(end);
}

}  // namespace

}  // namespace x86dec::length

using namespace x86dec::length;

extern "C" int32_t DecodeLength(const void* code, uint32_t limit, uint32_t architecture, uint64_t options,
                                InstructionLayout* layout) {
  const int mode = architecture == 64 ? 2 : architecture == 16 ? 0 : 1;
  const bool modern = (options & DECODE_MODERN) != 0;
  InstructionLayout out{};
  const int32_t result =
      Walk(static_cast<const uint8_t*>(code), limit != 0 ? limit : UINT64_MAX, mode, modern, out);
  if (layout != nullptr) {
    if (result > 0 && result <= 255) {
      out.Length = static_cast<uint8_t>(result);
    } else {
      out = InstructionLayout{};
    }
    std::memcpy(layout, &out, sizeof out);
  }
  return result;
}
