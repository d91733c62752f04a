// The SIMD mechanism shared by the MMX/SSE handlers of OpcodeMap0F, OpcodeMap0F38 and OpcodeMap0F3A:
// mandatory-prefix selection, the operand letters, the memory size code and the trailing immediate byte,
// and the member tables that drive them.
//
// ---- Mandatory prefixes ---------------------------------------------------------------------------------
// A prefix is in force for an SIMD handler when:
//   F2      RepneActive = 1
//   F3      RepActive = 1
//   P66     Prefixes.OperandSizePrefix = PFX_USED
//   Size16  OperandSize = 16 (the other form of the 66 test: it holds in 16-bit code without a 66 byte,
//           fails with one, and fails after a REX.W that follows the 66 byte); under DECODE_MODERN the 66
//           prefix, as P66 (the processor takes the prefix, not the operand size)
//   None    always (the member used when no tested prefix is in force)
// A handler tests its prefixes in a fixed order and takes the first one in force. Taking F2 / F3 sets
// Prefixes.Repne / Prefixes.Rep to PFX_MANDATORY; taking 66 (P66 or Size16) first restores OperandSize
// from SavedOperandSize and then sets Prefixes.OperandSizePrefix to PFX_MANDATORY. A prefix in force but
// not taken keeps its state (PFX_SEEN, PFX_USED, and OperandSize 16 for an untaken 66).
//
// ---- Operand letters ------------------------------------------------------------------------------------
//   V  XMM register of the ModRM reg field               W  XMM register or memory of the r/m field
//   P  MMX register of the reg field                     Q  MMX register or memory of the r/m field
//   G  general register of the reg field, OperandSize    E  general register or memory of r/m, OperandSize
//   M  memory of the r/m field (the memory-only stores; decoded as E)
// A member names two letters, Operand1 then Operand2: one of the reg field (V, P, G) and one of the r/m
// field (W, Q, E, M). The r/m operand is decoded first, then the reg operand, each with the register class
// of its letter; then the Cursor moves past the ModRM operand and an immediate byte.
//
// ---- Memory size ----------------------------------------------------------------------------------------
// A member names the size of its memory operand (kDqword = 128 bits); the decoration goes to the operand
// of its r/m letter (W, Q, E or M), Operand1 or Operand2. A register r/m operand clears it, so only memory
// forms show a size keyword.
//
// ---- Member tables --------------------------------------------------------------------------------------
// A table is a constexpr array of `Opcode` rows, one per opcode slot. A row holds its members in the
// handler's test order, each member read like a row of the instruction tables:
//
//     {0x10, {{F2,   "movsd ",  SET_SSE2 + KIND_ARITH, V, W, kQword},
//             {F3,   "movss ",  SET_SSE + KIND_ARITH,  V, W, kDword},
//             {P66,  "movupd ", SET_SSE2 + KIND_ARITH, V, W, kDqword},
//             {None, "movups ", SET_SSE + KIND_ARITH,  V, W, kDqword}}},
//
// Member = {prefix, mnemonic, category, operand 1, operand 2, memory size, flags, alternative mnemonic,
// alternative memory size}; the trailing fields default to none. Flags:
//   kReadsFirst  Operand1.Access = ACCESS_READ (otherwise it stays ACCESS_WRITE)
//   kImm   a trailing immediate byte, which becomes Operand3 (TrailingImmediate)
//   kRexW  with REX.W = 1 the alternative mnemonic and memory size are used, and OperandSize is set to 64
//          after the prefix was taken, so that E and G name 64-bit registers (movq of 0F 6E / 0F 7E,
//          pextrq, pinsrq; cvtsi2sd gives the same mnemonic with the 64-bit size)
//   kMod3  the mod field is read first (into ModField) and mod 3 gives the alternative mnemonic
//          (movhlps and movlhps beside movlps and movhps)
// A member whose mnemonic is kReject calls RejectOpcode; if it carries a category, that category is stored
// first (handlers that write their category before testing the prefixes). When no member's prefix is in
// force the opcode is rejected as well. The optional last field of a row, its ModForm, is checked before
// anything is written: Mem rejects mod 3, Reg rejects any other mod.
//
// Row builders write the rows of the common forms:
//   MmxSse(op, mnemonic, category, flags)      the MMX/SSE2 form: 66 gives V, W with kDqword (66 taken),
//                                              no prefix gives P, Q with kQword; F2 and F3 are not tested
//   Need66(op, mnemonic, category, size, flags) the 66-required form: 66 gives V, W with `size`
//                                              (default kDqword), anything else is rejected
//   NeedSize16(op, mnemonic, category, flags)  the same with the size-16 test (the AES instructions)
// The four-member floating-point rows and the other mixed forms are written out member by member.
//
// MemberShape<Table> is the one handler that reads a table: it finds the row of its opcode byte with RowOf
// (decoding.h) and decodes its members as above. MemberSlots<Table>() gives the map slots of every row of a
// table (checking each row's letters at compile time), and JoinSlots adds a family's hand-written slots.
// Hand-written handlers use InForce, TakePrefix, DecodeLetter and TrailingImmediate / ImmediateByte for
// the same steps.
//
// A family header writes its rows inside namespace x86dec::simd (where the letters and prefixes have
// their short names) and publishes the slots in namespace x86dec for its map's BuildMap line:
//
//     namespace simd {
//     inline constexpr Opcode kPackedRows[] = {MmxSse(0xFC, "paddb ", SET_MMX + KIND_ARITH), ...};
//     }
//     inline constexpr auto kPackedSlots = simd::MemberSlots<simd::kPackedRows>();
#pragma once

#include <cstddef>

#include "core/decoding.h"

