// Decoding from the form rows, shared by the vector prefixes (VEX in vex.cpp; EVEX builds on it): the
// prefix decoder fills PrefixFields, finds the form with MatchForm and hands it to DecodeForm.
#pragma once

#include "vex/forms.h"

namespace x86dec::vec {

// What a vector prefix says about the instruction after it.
struct PrefixFields {
  uint32_t encoding = ENCODING_VEX;  // ENCODING_* for PrefixInfo.Reserved
  uint8_t map = 1;
  uint8_t pp = 0;
  uint8_t l = 0;  // vector length: 128 << l bits
  uint8_t w = 0;
  uint8_t vvvv = 0;         // the register vvvv names (stored inverted in the prefix); EVEX adds 16 for V'
  uint8_t r = 0;            // added to ModRM.reg: 8 for R; EVEX adds 16 for R'
  uint8_t x = 0;            // added to the SIB index: 8 for X; EVEX adds 16 (V') to a VSIB index
  uint8_t b = 0;            // added to ModRM.rm: 8 for B; EVEX adds 16 (X) to a vector register
  uint8_t prefixBytes = 0;  // bytes of the vector prefix itself (2 or 3 for VEX, 4 for EVEX)
  uint8_t broadcast = 0;    // EVEX: bits of the one element a broadcast memory operand reads (0: none)
};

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
    if (f->pp != v.pp) continue;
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

// The first row of the opcode in `slot` (map * 256 + opcode) that the fields match (MatchRow).
template <size_t N>
const Form* MatchForm(const FormIndex<N>& index, int slot, const PrefixFields& v, int mode, bool haveModRm,
                      uint8_t modrm) {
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
