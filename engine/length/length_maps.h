// The tables of DecodeLength: for each opcode of the one-byte, 0F, 0F 38 and 0F 3A maps, what follows the
// opcode byte (nothing, an immediate, a ModRM byte with its SIB byte, displacement and immediate) and
// which prefixes, modes and ModRM bytes the decoder accepts with it. They are this family's own: rows in
// opcode order, one row per opcode or run of opcodes that share a shape, built into 256-entry maps at
// compile time (a slot placed twice stops the build).
//
// Every rejection of the full decoder has its row here, and the moment it happens decides whether a cut
// instruction gives 0 or -1:
//   - an undefined opcode, a mode rule (kNot64 / kOnly64) or a missing mandatory prefix rejects as soon as
//     the opcode byte is read;
//   - an `early` ModRM set rejects as soon as the ModRM byte is read (group members picked by the reg
//     field, x87 forms, memory-only and register-only forms); a rule with an early set tests its
//     prefixes only after the ModRM byte, as the SIMD members with a mod rule do;
//   - a `late` ModRM set rejects once the whole instruction lies within the limit (forms the decoder
//     decodes in full before it looks at them: mov with cr/dr, 0F BA, 0F C7, the memory forms of
//     0F 71-73).
//
// DECODE_MODERN: each row carries an Era. The default maps take kAlways and kClassic rows, the modern maps
// kAlways and kModern rows; both are built from the same rows. An instruction that only the modern decoder
// knows gets a kModern row; a slot it redefines moves its old row to kClassic. VEX and EVEX come the same
// way: kModern rows give C4, C5 and 62 the form kVector (outside 64-bit mode only where the next byte has
// mod 3; with another mod they stay les, lds and bound), whose walk (vector_length.h) reads the prefix's
// bytes, takes the map, pp, L and W from them and matches the opcode's rows, reduced at compile time from
// the vector families' own constexpr rows. An EVEX compressed displacement is one byte, so the tuple type
// plays no part in the length.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

#include "core/encoding.h"
#include "multibyte/general_0f.h"
#include "multibyte/groups_0f_forms.h"
#include "multibyte/map38.h"
#include "multibyte/map3a.h"
#include "onebyte/x87_forms.h"

namespace x86dec::length {

// ---- What follows the opcode byte -------------------------------------------------------------------------
enum class Form : uint8_t {
  kUndefined,  // rejected as soon as the opcode byte is read
  kPlain,      // no ModRM byte: the immediate (if any) follows the opcode
  kModRm,      // a ModRM byte, SIB and displacement as it says, then the immediate
  kPrefix,     // a legacy prefix (which one follows from the byte)
  kRex,        // a REX prefix (64-bit mode)
  kEscape0F,   // 0F: the next byte is an opcode of the 0F map
  kEscape38,   // 0F 38
  kEscape3A,   // 0F 3A
  kVector,     // C4, C5, 62 under DECODE_MODERN: a VEX or EVEX prefix (vector_length.h), outside 64-bit mode
               // only before a byte with mod 3 (else les, lds, bound as without the option); 8F: XOP
  // before a byte whose map select (bits 4-0) is 8 or more, else pop r/m; D5 in 64-bit code: a REX2
  // prefix (length.cpp)
};

// The immediate after the opcode (and after the ModRM operand). z: 2 bytes at operand size 16, else 4;
// v: 8 at operand size 64, else z.
enum class Imm : uint8_t {
  kNone,
  kIb,       // 1 byte
  kIw,       // 2 bytes (ret imm16)
  kIz,       // z bytes
  kIv,       // v bytes (mov r, imm: B8-BF)
  kMoffs,    // A0-A3: an address of the address size, counted as the displacement
  kEnter,    // C8: a word, then a byte (the second immediate)
  kFarPtr,   // 9A, EA: a z-byte offset, then the word selector (the second immediate)
  kRel8,     // a 1-byte branch offset
  kRelZ,     // a z-byte branch offset
  kIzOrRel,  // C7 under DECODE_MODERN: z bytes, a branch offset with ModRM F8 (xbegin; z follows 66 in
             // every mode), mov's immediate with the others
  kTestIb,   // F6: 1 byte for test (reg 0, 1), none for the other members
  kTestIz,   // F7: z bytes for test (reg 0, 1), none for the other members
};

// ---- Sets of ModRM bytes ----------------------------------------------------------------------------------
// A set of ModRM byte values, built from the fields the groups test.
struct ModRmSet {
  std::array<uint64_t, 4> bits{};