namespace x86dec::simd {

enum Prefix : uint8_t {
  kNoMember = 0,  // an unused member place: ends the members of a row
  F2,
  F3,
  P66,
  Size16,
  None,
};

enum Letter : uint8_t { NoOperand = 0, V, W, P, Q, G, E, M };

using namespace encoding_terms;  // AnyMod, Mem, Reg: what a row asks of the mod field (ModForm)

// Member flags beside kReadsFirst (see the top of this header).
inline constexpr uint8_t kImm = kFamilyFlags;
inline constexpr uint8_t kRexW = kFamilyFlags << 1;
inline constexpr uint8_t kMod3 = kFamilyFlags << 2;

inline constexpr Mnemonic kReject{};  // the member is undefined

struct Member {
  Prefix prefix = kNoMember;
  Mnemonic mnemonic = kReject;
  uint32_t category = 0;
  Letter op1 = NoOperand;
  Letter op2 = NoOperand;
  MemSize memSize = kNoMemSize;
  uint8_t flags = 0;
  Mnemonic altMnemonic = {};
  MemSize altMemSize = kNoMemSize;
};

struct Opcode {
  uint8_t opcode = 0;
  Member members[4] = {};
  ModForm mod = AnyMod;
};

// ---- Row builders -------------------------------------------------------------------------------------
constexpr Opcode MmxSse(uint8_t opcode, Mnemonic mnemonic, uint32_t category, uint8_t flags = 0) {
  return {opcode,
          {{P66, mnemonic, category, V, W, kDqword, flags}, {None, mnemonic, category, P, Q, kQword, flags}}};
}

constexpr Opcode Need66(uint8_t opcode, Mnemonic mnemonic, uint32_t category, MemSize memSize = kDqword,
                        uint8_t flags = 0) {
  return {opcode, {{P66, mnemonic, category, V, W, memSize, flags}, {None, kReject}}};
}

constexpr Opcode NeedSize16(uint8_t opcode, Mnemonic mnemonic, uint32_t category, uint8_t flags = 0) {
  return {opcode, {{Size16, mnemonic, category, V, W, kDqword, flags}, {None, kReject}}};
}

// ---- Steps for hand-written handlers ----------------------------------------------------------------
inline bool InForce(const DecodeRecord* r, Prefix p) {
  switch (p) {
    case F2:
      return r->State.RepneActive != 0;
    case F3:
      return r->State.RepActive != 0;
    case P66:
      return r->Prefixes.OperandSizePrefix == PFX_USED;
    case Size16:  // DECODE_MODERN: the 66 prefix, as for P66, whatever the operand size
      if (IsModern(r)) return r->Prefixes.OperandSizePrefix == PFX_USED;
      return r->State.OperandSize == 16;
    case None:
      return true;
    default:
      return false;
  }
}

// The mandatory prefix a member's test names (Size16 is the 66 prefix).
constexpr MandatoryPrefix MandatoryPrefixOf(Prefix p) {
  return p == F2                     ? MandatoryPrefix::kF2
         : p == F3                   ? MandatoryPrefix::kF3
         : (p == P66 || p == Size16) ? MandatoryPrefix::k66
                                     : MandatoryPrefix::kNone;
}
inline void TakePrefix(DecodeRecord* r, Prefix p) { TakeMandatoryPrefix(r, MandatoryPrefixOf(p)); }

constexpr bool IsRegLetter(Letter l) { return l == V || l == P || l == G; }
constexpr bool IsRmLetter(Letter l) { return l == W || l == Q || l == E || l == M; }

// Decodes one operand letter into `op` with the register class of the letter (the reg field for V, P, G;
// the r/m field with SIB and displacement for W, Q, E, M). Does not move the Cursor.
void DecodeLetter(DecodeRecord* r, Letter letter, OperandInfo* op);

// The immediate byte at the Cursor into `op`, the Cursor moved past it (ReadImmediate; false and OutOfBlock
// when the byte lies beyond the limit): ImmediateValue = the byte zero-extended and `op` = its "%.2X"
// number, ARG_CONSTANT + ARG_ABSOLUTE, 8 bits.
bool ImmediateByte(DecodeRecord* r, OperandInfo* op);
// The same into Operand3, with ThirdOperand = 1.
bool TrailingImmediate(DecodeRecord* r);

// Decodes the member that the prefixes in force select from `row` (see the top of this header).
void DecodeMembers(DecodeRecord* r, const Opcode& row);

// ---- Tables to handlers and slots -------------------------------------------------------------------
// The handler of every opcode of a member table.
template <const auto& Rows>
void MemberShape(DecodeRecord* r) {
  DecodeMembers(r, RowOf<Rows>(OpcodeByte(r)));
}

// Every member that decodes names one reg-field letter and one r/m letter; an alternative mnemonic goes
// with kRexW or kMod3.
template <size_t N>
constexpr bool RowsWellFormed(const Opcode (&rows)[N]) {
  for (const Opcode& row : rows) {
    for (const Member& m : row.members) {
      if (m.prefix == kNoMember || m.mnemonic.Empty()) continue;
      if (IsRegLetter(m.op1) == IsRegLetter(m.op2)) return false;
      if (IsRmLetter(m.op1) == IsRmLetter(m.op2)) return false;
      if (((m.flags & (kRexW | kMod3)) != 0) != !m.altMnemonic.Empty()) return false;
    }
  }
  return true;
}

// The map slots of a member table, each row's letters checked at compile time.
template <const auto& Rows>
consteval auto MemberSlots() {
  static_assert(RowsWellFormed(Rows), "an SIMD member needs one reg-field and one r/m operand letter");
  return SlotsOf<Rows, MemberShape<Rows>>();
}

}  // namespace x86dec::simd
