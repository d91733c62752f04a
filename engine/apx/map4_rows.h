// The rows of the EVEX map 4 (APX, 64-bit code under DECODE_MODERN): the promoted legacy instructions
// with a new data destination (ND) and without flags (NF), cmovcc / cfcmovcc, setzucc, imulzu, ccmp and
// ctest, push2 / pop2. One row per form; the full decoder (map4.cpp) and DecodeLength read them through
// MatchMap4.
#pragma once

#include <cstdint>

#include "core/flags.h"
#include "core/texts.h"

namespace x86dec::apx {

// The operands of a form in Intel order; [d] is the register EVEX.vvvv names with ND.
enum class Shape : uint8_t {
  kRmReg,     // [d,] r/m, reg
  kRegRm,     // [d,] reg, r/m
  kRmImm,     // [d,] r/m, imm (the immediate as the row's Imm says)
  kRm,        // [d,] r/m
  kRmCl,      // [d,] r/m, cl
  kRegRmImm,  // reg, r/m, imm (imul; ND makes it imulzu)
  kCmov,      // 40-4F: ND: d, reg, r/m (cmovcc; NF cfcmovcc); else cfcmovcc reg, r/m (NF: r/m, reg)
  kSetzu,     // 40-4F with F2: setzucc r/m8 (ND), {evex} setcc r/m8 (no ND)
  kPair,      // push2 / pop2: d, r/m (registers only)
};
enum class Imm : uint8_t { kNone, kIb, kIz, kIbSigned };

// Row rules.
inline constexpr uint16_t kByteForm = 1;     // 8-bit operands (pp and W play no part in the size)
inline constexpr uint16_t kNd = 2;           // ND allowed (a new data destination)
inline constexpr uint16_t kNf = 4;           // NF allowed (no flags)
inline constexpr uint16_t kNdOnly = 8;       // ND required
inline constexpr uint16_t kNoEvexOnly = 16;  // ND and NF both clear is no form
inline constexpr uint16_t kScc = 32;    // ccmp / ctest: EVEX.vvvv is the default flags value, P2[3:0] the
                                        // source condition
inline constexpr uint16_t kPp66 = 64;   // needs pp 1 (66)
inline constexpr uint16_t kPpF3 = 128;  // needs pp 2 (F3)
inline constexpr uint16_t kPpF2 = 256;  // needs pp 3 (F2)
inline constexpr uint16_t kCondition = 512;   // the condition in the opcode's low four bits
inline constexpr uint16_t kOnlyReads = 1024;  // the first operand is only read (ccmp, ctest)
inline constexpr uint16_t kWide = 2048;       // 64-bit operands always (push2, pop2)

struct Map4Row {
  uint8_t opcode;
  int8_t reg;  // ModRM.reg of a group member, -1 for any
  Shape shape;
  Imm imm;
  uint16_t rules;
  Mnemonic mnemonic;
  uint32_t category;
  FlagEffects flags;
};

inline constexpr FlagEffects kArith = Flags("MMMMMM-----");
inline constexpr FlagEffects kLogic = Flags("RMMUMR-----");
inline constexpr FlagEffects kShift = Flags("MMMUMM-----");
inline constexpr FlagEffects kRotate = Flags("M----M-----");
inline constexpr FlagEffects kIncDec = Flags("MMMMM------");
inline constexpr FlagEffects kMul = Flags("MUUUUM-----");
inline constexpr FlagEffects kDiv = Flags("UUUUUU-----");
inline constexpr FlagEffects kTest = Flags("RMMUMR-----");
inline constexpr FlagEffects kCcmp = Flags("MMMMMM-----");
inline constexpr FlagEffects kCount = Flags("UUMUUM-----");
inline constexpr FlagEffects kPopcnt = Flags("RRMRRR-----");
inline constexpr FlagEffects kCond = Flags("T-T--T-----");  // cmovcc, setcc: the condition's flags

inline constexpr uint32_t kArithKind = SET_GENERAL + KIND_ARITH;
inline constexpr uint32_t kLogicKind = SET_GENERAL + KIND_LOGIC;
inline constexpr uint32_t kShiftKind = SET_GENERAL + KIND_SHIFT;
inline constexpr uint32_t kMoveKind = SET_GENERAL + KIND_TRANSFER;
inline constexpr uint32_t kBitKind = SET_GENERAL + KIND_BITBYTE;

// ALU rows: the two r/m-reg and the two reg-r/m forms of one operation.
#define X86DEC_ALU(op, name, kind, fx, nf)                                               \
  {op, -1, Shape::kRmReg, Imm::kNone, kByteForm | kNd | (nf), name, kind, fx},           \
      {op + 1, -1, Shape::kRmReg, Imm::kNone, kNd | (nf), name, kind, fx},               \
      {op + 2, -1, Shape::kRegRm, Imm::kNone, kByteForm | kNd | (nf), name, kind, fx}, { \
    op + 3, -1, Shape::kRegRm, Imm::kNone, kNd | (nf), name, kind, fx                    \
  }
// Group rows: the same member of 80 (Ib), 81 (Iz) and 83 (Ib sign-extended).
#define X86DEC_GROUP1(reg, name, kind, fx, nf)                                  \
  {0x80, reg, Shape::kRmImm, Imm::kIb, kByteForm | kNd | (nf), name, kind, fx}, \
      {0x81, reg, Shape::kRmImm, Imm::kIz, kNd | (nf), name, kind, fx}, {       \
    0x83, reg, Shape::kRmImm, Imm::kIbSigned, kNd | (nf), name, kind, fx        \
  }
// Shift rows: C0/C1 (Ib), D0/D1 (by one), D2/D3 (by cl).
#define X86DEC_SHIFT(reg, name, fx, nf)                                                      \
  {0xC0, reg, Shape::kRmImm, Imm::kIb, kByteForm | kNd | (nf), name, kShiftKind, fx},        \
      {0xC1, reg, Shape::kRmImm, Imm::kIb, kNd | (nf), name, kShiftKind, fx},                \
      {0xD0, reg, Shape::kRm, Imm::kNone, kByteForm | kNd | (nf), name, kShiftKind, fx},     \
      {0xD1, reg, Shape::kRm, Imm::kNone, kNd | (nf), name, kShiftKind, fx},                 \
      {0xD2, reg, Shape::kRmCl, Imm::kNone, kByteForm | kNd | (nf), name, kShiftKind, fx}, { \
    0xD3, reg, Shape::kRmCl, Imm::kNone, kNd | (nf), name, kShiftKind, fx                    \
  }

// clang-format off
inline constexpr Map4Row kMap4Rows[] = {
    X86DEC_ALU(0x00, "add ", kArithKind, kArith, kNf),
    X86DEC_ALU(0x08, "or ", kLogicKind, kLogic, kNf),
    X86DEC_ALU(0x10, "adc ", kArithKind, kArith, 0),
    X86DEC_ALU(0x18, "sbb ", kArithKind, kArith, 0),
    X86DEC_ALU(0x20, "and ", kLogicKind, kLogic, kNf),
    X86DEC_ALU(0x28, "sub ", kArithKind, kArith, kNf),
    X86DEC_ALU(0x30, "xor ", kLogicKind, kLogic, kNf),
    // ccmpscc / ctestscc: the mnemonic is completed by the source condition.
    {0x38, -1, Shape::kRmReg, Imm::kNone, kByteForm | kScc | kOnlyReads, "ccmp", kArithKind, kCcmp},
    {0x39, -1, Shape::kRmReg, Imm::kNone, kScc | kOnlyReads, "ccmp", kArithKind, kCcmp},
    {0x3A, -1, Shape::kRegRm, Imm::kNone, kByteForm | kScc | kOnlyReads, "ccmp", kArithKind, kCcmp},
    {0x3B, -1, Shape::kRegRm, Imm::kNone, kScc | kOnlyReads, "ccmp", kArithKind, kCcmp},
    {0x80, 7, Shape::kRmImm, Imm::kIb, kByteForm | kScc | kOnlyReads, "ccmp", kArithKind, kCcmp},
    {0x81, 7, Shape::kRmImm, Imm::kIz, kScc | kOnlyReads, "ccmp", kArithKind, kCcmp},
    {0x83, 7, Shape::kRmImm, Imm::kIbSigned, kScc | kOnlyReads, "ccmp", kArithKind, kCcmp},
    {0x84, -1, Shape::kRmReg, Imm::kNone, kByteForm | kScc | kOnlyReads, "ctest", kLogicKind, kTest},
    {0x85, -1, Shape::kRmReg, Imm::kNone, kScc | kOnlyReads, "ctest", kLogicKind, kTest},
    {0xF6, 0, Shape::kRmImm, Imm::kIb, kByteForm | kScc | kOnlyReads, "ctest", kLogicKind, kTest},
    {0xF6, 1, Shape::kRmImm, Imm::kIb, kByteForm | kScc | kOnlyReads, "ctest", kLogicKind, kTest},
    {0xF7, 0, Shape::kRmImm, Imm::kIz, kScc | kOnlyReads, "ctest", kLogicKind, kTest},
    {0xF7, 1, Shape::kRmImm, Imm::kIz, kScc | kOnlyReads, "ctest", kLogicKind, kTest},
    X86DEC_GROUP1(0, "add ", kArithKind, kArith, kNf),
    X86DEC_GROUP1(1, "or ", kLogicKind, kLogic, kNf),
    X86DEC_GROUP1(2, "adc ", kArithKind, kArith, 0),
    X86DEC_GROUP1(3, "sbb ", kArithKind, kArith, 0),
    X86DEC_GROUP1(4, "and ", kLogicKind, kLogic, kNf),
    X86DEC_GROUP1(5, "sub ", kArithKind, kArith, kNf),
    X86DEC_GROUP1(6, "xor ", kLogicKind, kLogic, kNf),
    X86DEC_SHIFT(0, "rol ", kRotate, kNf),
    X86DEC_SHIFT(1, "ror ", kRotate, kNf),
    X86DEC_SHIFT(2, "rcl ", kRotate, 0),
    X86DEC_SHIFT(3, "rcr ", kRotate, 0),
    X86DEC_SHIFT(4, "shl ", kShift, kNf),
    X86DEC_SHIFT(5, "shr ", kShift, kNf),
    X86DEC_SHIFT(7, "sar ", kShift, kNf),
    // The unary group F6/F7 and inc / dec of FE/FF.
    {0xF6, 2, Shape::kRm, Imm::kNone, kByteForm | kNd, "not ", kLogicKind, kNoFlags},
    {0xF7, 2, Shape::kRm, Imm::kNone, kNd, "not ", kLogicKind, kNoFlags},
    {0xF6, 3, Shape::kRm, Imm::kNone, kByteForm | kNd | kNf, "neg ", kArithKind, kArith},
    {0xF7, 3, Shape::kRm, Imm::kNone, kNd | kNf, "neg ", kArithKind, kArith},
    {0xF6, 4, Shape::kRm, Imm::kNone, kByteForm | kNf, "mul ", kArithKind, kMul},
    {0xF7, 4, Shape::kRm, Imm::kNone, kNf, "mul ", kArithKind, kMul},
    {0xF6, 5, Shape::kRm, Imm::kNone, kByteForm | kNf, "imul ", kArithKind, kMul},
    {0xF7, 5, Shape::kRm, Imm::kNone, kNf, "imul ", kArithKind, kMul},
    {0xF6, 6, Shape::kRm, Imm::kNone, kByteForm | kNf, "div ", kArithKind, kDiv},
    {0xF7, 6, Shape::kRm, Imm::kNone, kNf, "div ", kArithKind, kDiv},
    {0xF6, 7, Shape::kRm, Imm::kNone, kByteForm | kNf, "idiv ", kArithKind, kDiv},
    {0xF7, 7, Shape::kRm, Imm::kNone, kNf, "idiv ", kArithKind, kDiv},
    {0xFE, 0, Shape::kRm, Imm::kNone, kByteForm | kNd | kNf, "inc ", kArithKind, kIncDec},
    {0xFF, 0, Shape::kRm, Imm::kNone, kNd | kNf, "inc ", kArithKind, kIncDec},
    {0xFE, 1, Shape::kRm, Imm::kNone, kByteForm | kNd | kNf, "dec ", kArithKind, kIncDec},
    {0xFF, 1, Shape::kRm, Imm::kNone, kNd | kNf, "dec ", kArithKind, kIncDec},
    // push2 / pop2 (W: push2p / pop2p), ND set, registers only.
    {0xFF, 6, Shape::kPair, Imm::kNone, kNdOnly | kWide, "push2 ", kMoveKind, kNoFlags},
    {0x8F, 0, Shape::kPair, Imm::kNone, kNdOnly | kWide, "pop2 ", kMoveKind, kNoFlags},
    // imul, imulzu.
    {0xAF, -1, Shape::kRegRm, Imm::kNone, kNd | kNf, "imul ", kArithKind, kMul},
    {0x69, -1, Shape::kRegRmImm, Imm::kIz, kNd | kNf, "imul ", kArithKind, kMul},
    {0x6B, -1, Shape::kRegRmImm, Imm::kIbSigned, kNd | kNf, "imul ", kArithKind, kMul},
    // cmovcc / cfcmovcc, setzucc.
    {0x40, -1, Shape::kCmov, Imm::kNone, kNd | kNf | kCondition, "cmov", kMoveKind, kCond},
    {0x40, -1, Shape::kSetzu, Imm::kNone, kByteForm | kNd | kPpF2 | kCondition, "set", kBitKind, kCond},
    // popcnt, tzcnt, lzcnt; adcx, adox.
    {0x88, -1, Shape::kRegRm, Imm::kNone, kNf, "popcnt ", kBitKind, kPopcnt},
    {0xF4, -1, Shape::kRegRm, Imm::kNone, kNf, "tzcnt ", kBitKind, kCount},
    {0xF5, -1, Shape::kRegRm, Imm::kNone, kNf, "lzcnt ", kBitKind, kCount},
    {0x66, -1, Shape::kRegRm, Imm::kNone, kNd | kPp66, "adcx ", kArithKind, Flags("-----M-----")},
    {0x66, -1, Shape::kRegRm, Imm::kNone, kNd | kPpF3, "adox ", kArithKind, Flags("M----------")},
};
// clang-format on
#undef X86DEC_ALU
#undef X86DEC_GROUP1
#undef X86DEC_SHIFT

// The fields of a map 4 prefix that pick the row.
struct Map4Key {
  uint8_t opcode, reg, pp;
  bool nd, nf, registerForm;
};

// The row of a map 4 instruction, or null: opcode (40-4F share the row of 40), the ModRM.reg of a group,
// pp, ND and NF as the row allows.
constexpr const Map4Row* MatchMap4(const Map4Key& k) {
  const uint8_t opcode = (k.opcode & 0xF0) == 0x40 ? 0x40 : k.opcode;
  for (const Map4Row& row : kMap4Rows) {
    if (row.opcode != opcode || (row.reg >= 0 && row.reg != k.reg)) continue;
    const uint16_t rules = row.rules;
    const uint8_t pp = rules & kPp66 ? 1 : rules & kPpF3 ? 2 : rules & kPpF2 ? 3 : 0;
    if (rules & (kPp66 | kPpF3 | kPpF2)) {
      if (k.pp != pp) continue;
    } else if (k.pp > 1 || (k.pp == 1 && (rules & kWide))) {
      continue;
    }
    if (k.nd && !(rules & (kNd | kNdOnly))) return nullptr;
    if (!k.nd && (rules & kNdOnly)) return nullptr;
    if (k.nf && !(rules & kNf) && row.shape != Shape::kCmov && !(rules & kScc)) return nullptr;
    if (row.shape == Shape::kPair && !k.registerForm) return nullptr;
    return &row;
  }
  return nullptr;
}

// What the prefix bytes P0 P1 P2, the opcode and the ModRM byte of a map 4 instruction decide: its row
// (null when the encoding is undefined), whether EVEX.vvvv names the ND destination, that register's
// number, and the operand size.
struct Map4Match {
  const Map4Row* row = nullptr;
  bool named = false;
  unsigned dest = 0;
  int size = 0;
};
constexpr Map4Match MatchMap4(uint8_t p0, uint8_t p1, uint8_t p2, uint8_t opcode, uint8_t modrm) {
  const bool nd = (p2 >> 4) & 1, nf = (p2 >> 2) & 1;
  const unsigned pp = p1 & 3;
  const Map4Row* row = MatchMap4(Map4Key{opcode, static_cast<uint8_t>((modrm >> 3) & 7),
                                         static_cast<uint8_t>(pp), nd, nf, (modrm >> 6) == 3});
  if (row == nullptr) return {};
  const bool scc = (row->rules & kScc) != 0;
  const unsigned vvvv = (~p1 >> 3) & 15;
  const unsigned dest = vvvv + (((p2 >> 3) & 1) ? 0 : 16);
  const bool named = nd && row->shape != Shape::kRegRmImm && row->shape != Shape::kSetzu;
  const unsigned rm = (modrm & 7) + (((p0 >> 5) & 1) ? 0 : 8) + (((p0 >> 3) & 1) ? 16 : 0);
  if ((p2 & 0xE0) != 0 || (!scc && (p2 & 3) != 0) || (scc && nd) || (!scc && !named && dest != 0)) return {};
  if (row->shape == Shape::kPair && (nf || dest == 4 || rm == 4 || (opcode == 0x8F && dest == rm))) return {};
  const uint16_t rules = row->rules;
  const int size = (rules & kByteForm) ? 8 : ((rules & kWide) || (p1 >> 7)) ? 64 : pp == 1 ? 16 : 32;
  return {row, named, dest, size};
}

// The bytes of a row's immediate at an operand size.
constexpr int ImmediateBytes(const Map4Row& row, int operandSize) {
  switch (row.imm) {
    case Imm::kIb:
    case Imm::kIbSigned:
      return 1;
    case Imm::kIz:
      return (row.rules & kByteForm) ? 1 : operandSize == 16 ? 2 : 4;
    default:
      return 0;
  }
}

}  // namespace x86dec::apx
