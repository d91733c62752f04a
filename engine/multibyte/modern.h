// The legacy-encoded forms that only DECODE_MODERN decodes, and the forms it decodes otherwise than the
// default decoder: the mechanism shared by the families of OpcodeMap0F, OpcodeMap0F38 and OpcodeMap0F3A
// that carry such rows (general_0f, groups_0f, system_0f, map38, map3a).
//
// A family keeps its modern forms as a constexpr array of `Form` rows in its header, in the order they are
// tried. A form names its last opcode byte, the mandatory prefix it needs, the ModRM byte it takes (reg,
// mod and r/m, each a value or kAny), then mnemonic, category, operand shape, operand width, memory size,
// flag effects and flags:
//
//     {0xF6, P66, kAny, AnyMod, kAny, "adcx ", SET_GENERAL + KIND_ARITH, GE, Y, kNoMemSize, Flags(...)},
//
// The mandatory prefix is the one in force that the processor takes (`ClassOf`, core/encoding.h's
// TakenPrefix); a form's PrefixRule names it (NP, P66, PF3, PF2), or NoRep ("neither F2 nor F3": a 66
// stays an operand-size prefix there), or AnyPfx (every prefix).
//
// Under DECODE_MODERN the slot's handler calls DecodeModern<Rows>: it reads the ModRM byte (0 when it lies
// beyond the limit), takes the first form whose prefix and ModRM byte match, and
//   - decodes it (the Cursor passes the ModRM operand and an immediate byte with kImm), or
//   - rejects the instruction when the form has no mnemonic (kReject), or
//   - returns false for a form with kClassic, and when no form matches and the slot has a default handler
//     (`fallBack`): that handler then decodes the instruction as it always has.
// Every rejection therefore happens once the ModRM byte is read, which is what DecodeLength's modern rules
// (length_maps.h) say for these slots.
#pragma once

#include "core/decoding.h"
#include "core/encoding.h"
#include "core/features.h"

namespace x86dec {

// A flag of a family's member rows: the member has forms of its own under DECODE_MODERN.
inline constexpr uint8_t kModernForms = 0x80;

}  // namespace x86dec

namespace x86dec::modern {

using namespace encoding_terms;  // NP, P66, PF3, PF2, NoRep, AnyPfx; AnyMod, Mem, Reg
inline constexpr uint8_t kAny = 0xFF;

// Operand shapes. G: general register of the reg field; E: general register or memory of the r/m field; M:
// memory of the r/m field; V, W: the same with xmm registers; R: a general register of the r/m field.
enum Shape : uint8_t {
  None,   // no explicit operand; `implied` describes Operand1
  GE,     // Operand1 reg (written), Operand2 r/m (read)
  EG,     // Operand1 r/m (written), Operand2 reg (read)
  Store,  // Operand1 r/m, written; `implied` describes Operand2
  Load,   // Operand2 r/m, read; `implied` describes Operand1
  Nop,    // Operand2 r/m, neither read nor written (the multi-byte nops)
  GM,     // Operand1 reg of the width, Operand2 memory of memSize (invpcid, movdir64b)
  VW,     // Operand1 xmm reg, Operand2 xmm or memory of memSize
  Ib,     // Operand1 the immediate byte (hreset)
};

// The width of the general operands: V the operand size (16, 32, 64), Y 32 or 64 with REX.W (66 takes no
// part), D 32, Q 64, A the address size, Q64 64 in 64-bit mode and 32 elsewhere.
enum Width : uint8_t { V, Y, D, Q, A, Q64 };

// Form flags beside kReadsFirst and kOnly64 (decoding.h).
inline constexpr uint8_t kImm = kFamilyFlags;  // an immediate byte follows, Operand3 (Operand2 for Ib)
inline constexpr uint8_t kClassic = kFamilyFlags << 1;    // the default handler decodes the form
inline constexpr uint8_t kReadWrite = kFamilyFlags << 2;  // Operand1 is read and written

inline constexpr Mnemonic kReject{};

struct Form {
  uint8_t opcode;
  PrefixRule prefix;
  uint8_t reg = kAny;
  ModForm mod = AnyMod;
  uint8_t rm = kAny;
  Mnemonic mnemonic = kReject;
  uint32_t category = 0;
  Shape shape = None;
  Width width = V;
  MemSize memSize = kNoMemSize;  // kNoMemSize: the size of the width
  FlagEffects effects = kNoFlags;
  uint8_t flags = 0;
  Mnemonic wide = {};  // with REX.W, when not empty
  ImpliedOperand implied = {};
  Needs needs = {};  // the CPU features beyond the category's set (`Form{...} | Uses(FEATURE_ADX)`)

