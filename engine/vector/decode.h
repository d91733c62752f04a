// Decoding from the form rows, shared by the vector prefixes (VEX in vex.cpp; EVEX builds on it): the
// prefix decoder fills PrefixFields, finds the form with MatchForm and hands it to DecodeForm.
#pragma once

#include "core/vector_state.h"
#include "vector/forms.h"

namespace x86dec::vec {

// What a vector prefix says about the instruction after it.
struct PrefixFields {
  uint32_t encoding = ENCODING_VEX;  // ENCODING_* for PrefixInfo.Reserved
  uint8_t map = 1;
  MandatoryPrefix pp = MandatoryPrefix::kNone;
  uint8_t l = 0;  // vector length: 128 << l bits
  uint8_t w = 0;
  uint8_t vvvv = 0;         // the register vvvv names (stored inverted in the prefix); EVEX adds 16 for V'
  uint8_t r = 0;            // added to ModRM.reg: 8 for R; EVEX adds 16 for R'
  uint8_t x = 0;            // added to the SIB index: 8 for X; EVEX adds 16 (V') to a VSIB index
  uint8_t b = 0;            // added to ModRM.rm: 8 for B; EVEX adds 16 (X) to a vector register
  uint8_t prefixBytes = 0;  // bytes of the vector prefix itself (2 or 3 for VEX, 4 for EVEX)
  uint8_t broadcast = 0;    // EVEX: bits of the one element a broadcast memory operand reads (0: none)
  // EVEX: what the decoder of the form writes beside the prefix's own fields.
  uint8_t disp8Shift = 0;     // an 8-bit displacement counts units of 1 << disp8Shift bytes (disp8*N)
  uint8_t mask = 0;           // the opmask register (aaa)
  uint8_t zeroing = 0;        // z
  uint8_t rounding = 0;       // ROUNDING_*
  uint8_t broadcastLog2 = 0;  // log2 of N in {1toN}, with `broadcast`
};

// The fields of a VEX prefix: p1 the byte after C4 or C5, p2 the third byte of a C4 prefix (ignored after
// C5). Outside 64-bit code there are eight registers: the extension bits and vvvv bit 3 are ignored.
constexpr PrefixFields VexPrefixFields(bool threeBytes, uint8_t p1, uint8_t p2, bool long64) {
  PrefixFields v;
  v.prefixBytes = threeBytes ? 3 : 2;
  const uint8_t last = threeBytes ? p2 : p1;  // W, vvvv, L and pp
  if (threeBytes) {
    v.map = p1 & 31;
    v.w = p2 >> 7;
    v.x = (p1 & 0x40) ? 0 : 8;
    v.b = (p1 & 0x20) ? 0 : 8;
  }
  v.vvvv = static_cast<uint8_t>(~(last >> 3) & 15);
  v.l = (last >> 2) & 1;
  v.pp = static_cast<MandatoryPrefix>(last & 3);
  v.r = (p1 & 0x80) ? 0 : 8;
  if (!long64) {
    v.vvvv &= 7;
    v.r = v.x = v.b = 0;
  }
  return v;
}

// An EVEX prefix (62, then P0, P1, P2): its fields, and the bits of P2 that have no place in them.
struct EvexPrefix {
  PrefixFields v;
  uint8_t aaa;   // the mask register
  bool zeroing;  // z
  bool b;        // broadcast, or rounding / SAE with a register operand
  int ll;        // L'L
  bool vPrime;   // V' (stored inverted): vvvv + 16, or a VSIB index + 16
};
constexpr EvexPrefix EvexPrefixFields(uint8_t p0, uint8_t p1, uint8_t p2, bool long64) {
  EvexPrefix e{};
  PrefixFields& v = e.v;
  v.encoding = ENCODING_EVEX;
  v.prefixBytes = 4;
  v.map = p0 & 7;
  v.w = p1 >> 7;
  v.pp = static_cast<MandatoryPrefix>(p1 & 3);
  v.vvvv = static_cast<uint8_t>(~(p1 >> 3) & 15);
  e.aaa = p2 & 7;
  e.zeroing = (p2 & 0x80) != 0;
  e.b = (p2 & 0x10) != 0;
  e.ll = (p2 >> 5) & 3;
  e.vPrime = (p2 & 0x08) == 0;
  if (long64) {
    v.r = static_cast<uint8_t>(((p0 & 0x80) ? 0 : 8) + ((p0 & 0x10) ? 0 : 16));
    v.x = (p0 & 0x40) ? 0 : 8;
    v.b = static_cast<uint8_t>(((p0 & 0x20) ? 0 : 8) + ((p0 & 0x40) ? 0 : 16));
    if (e.vPrime) v.vvvv = static_cast<uint8_t>(v.vvvv + 16);
  } else {  // eight registers: R, X (set, or this is bound), B, R' and vvvv bit 3 are ignored
    v.vvvv &= 7;
  }
  return e;
}

// The first of the rows [first, end) of one opcode that the fields match: pp, W (read as 0 outside 64-bit
// code where the row says so), the vector length, and with a ModRM byte the group member (ModRM.reg) and
// register or memory r/m. nullptr when none does. `Row` is a Form, or any row with the fields and tests
// MatchForm reads (the length decoder keeps rows of its own, reduced from the forms).
template <class Row>
const Row* MatchRow(const Row* first, const Row* end, const PrefixFields& v, int mode, bool haveModRm,
                    uint8_t modrm) {
  const int mod = modrm >> 6;
  const int reg = (modrm >> 3) & 7;
  for (const Row* f = first; f != end; ++f) {
    if (!PrefixRuleAllows(f->pp, v.pp)) continue;
    const int w = ((f->rules & kWIs64) && mode != 64) ? 0 : v.w;
    if (f->w != WIG && f->w != w) continue;
    if (!((f->lengths >> v.l) & 1)) continue;
    if (!haveModRm) return f;
    if (f->reg != kAnyReg && f->reg != reg) continue;
    if (f->NeedsMemory() && mod == 3) continue;
    if (f->NeedsRegister() && mod != 3) continue;
    return f;
  }
  return nullptr;
}

// The VEX maps: 0F, 0F 38, 0F 3A.
constexpr bool VexMapDefined(uint8_t map) { return map >= M0F && map <= M0F3A; }

// ---- The rules of a form once its row is found ---------------------------------------------------------
// The full decoder (DecodeForm) and the length decoder check them in this order, on a Form or on any row
// with the same members (rules, evex, UsesVvvv, NeedsSibAddress, VsibSecond).
//
// First, what the row itself forbids: 64-bit code only, a vvvv that names nothing but is not 1111, a fixed
// ModRM byte or r/m 0, and memory that needs a SIB byte (VSIB, tiles; never with 16-bit addresses).
template <class Row>
constexpr bool FormRejects(const Row& f, const PrefixFields& v, bool long64, bool address16, uint8_t modrm) {
  const int mod = modrm >> 6, rm = modrm & 7;
  return ((f.rules & kMode64) && !long64) || (!f.UsesVvvv() && v.vvvv != 0) ||
         ((f.rules & (kFixedModRm | kRmZero)) && (mod != 3 || rm != 0)) ||
         (f.NeedsSibAddress() && (rm != 4 || address16));
}
// Then, for a gather that must compare its index register, the SIB byte after the ModRM byte is read.
template <class Row>
constexpr bool ComparesSibIndex(const Row& f) {
  return (f.rules & kDistinctRegs) && f.VsibSecond();
}
// Last, registers that must differ and do not: with kDistinctRegs the reg operand, the r/m register (a
// gather: the index register of `sib`) and vvvv when it names one (gathers: destination, index and mask;
// tile products: the three tiles); with kDistinctDest (EVEX) the destination and both sources.
template <class Row>
constexpr bool RegistersCollide(const Row& f, const PrefixFields& v, uint8_t modrm, uint8_t sib) {
  const int mod = modrm >> 6, rm = modrm & 7;
  const int reg = ((modrm >> 3) & 7) + v.r;
  if (f.rules & kDistinctRegs) {
    const int other = f.VsibSecond() ? ((sib >> 3) & 7) + v.x : rm + v.b;
    if (reg == other || (f.UsesVvvv() && (reg == v.vvvv || other == v.vvvv))) return true;
  }
  return (f.evex & kDistinctDest) && (reg == v.vvvv || (mod == 3 && reg == rm + v.b));
}

// The first row of the opcode in `slot` ((map - Base) * 256 + opcode) that the fields match (MatchRow).
template <size_t N, uint8_t Base>
const Form* MatchForm(const FormIndex<N, Base>& index, int slot, const PrefixFields& v, int mode,
                      bool haveModRm, uint8_t modrm) {
  const Form* const first = &index.rows[index.first[static_cast<size_t>(slot)]];
  return MatchRow(first, first + index.count[static_cast<size_t>(slot)], v, mode, haveModRm, modrm);
}

// Decodes the instruction of `form` (the Cursor on its opcode byte; `modrm` read when it has one): rejects
// what the form forbids (64-bit code only, vvvv naming nothing but not 1111, a fixed ModRM byte, a SIB byte
// required, registers that must differ, and an EVEX destination that must differ from the sources), then
// writes the category, mnemonic, operands (a fourth in Text), immediate, flags, implicit registers and the
// vector fields of PrefixInfo.Reserved, and moves the Cursor past the instruction.
void DecodeForm(DecodeRecord* r, const Form& form, const PrefixFields& v, bool haveModRm, uint8_t modrm);

}  // namespace x86dec::vec
