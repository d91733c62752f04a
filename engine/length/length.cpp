// DecodeLength: the length of one instruction and where its parts lie, from the tables of length_maps.h
// (and, for VEX and EVEX under DECODE_MODERN, the walk of vector_length.h). It walks the bytes once: the
// prefixes, the escapes, the opcode, then the ModRM byte, SIB byte, displacement and immediate the tables
// name. It reads a byte only after checking that it lies within the limit, in the order the full decoder
// checks them, so that a cut instruction gives 0 exactly where the full decoder gives 0 and an undefined
// one -1 exactly where it gives -1.
#include <bit>
#include <climits>
#include <cstddef>
#include <cstring>

#include "amd/amd.h"
#include "apx/apx.h"
#include "apx/map4_rows.h"
#include "core/x86dec.h"
#include "length/length_maps.h"
#include "length/vector_length.h"

namespace x86dec::length {

namespace {

enum : uint8_t { kAddress16, kAddress32, kAddress64 };

// What an immediate kind amounts to under one prefix state, in one byte: the size of the first part
// (bits 0-3), of the second (bits 4-5), whether the first is an address (A0-A3, bit 6) or a relative
// branch offset (bit 7).
constexpr uint8_t kSecondShift = 4, kAddressPart = 0x40, kRelativePart = 0x80;

// What follows a ModRM byte, by addressing and ModRM byte: the displacement size (bits 0-2), a SIB byte,
// and RIP-relative addressing (mod 0, r/m 5 in 64-bit mode, whatever the address size).
constexpr uint8_t kSib = 8, kRip = 16;
constexpr uint8_t ModRmInfo(int addressing, int modrm) {
  const int mod = modrm >> 6, rm = modrm & 7;
  if (mod == 3) return 0;
  if (addressing == kAddress16) {
    if (mod == 0) return rm == 6 ? 2 : 0;
    return mod == 1 ? 1 : 2;
  }
  if (mod == 0 && rm == 5) return addressing == kAddress64 ? 4 | kRip : 4;
  return (rm == 4 ? kSib : 0) | (mod == 1 ? 1 : mod == 2 ? 4 : 0);
}

// The layout as two words, in the order of its fields (Length in the lowest byte of `low`).
struct Parts {
  uint64_t low = 0;
  uint32_t high = 0;
  void Set(int field, uint64_t value) {
    if (field < 8) {
      low |= value << (8 * field);
    } else {
      high |= static_cast<uint32_t>(value << (8 * (field - 8)));
    }
  }
};
enum Field : int {
  kLength,
  kPrefixCount,
  kOpcodeOffset,
  kModRmOffset,
  kDisplacementOffset,
  kDisplacementSize,
  kImmediateOffset,
  kImmediateSize,
  kImmediate2Offset,
  kImmediate2Size,
  kFlags,
};
static_assert(offsetof(InstructionLayout, Immediate2Offset) == kImmediate2Offset &&
              offsetof(InstructionLayout, Flags) == kFlags &&
              offsetof(InstructionLayout, ImmediateSize) == 7);

// What follows a ModRM byte, by addressing and ModRM byte, as a word in the order of the layout: the
// ModRM offset (1), displacement offset and size, counted from the opcode byte; in the place of Length the
// bytes from the opcode byte to the end of the displacement, in the place of PrefixCount the kSib and kRip
// bits and kDisplaced (there is a displacement, whose offset is counted from the opcode byte too).
constexpr uint8_t kDisplaced = 32;
constexpr uint64_t ModRmTemplate(int sib, int displacement, bool rip) {
  uint64_t t = uint64_t{1} << (8 * kModRmOffset);
  if (displacement != 0) {
    t |= static_cast<uint64_t>(2 + sib) << (8 * kDisplacementOffset);
    t |= static_cast<uint64_t>(displacement) << (8 * kDisplacementSize);
  }
  const unsigned bits = (sib ? kSib : 0) | (rip ? kRip : 0) | (displacement ? kDisplaced : 0);
  return t | uint64_t{bits} << (8 * kPrefixCount) | static_cast<uint64_t>(2 + sib + displacement);
}
constexpr auto kModRmTemplates = [] {
  std::array<std::array<uint64_t, 256>, 3> t{};
  for (int a = 0; a < 3; ++a) {
    for (int b = 0; b < 256; ++b) {
      const uint8_t info = ModRmInfo(a, b);
      t[a][b] = ModRmTemplate((info & kSib) != 0, info & 7, (info & kRip) != 0);
    }
  }
  return t;
}();
// A SIB byte without a base (mod 0, base 5): a 32-bit displacement after it.
constexpr uint64_t kNoBaseTemplate = ModRmTemplate(1, 4, false);

// The parts after the opcode of an instruction without a ModRM byte, by its packed immediate byte: the
// layout's fields counted from the byte after the opcode (the anchor), with a 1 in each byte that holds an
// offset (the anchor is added there), and the bytes they cover.
struct PlainTemplate {
  uint64_t low = 0, lowAnchor = 0;
  uint32_t high = 0, highAnchor = 0;
  uint32_t size = 0;
};

constexpr auto kPlainTemplates = [] {
  std::array<PlainTemplate, 256> t{};
  for (unsigned i = 0; i < 256; ++i) {
    const uint64_t first = i & 15, second = i >> kSecondShift & 3;
    PlainTemplate& pt = t[i];
    if (i & kAddressPart) {
      pt.lowAnchor |= uint64_t{1} << (8 * kDisplacementOffset);
      pt.low |= first << (8 * kDisplacementSize);
    } else if (first != 0) {
      pt.lowAnchor |= uint64_t{1} << (8 * kImmediateOffset);
      pt.low |= first << (8 * kImmediateSize);
    }
    if (second != 0) {
      pt.high |= static_cast<uint32_t>(first << (8 * (kImmediate2Offset - 8)) |
                                       second << (8 * (kImmediate2Size - 8)));
      pt.highAnchor |= 1u << (8 * (kImmediate2Offset - 8));
    }
    if (i & kRelativePart) pt.high |= LAYOUT_RELATIVE_BRANCH << (8 * (kFlags - 8));
    pt.size = static_cast<uint32_t>(first + second);
  }
  return t;
}();

// What the mode, 66, 67 and REX.W decide: the bytes of each immediate kind, what follows each ModRM byte
// at the address size, and the prefix condition Size16.
struct alignas(32) Sizes {
  std::array<uint8_t, 16> immediate;       // by Imm
  const std::array<uint64_t, 256>* modrm;  // kModRmTemplates of the address size
  uint8_t size16;                          // kSize16 when the operand size is 16, else 0
};

constexpr Sizes BuildSizes(int mode, bool p66, bool p67, bool w, bool modern, bool amd) {
  const int operand = mode == 16 ? (p66 ? 32 : 16) : mode == 32 ? (p66 ? 16 : 32) : (w ? 64 : p66 ? 16 : 32);
  const int address = mode == 16 ? (p67 ? 32 : 16) : mode == 32 ? (p67 ? 16 : 32) : (p67 ? 32 : 64);
  const uint8_t z = operand == 16 ? 2 : 4;
  Sizes s{};
  s.immediate[static_cast<int>(kIb)] = 1;
  s.immediate[static_cast<int>(kIw)] = 2;
  s.immediate[static_cast<int>(kIz)] = z;
  s.immediate[static_cast<int>(kIv)] = operand == 64 ? 8 : z;
  s.immediate[static_cast<int>(kMoffs)] = static_cast<uint8_t>(address / 8) | kAddressPart;
  s.immediate[static_cast<int>(kEnter)] = 2 | 1 << kSecondShift;
  s.immediate[static_cast<int>(kFarPtr)] = z | 2 << kSecondShift;
  s.immediate[static_cast<int>(kRel8)] = 1 | kRelativePart;
  // DECODE_MODERN: a near branch of 64-bit code keeps its 32-bit offset after 66 (with DECODE_AMD it takes
  // a 16-bit one, as AMD's processors do).
  s.immediate[static_cast<int>(kRelZ)] = (modern && !amd && mode == 64 ? 4 : z) | kRelativePart;
  s.immediate[static_cast<int>(kIzOrRel)] = z | kRelativePart;
  s.immediate[static_cast<int>(kTestIb)] = 1;  // test only: the ModRM byte decides
  s.immediate[static_cast<int>(kTestIz)] = z;
  s.modrm = &kModRmTemplates[mode == 64 ? kAddress64 : address == 16 ? kAddress16 : kAddress32];
  // DECODE_MODERN: the SIMD forms follow the 66 prefix, not the operand size.
  s.size16 = (modern ? p66 : operand == 16) ? kSize16 : 0;
  return s;
}

// Everything a decode in one mode, with or without DECODE_MODERN, reads: its prefix bytes (in place, so
// that the first byte is classified one load after the context is found), its four maps, the mode (16,
// 32, 64) and its sizes by prefix state (66 | 67 << 1 | REX.W << 2).
struct alignas(64) Context {
  std::array<uint8_t, 256> prefixBytes;
  const MapSet* maps;
  int mode;
  std::array<Sizes, 8> sizes;
};

// `set` as kMaps: 0 the default decoder, 1 DECODE_MODERN, 2 DECODE_MODERN with DECODE_AMD.
constexpr Context BuildContext(int mode, int set) {
  const bool long64 = mode == 64;
  Context c{kPrefixBytes[set][long64], &kMaps[set][long64], mode, {}};
  for (int i = 0; i < 8; ++i) c.sizes[i] = BuildSizes(mode, i & 1, i & 2, i & 4, set != 0, set == 2);
  return c;
}

// By set * 4 + mode (16-bit 0, 32-bit 1, 64-bit 2); the fourth of each four is 32-bit code too.
constexpr Context kContexts[12] = {
    BuildContext(16, 0), BuildContext(32, 0), BuildContext(64, 0), BuildContext(32, 0),
    BuildContext(16, 1), BuildContext(32, 1), BuildContext(64, 1), BuildContext(32, 1),
    BuildContext(16, 2), BuildContext(32, 2), BuildContext(64, 2), BuildContext(32, 2),
};
// The set of the options: 1 with DECODE_MODERN, 2 with DECODE_AMD too (bits 32 and 34).
constexpr unsigned SetOf(uint64_t options) {
  const auto modern = static_cast<unsigned>(options >> 32) & 1;
  return modern + (static_cast<unsigned>(options >> 34) & modern);
}
static_assert(SetOf(0) == 0 && SetOf(DECODE_AMD) == 0 && SetOf(DECODE_MODERN | TEXT_NONE) == 1 &&
              SetOf(DECODE_MODERN | DECODE_AMD) == 2);

// The parts from the ModRM byte on of an instruction whose opcode byte lies at `opcode`, with the entry
// `e`, the prefix state, its sizes and the bytes of its immediate: the result, and the layout's fields in
// `out`.
[[gnu::always_inline]] inline int32_t WalkModRm(const uint8_t* p, uint64_t available, uint64_t opcode,
                                                Entry e, unsigned state, const Sizes& sizes,
                                                unsigned immediate, Parts& out) {
  // The ModRM byte. A rule with an early set looks at it before the prefixes; one without tests the
  // prefixes before the byte is read.
  if (e.rule != kAny) {
    const Rule& rule = kRules[e.rule];
    const unsigned inForce = (state & (kF2 | kF3 | k66)) | sizes.size16;
    const bool prefixesMissing = rule.needs != 0 && (rule.needs & inForce) == 0;
    if (prefixesMissing && !rule.hasEarly) return DECODE_UNKNOWN_OPCODE;
    if (opcode + 2 > available) return DECODE_OUT_OF_BLOCK;
    const unsigned early = (sizes.size16 != 0) | kPrefixClass[state & 7] << 1;
    if (rule.hasEarly && (prefixesMissing || !rule.early[early].Has(p[opcode + 1]))) {
      return DECODE_UNKNOWN_OPCODE;
    }
  } else if (opcode + 2 > available) {
    return DECODE_OUT_OF_BLOCK;
  }
  const unsigned modrm = p[opcode + 1];

  // SIB and displacement: the template of the ModRM byte, whose offsets count from the opcode byte.
  uint64_t t = (*sizes.modrm)[modrm];
  if (t & uint64_t{kSib} << (8 * kPrefixCount)) {
    if (opcode + 3 > available) return DECODE_OUT_OF_BLOCK;
    if ((modrm >> 6) == 0 && (p[opcode + 2] & 7) == 5) t = kNoBaseTemplate;  // no base: a 32-bit displacement
  }
  const unsigned bits = static_cast<unsigned>(t >> (8 * kPrefixCount)) & 0xFF;
  const uint64_t anchors = uint64_t{1} << (8 * kModRmOffset) | static_cast<uint64_t>((bits & kDisplaced) != 0)
                                                                   << (8 * kDisplacementOffset);
  out.low += (t & ~uint64_t{0xFFFF}) + opcode * anchors;
  static_assert(kRip >> 3 == LAYOUT_RIP_RELATIVE);
  out.Set(kFlags, (bits & kRip) >> 3);
  uint64_t end = opcode + (t & 0xFF);

  // The immediate (F6 and F7 have one for test only), then the members rejected once the whole
  // instruction is read.
  static_assert(kIzOrRel < kTestIb && kTestIb < kTestIz);  // the last three kinds, in this order
  if (e.imm >= kIzOrRel) [[unlikely]] {
    if (e.imm != kIzOrRel) {
      if (((modrm >> 3) & 7) >= 2) immediate = 0;
    } else {
      if (modrm == 0xF8) out.Set(kFlags, LAYOUT_RELATIVE_BRANCH);  // xbegin; mov with the others
      immediate &= ~kRelativePart;
    }
  }
  out.Set(kImmediateOffset, end & -static_cast<uint64_t>(immediate != 0));
  out.Set(kImmediateSize, immediate);
  end += immediate;
  if (end > available) return DECODE_OUT_OF_BLOCK;
  if (e.rule != kAny && !kRules[e.rule].late.Has(static_cast<uint8_t>(modrm))) return DECODE_UNKNOWN_OPCODE;
  return static_cast<int32_t>(end);
}

// A REX2 prefix (DECODE_MODERN, 64-bit code) at p[pos] after the prefixes of `state`, in the order of
// apx/rex2.cpp: D5, the payload and the opcode within the limit; no REX byte before it; jmpabs; the
// opcodes REX2 does not allow; 8F only with ModRM reg 0; then the opcode's entry of the one-byte or the 0F
// map with REX2.W as REX.W.
inline int32_t WalkRex2(const uint8_t* p, uint64_t available, uint64_t pos, unsigned state,
                        const Context& context, Parts& out) {
  if (pos + 3 > available) return DECODE_OUT_OF_BLOCK;
  if (pos > 0 && (p[pos - 1] & 0xF0) == 0x40) return DECODE_UNKNOWN_OPCODE;
  const unsigned payload = p[pos + 1];
  const unsigned m0 = payload >> 7;
  const unsigned b = p[pos + 2];
  if (payload & 8) state |= kRexW;
  const uint64_t opcode = pos + 2;
  out.Set(kPrefixCount, opcode);
  out.Set(kOpcodeOffset, opcode);
  if (m0 == 0 && b == 0xA1 && !(payload & 8)) {  // jmpabs and its 64-bit target
    if (opcode + 9 > available) return DECODE_OUT_OF_BLOCK;
    out.Set(kImmediateOffset, opcode + 1);
    out.Set(kImmediateSize, 8);
    return static_cast<int32_t>(opcode + 9);
  }
  if (kRex2Rejected[m0][b]) return DECODE_UNKNOWN_OPCODE;
  if (m0 == 0 && b == 0x8F) {
    if (opcode + 2 > available) return DECODE_OUT_OF_BLOCK;
    if ((p[opcode + 1] & 0x38) != 0) return DECODE_UNKNOWN_OPCODE;
  }
  // 8F (reg 0, checked above) is pop r/m here, whatever the XOP row of the map says.
  const Entry e = m0 == 0 && b == 0x8F ? Entry{kModRm, kNone, kAny} : (*context.maps)[m0][b];
  const Sizes& sizes = context.sizes[(state >> 2) & 7];
  const unsigned immediate = sizes.immediate[static_cast<int>(e.imm)];
  if (e.form == kPlain) {
    uint64_t end = opcode + 1;
    const PlainTemplate& t = kPlainTemplates[immediate];
    out.low += t.low + end * t.lowAnchor;
    out.high += t.high + static_cast<uint32_t>(end) * t.highAnchor;
    end += t.size;
    if (end > available) return DECODE_OUT_OF_BLOCK;
    return static_cast<int32_t>(end);
  }
  if (e.form != kModRm) return DECODE_UNKNOWN_OPCODE;
  return WalkModRm(p, available, opcode, e, state, sizes, immediate, out);
}

// An EVEX map 4 prefix (APX, 64-bit code) at p[pos], its five bytes within the limit, after the prefixes
// of `state`, in the order of apx/map4.cpp.
inline int32_t WalkMap4(const uint8_t* p, uint64_t available, uint64_t pos, unsigned state,
                        const Sizes& sizes, Parts& out) {
  if (state & (kF2 | kF3 | k66 | kF0OrRex)) return DECODE_UNKNOWN_OPCODE;
  const uint64_t opcode = pos + 4;
  if (opcode + 2 > available) return DECODE_OUT_OF_BLOCK;
  const apx::Map4Match match = apx::MatchMap4(p[pos + 1], p[pos + 2], p[pos + 3], p[opcode], p[opcode + 1]);
  if (match.row == nullptr) return DECODE_UNKNOWN_OPCODE;
  out.Set(kOpcodeOffset, opcode);
  const auto immediate = static_cast<unsigned>(apx::ImmediateBytes(*match.row, match.size));
  return WalkModRm(p, available, opcode, {kModRm, kNone, kAny}, state, sizes, immediate, out);
}

// A VEX or EVEX prefix (DECODE_MODERN) at p[pos] after the prefixes of `state`: its walk (vector_length.h)
// reaches the opcode byte, and the ModRM byte when the instruction has one; what follows is the same as
// after any ModRM byte. Outside 64-bit mode the byte may be les, lds or bound after all.
// 3DNow! (0F 0F) and, with DECODE_AMD, 0F 78 and 79 at p[pos] (their opcode byte, after 0F): a ModRM byte,
// its SIB and displacement, then 3DNow!'s suffix byte (an undefined one rejects once the whole instruction
// lies within the limit), or the two immediate bytes of SSE4A's extrq and insertq (amd/amd.cpp).
int32_t WalkAmd0F(const uint8_t* p, uint64_t available, uint64_t pos, unsigned state, const Sizes& sizes,
                  Parts& out) {
  out.Set(kPrefixCount, pos - 1);
  out.Set(kOpcodeOffset, pos);
  constexpr Entry kPlainModRm{kModRm, kNone, kAny};
  if (p[pos] == 0x0F) {
    const int32_t end = WalkModRm(p, available, pos, kPlainModRm, state, sizes, 1, out);
    if (end > 0 && !kThreeDNowDefined[p[end - 1]]) return DECODE_UNKNOWN_OPCODE;
    return end;
  }
  const auto cls = static_cast<MandatoryPrefix>(kPrefixClass[state & 7]);
  if (cls != MandatoryPrefix::kF2 && cls != MandatoryPrefix::k66)
    return WalkModRm(p, available, pos, kPlainModRm, state, sizes, 0, out);
  if (pos + 2 > available) return DECODE_OUT_OF_BLOCK;
  const uint8_t modrm = p[pos + 1];
  const bool immediates = p[pos] == 0x78;
  if ((modrm >> 6) != 3 || (immediates && cls == MandatoryPrefix::k66 && ((modrm >> 3) & 7) != 0)) {
    return DECODE_UNKNOWN_OPCODE;
  }
  return WalkModRm(p, available, pos, kPlainModRm, state, sizes, immediates ? 2 : 0, out);
}

inline int32_t WalkVector(const uint8_t* p, uint64_t available, uint64_t pos, unsigned state,
                          const Context& context, Parts& out) {
  if (p[pos] == 0xD5) return WalkRex2(p, available, pos, state, context, out);
  const Sizes& sizes = context.sizes[(state >> 2) & 7];
  // The opcode bytes of the 0F map that come here (the vector prefixes are C4, C5, 62, 8F).
  if (p[pos] == 0x0F || p[pos] == 0x78 || p[pos] == 0x79)
    return WalkAmd0F(p, available, pos, state, sizes, out);
  const bool address16 = context.mode != 64 && (context.mode == 16) != ((state & k67) != 0);
  // A REX byte in force: the last prefix byte is one (one that a legacy prefix follows counts for nothing).
  if (context.mode == 64 && pos > 0 && (p[pos - 1] & 0xF0) == 0x40) state |= kF0OrRex;
  if (context.mode == 64 && p[pos] == 0x62) {  // the EVEX map 4 (APX)
    if (pos + 5 > available) return DECODE_OUT_OF_BLOCK;
    if ((p[pos + 1] & 7) == 4) {
      out.Set(kPrefixCount, pos);
      return WalkMap4(p, available, pos, state, sizes, out);
    }
  }
  const VectorStep step = WalkVectorPrefix(p, available, pos, state, context.mode, address16);
  out.Set(kPrefixCount, pos);
  if (step.result == VectorStep::kLegacyForm) {
    const Entry e = kMaps[false][false][0][p[pos]];
    out.Set(kOpcodeOffset, pos);
    return WalkModRm(p, available, pos, e, state, sizes, sizes.immediate[static_cast<int>(e.imm)], out);
  }
  if (step.result != VectorStep::kVectorForm) return step.result;
  out.Set(kOpcodeOffset, step.opcode);
  if (!step.modrm) return static_cast<int32_t>(step.opcode + 1);
  return WalkModRm(p, available, step.opcode, {kModRm, kNone, kAny}, state, sizes, step.immediate, out);
}

// The walk: the result, and the layout's fields in `out` (meaningful only for a result from 1 to 255). At a
// VEX or EVEX prefix it stops with kVectorPrefix, the prefix's offset in out.low and the prefix state in
// out.high: the vector walk (WalkVector) is taken from there apart, since on this walk the call would slow
// down the other instructions.
constexpr int32_t kVectorPrefix = INT32_MIN;

inline int32_t Walk(const uint8_t* p, uint64_t available, const Context& context, Parts& out) {
  const std::array<uint8_t, 256>& prefixBytes = context.prefixBytes;
  const MapSet& maps = *context.maps;

  // Prefixes: each needs the byte after it within the limit.
  uint64_t pos = 0;
  unsigned state = 0;
  unsigned b = p[0];  // the first byte is read without a check, as the full decoder reads it
  for (unsigned bits; (bits = prefixBytes[b]) != 0;) {
    if (pos + 2 > available) return DECODE_OUT_OF_BLOCK;
    state = (state & ~((bits >> 2) & kRexW)) | bits;
    if (++pos > static_cast<uint64_t>(kLongestPrefixChain)) return DECODE_UNKNOWN_OPCODE;
    b = p[pos];
  }
  out.Set(kPrefixCount, pos);
  const Sizes& sizes = context.sizes[(state >> 2) & 7];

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
  out.Set(kOpcodeOffset, opcode);
  uint64_t end = opcode + 1;
  const unsigned immediate = sizes.immediate[static_cast<int>(e.imm)];

  if (e.form == kPlain) {
    const PlainTemplate& t = kPlainTemplates[immediate];
    out.low += t.low + end * t.lowAnchor;
    out.high += t.high + static_cast<uint32_t>(end) * t.highAnchor;
    end += t.size;
    if (end > available) return DECODE_OUT_OF_BLOCK;
    return static_cast<int32_t>(end);
  }
  if (e.form != kModRm) {
    if (e.form != kVector) return DECODE_UNKNOWN_OPCODE;
    out.low = pos;
    out.high = state;
    return kVectorPrefix;
  }
  return WalkModRm(p, available, opcode, e, state, sizes, immediate, out);
}

}  // namespace

}  // namespace x86dec::length