  constexpr bool Has(uint8_t modrm) const { return (bits[modrm >> 6] >> (modrm & 63)) & 1; }
  constexpr ModRmSet operator|(const ModRmSet& o) const {
    ModRmSet s;
    for (int i = 0; i < 4; ++i) s.bits[i] = bits[i] | o.bits[i];
    return s;
  }
};

// The bytes first..last.
constexpr ModRmSet Bytes(int first, int last) {
  ModRmSet s;
  for (int b = first; b <= last; ++b) s.bits[b >> 6] |= uint64_t{1} << (b & 63);
  return s;
}
constexpr ModRmSet Byte(int b) { return Bytes(b, b); }
// Memory forms (mod 0-2) or register forms (mod 3) whose reg field is one of `regs` (bit n: reg n).
constexpr ModRmSet Memory(unsigned regs = 0xFF) {
  ModRmSet s;
  for (int b = 0; b < 0xC0; ++b) {
    if ((regs >> ((b >> 3) & 7)) & 1) s.bits[b >> 6] |= uint64_t{1} << (b & 63);
  }
  return s;
}
constexpr ModRmSet Register(unsigned regs = 0xFF) {
  ModRmSet s;
  for (int b = 0xC0; b < 0x100; ++b) {
    if ((regs >> ((b >> 3) & 7)) & 1) s.bits[b >> 6] |= uint64_t{1} << (b & 63);
  }
  return s;
}
constexpr ModRmSet AnyMod(unsigned regs) { return Memory(regs) | Register(regs); }
// Reg fields as the bit mask Memory and Register take: the ones listed, or all but the ones listed.
constexpr unsigned Of(std::initializer_list<int> list) {
  unsigned m = 0;
  for (int r : list) m |= 1u << r;
  return m;
}
constexpr unsigned AllBut(std::initializer_list<int> list) { return 0xFFu & ~Of(list); }
constexpr ModRmSet Regs(std::initializer_list<int> list) { return AnyMod(Of(list)); }
constexpr ModRmSet kEveryModRm = AnyMod(0xFF);

// ---- Prefixes in force ------------------------------------------------------------------------------------
// Bits of the prefix state. F2, F3 and 66 are "in force" once seen anywhere in the chain; 67 and REX.W only
// change sizes (a REX.W stays in force whatever follows it). Size16: the operand size is 16 (16-bit code
// without 66, other code with 66 and without REX.W).
inline constexpr uint8_t kF2 = 1, kF3 = 2, k66 = 4, k67 = 8, kRexW = 16;
inline constexpr uint8_t kSize16 = 32;
// F0 seen, or (set by the vector walk, not by the prefix bytes) a REX byte in force: no VEX or EVEX prefix
// may follow them, nor F2, F3 or 66. A prefix state bit; it shares its value with kSize16, which is never a
// prefix state bit (it stands in a rule's needs only).
inline constexpr uint8_t kF0OrRex = 32;

// ---- Rules ------------------------------------------------------------------------------------------------
// The mandatory prefix the decoder takes of those in force (TakenPrefix), by the state's F2, F3 and 66.
inline constexpr std::array<uint8_t, 8> kPrefixClass = [] {
  std::array<uint8_t, 8> c{};
  for (int s = 0; s < 8; ++s) c[s] = static_cast<uint8_t>(TakenPrefix(s & kF2, s & kF3, s & k66));
  return c;
}();

// A rule of an opcode:
//   needs         the prefixes of which one must be in force (F2, F3, 66 or Size16), 0 = none required
//   early[i]      the ModRM bytes accepted as soon as the ModRM byte is read, by i = whether the operand
//                 size is 16 (Size16) + 2 * the prefix class; hasEarly: the rule has such a set
//   late          the ModRM bytes accepted once the whole instruction is read
struct Rule {
  uint8_t needs = 0;
  std::array<ModRmSet, 8> early = Fill(kEveryModRm);
  ModRmSet late = kEveryModRm;
  bool hasEarly = false;

