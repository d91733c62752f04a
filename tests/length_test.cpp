// DecodeLength: layouts of hand-checked encodings, and its rule against DecodeInstruction (the same
// result for the same bytes, limit, mode and DECODE_MODERN) over every escape, opcode and ModRM byte
// behind a set of prefix chains in every mode, over structured random encodings at every limit, against
// an unreadable page, and behind prefix chains longer than a layout can describe.
#include <memory>

#include "evex/evex_forms.h"
#include "guarded_decode.h"
#include "invariants.h"
#include "layout_check.h"
#include "length/length_maps.h"
#include "vex/vex_forms.h"
#include "xop/xop_forms.h"

using namespace x86dec_test;
using x86dec_check::CheckLength;
using x86dec_check::ConfirmByPatching;
using x86dec_check::ConfirmLayout;
using x86dec_check::Describe;
using x86dec_check::Input;

namespace {

constexpr uint8_t RIP = LAYOUT_RIP_RELATIVE;
constexpr uint8_t REL = LAYOUT_RELATIVE_BRANCH;
constexpr int32_t kSameUnderModern = INT32_MIN;

// ---- Vectors ----------------------------------------------------------------------------------------------
struct LayoutVector {
  uint32_t mode;
  const char* hex;
  // Length, PrefixCount, OpcodeOffset, ModRmOffset, DisplacementOffset, DisplacementSize, ImmediateOffset,
  // ImmediateSize, Immediate2Offset, Immediate2Size, Flags.
  uint8_t layout[11];
  uint64_t options = 0;
  int32_t modern = kSameUnderModern;  // the result under DECODE_MODERN, where it differs (options 0)
};

constexpr uint64_t MODERN = DECODE_MODERN;

TEST(Length, LayoutsOfEveryShape) {
  const LayoutVector rows[] = {
      {32, "90", {1, 0, 0}},
      {64, "E8 10 20 30 40", {5, 0, 0, 0, 0, 0, 1, 4, 0, 0, REL}},
      // 66 makes the offset 16 bits here too; DECODE_MODERN keeps 32 bits (the bytes are then cut off)
      {64, "66 E8 10 20", {4, 1, 1, 0, 0, 0, 2, 2, 0, 0, REL}, 0, DECODE_OUT_OF_BLOCK},
      {16, "E9 10 20", {3, 0, 0, 0, 0, 0, 1, 2, 0, 0, REL}},
      {32, "0F 84 10 20 30 40", {6, 0, 1, 0, 0, 0, 2, 4, 0, 0, REL}},
      {32, "2E 74 10", {3, 1, 1, 0, 0, 0, 2, 1, 0, 0, REL}},
      {64, "E3 10", {2, 0, 0, 0, 0, 0, 1, 1, 0, 0, REL}},
      {64, "48 8B 05 10 20 30 40", {7, 1, 1, 2, 3, 4, 0, 0, 0, 0, RIP}},
      {64, "67 8B 05 10 20 30 40", {7, 1, 1, 2, 3, 4, 0, 0, 0, 0, RIP}},  // [eip+disp32]
      {64, "48 C7 05 10 20 30 40 01 02 03 04", {11, 1, 1, 2, 3, 4, 7, 4, 0, 0, RIP}},
      {64, "66 0F 3A 0F 05 10 20 30 40 08", {10, 1, 3, 4, 5, 4, 9, 1, 0, 0, RIP}},
      {64, "8B 04 25 10 20 30 40", {7, 0, 0, 1, 3, 4, 0, 0, 0, 0, 0}},  // SIB without base: not RIP
      {32, "C7 84 24 10 20 30 40 01 02 03 04", {11, 0, 0, 1, 3, 4, 7, 4, 0, 0, 0}},
      {32, "8B 04 24", {3, 0, 0, 1, 0, 0}},
      {32, "8B 05 10 20 30 40", {6, 0, 0, 1, 2, 4}},
      {16, "8B 46 FE", {3, 0, 0, 1, 2, 1}},
      {16, "8B 06 34 12", {4, 0, 0, 1, 2, 2}},
      {32, "67 8B 86 34 12", {5, 1, 1, 2, 3, 2}},  // 16-bit addressing
      {16, "67 8B 04 24", {4, 1, 1, 2, 0, 0}},     // 32-bit addressing in 16-bit code
      {64, "48 B8 01 02 03 04 05 06 07 08", {10, 1, 1, 0, 0, 0, 2, 8}},
      {64, "B8 01 02 03 04", {5, 0, 0, 0, 0, 0, 1, 4}},
      {16, "B8 01 02", {3, 0, 0, 0, 0, 0, 1, 2}},
      {64, "A1 01 02 03 04 05 06 07 08", {9, 0, 0, 0, 1, 8}},  // the offset counts as the displacement
      {64, "67 A2 01 02 03 04", {6, 1, 1, 0, 2, 4}},
      {16, "A0 01 02", {3, 0, 0, 0, 1, 2}},
      {32, "C8 10 00 01", {4, 0, 0, 0, 0, 0, 1, 2, 3, 1}},
      {32, "9A 78 56 34 12 34 12", {7, 0, 0, 0, 0, 0, 1, 4, 5, 2}},
      {16, "EA 34 12 00 F0", {5, 0, 0, 0, 0, 0, 1, 2, 3, 2}},
      {32, "C2 08 00", {3, 0, 0, 0, 0, 0, 1, 2}},
      {32, "66 68 01 02", {4, 1, 1, 0, 0, 0, 2, 2}},
      {64, "68 01 02 03 04", {5, 0, 0, 0, 0, 0, 1, 4}},
      {32, "F6 C0 01", {3, 0, 0, 1, 0, 0, 2, 1}},  // test takes an immediate
      {32, "F6 D0", {2, 0, 0, 1}},                 // not does not
      {64, "48 F7 00 01 02 03 04", {7, 1, 1, 2, 0, 0, 3, 4}},
      {32, "D9 E8", {2, 0, 0, 1}},  // the whole ModRM byte names the instruction
      {64, "0F 01 D0", {3, 0, 1, 2}},
      {64, "0F AE F0", {3, 0, 1, 2}},
      {64, "F3 48 0F B8 C1", {5, 2, 3, 4}},
      {64, "66 0F 38 DC 44 24 08", {7, 1, 3, 4, 6, 1}},
      {32, "0F 73 D0 08", {4, 0, 1, 2, 0, 0, 3, 1}},
      {32, "F2 0F 38 F1 C1", {5, 1, 3, 4}},
      {64, "D4 0A", {}},  // undefined in 64-bit mode: all zero
      {32, "0F 04", {}},
      // VEX and EVEX: the opcode after the vector prefix, which is no prefix of PrefixCount.
      {64, "C5 F8 77", {3, 0, 2}, MODERN},  // vzeroupper: no ModRM byte
      {64, "C5 FC 58 C1", {4, 0, 2, 3}, MODERN},
      {64, "2E C5 F8 10 00", {5, 1, 3, 4}, MODERN},
      {64, "C4 E3 79 0F 05 10 20 30 40 08", {10, 0, 3, 4, 5, 4, 9, 1, 0, 0, RIP}, MODERN},
      {64, "C4 E3 71 4B C2 30", {6, 0, 3, 4, 0, 0, 5, 1}, MODERN},  // the is4 register byte
      {64, "C4 E2 71 92 04 10", {6, 0, 3, 4}, MODERN},              // a gather: SIB byte
      {16, "C5 F6 58 72 A5", {5, 0, 2, 3, 4, 1}, MODERN},           // 16-bit addressing
      {64, "62 F1 7C 48 58 41 01", {7, 0, 4, 5, 6, 1}, MODERN},     // compressed: one byte
      {64, "62 F1 7C 48 58 05 10 20 30 40", {10, 0, 4, 5, 6, 4, 0, 0, 0, 0, RIP}, MODERN},
      {64, "62 F3 7D 48 0F C1 08", {7, 0, 4, 5, 0, 0, 6, 1}, MODERN},
      {32, "C5 00", {2, 0, 0, 1}, MODERN},  // mod 0 outside 64-bit mode: lds, bound
      {32, "62 00", {2, 0, 0, 1}, MODERN},
      {64, "66 C5 F8 77", {}, MODERN},
  };
  for (const LayoutVector& v : rows) {
    const std::vector<uint8_t> code = Bytes(v.hex);
    InstructionLayout l;
    std::memset(&l, 0xEE, sizeof l);
    const int32_t result =
        DecodeLength(code.data(), static_cast<uint32_t>(code.size()), v.mode, v.options, &l);
    SCOPED_TRACE(testing::Message() << "mode " << v.mode << " bytes " << v.hex);
    const uint8_t got[11] = {l.Length,
                             l.PrefixCount,
                             l.OpcodeOffset,
                             l.ModRmOffset,
                             l.DisplacementOffset,
                             l.DisplacementSize,
                             l.ImmediateOffset,
                             l.ImmediateSize,
                             l.Immediate2Offset,
                             l.Immediate2Size,
                             l.Flags};
    EXPECT_EQ(std::vector<uint8_t>(got, got + 11), std::vector<uint8_t>(v.layout, v.layout + 11));
    EXPECT_EQ(l.Reserved, 0);
    EXPECT_EQ(result, v.layout[0] != 0 ? v.layout[0] : -1);
    if (v.options == 0) {
      EXPECT_EQ(DecodeLength(code.data(), static_cast<uint32_t>(code.size()), v.mode, DECODE_MODERN, nullptr),
                v.modern != kSameUnderModern ? v.modern : result);
    }
    if (result > 0) {
      EXPECT_EQ(ConfirmByPatching(code.data(), result, v.mode, 0x401000, l, v.options), "");
    }
  }
}

// ---- The rule at every limit ------------------------------------------------------------------------------
// Both decoders read the bytes in order and check each against the limit before reading it, so each gives 0
// below one limit t and one result R from t on (and without a limit). Find t from DecodeLength; then
// DecodeInstruction must give R (and a record that confirms the layout) without a limit and at t, and 0
// at t - 1. With `everyLimit`, DecodeLength is taken at every limit up to `size` to confirm that it steps
// once, and DecodeInstruction at every limit too.
std::string CompareAtEveryLimit(const Input& base, size_t size, bool everyLimit) {
  Input in = base;
  const auto length = [&](uint32_t limit, InstructionLayout* l) {
    return DecodeLength(in.code, limit, in.mode, in.options, l);
  };
  InstructionLayout unlimited;
  const int32_t result = length(0, &unlimited);
  uint32_t t = 0;
  if (everyLimit) {
    for (uint32_t limit = 1; limit <= size; ++limit) {
      InstructionLayout l;
      const int32_t r = length(limit, &l);
      if (r == 0) {
        if (t != 0)
          return "DecodeLength gives 0 at limit " + std::to_string(limit) + " after a result below it";
        continue;
      }
      if (r != result || std::memcmp(&l, &unlimited, sizeof l) != 0) {
        return "DecodeLength gives another result or layout at limit " + std::to_string(limit);
      }
      if (t == 0) t = limit;
    }
  } else if (result > 0) {
    t = static_cast<uint32_t>(result);
  } else {
    uint32_t low = 1, high = static_cast<uint32_t>(size);  // the first limit with a result
    while (low < high) {
      const uint32_t mid = (low + high) / 2;
      if (length(mid, nullptr) != 0) {
        high = mid;
      } else {
        low = mid + 1;
      }
    }
    t = low;
  }
  if (t == 0 || length(t, nullptr) != result || (t > 1 && length(t - 1, nullptr) != 0)) {
    return "DecodeLength does not step from 0 to its result at one limit";
  }
  const auto full = [&](uint32_t limit, DecodeRecord* r) {  // the decode resets every result field
    in.limit = limit;
    x86dec_check::SetInputs(r, in);
    return DecodeInstruction(r);
  };
  DecodeRecord r;
  const int32_t unlimitedFull = full(0, &r);
  std::string e = CheckLength(in, unlimitedFull, r);
  if (!e.empty()) return "without a limit: " + e;
  if (full(t, &r) != result) return "DecodeInstruction disagrees at limit " + std::to_string(t);
  if (t > 1 && full(t - 1, &r) != 0) return "DecodeInstruction disagrees at limit " + std::to_string(t - 1);
  if (everyLimit) {
    for (uint32_t limit = 1; limit <= size; ++limit) {
      const int32_t got = full(limit, &r);
      e = CheckLength(in, got, r);
      if (!e.empty()) return "limit " + std::to_string(limit) + ": " + e;
    }
  }
  return "";
}

struct Chain {
  uint32_t mode;
  const char* hex;
};

// Prefix chains that change what follows: sizes, mandatory prefixes, REX.W before and after 66, lock and
// segments; every second one also with DECODE_MODERN.
const Chain kChains[] = {
    {16, ""},         {16, "66"},    {16, "67"},       {16, "F2"},    {16, "F3"},    {16, "F0 2E"},
    {16, "66 F2"},    {16, "F3 66"}, {16, "66 67 64"}, {32, ""},      {32, "66"},    {32, "67"},
    {32, "F2"},       {32, "F3"},    {32, "F0 2E"},    {32, "66 F2"}, {32, "F3 66"}, {32, "66 67 64"},
    {64, ""},         {64, "66"},    {64, "67"},       {64, "F2"},    {64, "F3"},    {64, "F0 2E"},
    {64, "66 F2"},    {64, "F3 66"}, {64, "66 67 64"}, {64, "48"},    {64, "66 48"}, {64, "48 66"},
    {64, "41 F3 36"}, {64, "4C 67"}, {64, "F2 40"},
};

// Every escape x opcode x ModRM byte behind every chain of kChains. The bytes after the ModRM byte vary
// with it: a SIB byte whose base is 5 for one ModRM byte in four, then a displacement and an immediate.
TEST(Length, EveryOpcodeAndModRmBehindPrefixChains) {
  static const char* const kEscapes[] = {"", "0F", "0F 38", "0F 3A"};
  int failures = 0;
  size_t compared = 0;
  for (size_t c = 0; c < std::size(kChains); ++c) {
    const Chain& chain = kChains[c];
    for (const char* escape : kEscapes) {
      std::vector<uint8_t> code = Bytes(chain.hex);
      for (uint8_t b : Bytes(escape)) code.push_back(b);
      const size_t at = code.size();
      code.resize(at + 14);
      for (int opcode = 0; opcode < 256 && failures < 10; ++opcode) {
        for (int modrm = 0; modrm < 256 && failures < 10; ++modrm) {
          code[at] = static_cast<uint8_t>(opcode);
          code[at + 1] = static_cast<uint8_t>(modrm);
          code[at + 2] = static_cast<uint8_t>((modrm * 0x25 + opcode) ^ (modrm & 3 ? 0 : 5));  // SIB
          for (int i = 3; i < 14; ++i) code[at + i] = static_cast<uint8_t>(0x81 + 0x1D * i + modrm);
          Input in;
          in.code = code.data();
          in.mode = chain.mode;
          in.options = c % 2 ? DECODE_MODERN : 0;
          const std::string e = CompareAtEveryLimit(in, code.size(), false);
          ++compared;
          if (!e.empty()) {
            ++failures;
            ADD_FAILURE() << e << "\n  " << Describe(in, code.size());
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 8000000u);
}

// APX (DECODE_MODERN, 64-bit code): every REX2 payload of a set before every opcode of both its maps, and
// every opcode of the EVEX map 4 under a set of P1 / P2 bytes (W, pp, vvvv, X4; ND, NF, V4, the bits that
// must be clear, the source condition), each with ModRM bytes of every addressing kind, behind a few
// prefix chains.
TEST(Length, Rex2AndMap4Spaces) {
  static constexpr uint8_t kModRm[] = {0xC1, 0xF8, 0x01, 0x44, 0x05, 0x84, 0x3C, 0xD7};
  static const char* const kChainsApx[] = {"", "66", "67", "F0", "41", "2E", "F3"};
  int failures = 0;
  size_t compared = 0;
  auto check = [&](const char* chain, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> code = Bytes(chain);
    code.insert(code.end(), body.begin(), body.end());
    for (int i = 0; i < 12; ++i) code.push_back(static_cast<uint8_t>(0x25 + 0x3B * i));
    Input in;
    in.code = code.data();
    in.mode = 64;
    in.options = DECODE_MODERN;
    const std::string e = CompareAtEveryLimit(in, code.size(), false);
    ++compared;
    if (!e.empty() && ++failures < 10) ADD_FAILURE() << e << "\n  " << Describe(in, code.size());
  };
  for (const char* chain : kChainsApx) {
    for (int payload : {0x00, 0x08, 0x11, 0x7F, 0x80, 0x88, 0xC5, 0xFF}) {
      for (int opcode = 0; opcode < 256; ++opcode) {
        for (uint8_t modrm : kModRm) {
          check(chain, {0xD5, static_cast<uint8_t>(payload), static_cast<uint8_t>(opcode), modrm, 0x24});
        }
      }
    }
    for (int p0 : {0xF4, 0x04, 0x6C}) {
      for (int p1 : {0x7C, 0x7D, 0x7E, 0x7F, 0xFC, 0xFD, 0x34, 0x35, 0x78, 0xEC}) {
        for (int p2 : {0x00, 0x04, 0x08, 0x0C, 0x10, 0x14, 0x18, 0x1C, 0x01, 0x0A, 0x20, 0x80}) {
          for (int opcode = 0; opcode < 256; ++opcode) {
            for (uint8_t modrm : kModRm) {
              check(chain, {0x62, static_cast<uint8_t>(p0), static_cast<uint8_t>(p1),
                            static_cast<uint8_t>(p2), static_cast<uint8_t>(opcode), modrm, 0x24});
            }
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 1000000u);
}

// Structured random encodings: a chain of up to eight prefixes (legacy, mandatory, REX anywhere), the
// escapes of a map, any opcode, then random bytes with a bias towards SIB bytes without a base. Compared
// at every limit, with and without DECODE_MODERN; every layout confirmed by patching.
class RandomEncodings {
 public:
  explicit RandomEncodings(uint64_t seed) : state_(seed) {}
  uint32_t Next(uint32_t bound) { return static_cast<uint32_t>(x86dec_check::NextRandom(state_) % bound); }

  std::vector<uint8_t> Make(uint32_t mode) {
    static constexpr uint8_t kPrefixes[] = {0xF0, 0xF2, 0xF3, 0x2E, 0x3E, 0x26,
                                            0x36, 0x64, 0x65, 0x66, 0x67, 0x66};
    std::vector<uint8_t> e;
    const uint32_t count = Next(4) == 0 ? Next(9) : Next(3);
    for (uint32_t i = 0; i < count; ++i) {
      if (mode == 64 && Next(3) == 0) {
        e.push_back(static_cast<uint8_t>(0x40 + Next(16)));
      } else {
        e.push_back(kPrefixes[Next(sizeof kPrefixes)]);
      }
    }
    const uint32_t map = Next(8);
    if (map >= 2) e.push_back(0x0F);
    if (map >= 5) e.push_back(Next(2) ? 0x38 : 0x3A);
    e.push_back(static_cast<uint8_t>(Next(256)));
    const uint8_t modrm = static_cast<uint8_t>(Next(256));
    e.push_back(modrm);
    e.push_back(static_cast<uint8_t>(Next(4) == 0 ? (Next(256) & 0xF8) | 5 : Next(256)));
    for (int i = 0; i < 12; ++i) e.push_back(static_cast<uint8_t>(Next(256)));
    return e;
  }

  // A VEX (C5, C4), XOP (8F) or EVEX (62) encoding. Half of them take the map, opcode, pp, W and a vector
  // length of a row of the vector families (the other fields random), half any map, pp, L (L'L) and W; the
  // register fields are random, vvvv mostly 1111 (the forms that name no vvvv register require it), the
  // reserved bits of EVEX mostly right. Now and then a prefix before it: a segment and 67 are allowed, 66,
  // F2, F3, F0 and REX are not. Outside 64-bit mode the byte after C4, C5, 62 mostly has its top bits set
  // (else les, lds, bound). Then a ModRM byte, a SIB byte biased as in Make, and random bytes.
  std::vector<uint8_t> MakeVector(uint32_t mode) {
    static constexpr uint8_t kBefore[] = {0x2E, 0x64, 0x67, 0x66, 0xF2, 0xF3, 0xF0};
    static constexpr uint8_t kEvexMaps[] = {1, 2, 3, 5, 6, 1, 2, 3, 5, 6, 0, 4, 7};
    std::vector<uint8_t> e;
    if (Next(4) == 0) e.push_back(kBefore[Next(sizeof kBefore)]);
    if (mode == 64 && Next(16) == 0) e.push_back(static_cast<uint8_t>(0x40 + Next(16)));
    const bool evex = Next(3) == 0;
    const bool xop = !evex && Next(4) == 0;  // 8F: map select 8, 9, 0A (now and then another)
    uint32_t map = evex      ? kEvexMaps[Next(sizeof kEvexMaps)]
                   : xop     ? (Next(8) ? 8 + Next(3) : Next(32))
                   : Next(8) ? 1 + Next(3)
                             : Next(32);
    uint32_t opcode = Next(256), pp = Next(4), l = Next(4), w = Next(2);
    if (Next(2)) {
      const x86dec::vec::Form& f = evex  ? RandomRow(x86dec::vec::kEvexForms)
                                   : xop ? RandomRow(x86dec::vec::kXopIndex)
                                         : RandomRow(x86dec::vec::kVexForms);
      map = f.map;
      opcode = f.opcode;
      pp = static_cast<uint32_t>(f.pp);
      if (f.w != x86dec::vec::WIG) w = f.w;
      do l = Next(4);
      while (!((f.lengths >> l) & 1));
    }
    const uint8_t topBits = mode == 64 || Next(8) != 0 ? 0xC0 : 0;
    const uint8_t vvvv = Next(2) ? 0x78 : static_cast<uint8_t>(Next(16) << 3);  // inverted: 1111 is none
    const uint8_t wvvvvLpp = static_cast<uint8_t>(w << 7 | vvvv | (l & 1) << 2 | pp);
    if (evex) {  // 62: R X B R' 0 mmm, W vvvv 1 pp, z L'L b V' aaa
      e.push_back(0x62);
      const uint8_t reserved = Next(16) == 0 ? 0x08 : 0;
      e.push_back(static_cast<uint8_t>((Next(16) << 4) | reserved | (map & 7) | topBits));
      e.push_back(static_cast<uint8_t>((wvvvvLpp & 0xFB) | (Next(16) == 0 ? 0 : 0x04)));
      const uint8_t vPrime = mode == 64 ? Next(2) << 3 : Next(8) != 0 ? 0x08 : 0;
      e.push_back(static_cast<uint8_t>((Next(256) & 0x97) | l << 5 | vPrime));
    } else if (xop) {  // 8F: R X B mmmmm, W vvvv L pp (in every mode)
      e.push_back(0x8F);
      e.push_back(static_cast<uint8_t>((Next(8) << 5) | map));
      e.push_back(wvvvvLpp);
    } else if (map == 1 && w == 0 && Next(2)) {  // C5: R vvvv L pp
      e.push_back(0xC5);
      e.push_back(static_cast<uint8_t>((Next(2) << 7) | wvvvvLpp | topBits));
    } else {  // C4: R X B mmmmm, W vvvv L pp
      e.push_back(0xC4);
      e.push_back(static_cast<uint8_t>((Next(8) << 5) | map | topBits));
      e.push_back(wvvvvLpp);
    }
    e.push_back(static_cast<uint8_t>(opcode));
    e.push_back(static_cast<uint8_t>(Next(256)));
    e.push_back(static_cast<uint8_t>(Next(4) == 0 ? (Next(256) & 0xF8) | 5 : Next(256)));
    for (int i = 0; i < 12; ++i) e.push_back(static_cast<uint8_t>(Next(256)));
    return e;
  }

 private:
  template <size_t N, uint8_t Base>
  const x86dec::vec::Form& RandomRow(const x86dec::vec::FormIndex<N, Base>& index) {
    return index.rows[Next(N)];
  }

  uint64_t state_;
};

constexpr uint32_t kModes[] = {16, 32, 64, 0};  // 0 decodes 32-bit code

// The rule at every limit, then the layout of the whole instruction confirmed by patching.
std::string CheckEveryLimitAndLayout(const Input& in, size_t size) {
  std::string e = CompareAtEveryLimit(in, size, true);
  if (!e.empty()) return e;
  InstructionLayout l;
  const int32_t length = DecodeLength(in.code, 0, in.mode, in.options, &l);
  if (length <= 0) return "";
  return ConfirmByPatching(in.code, length, in.mode, 0x7FFF0000, l,
                           in.options & (DECODE_MODERN | DECODE_AMD));
}

TEST(Length, StructuredRandomEncodingsAtEveryLimit) {
  RandomEncodings gen(0x1E9C7);
  int failures = 0;
  for (int round = 0; round < 60000 && failures < 10; ++round) {
    const uint32_t mode = kModes[round % 4];
    const std::vector<uint8_t> code = gen.Make(mode == 0 ? 32 : mode);
    Input in;
    in.code = code.data();
    in.mode = mode;
    in.options = round % 3 == 0 ? DECODE_MODERN : round % 3 == 1 ? SYNTAX_ATT : 0xFFFFFFFF00000000ull;
    if (const std::string e = CheckEveryLimitAndLayout(in, code.size()); !e.empty()) {
      ++failures;
      ADD_FAILURE() << e << "\n  " << Describe(in, code.size());
    }
  }
}

// The same with VEX and EVEX encodings under DECODE_MODERN, in every mode.
TEST(Length, StructuredVectorEncodingsAtEveryLimit) {
  RandomEncodings gen(0x5EC7);
  int failures = 0;
  for (int round = 0; round < 60000 && failures < 10; ++round) {
    const uint32_t mode = kModes[round % 4];
    const std::vector<uint8_t> code = gen.MakeVector(mode == 0 ? 32 : mode);
    Input in;
    in.code = code.data();
    in.mode = mode;
    in.options = round % 2 ? DECODE_MODERN : 0xFFFFFFFF00000000ull;
    if (const std::string e = CheckEveryLimitAndLayout(in, code.size()); !e.empty()) {
      ++failures;
      ADD_FAILURE() << e << "\n  " << Describe(in, code.size());
    }
  }
}

// The bytes up to the limit end at an unreadable page: DecodeLength reads nothing past the limit, for
// every limit up to the length (and the bytes after it); a quarter of the encodings VEX or EVEX.
TEST(Length, ReadsNothingPastTheLimit) {
  RandomEncodings gen(0x6A4D);
  for (int round = 0; round < 20000; ++round) {
    const uint32_t mode = kModes[round % 3];
    const uint64_t options = round % 2 ? DECODE_MODERN : 0;
    const std::vector<uint8_t> code = round % 4 == 1 ? gen.MakeVector(mode) : gen.Make(mode);
    const int32_t full = DecodeLength(code.data(), 0, mode, options, nullptr);
    for (uint32_t limit = 1; limit <= code.size(); ++limit) {
      InstructionLayout l;
      const int32_t result = DecodeLengthGuarded(mode, code, limit, options, &l);
      const int32_t expected = full > 0 && static_cast<uint32_t>(full) > limit ? 0 : full;
      if (result != expected && !(full == -1 && result == 0)) {
        FAIL() << "mode " << mode << " limit " << limit << " result " << result << " expected " << expected;
      }
    }
  }
}

// Limits around the rejections that wait for more than the opcode byte.
TEST(Length, RejectionsWaitForTheBytesTheDecoderReads) {
  const LimitCase rows[] = {
      {64, "06", 1, -1},        // undefined in 64-bit mode at once
      {32, "0F 04", 2, -1},     // undefined opcode: its byte read
      {32, "0F 04", 1, 0},      // ... and not before
      {32, "0F 6C C0", 2, -1},  // mandatory 66 missing: rejected before the ModRM byte
      {32, "8F C8", 1, 0},      // pop r/m with reg 1: the ModRM byte is needed
      {32, "8F C8", 2, -1},
      {32, "62 C0", 2, -1},     // bound with a register: rejected with the ModRM byte
      {32, "C4 C0 00", 2, -1},  // les with a register
      {32, "0F 2B C0", 3, -1},  // movntps from a register: the mod rule first
      {32, "0F 2B C0", 2, 0},
      {32, "0F 20 00", 3, -1},  // mov from cr with memory: decoded whole first
      {32, "0F 20 80 00 00 00 00", 6, 0},
      {32, "0F 20 80 00 00 00 00", 7, -1},
      {32, "0F BA 00 01", 3, 0},  // bt group reg 0: the immediate is read first
      {32, "0F BA 00 01", 4, -1},
      {32, "0F C7 40 10", 3, 0},  // 0F C7 reg 0: the displacement is read first
      {32, "0F C7 40 10", 4, -1},
      {32, "0F 71 D8 01", 3, -1},  // psrlw group reg 3: rejected with the ModRM byte
      {32, "0F 71 10 01", 3, 0},   // memory forms: the immediate is read first
      {32, "0F 71 10 01", 4, -1},
      {32, "0F 73 D8 01", 4, -1},  // psrldq needs operand size 16
      {32, "66 0F 73 D8 01", 5, 5},
      {64, "66 48 0F 73 D8 01", 6, -1},  // REX.W after 66: operand size 64
      {64, "48 66 0F 73 D8 01", 6, -1},  // and before it
      {16, "0F 73 D8 01", 4, 4},         // 16-bit code: size 16 without 66
      {32, "DD 28", 2, -1},              // x87 memory form reg 5 of DD
      {32, "D9 D1", 2, -1},              // x87 register form D9 D1
      {32, "66 0F 38 DC C1", 5, 5},      // aesenc
      {64, "66 48 0F 38 DC C1", 6, -1},  // ... not with REX.W
      {32, "0F 38 F0 C1", 4, -1},        // crc32 without F2
      {64, "0F 01 F8", 3, 3},            // swapgs
      {32, "0F 01 F8", 3, -1},
      // VEX and EVEX: the prefix and opcode bytes first, then the prefix rules and the opcode's rows, the
      // ModRM byte, the row, a gather's SIB byte.
      {64, "C5 F8 77", 2, 0, MODERN},
      {64, "66 C5 F8 77", 3, 0, MODERN},  // after 66: rejected once the opcode byte is read
      {64, "66 C5 F8 77", 4, -1, MODERN},
      {64, "C4 E4 79 0F C0", 4, -1, MODERN},  // map 4
      {64, "C5 F8 FF C0", 3, -1, MODERN},     // an opcode without rows
      {64, "C5 F8 2B C0", 3, 0, MODERN},      // vmovntps from a register: with the ModRM byte
      {64, "C5 F8 2B C0", 4, -1, MODERN},
      {64, "C4 E2 79 92 04 00", 5, 0, MODERN},  // a gather whose index is its destination: with the SIB byte
      {64, "C4 E2 79 92 04 00", 6, -1, MODERN},
      {64, "62 F9 7C 48 58 C0", 4, 0, MODERN},  // EVEX: a reserved bit set
      {64, "62 F9 7C 48 58 C0", 5, -1, MODERN},
      {64, "62 F1 7C 68 58 00", 5, 0, MODERN},  // L'L 3 with memory: with the ModRM byte
      {64, "62 F1 7C 68 58 00", 6, -1, MODERN},
      {32, "62 F1 7C 40 58 C0", 5, -1, MODERN},  // V' clear outside 64-bit mode
      {32, "62 C0", 1, 0, MODERN},               // outside 64-bit mode the next byte decides
      {32, "62 C0", 2, 0, MODERN},               // ... and EVEX needs five bytes
      {32, "C5 00", 2, 2, MODERN},               // lds
  };
  for (const LimitCase& c : rows) {
    const std::vector<uint8_t> code = Bytes(c.hex);
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " bytes " << c.hex << " limit " << c.limit);
    InstructionLayout l;
    EXPECT_EQ(DecodeLengthGuarded(c.mode, code, c.limit, c.options, &l), c.result);
    if (c.result <= 0) {
      EXPECT_TRUE(x86dec_check::IsZeroLayout(l));
    }
    int32_t full = 0;
    DecodeGuarded(c.mode, c.hex, c.limit, &full, c.options);
    EXPECT_EQ(full, c.result);
  }
}

// A chain of redundant prefixes makes an instruction longer than a layout's offsets reach: the length is
// returned as it is and the layout is all zero. Limits are checked at every prefix.
TEST(Length, LongPrefixChains) {
  for (const size_t chain : {size_t{250}, size_t{251}, size_t{70000}}) {
    std::vector<uint8_t> code(chain, 0x66);
    for (uint8_t b : Bytes("C7 84 24 10 20 30 40 01 02")) code.push_back(b);
    SCOPED_TRACE(chain);
    const auto length = static_cast<int32_t>(chain + 9);
    InstructionLayout l;
    std::memset(&l, 0xEE, sizeof l);
    EXPECT_EQ(DecodeLength(code.data(), 0, 32, 0, &l), length);
    EXPECT_EQ(DecodeLength(code.data(), static_cast<uint32_t>(length), 32, 0, &l), length);
    if (length > 255) {
      EXPECT_TRUE(x86dec_check::IsZeroLayout(l));
    } else {
      EXPECT_EQ(l.Length, length);
      EXPECT_EQ(l.PrefixCount, chain);
      EXPECT_EQ(l.ImmediateOffset, length - 2);
    }
    for (const uint32_t limit :
         {uint32_t{1}, static_cast<uint32_t>(chain), static_cast<uint32_t>(length - 1)}) {
      EXPECT_EQ(DecodeLength(code.data(), limit, 32, 0, &l), 0) << "limit " << limit;
      EXPECT_TRUE(x86dec_check::IsZeroLayout(l));
    }
    DecodeRecord r{};
    r.CodeAddress = reinterpret_cast<uintptr_t>(code.data());
    r.Architecture = 32;
    EXPECT_EQ(DecodeInstruction(&r), length);
  }
}

}  // namespace

// DecodeLength takes one rule for each run of opcodes of the modern rows (kModernSlots): every opcode of the
// run defines the ModRM bytes of the run's first, with each prefix and in every mode.
TEST(Length, ModernSlotsShareTheirRule) { EXPECT_TRUE(x86dec::length::ModernSlotsAgree()); }
