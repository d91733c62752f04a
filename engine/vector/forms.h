// Vector instruction forms as data: one row per form of a VEX- or EVEX-encoded instruction, with
// its opcode, the prefix fields it requires, its operands as letters and what it does. The decoder finds
// the row that matches the prefix fields and decodes the operands the row names; the length decoder reads
// the same rows at compile time. Nothing here depends on the record.
//
// A row reads like a line of a manual's opcode table:
//
//   {M0F, 0x58, NP, WIG, Lx, "vaddps ", {Vx, Hx, Wx}, KIND_ARITH}
//       VEX.128/256.0F.WIG 58 /r   vaddps xmm1, xmm2, xmm3/m128 (and the ymm form)
//   {M0F38, 0xF3, NP, Wy, LZ, "blsr ", {Out(By), Ey}, KIND_BITBYTE, 1, kNoRule, FlagRow::kBlsr}
//       VEX.LZ.0F38.W0/W1 F3 /1   blsr r32/64, r/m32/64
//
// Operand letters (the first three go to Operand1..3, a fourth is written into the text only):
//   V  vector register from ModRM.reg         H  vector register from vvvv
//   W  vector register or memory from ModRM.rm U  vector register from ModRM.rm (mod 3 only)
//   M  memory from ModRM.rm (mod 0-2 only)    Is4 vector register from bits 7-4 of the immediate
//   MV memory with a vector index (VSIB: a SIB byte is required)
//   G  general register from ModRM.reg        B  general register from vvvv
//   E  general register or memory from ModRM.rm, R  general register from ModRM.rm (mod 3 only)
//   KR, KV, KM, KU  opmask register from ModRM.reg, vvvv, r/m (or memory), r/m (mod 3 only)
//   TR, TV, TU  tile register from ModRM.reg, vvvv, r/m (mod 3 only); MT memory that needs a SIB byte
//   Ib an immediate byte                     Id a 32-bit immediate
// Width suffixes: x the vector length (xmm or ymm by VEX.L; zmm too by EVEX.L'L), dq 128 bits, qq 256 bits,
// d/q/w/b a 32/64/16/8-bit memory operand with an xmm register form; x2, x4, x8 a half, a quarter or an
// eighth of the vector length (a register of that width, xmm at least); y a general register of 64 bits
// when W is 1 in 64-bit code, else 32.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/decoding.h"
#include "core/encoding.h"
#include "core/features.h"

namespace x86dec::vec {

// ---- The fields a row matches ---------------------------------------------------------------------------
// The opcode map (VEX.mmmmm, EVEX.mmm); the values of the VECTOR_MAP field of PrefixInfo.Reserved.
// XOP's maps 8, 9 and 0A (M8, M9, MA) keep their numbers.
enum Map : uint8_t { M0F = 1, M0F38 = 2, M0F3A = 3, M5 = 5, M6 = 6, M8 = 8, M9 = 9, MA = 10 };
// The implied mandatory prefix (VEX.pp, EVEX.pp): the rows name it NP, P66, PF3, PF2 (core/encoding.h).
using namespace encoding_terms;
// The W bit: required 0, required 1, ignored; Wy: either, and W1 selects 64-bit general registers (y).
enum WRule : uint8_t { W0, W1, WIG, Wy = WIG };
// Allowed vector lengths as a bit set over VEX.L / EVEX.L'L: bit n allows length 128 << n.
enum Lengths : uint8_t {
  L128 = 1,                  // VEX.128 (L0) only
  L256 = 2,                  // VEX.256 (L1) only
  L512 = 4,                  // EVEX.512 only
  Lx = L128 | L256,          // VEX.128 and VEX.256: the x-sized operands follow L
  LIG = 8 | 7,               // L ignored (scalar forms): every length, the operands keep their sizes
  LZ = L128,                 // VEX.LZ: L must be 0
  LxZ = L128 | L256 | L512,  // EVEX.128/256/512
};

// ---- Operands ---------------------------------------------------------------------------------------------
enum class From : uint8_t { kNone, kReg, kVvvv, kRm, kRmReg, kRmMem, kVsib, kSibMem, kIs4, kImm8, kImm32 };
enum class Class : uint8_t { kNone, kVector, kGeneral, kMask, kTile };
// Widths of a register or memory operand.
enum Width : uint8_t {
  kNoWidth,  // no size (a memory operand written without a size keyword)
  k8,
  k16,
  k32,
  k64,
  k128,
  k256,
  k512,
  kVL,   // the vector length
  kVL2,  // half of it
  kVL4,  // a quarter
  kVL8,  // an eighth
  kY,    // a general register or memory of 64 bits when W is 1 in 64-bit code, else 32
};

struct Operand {
  From from = From::kNone;
  Class cls = Class::kNone;
  Width reg = kNoWidth;  // the register's width (VSIB: the index register's)
  Width mem = kNoWidth;  // the memory operand's width (VSIB: one element's)
  uint8_t access = ACCESS_READ;