  constexpr bool Matches(MandatoryPrefix taken, uint8_t modrm) const {
    if (!PrefixRuleAllows(prefix, taken)) return false;
    if (reg != kAny && reg != ((modrm >> 3) & 7)) return false;
    if (!ModFormAllows(mod, modrm)) return false;
    return rm == kAny || rm == (modrm & 7);
  }
};

// A form with its CPU features.
constexpr Form operator|(Form f, Needs n) {
  f.needs = n;
  return f;
}

// The mandatory prefix the processor takes of the prefixes in force.
inline MandatoryPrefix ClassOf(const DecodeRecord* r) {
  return TakenPrefix(r->State.RepneActive != 0, r->State.RepActive != 0,
                     r->Prefixes.OperandSizePrefix == PFX_USED);
}

// Decodes `form` (the ModRM byte read and within the limit).
void DecodeForm(DecodeRecord* r, const Form& form);

// The index of the first form of `rows` for the opcode byte, the mandatory prefix taken and the ModRM
// byte; -1 for none.
template <size_t N>
constexpr int FindForm(const Form (&rows)[N], uint8_t opcode, MandatoryPrefix taken, uint8_t modrm) {
  for (size_t i = 0; i < N; ++i) {
    if (rows[i].opcode == opcode && rows[i].Matches(taken, modrm)) return static_cast<int>(i);
  }
  return -1;
}

// What the modern decoder of a slot does with the form found (null: none): decode it, reject the
// instruction, or leave it to the slot's default handler (a kClassic form; no form where the slot has a
// default handler, `fallBack`).
enum class Decision : uint8_t { kDecode, kReject, kDefault };
constexpr Decision Decide(bool found, const Form& f, bool fallBack, bool long64) {
  if ((found && (f.flags & kClassic)) || (!found && fallBack)) return Decision::kDefault;
  if (!found || f.mnemonic.Empty() || ((f.flags & kOnly64) && !long64)) return Decision::kReject;
  return Decision::kDecode;
}
// Whether the slot of `opcode` under DECODE_MODERN defines the ModRM byte with the prefix `taken`, given
// whether its default handler does (`byDefault`). DecodeLength builds its modern rules from it.
template <size_t N>
constexpr bool Defines(const Form (&rows)[N], uint8_t opcode, MandatoryPrefix taken, uint8_t modrm,
                       bool long64, bool fallBack, bool byDefault) {
  const int i = FindForm(rows, opcode, taken, modrm);
  switch (Decide(i >= 0, rows[i >= 0 ? i : 0], fallBack, long64)) {
    case Decision::kDecode:
      return true;
    case Decision::kDefault:
      return byDefault;
    default:
      return false;
  }
}

// See the top of this header. True when the instruction was decoded or rejected (or its ModRM byte lies
// beyond the limit); false when the default handler is to decode it.
template <const auto& Rows>
bool DecodeModern(DecodeRecord* r, bool fallBack) {
  uint8_t modrm;
  if (!ReadModRmByte(r, &modrm)) return true;
  const int i = FindForm(Rows, OpcodeByte(r), ClassOf(r), modrm);
  const Form& f = Rows[i >= 0 ? i : 0];
  switch (Decide(i >= 0, f, fallBack, r->State.ArchMode == 64)) {
    case Decision::kDefault:
      return false;
    case Decision::kReject:
      RejectOpcode(r);
      return true;
    default:
      DecodeForm(r, f);
      return true;
  }
}

// The handler of a slot that only DECODE_MODERN defines.
template <const auto& Rows>
void ModernOnlyShape(DecodeRecord* r) {
  if (!IsModern(r)) {
    RejectOpcode(r);
    return;
  }
  DecodeModern<Rows>(r, false);
}

}  // namespace x86dec::modern