  static constexpr std::array<ModRmSet, 8> Fill(const ModRmSet& set) {
    std::array<ModRmSet, 8> a{};
    for (auto& x : a) x = set;
    return a;
  }
};

constexpr Rule Needs(uint8_t prefixes) { return {prefixes}; }
constexpr Rule Early(const ModRmSet& set) { return {0, Rule::Fill(set), kEveryModRm, true}; }
constexpr Rule Late(const ModRmSet& set) { return {0, Rule::Fill(kEveryModRm), set, false}; }
// Early sets by whether the operand size is 16, rejected once read whole outside `late`.
constexpr Rule BySize16(const ModRmSet& other, const ModRmSet& size16, const ModRmSet& late) {
  Rule r{0, {}, late, true};
  for (int i = 0; i < 8; ++i) r.early[i] = (i & 1) ? size16 : other;
  return r;
}
// Early sets by the prefix class (DECODE_MODERN forms): without a mandatory prefix, with 66, F3, F2.
constexpr Rule ByPrefix(const ModRmSet& none, const ModRmSet& p66, const ModRmSet& f3, const ModRmSet& f2) {
  Rule r{0, {}, kEveryModRm, true};
  const ModRmSet* sets[4] = {&none, &p66, &f3, &f2};
  for (int i = 0; i < 8; ++i) r.early[i] = *sets[i >> 1];
  return r;
}
inline constexpr ModRmSet kNoModRm{};

// The ModRM bytes `defines` accepts.
template <class Defines>
constexpr ModRmSet Where(Defines defines) {
  ModRmSet s;
  for (int b = 0; b < 256; ++b) {
    if (defines(static_cast<uint8_t>(b))) s.bits[b >> 6] |= uint64_t{1} << (b & 63);
  }
  return s;
}

// A two-byte group under DECODE_MODERN, by prefix class: the ModRM bytes its modern forms define
// (groups_0f_forms.h), and those of the default handler (`byDefault`) where a form leaves the byte to it.
constexpr Rule ModernGroup(uint8_t opcode, bool long64, const ModRmSet& byDefault) {
  Rule r{0, {}, kEveryModRm, true};
  for (int c = 0; c < 4; ++c) {
    const auto taken = static_cast<MandatoryPrefix>(c);
    const ModRmSet set = Where([&](uint8_t b) {
      return modern::Defines(groups_0f::kModernGroupForms, opcode, taken, b, long64, true, byDefault.Has(b));
    });
    r.early[2 * c] = r.early[2 * c + 1] = set;
  }
  return r;
}

// ---- The modern slots of 0F, 0F 38 and 0F 3A (DECODE_MODERN) ---------------------------------------------
// Opcodes first..last, decoded by the modern rows of their family through the modern decoder (modern.h),
// share one rule: the ModRM bytes the rows define with each mandatory prefix, where a form leaves the byte
// to the slot's default handler (kClassic, or no form with `fallBack`), what that handler accepts with the
// prefix (`byDefault`, by prefix class: none, 66, F3, F2).
enum class ModernRows : uint8_t { kGeneral, k0F38, k0F3A };
struct ModernSlotRule {
  uint8_t rule;  // RuleId
  ModernRows rows;
  uint8_t first, last;
  bool fallBack;
  std::array<ModRmSet, 4> byDefault;
};

inline constexpr std::array<ModRmSet, 4> kNoDefault{};

template <size_t N>
constexpr ModRmSet ModernDefined(const modern::Form (&rows)[N], uint8_t opcode, MandatoryPrefix taken,
                                 bool long64, bool fallBack, const ModRmSet& byDefault) {
  return Where(
      [&](uint8_t b) { return modern::Defines(rows, opcode, taken, b, long64, fallBack, byDefault.Has(b)); });
}

constexpr Rule ModernSlot(const ModernSlotRule& slot, bool long64 = false) {
  Rule r{0, {}, kEveryModRm, true};
  for (int c = 0; c < 4; ++c) {
    const auto taken = static_cast<MandatoryPrefix>(c);
    const ModRmSet& byDefault = slot.byDefault[static_cast<size_t>(c)];
    ModRmSet set;
    switch (slot.rows) {
      case ModernRows::kGeneral:
        set = ModernDefined(kModernGeneralForms, slot.first, taken, long64, slot.fallBack, byDefault);
        break;
      case ModernRows::k0F38:
        set = ModernDefined(kModern0F38Forms, slot.first, taken, long64, slot.fallBack, byDefault);
        break;
      case ModernRows::k0F3A:
        set = ModernDefined(kModern0F3AForms, slot.first, taken, long64, slot.fallBack, byDefault);
        break;
    }
    r.early[2 * c] = r.early[2 * c + 1] = set;
  }
  return r;
}

constexpr bool SameEarlySets(const Rule& a, const Rule& b) {
  for (size_t i = 0; i < a.early.size(); ++i) {
    if (a.early[i].bits != b.early[i].bits) return false;
  }
  return true;
}

// The ModRM bytes x87 escape D8 + `escape` defines.
constexpr ModRmSet X87Defined(int escape) {
  return Where([escape](uint8_t b) { return x87::Defines(escape, b); });
}

enum RuleId : uint8_t {
  kAny,           // no rule
  kMemoryOnly,    // les, lds, bound outside 64-bit mode (mod 3: VEX / EVEX); movntps, movntq
  kRegisterOnly,  // movmskps
  kReg0,          // 8F pop, C6 / C7 mov: reg 0 only
  kIncDec,        // FE: inc, dec
  kGroupFF,       // FF: every member but reg 7
  kX87D8,         // D8-DF: the defined memory members (by reg) and register forms (by byte)
  kX87D9,
  kX87DA,
  kX87DB,
  kX87DC,
  kX87DD,
  kX87DE,
  kX87DF,
  kGroup0F00,      // 0F 00: sldt .. verw, reg 6 and 7 undefined
  kGroup0F01,      // 0F 01: descriptor tables, smsw, lmsw, invlpg, the operand-less register forms
  kGroup0F01In64,  // the same with swapgs
  kPrefetch,       // 0F 18: memory forms of reg 0-3
  kGroup0FAE,      // 0F AE: state save and MXCSR in memory, the fences in register form
  kShift71,        // 0F 71, 0F 72: reg 2, 4, 6; register forms only, rejected once read whole
  kShift73,        // 0F 73: reg 2, 6; with operand size 16 also 3 and 7
  kControlMove,    // 0F 20-23: register forms only, rejected once read whole
  kBitTestIb,      // 0F BA: reg 4-7, rejected once read whole
  kGroup0FC7,      // 0F C7: reg 1, 6, 7, rejected once read whole
  kNeed66,         // the 66 prefix required
  kNeedSize16,     // operand size 16 required (the AES instructions, pclmulqdq)
  kNeedF2,         // lddqu, crc32
  kNeedF2Or66,     // addsubps / addsubpd
  kNeedMandatory,  // F2, F3 or 66 (0F D6, 0F E6)
  // DECODE_MODERN: the forms of modern.h, each rejected once the ModRM byte is read.
  kReg0OrF8,         // C6, C7: mov, and xabort / xbegin (ModRM F8)
  kGroup0F01Modern,  // 0F 01 with the newer register forms and rstorssp
  kGroup0F01ModernIn64,
  kGroup0FAEModern,  // 0F AE by prefix; the fs/gs base forms in 64-bit mode only
  kGroup0FAEModernIn64,
  kGroup0FC7Modern,  // 0F C7 by prefix; senduipi in 64-bit mode only
  kGroup0FC7ModernIn64,
  // The slots of the modern rows (kModernSlots): their rules follow from the rows.
  kModernPopcnt,       // 0F B8
  kModernInvept,       // 0F 38 80-82: invept, invvpid, invpcid
  kModernSha,          // 0F 38 C8-CD
  kModernGf2p8mulb,    // 0F 38 CF
  kModernMovbeCrc32,   // 0F 38 F0, F1
  kModernWruss,        // 0F 38 F5
  kModernAdxWrss,      // 0F 38 F6
  kModernMovdir64b,    // 0F 38 F8: movdir64b, enqcmd, enqcmds
  kModernMovdiri,      // 0F 38 F9
  kModernSha1rnds4,    // 0F 3A CC
  kModernGf2p8affine,  // 0F 3A CE, CF
  kModernHreset,       // 0F 3A F0
  kRuleCount,
};

// popcnt falls back to the default handler (which takes every ModRM byte) where no form names the prefix;
// crc32 is the default handler's with F2.
inline constexpr std::array<ModRmSet, 4> kDefaultEvery = {kEveryModRm, kEveryModRm, kEveryModRm, kEveryModRm};
inline constexpr std::array<ModRmSet, 4> kDefaultWithF2 = {kNoModRm, kNoModRm, kNoModRm, kEveryModRm};
inline constexpr ModernSlotRule kModernSlots[] = {
    {kModernPopcnt, ModernRows::kGeneral, 0xB8, 0xB8, true, kDefaultEvery},
    {kModernInvept, ModernRows::k0F38, 0x80, 0x82, false, kNoDefault},
    {kModernSha, ModernRows::k0F38, 0xC8, 0xCD, false, kNoDefault},
    {kModernGf2p8mulb, ModernRows::k0F38, 0xCF, 0xCF, false, kNoDefault},
    {kModernMovbeCrc32, ModernRows::k0F38, 0xF0, 0xF1, false, kDefaultWithF2},
    {kModernWruss, ModernRows::k0F38, 0xF5, 0xF5, false, kNoDefault},
    {kModernAdxWrss, ModernRows::k0F38, 0xF6, 0xF6, false, kNoDefault},
    {kModernMovdir64b, ModernRows::k0F38, 0xF8, 0xF8, false, kNoDefault},
    {kModernMovdiri, ModernRows::k0F38, 0xF9, 0xF9, false, kNoDefault},
    {kModernSha1rnds4, ModernRows::k0F3A, 0xCC, 0xCC, false, kNoDefault},
    {kModernGf2p8affine, ModernRows::k0F3A, 0xCE, 0xCF, false, kNoDefault},
    {kModernHreset, ModernRows::k0F3A, 0xF0, 0xF0, false, kNoDefault},
};

inline constexpr auto kRules = [] {
  std::array<Rule, kRuleCount> r{};
  r[kMemoryOnly] = Early(Memory());
  r[kRegisterOnly] = Early(Register());
  r[kReg0] = Early(Regs({0}));
  r[kIncDec] = Early(Regs({0, 1}));
  r[kGroupFF] = Early(Regs({0, 1, 2, 3, 4, 5, 6}));
  // x87: the ModRM bytes the escape's forms define (x87_forms.h), rejected as soon as the byte is read.
  for (int escape = 0; escape < 8; ++escape) r[kX87D8 + escape] = Early(X87Defined(escape));
  // The two-byte groups: the ModRM bytes their members define (groups_0f_forms.h).
  using namespace groups_0f;
  constexpr ModRmSet k0F01 = Where([](uint8_t b) { return Group0F01Defines(b, false); });
  constexpr ModRmSet k0F01In64 = Where([](uint8_t b) { return Group0F01Defines(b, true); });
  constexpr ModRmSet kAE = Where(Group0FAEDefines);
  constexpr ModRmSet kC7 = Where(Group0FC7Defines);
  r[kGroup0F00] = Early(Where(Group0F00Defines));
  r[kGroup0F01] = Early(k0F01);
  r[kGroup0F01In64] = Early(k0F01In64);
  r[kPrefetch] = Early(Memory(Of({0, 1, 2, 3})));
  r[kGroup0FAE] = Early(kAE);
  r[kShift71] = BySize16(Regs({2, 4, 6}), Regs({2, 4, 6}), Register());
  r[kShift73] = BySize16(Regs({2, 6}), Regs({2, 3, 6, 7}), Register());
  r[kControlMove] = Late(Register());
  r[kBitTestIb] = Late(Regs({4, 5, 6, 7}));
  r[kGroup0FC7] = Late(kC7);
  r[kNeed66] = Needs(k66);
  r[kNeedSize16] = Needs(kSize16);
  r[kNeedF2] = Needs(kF2);
  r[kNeedF2Or66] = Needs(kF2 | k66);
  r[kNeedMandatory] = Needs(kF2 | kF3 | k66);

  r[kReg0OrF8] = Early(Regs({0}) | Byte(0xF8));
  // 0F 01, 0F AE and 0F C7 under DECODE_MODERN: the ModRM bytes the modern forms define with each
  // mandatory prefix, and where a form leaves the byte to the default handler, the default's.
  r[kGroup0F01Modern] = ModernGroup(0x01, false, k0F01);
  r[kGroup0F01ModernIn64] = ModernGroup(0x01, true, k0F01In64);
  r[kGroup0FAEModern] = ModernGroup(0xAE, false, kAE);
  r[kGroup0FAEModernIn64] = ModernGroup(0xAE, true, kAE);
  r[kGroup0FC7Modern] = ModernGroup(0xC7, false, kC7);
  r[kGroup0FC7ModernIn64] = ModernGroup(0xC7, true, kC7);
  // The slots of the modern rows of 0F, 0F 38 and 0F 3A (kModernSlots below): the ModRM bytes their forms
  // define with each mandatory prefix.
  for (const ModernSlotRule& slot : kModernSlots) r[slot.rule] = ModernSlot(slot);
  return r;
}();

// Whether every opcode that shares a modern slot's rule defines what the slot's first opcode does, in every
// mode (the length tests check it: at compile time the check would take longer than compilers allow).
constexpr bool ModernSlotsAgree() {
  for (const ModernSlotRule& slot : kModernSlots) {
    for (int op = slot.first; op <= slot.last; ++op) {
      for (bool long64 : {false, true}) {
        ModernSlotRule one = slot;
        one.first = static_cast<uint8_t>(op);
        if (!SameEarlySets(ModernSlot(one, long64), ModernSlot(slot))) return false;
      }
    }
  }
  return true;
}

// ---- Rows -------------------------------------------------------------------------------------------------
enum class Modes : uint8_t { kEvery, kNot64, kOnly64 };
// The map sets that take a row, as bits: the default decoder (1), DECODE_MODERN (2), DECODE_MODERN with
// DECODE_AMD (4). kNotAmd rows are the ones AMD's processors decode otherwise (a kAmd row in their place).
enum class Era : uint8_t { kAlways = 7, kClassic = 1, kModern = 6, kNotAmd = 3, kAmd = 4 };

struct Row {
  uint8_t first, last;  // the opcodes of the row
  Form form;
  Imm imm = Imm::kNone;
  RuleId rule = kAny;
  Modes modes = Modes::kEvery;
  Era era = Era::kAlways;
};

using enum Form;
using enum Imm;
inline constexpr Modes kNot64 = Modes::kNot64;
inline constexpr Modes kOnly64 = Modes::kOnly64;
inline constexpr Modes kEvery = Modes::kEvery;
inline constexpr Era kClassic = Era::kClassic;
inline constexpr Era kModern = Era::kModern;
inline constexpr Era kNotAmd = Era::kNotAmd;
inline constexpr Era kAmd = Era::kAmd;

// clang-format off
inline constexpr Row kOneByteRows[] = {
    {0x00, 0x03, kModRm},            {0x04, 0x04, kPlain, kIb},      {0x05, 0x05, kPlain, kIz},  // add
    {0x06, 0x07, kPlain, kNone, kAny, kNot64},                                                // push/pop es
    {0x08, 0x0B, kModRm},            {0x0C, 0x0C, kPlain, kIb},      {0x0D, 0x0D, kPlain, kIz},  // or
    {0x0E, 0x0E, kPlain, kNone, kAny, kNot64},                                                // push cs
    {0x0F, 0x0F, kEscape0F},
    {0x10, 0x13, kModRm},            {0x14, 0x14, kPlain, kIb},      {0x15, 0x15, kPlain, kIz},  // adc
    {0x16, 0x17, kPlain, kNone, kAny, kNot64},                                                // push/pop ss
    {0x18, 0x1B, kModRm},            {0x1C, 0x1C, kPlain, kIb},      {0x1D, 0x1D, kPlain, kIz},  // sbb
    {0x1E, 0x1F, kPlain, kNone, kAny, kNot64},                                                // push/pop ds
    {0x20, 0x23, kModRm},            {0x24, 0x24, kPlain, kIb},      {0x25, 0x25, kPlain, kIz},  // and
    {0x26, 0x26, kPrefix},                                                                    // es:
    {0x27, 0x27, kPlain, kNone, kAny, kNot64},                                                // daa
    {0x28, 0x2B, kModRm},            {0x2C, 0x2C, kPlain, kIb},      {0x2D, 0x2D, kPlain, kIz},  // sub
    {0x2E, 0x2E, kPrefix},                                                                    // cs:
    {0x2F, 0x2F, kPlain, kNone, kAny, kNot64},                                                // das
    {0x30, 0x33, kModRm},            {0x34, 0x34, kPlain, kIb},      {0x35, 0x35, kPlain, kIz},  // xor
    {0x36, 0x36, kPrefix},                                                                    // ss:
    {0x37, 0x37, kPlain, kNone, kAny, kNot64},                                                // aaa
    {0x38, 0x3B, kModRm},            {0x3C, 0x3C, kPlain, kIb},      {0x3D, 0x3D, kPlain, kIz},  // cmp
    {0x3E, 0x3E, kPrefix},                                                                    // ds:
    {0x3F, 0x3F, kPlain, kNone, kAny, kNot64},                                                // aas
    {0x40, 0x4F, kPlain, kNone, kAny, kNot64},                                                // inc, dec
    {0x40, 0x4F, kRex, kNone, kAny, kOnly64},                                                 // REX
    {0x50, 0x5F, kPlain},                                                                     // push, pop
    {0x60, 0x61, kPlain, kNone, kAny, kNot64},                                                // pusha, popa
    {0x62, 0x62, kModRm, kNone, kMemoryOnly, kNot64, kClassic},                               // bound
    {0x62, 0x62, kVector, kNone, kAny, kEvery, kModern},                                      // EVEX
    {0x63, 0x63, kModRm},                                                                     // arpl, movsxd
    {0x64, 0x67, kPrefix},                                                                    // fs: gs: 66 67
    {0x68, 0x68, kPlain, kIz},       {0x69, 0x69, kModRm, kIz},                               // push, imul
    {0x6A, 0x6A, kPlain, kIb},       {0x6B, 0x6B, kModRm, kIb},                               // push, imul
    {0x6C, 0x6F, kPlain},                                                                     // ins, outs
    {0x70, 0x7F, kPlain, kRel8},                                                              // jcc
    {0x80, 0x80, kModRm, kIb},       {0x81, 0x81, kModRm, kIz},                               // ALU group
    {0x82, 0x82, kModRm, kIb, kAny, kNot64},
    {0x83, 0x83, kModRm, kIb},
    {0x84, 0x8C, kModRm},                                                                     // test .. mov sreg
    {0x8D, 0x8D, kModRm, kNone, kAny, kEvery, kClassic},                                      // lea
    {0x8D, 0x8D, kModRm, kNone, kMemoryOnly, kEvery, kModern},
    {0x8E, 0x8E, kModRm},
    {0x8F, 0x8F, kModRm, kNone, kReg0, kEvery, kClassic},                                     // pop r/m
    {0x8F, 0x8F, kVector, kNone, kAny, kEvery, kModern},                                      // pop, XOP
    {0x90, 0x99, kPlain},                                                                     // nop, xchg, cbw, cwd
    {0x9A, 0x9A, kPlain, kFarPtr, kAny, kNot64},                                              // call far
    {0x9B, 0x9F, kPlain},                                                                     // wait .. lahf
    {0xA0, 0xA3, kPlain, kMoffs},                                                             // mov moffs
    {0xA4, 0xA7, kPlain},                                                                     // movs, cmps
    {0xA8, 0xA8, kPlain, kIb},       {0xA9, 0xA9, kPlain, kIz},                               // test
    {0xAA, 0xAF, kPlain},                                                                     // stos .. scas
    {0xB0, 0xB7, kPlain, kIb},       {0xB8, 0xBF, kPlain, kIv},                               // mov r, imm
    {0xC0, 0xC1, kModRm, kIb},                                                                // shift group
    {0xC2, 0xC2, kPlain, kIw},       {0xC3, 0xC3, kPlain},                                    // ret
    {0xC4, 0xC5, kModRm, kNone, kMemoryOnly, kNot64, kClassic},                               // les, lds
    {0xC4, 0xC5, kVector, kNone, kAny, kEvery, kModern},                                      // VEX
    {0xC6, 0xC6, kModRm, kIb, kReg0, kEvery, kClassic},                                       // mov r/m, imm
    {0xC7, 0xC7, kModRm, kIz, kReg0, kEvery, kClassic},
    {0xC6, 0xC6, kModRm, kIb, kReg0OrF8, kEvery, kModern},                                    // xabort
    {0xC7, 0xC7, kModRm, kIzOrRel, kReg0OrF8, kEvery, kModern},                               // xbegin
    {0xC8, 0xC8, kPlain, kEnter},    {0xC9, 0xC9, kPlain},                                    // enter, leave
    {0xCA, 0xCA, kPlain, kIw},       {0xCB, 0xCC, kPlain},                                    // retf, int3
    {0xCD, 0xCD, kPlain, kIb},                                                                // int
    {0xCE, 0xCE, kPlain, kNone, kAny, kNot64},                                                // into
    {0xCF, 0xCF, kPlain},                                                                     // iret
    {0xD0, 0xD3, kModRm},                                                                     // shift group
    {0xD4, 0xD5, kPlain, kIb, kAny, kNot64},                                                  // aam, aad
    {0xD5, 0xD5, kVector, kNone, kAny, kOnly64, kModern},                                     // REX2
    {0xD6, 0xD7, kPlain},                                                                     // salc, xlatb
    {0xD8, 0xD8, kModRm, kNone, kX87D8},     {0xD9, 0xD9, kModRm, kNone, kX87D9},             // x87
    {0xDA, 0xDA, kModRm, kNone, kX87DA},     {0xDB, 0xDB, kModRm, kNone, kX87DB},
    {0xDC, 0xDC, kModRm, kNone, kX87DC},     {0xDD, 0xDD, kModRm, kNone, kX87DD},
    {0xDE, 0xDE, kModRm, kNone, kX87DE},     {0xDF, 0xDF, kModRm, kNone, kX87DF},
    {0xE0, 0xE3, kPlain, kRel8},                                                              // loop, jcxz
    {0xE4, 0xE7, kPlain, kIb},                                                                // in, out
    {0xE8, 0xE9, kPlain, kRelZ},                                                              // call, jmp
    {0xEA, 0xEA, kPlain, kFarPtr, kAny, kNot64},                                              // jmp far
    {0xEB, 0xEB, kPlain, kRel8},                                                              // jmp short
    {0xEC, 0xEF, kPlain},                                                                     // in, out dx
    {0xF0, 0xF0, kPrefix},                                                                    // lock
    {0xF1, 0xF1, kPlain},                                                                     // int1
    {0xF2, 0xF3, kPrefix},                                                                    // repne, rep
    {0xF4, 0xF5, kPlain},                                                                     // hlt, cmc
    {0xF6, 0xF6, kModRm, kTestIb},   {0xF7, 0xF7, kModRm, kTestIz},                           // unary group
    {0xF8, 0xFD, kPlain},                                                                     // clc .. std
    {0xFE, 0xFE, kModRm, kNone, kIncDec},                                                     // inc, dec
    {0xFF, 0xFF, kModRm, kNone, kGroupFF},                                                    // inc .. push
};

inline constexpr Row k0FRows[] = {
    {0x00, 0x00, kModRm, kNone, kGroup0F00},
    {0x01, 0x01, kModRm, kNone, kGroup0F01, kNot64, kClassic},
    {0x01, 0x01, kModRm, kNone, kGroup0F01In64, kOnly64, kClassic},
    {0x01, 0x01, kModRm, kNone, kGroup0F01Modern, kNot64, kModern},
    {0x01, 0x01, kModRm, kNone, kGroup0F01ModernIn64, kOnly64, kModern},
    {0x02, 0x03, kModRm},                                             // lar, lsl
    {0x05, 0x05, kPlain, kNone, kAny, kOnly64, kNotAmd},              // syscall
    {0x05, 0x05, kPlain, kNone, kAny, kEvery, kAmd},                  //   in every mode on AMD's
    {0x06, 0x06, kPlain},                                             // clts
    {0x07, 0x07, kPlain, kNone, kAny, kOnly64, kNotAmd},              // sysret
    {0x07, 0x07, kPlain, kNone, kAny, kEvery, kAmd},                  //   in every mode on AMD's
    {0x08, 0x09, kPlain},                                             // invd, wbinvd
    {0x0B, 0x0B, kPlain},                                             // ud2
    {0x0D, 0x0D, kModRm},                                             // nop
    {0x0E, 0x0E, kPlain},                                             // femms
    {0x0F, 0x0F, kVector, kNone, kAny, kEvery, kModern},              // 3DNow! (its opcode last)
    {0x10, 0x17, kModRm},                                             // SSE moves, unpacks
    {0x18, 0x18, kModRm, kNone, kPrefetch, kEvery, kClassic},
    {0x18, 0x18, kModRm, kNone, kAny, kEvery, kModern},                 // prefetch, nops
    {0x19, 0x1F, kModRm},                                             // hint nops
    {0x20, 0x23, kModRm, kNone, kControlMove},                        // mov cr / dr
    {0x28, 0x2A, kModRm},                                             // movaps, cvtpi2ps
    {0x2B, 0x2B, kModRm, kNone, kMemoryOnly},                         // movntps
    {0x2C, 0x2F, kModRm},                                             // cvt, comis
    {0x30, 0x33, kPlain},                                             // wrmsr .. rdpmc
    {0x34, 0x35, kPlain, kNone, kAny, kEvery, kNotAmd},               // sysenter, sysexit
    {0x34, 0x35, kPlain, kNone, kAny, kNot64, kAmd},                  //   not in 64-bit code on AMD's
    {0x37, 0x37, kPlain, kNone, kAny, kEvery, kModern},               // getsec
    {0x38, 0x38, kEscape38},
    {0x3A, 0x3A, kEscape3A},
    {0x40, 0x4F, kModRm},                                             // cmovcc
    {0x50, 0x50, kModRm, kNone, kRegisterOnly},                       // movmskps
    {0x51, 0x6B, kModRm},                                             // SSE arithmetic, MMX/SSE2 integer
    {0x6C, 0x6D, kModRm, kNone, kNeed66},                             // punpcklqdq, punpckhqdq
    {0x6E, 0x6F, kModRm},                                             // movd, movq
    {0x70, 0x70, kModRm, kIb},                                        // pshuf
    {0x71, 0x72, kModRm, kIb, kShift71},                              // shift groups
    {0x73, 0x73, kModRm, kIb, kShift73},
    {0x74, 0x76, kModRm},                                             // pcmpeq
    {0x77, 0x77, kPlain},                                             // emms
    {0x78, 0x79, kModRm, kNone, kAny, kEvery, kNotAmd},               // vmread, vmwrite
    {0x78, 0x79, kVector, kNone, kAny, kEvery, kAmd},                 // 66, F2: extrq, insertq
    {0x7C, 0x7F, kModRm},                                             // hadd, hsub, movd, movq
    {0x80, 0x8F, kPlain, kRelZ},                                      // jcc
    {0x90, 0x9F, kModRm},                                             // setcc
    {0xA0, 0xA2, kPlain},                                             // push/pop fs, cpuid
    {0xA3, 0xA3, kModRm},                                             // bt
    {0xA4, 0xA4, kModRm, kIb},       {0xA5, 0xA5, kModRm},            // shld
    {0xA8, 0xAA, kPlain},                                             // push/pop gs, rsm
    {0xAB, 0xAB, kModRm},                                             // bts
    {0xAC, 0xAC, kModRm, kIb},       {0xAD, 0xAD, kModRm},            // shrd
    {0xAE, 0xAE, kModRm, kNone, kGroup0FAE, kEvery, kClassic},
    {0xAE, 0xAE, kModRm, kNone, kGroup0FAEModern, kNot64, kModern},
    {0xAE, 0xAE, kModRm, kNone, kGroup0FAEModernIn64, kOnly64, kModern},
    {0xAF, 0xB7, kModRm},                                             // imul .. movzx
    {0xB8, 0xB8, kModRm, kNone, kAny, kEvery, kClassic},              // popcnt
    {0xB8, 0xB8, kModRm, kNone, kModernPopcnt, kEvery, kModern},
    {0xB9, 0xB9, kPlain, kNone, kAny, kEvery, kClassic},              // ud2
    {0xB9, 0xB9, kModRm, kNone, kAny, kEvery, kModern},               // ud1
    {0xBA, 0xBA, kModRm, kIb, kBitTestIb},
    {0xBB, 0xC1, kModRm},                                             // btc .. xadd
    {0xC2, 0xC2, kModRm, kIb},                                        // cmpps
    {0xC3, 0xC3, kModRm},                                             // movnti
    {0xC4, 0xC6, kModRm, kIb},                                        // pinsrw, pextrw, shufps
    {0xC7, 0xC7, kModRm, kNone, kGroup0FC7, kEvery, kClassic},
    {0xC7, 0xC7, kModRm, kNone, kGroup0FC7Modern, kNot64, kModern},
    {0xC7, 0xC7, kModRm, kNone, kGroup0FC7ModernIn64, kOnly64, kModern},
    {0xC8, 0xCF, kPlain},                                             // bswap
    {0xD0, 0xD0, kModRm, kNone, kNeedF2Or66},                         // addsubps / addsubpd
    {0xD1, 0xD5, kModRm},
    {0xD6, 0xD6, kModRm, kNone, kNeedMandatory},                      // movq, movq2dq, movdq2q
    {0xD7, 0xE5, kModRm},
    {0xE6, 0xE6, kModRm, kNone, kNeedMandatory},                      // cvt*dq
    {0xE7, 0xE7, kModRm, kNone, kMemoryOnly},                         // movntq, movntdq
    {0xE8, 0xEF, kModRm},
    {0xF0, 0xF0, kModRm, kNone, kNeedF2},                             // lddqu
    {0xF1, 0xFE, kModRm},
    {0xFF, 0xFF, kModRm, kNone, kAny, kEvery, kModern},               // ud0
};

inline constexpr Row k0F38Rows[] = {
    {0x00, 0x0B, kModRm},                                             // SSSE3
    {0x10, 0x10, kModRm},                                             // pblendvb
    {0x14, 0x15, kModRm, kNone, kNeed66},                             // blendvps, blendvpd
    {0x17, 0x17, kModRm, kNone, kNeed66},                             // ptest
    {0x1C, 0x1E, kModRm},                                             // pabs
    {0x20, 0x25, kModRm, kNone, kNeed66},                             // pmovsx
    {0x28, 0x2B, kModRm, kNone, kNeed66},                             // pmuldq .. packusdw
    {0x30, 0x35, kModRm, kNone, kNeed66},                             // pmovzx
    {0x37, 0x41, kModRm, kNone, kNeed66},                             // pcmpgtq .. phminposuw
    {0x80, 0x82, kModRm, kNone, kModernInvept, kEvery, kModern},      // invept, invvpid, invpcid
    {0xC8, 0xCD, kModRm, kNone, kModernSha, kEvery, kModern},     // SHA
    {0xCF, 0xCF, kModRm, kNone, kModernGf2p8mulb, kEvery, kModern},       // gf2p8mulb
    {0xDB, 0xDF, kModRm, kNone, kNeedSize16},                         // AES
    {0xF0, 0xF1, kModRm, kNone, kNeedF2, kEvery, kClassic},           // crc32
    {0xF0, 0xF1, kModRm, kNone, kModernMovbeCrc32, kEvery, kModern},        // movbe, crc32
    {0xF5, 0xF5, kModRm, kNone, kModernWruss, kEvery, kModern},      // wrussd/q
    {0xF6, 0xF6, kModRm, kNone, kModernAdxWrss, kEvery, kModern},           // adcx, adox, wrssd/q
    {0xF8, 0xF8, kModRm, kNone, kModernMovdir64b, kEvery, kModern},    // movdir64b, enqcmd, enqcmds
    {0xF9, 0xF9, kModRm, kNone, kModernMovdiri, kEvery, kModern},    // movdiri
};

inline constexpr Row k0F3ARows[] = {
    {0x08, 0x0E, kModRm, kIb, kNeed66},                               // round, blend
    {0x0F, 0x0F, kModRm, kIb},                                        // palignr
    {0x14, 0x17, kModRm, kIb, kNeed66},                               // pextr, extractps
    {0x20, 0x22, kModRm, kIb, kNeed66},                               // pinsr, insertps
    {0x40, 0x42, kModRm, kIb, kNeed66},                               // dpps, dppd, mpsadbw
    {0x44, 0x44, kModRm, kIb, kNeedSize16},                           // pclmulqdq
    {0x60, 0x63, kModRm, kIb, kNeed66},                               // pcmpestr, pcmpistr
    {0xCC, 0xCC, kModRm, kIb, kModernSha1rnds4, kEvery, kModern},       // sha1rnds4
    {0xCE, 0xCF, kModRm, kIb, kModernGf2p8affine, kEvery, kModern},         // gf2p8affineqb, gf2p8affineinvqb
    {0xDF, 0xDF, kModRm, kIb, kNeedSize16},                           // aeskeygenassist
    {0xF0, 0xF0, kModRm, kIb, kModernHreset, kEvery, kModern},              // hreset
};
// clang-format on

// ---- The maps ---------------------------------------------------------------------------------------------
struct alignas(4) Entry {  // read with one load
  Form form = kUndefined;
  Imm imm = kNone;
  RuleId rule = kAny;
};
using Map = std::array<Entry, 256>;

// Not constexpr on purpose: reaching it while a map is built at compile time stops the build.
inline void RowPlacedTwice() {}

template <size_t N>
constexpr Map BuildMap(const Row (&rows)[N], bool long64, int set) {
  Map map{};
  std::array<bool, 256> taken{};
  for (const Row& row : rows) {
    if (row.modes == Modes::kNot64 && long64) continue;
    if (row.modes == Modes::kOnly64 && !long64) continue;
    if (!((static_cast<unsigned>(row.era) >> set) & 1)) continue;
    for (int b = row.first; b <= row.last; ++b) {
      if (taken[b]) RowPlacedTwice();
      taken[b] = true;
      map[b] = {row.form, row.imm, row.rule};
    }
  }
  return map;
}

// [map]: the one-byte map, 0F, 0F 38, 0F 3A.
using MapSet = std::array<Map, 4>;
constexpr MapSet BuildMaps(bool long64, int set) {
  return {BuildMap(kOneByteRows, long64, set), BuildMap(k0FRows, long64, set),
          BuildMap(k0F38Rows, long64, set), BuildMap(k0F3ARows, long64, set)};
}

// [set][long64]: set 0 the default decoder, 1 DECODE_MODERN, 2 DECODE_MODERN with DECODE_AMD.
inline constexpr MapSet kMaps[3][2] = {{BuildMaps(false, 0), BuildMaps(true, 0)},
                                       {BuildMaps(false, 1), BuildMaps(true, 1)},
                                       {BuildMaps(false, 2), BuildMaps(true, 2)}};

// Prefix bytes of the one-byte map: 0 for any other byte, else kIsPrefix and the state bits the byte sets
// (a REX byte: kRexW when its W bit is set). Under DECODE_MODERN every legacy prefix and
// every REX byte also carries kDropsRexW: a REX.W before it no longer counts (the last REX byte counts
// alone, and a REX byte that a legacy prefix follows counts for nothing). kDropsRexW >> 2 is kRexW, which
// the walk clears before it adds the byte's bits. [set][long64] as kMaps.
inline constexpr uint8_t kIsPrefix = 0x80;
inline constexpr uint8_t kDropsRexW = 0x40;
static_assert(kDropsRexW >> 2 == kRexW);
constexpr std::array<uint8_t, 256> BuildPrefixBytes(const Map& oneByte, bool modern) {
  std::array<uint8_t, 256> bits{};
  const uint8_t drops = modern ? kDropsRexW : 0;
  for (int b = 0; b < 256; ++b) {
    if (oneByte[b].form == kRex) bits[b] = kIsPrefix | drops | ((b & 8) ? kRexW : 0);
    if (oneByte[b].form != kPrefix) continue;
    bits[b] = kIsPrefix | drops |
              (b == 0xF2   ? kF2
               : b == 0xF3 ? kF3
               : b == 0x66 ? k66
               : b == 0x67 ? k67
               : b == 0xF0 ? kF0OrRex
                           : 0);
  }
  return bits;
}
inline constexpr std::array<uint8_t, 256> kPrefixBytes[3][2] = {
    {BuildPrefixBytes(kMaps[0][0][0], false), BuildPrefixBytes(kMaps[0][1][0], false)},
    {BuildPrefixBytes(kMaps[1][0][0], true), BuildPrefixBytes(kMaps[1][1][0], true)},
    {BuildPrefixBytes(kMaps[2][0][0], true), BuildPrefixBytes(kMaps[2][1][0], true)}};

}  // namespace x86dec::length