  constexpr bool Present() const { return from != From::kNone; }
  constexpr bool UsesVvvv() const { return from == From::kVvvv; }
  constexpr bool RegisterOnly() const { return from == From::kRmReg; }
  constexpr bool MemoryOnly() const {
    return from == From::kRmMem || from == From::kVsib || from == From::kSibMem;
  }
};

constexpr Operand Op(From f, Class c, Width r, Width m = kNoWidth) { return {f, c, r, m, ACCESS_READ}; }
// The destination of a write (the default of the first operand), and an operand read and written.
constexpr Operand Out(Operand o) { return {o.from, o.cls, o.reg, o.mem, ACCESS_WRITE}; }
constexpr Operand InOut(Operand o) { return {o.from, o.cls, o.reg, o.mem, ACCESS_READ | ACCESS_WRITE}; }

// Vector registers and memory.
inline constexpr Operand Vx = Op(From::kReg, Class::kVector, kVL), Vdq = Op(From::kReg, Class::kVector, k128),
                         Vqq = Op(From::kReg, Class::kVector, k256);
inline constexpr Operand Hx = Op(From::kVvvv, Class::kVector, kVL),
                         Hdq = Op(From::kVvvv, Class::kVector, k128),
                         Hqq = Op(From::kVvvv, Class::kVector, k256);
inline constexpr Operand Is4x = Op(From::kIs4, Class::kVector, kVL),
                         Is4dq = Op(From::kIs4, Class::kVector, k128);
inline constexpr Operand Wx = Op(From::kRm, Class::kVector, kVL, kVL),
                         Wdq = Op(From::kRm, Class::kVector, k128, k128),
                         Wqq = Op(From::kRm, Class::kVector, k256, k256),
                         Wq = Op(From::kRm, Class::kVector, k128, k64),
                         Wd = Op(From::kRm, Class::kVector, k128, k32),
                         Ww = Op(From::kRm, Class::kVector, k128, k16),
                         Wb = Op(From::kRm, Class::kVector, k128, k8),
                         Wx2 = Op(From::kRm, Class::kVector, kVL2, kVL2),
                         Wx4 = Op(From::kRm, Class::kVector, kVL4, kVL4),
                         Wx8 = Op(From::kRm, Class::kVector, kVL8, kVL8);
inline constexpr Operand Ux = Op(From::kRmReg, Class::kVector, kVL),
                         Udq = Op(From::kRmReg, Class::kVector, k128),
                         Uqq = Op(From::kRmReg, Class::kVector, k256);
inline constexpr Operand Mx = Op(From::kRmMem, Class::kNone, kNoWidth, kVL),
                         Mdq = Op(From::kRmMem, Class::kNone, kNoWidth, k128),
                         Mq = Op(From::kRmMem, Class::kNone, kNoWidth, k64),
                         Md = Op(From::kRmMem, Class::kNone, kNoWidth, k32),
                         Mw = Op(From::kRmMem, Class::kNone, kNoWidth, k16),
                         Mb = Op(From::kRmMem, Class::kNone, kNoWidth, k8),
                         My = Op(From::kRmMem, Class::kNone, kNoWidth, kY),
                         M = Op(From::kRmMem, Class::kNone, kNoWidth, kNoWidth);
// VSIB memory: elements of 32 or 64 bits, the index register as wide as the vector (or half as wide, xmm at
// least: MVqx, 32-bit indices of 64-bit elements).
inline constexpr Operand MVd = Op(From::kVsib, Class::kVector, kVL, k32),
                         MVq = Op(From::kVsib, Class::kVector, kVL, k64),
                         MVqx = Op(From::kVsib, Class::kVector, kVL2, k64);
// General registers.
inline constexpr Operand Gy = Op(From::kReg, Class::kGeneral, kY), Gd = Op(From::kReg, Class::kGeneral, k32),
                         Gq = Op(From::kReg, Class::kGeneral, k64);
inline constexpr Operand By = Op(From::kVvvv, Class::kGeneral, kY);
inline constexpr Operand Ey = Op(From::kRm, Class::kGeneral, kY, kY),
                         Ed = Op(From::kRm, Class::kGeneral, k32, k32),
                         Eq = Op(From::kRm, Class::kGeneral, k64, k64),
                         Edw = Op(From::kRm, Class::kGeneral, k32, k16),  // r32/m16
    Edb = Op(From::kRm, Class::kGeneral, k32, k8);                        // r32/m8
inline constexpr Operand Rd = Op(From::kRmReg, Class::kGeneral, k32),
                         Rq = Op(From::kRmReg, Class::kGeneral, k64),
                         Ry = Op(From::kRmReg, Class::kGeneral, kY);
// Opmask registers (the k-register moves give the memory width).
inline constexpr Operand KR = Op(From::kReg, Class::kMask, k64), KV = Op(From::kVvvv, Class::kMask, k64),
                         KU = Op(From::kRmReg, Class::kMask, k64), KMb = Op(From::kRm, Class::kMask, k64, k8),
                         KMw = Op(From::kRm, Class::kMask, k64, k16),
                         KMd = Op(From::kRm, Class::kMask, k64, k32),
                         KMq = Op(From::kRm, Class::kMask, k64, k64);
// Tile registers and the tile memory operand (base and index from a SIB byte, no size keyword).
inline constexpr Operand TR = Op(From::kReg, Class::kTile, kNoWidth),
                         TV = Op(From::kVvvv, Class::kTile, kNoWidth),
                         TU = Op(From::kRmReg, Class::kTile, kNoWidth),
                         MT = Op(From::kSibMem, Class::kNone, kNoWidth, kNoWidth);
inline constexpr Operand Ib = Op(From::kImm8, Class::kNone, k8);
inline constexpr Operand Id = Op(From::kImm32, Class::kNone, k32);  // a 32-bit immediate (XOP map 0A)

// ---- What a row adds -----------------------------------------------------------------------------------
inline constexpr int8_t kAnyReg = -1;  // not a group opcode: ModRM.reg names an operand

// Rules beyond the matched fields.
enum Rule : uint16_t {
  kNoRule = 0,
  kMode64 = 1,        // defined in 64-bit code only
  kWIs64 = 2,         // outside 64-bit code the processor reads W as 0 (W1 selects a 64-bit register)
  kDistinctRegs = 4,  // the register operands must be distinct registers (gathers: destination, index and
                      // mask; tile products: the three tiles)
  kNoModRm = 8,       // no ModRM byte (vzeroupper, vzeroall)
  kFixedModRm = 16,   // the whole ModRM byte is part of the opcode: mod 3, reg = row reg, r/m 0
  kRmZero = 32,       // ModRM.rm must be 0 (tilezero: the register is in ModRM.reg)
  kOp1Read = 64,      // the first operand is read, not written (compares into flags, ptest, ldmxcsr)
  kClmulNames = 128,  // immediates 00, 01, 10h, 11h name the multiplied quadwords in the mnemonic
  kM2z = 256,         // the immediate's bits 3-0 follow the is4 register as a fifth operand (vpermil2ps)
};

// Effects on the status flags, by name; the table in flags.h spells each out.
enum class FlagRow : uint8_t {
  kNone,
  kAndn,
  kBextr,
  kBlsi,
  kBlsmsk,
  kBlsr,
  kBzhi,
  kComi,
  kPtest,
  kKortest,
  kCmpXadd,
  kStrCmp,
  kLwpins
};

// EVEX: the disp8*N tuple types of the manuals and what the instruction allows.
enum class Tuple : uint8_t {
  kNone,
  kFV,
  kHV,
  kFVM,
  kT1S,
  kT1F,
  kT2,
  kT4,
  kT8,
  kHVM,
  kQVM,
  kOVM,
  kM128,
  kDUP,
  kQV,  // quarter vector with a broadcast (16-bit elements)
};
enum EvexAllows : uint8_t {
  kMask = 1,           // {k1}
  kZeroing = 2,        // {z}
  kBroadcast = 4,      // {1toN} with a memory operand, N = its width / the element size
  kRounding = 8,       // {rn-sae}.. with register operands
  kSae = 16,           // {sae} with register operands
  kMaskRequired = 32,  // the mask must not be k0 (gathers, scatters)
  kDistinctDest = 64,  // the destination must differ from the source registers (complex FP16 products)
};

// The CPU features a row needs: a column of the row (core/features.h: `Uses(FEATURE_AVX512BW)`,
// `Uses(FEATURE_AES, FEATURE_AVX).Wide(FEATURE_VAES)`). A family gives the default of its rows (`Family`);
// a row says what differs.
struct Form {
  Map map;
  uint8_t opcode;
  PrefixRule pp;  // one of NP, P66, PF3, PF2
  WRule w;
  uint8_t lengths;
  Mnemonic mnemonic;
  std::array<Operand, 4> ops;
  uint8_t kind;              // KIND_* (the set is SET_AVX)
  int8_t reg = kAnyReg;      // ModRM.reg of a group member
  uint16_t rules = kNoRule;  // Rule bits
  FlagRow flags = FlagRow::kNone;
  uint32_t implicit = 0;  // ImplicitRegs: registers written without being named
  // EVEX only.
  uint8_t element = 0;  // element size in bits (broadcast, disp8*N)
  Tuple tuple = Tuple::kNone;
  uint8_t evex = 0;  // EvexAllows bits
  Needs needs{};     // the CPU features (see Needs)