using namespace x86dec::length;

namespace {

// The result, with the layout written when there is one.
inline int32_t Finish(int32_t result, Parts out, InstructionLayout* layout) {
  if (layout != nullptr) {
    if (result <= 0 || result > 255) out = Parts{};
    out.Set(kLength, result > 0 && result <= 255 ? static_cast<uint64_t>(result) : 0);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(layout, &out.low, 8);
      std::memcpy(reinterpret_cast<char*>(layout) + 8, &out.high, 4);
    } else {
      auto* bytes = reinterpret_cast<uint8_t*>(layout);
      for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(out.low >> (8 * i));
      for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<uint8_t>(out.high >> (8 * i));
    }
  }
  return result;
}

// The walk of a VEX or EVEX prefix at p[pos] after the prefixes of `state` (Walk's kVectorPrefix).
[[gnu::noinline]] int32_t FinishVector(const uint8_t* p, uint64_t available, uint64_t pos, unsigned state,
                                       const Context& context, InstructionLayout* layout) {
  Parts out;
  return Finish(WalkVector(p, available, pos, state, context, out), out, layout);
}

}  // namespace

extern "C" int32_t DecodeLength(const void* code, uint32_t limit, uint32_t architecture, uint64_t options,
                                InstructionLayout* layout) {
  const int mode = architecture == 64 ? 2 : architecture == 16 ? 0 : 1;
  const Context& context = kContexts[SetOf(options) << 2 | mode];
  const auto* p = static_cast<const uint8_t*>(code);
  const uint64_t available = limit != 0 ? limit : UINT64_MAX;
  Parts out;
  const int32_t result = Walk(p, available, context, out);
  if (result == kVectorPrefix) return FinishVector(p, available, out.low, out.high, context, layout);
  return Finish(result, out, layout);
}
