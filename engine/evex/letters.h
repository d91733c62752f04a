// What an EVEX row says beyond a VEX row: the tuple type and element size that scale a compressed 8-bit
// displacement (disp8*N), and what the instruction allows of masking, broadcast and rounding. A row reads
// like a line of a manual's table:
//
//   E(M0F, 0x58, NP, W0, LxZ, "vaddps ", {Vx, Hx, Wx}, KIND_ARITH, FV32, kKz | kBroadcast | kRounding)
//       EVEX.128/256/512.0F.W0 58 /r   vaddps zmm1 {k1}{z}, zmm2, zmm3/m512/m32bcst{er}   (Full Vector)
//
// The letters and rules are those of the VEX rows (engine/vex/forms.h), with a few shapes only EVEX has.
#pragma once

#include <bit>

#include "vector/forms.h"

namespace x86dec::vec {

// ---- Tuple type and element size ---------------------------------------------------------------------
struct TupleSize {
  Tuple tuple;
  uint8_t element;  // bits
};
// Full vector (N = the vector; with a broadcast, one element), half vector, quarter vector.
inline constexpr TupleSize FV16{Tuple::kFV, 16}, FV32{Tuple::kFV, 32}, FV64{Tuple::kFV, 64};
inline constexpr TupleSize HV16{Tuple::kHV, 16}, HV32{Tuple::kHV, 32}, QV16{Tuple::kQV, 16};
// Full, half, quarter, eighth of the vector in memory, no broadcast.
inline constexpr TupleSize FVM{Tuple::kFVM, 0}, HVM{Tuple::kHVM, 0}, QVM{Tuple::kQVM, 0}, OVM{Tuple::kOVM, 0};
// One scalar element, one element of a fixed size (conversions with a general register), two, four or
// eight elements.
inline constexpr TupleSize T1S8{Tuple::kT1S, 8}, T1S16{Tuple::kT1S, 16}, T1S32{Tuple::kT1S, 32},
    T1S64{Tuple::kT1S, 64};
inline constexpr TupleSize T1F16{Tuple::kT1F, 16}, T1F32{Tuple::kT1F, 32}, T1F64{Tuple::kT1F, 64};
inline constexpr TupleSize T2_32{Tuple::kT2, 32}, T2_64{Tuple::kT2, 64}, T4_32{Tuple::kT4, 32},
    T4_64{Tuple::kT4, 64}, T8_32{Tuple::kT8, 32};
// 128 bits whatever the vector length (shift counts), and movddup's (64 bits at 128, else the vector).
inline constexpr TupleSize M128{Tuple::kM128, 0}, DUP{Tuple::kDUP, 64};
// No memory form.
inline constexpr TupleSize kNoTuple{Tuple::kNone, 0};

// log2 of N, the factor of a compressed 8-bit displacement, for a vector of `vl` bits (128 << EVEX.L'L),
// with or without a broadcast. Constant: the length decoder reads it too.
constexpr uint8_t Disp8Shift(TupleSize t, uint32_t vl, bool broadcast) {
  uint32_t bytes = 1;
  const uint32_t element = t.element / 8u;
  switch (t.tuple) {
    case Tuple::kFV:
      bytes = broadcast ? element : vl / 8;
      break;
    case Tuple::kHV:
      bytes = broadcast ? element : vl / 16;
      break;
    case Tuple::kQV:
      bytes = broadcast ? element : vl / 32;
      break;
    case Tuple::kFVM:
      bytes = vl / 8;
      break;
    case Tuple::kHVM:
      bytes = vl / 16;
      break;
    case Tuple::kQVM:
      bytes = vl / 32;
      break;
    case Tuple::kOVM:
      bytes = vl / 64;
      break;
    case Tuple::kT1S:
    case Tuple::kT1F:
      bytes = element;
      break;
    case Tuple::kT2:
      bytes = 2 * element;
      break;
    case Tuple::kT4:
      bytes = 4 * element;
      break;
    case Tuple::kT8:
      bytes = 8 * element;
      break;
    case Tuple::kM128:
      bytes = 16;
      break;
    case Tuple::kDUP:
      bytes = vl == 128 ? 8 : vl / 8;
      break;
    default:
      break;
  }
  return static_cast<uint8_t>(std::countr_zero(bytes));  // N is a power of two
}

// ---- What the instruction allows (EvexAllows), in the combinations the rows use ------------------------
inline constexpr uint8_t kKz = kMask | kZeroing;  // {k1}{z}

// ---- Lengths --------------------------------------------------------------------------------------------
inline constexpr uint8_t L256Z = L256 | L512;  // EVEX.256 and EVEX.512 (permutes across 128-bit lanes)

// ---- Shapes only EVEX has ---------------------------------------------------------------------------------
// A register half as wide as the vector, xmm at least (the narrowing conversions' destination, the
// gathers of 32-bit elements by 64-bit indices); 256-bit memory.
inline constexpr Operand Vx2 = Op(From::kReg, Class::kVector, kVL2),
                         Mqq = Op(From::kRmMem, Class::kNone, kNoWidth, k256);
// VSIB memory of 32-bit elements by 64-bit indices as wide as the vector (the elements fill half of it).
inline constexpr Operand MVq32 = Op(From::kVsib, Class::kVector, kVL, k32);

// ---- A row ------------------------------------------------------------------------------------------------
// map, opcode, pp, W, lengths, mnemonic, operands, kind, tuple type and element, EvexAllows bits; then, as in
// the VEX rows, the ModRM.reg of a group member, the rules and the flag effects.
constexpr Form E(Map map, uint8_t opcode, PrefixRule pp, WRule w, uint8_t lengths, Mnemonic mnemonic,
                 std::array<Operand, 4> ops, uint32_t kind, TupleSize tuple, uint8_t allows,
                 int8_t reg = kAnyReg, uint16_t rules = kNoRule, FlagRow flags = FlagRow::kNone) {
  Form f{map, opcode, pp, w, lengths, mnemonic, ops, static_cast<uint8_t>(kind), reg, rules, flags};
  f.element = tuple.element;
  f.tuple = tuple.tuple;
  f.evex = allows;
  return f;
}

}  // namespace x86dec::vec