  constexpr bool NeedsMemory() const {
    for (const Operand& o : ops)
      if (o.MemoryOnly()) return true;
    return false;
  }
  constexpr bool NeedsRegister() const {
    for (const Operand& o : ops)
      if (o.RegisterOnly()) return true;
    return (rules & kFixedModRm) != 0;
  }
  constexpr bool UsesVvvv() const {
    for (const Operand& o : ops)
      if (o.UsesVvvv()) return true;
    return false;
  }
  // Memory addressed through a SIB byte (VSIB, tile memory): never with 16-bit addresses.
  constexpr bool NeedsSibAddress() const {
    for (const Operand& o : ops)
      if (o.from == From::kVsib || o.from == From::kSibMem) return true;
    return false;
  }
  // The second operand is VSIB memory: a gather, whose registers must differ from its index register.
  constexpr bool VsibSecond() const { return ops[1].from == From::kVsib; }
};

// A row with its CPU features.
constexpr Form operator|(Form f, Needs n) {
  f.needs = n;
  return f;
}

// The rows of a family, each row without features given the family's `needs`; an EVEX row allowed at 512
// bits and at 128 or 256 needs avx512vl at the shorter lengths.
template <size_t N>
consteval std::array<Form, N> Family(std::array<Form, N> rows, Needs needs) {
  for (Form& f : rows) {
    if (f.needs.Empty()) f.needs = needs;
    // (Only EVEX rows allow 512 bits; LIG rows keep their sizes whatever the length.)
    const bool shorter = (f.lengths & (L128 | L256)) != 0;
    if ((f.lengths & L512) && shorter && !(f.lengths & 8)) f.needs.rules |= Needs::kVectorLengths;
  }
  return rows;
}

// ---- Finding the rows of an opcode -----------------------------------------------------------------------
// All rows of one encoding, sorted by map and opcode, with the first row and the count of each (map,
// opcode): the decoder scans only the few rows of its opcode. Built at compile time.
// Eight maps from Base (XOP's index starts at map 8).
template <size_t N, uint8_t Base = 0>
struct FormIndex {
  std::array<Form, N> rows{};
  std::array<uint16_t, 8 * 256> first{};
  std::array<uint8_t, 8 * 256> count{};
};

template <uint8_t Base = 0, size_t... Sizes>
consteval auto BuildFormIndex(const std::array<Form, Sizes>&... families) {
  FormIndex<(Sizes + ... + 0), Base> index{};
  auto slotOf = [](const Form& f) { return static_cast<size_t>(f.map - Base) * 256 + f.opcode; };
  // A counting sort by (map, opcode): count, then place each row after the earlier rows of its opcode, so
  // that the rows of one opcode keep the order in which the families list them (the first match wins).
  auto count = [&](const auto& family) {
    for (const Form& f : family) ++index.count[slotOf(f)];
  };
  (count(families), ...);
  std::array<uint16_t, 8 * 256> next{};
  uint16_t at = 0;
  for (size_t slot = 0; slot < index.count.size(); ++slot) {
    index.first[slot] = next[slot] = at;
    at = static_cast<uint16_t>(at + index.count[slot]);
  }
  auto place = [&](const auto& family) {
    for (const Form& f : family) index.rows[next[slotOf(f)]++] = f;
  };
  (place(families), ...);
  return index;
}

// Whether one encoding could match both rows (same opcode assumed): the tables must leave no doubt
// about which form an encoding is.
constexpr bool Overlap(const Form& a, const Form& b) {
  if (a.pp != b.pp) return false;
  if (a.w != WIG && b.w != WIG && a.w != b.w) return false;
  if ((a.lengths & b.lengths & 7) == 0) return false;
  if (a.reg != kAnyReg && b.reg != kAnyReg && a.reg != b.reg) return false;
  if ((a.NeedsMemory() && b.NeedsRegister()) || (a.NeedsRegister() && b.NeedsMemory())) return false;
  return true;
}

// The first row that overlaps an earlier row of its opcode, or -1.
template <size_t N, uint8_t Base>
consteval int FirstOverlap(const FormIndex<N, Base>& index) {
  for (size_t i = 0; i < N; ++i) {
    for (size_t j = i + 1;
         j < N && index.rows[j].map == index.rows[i].map && index.rows[j].opcode == index.rows[i].opcode;
         ++j) {
      if (Overlap(index.rows[i], index.rows[j])) return static_cast<int>(j);
    }
  }
  return -1;
}

}  // namespace x86dec::vec
