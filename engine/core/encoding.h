// The terms of the encoding that the decoder's families, the vector layer and DecodeLength share: the
// mandatory prefix, what a form asks of it, and what a form asks of the ModRM byte's mod field. Each is
// written here once; the row tables use the short names below.
#pragma once

#include <climits>
#include <cstdint>

namespace x86dec {

// The mandatory prefix that selects a form: the values of the pp field of VEX and EVEX, and of the legacy
// prefix the processor takes of those in force.
enum class MandatoryPrefix : uint8_t { kNone = 0, k66 = 1, kF3 = 2, kF2 = 3 };

// The mandatory prefix the processor takes of the legacy prefixes in force: F2 before F3 before 66.
constexpr MandatoryPrefix TakenPrefix(bool f2, bool f3, bool p66) {
  return f2    ? MandatoryPrefix::kF2
         : f3  ? MandatoryPrefix::kF3
         : p66 ? MandatoryPrefix::k66
               : MandatoryPrefix::kNone;
}

// What a form asks of the mandatory prefix: exactly one of the four (kNone: neither F2, F3 nor a taken 66),
// neither F2 nor F3 (kNoRep: a 66 stays an operand-size prefix), or nothing (kAny).
enum class PrefixRule : uint8_t { kNone = 0, k66 = 1, kF3 = 2, kF2 = 3, kNoRep, kAny };

constexpr bool PrefixRuleAllows(PrefixRule rule, MandatoryPrefix taken) {
  switch (rule) {
    case PrefixRule::kAny:
      return true;
    case PrefixRule::kNoRep:
      return taken == MandatoryPrefix::kNone || taken == MandatoryPrefix::k66;
    default:
      return static_cast<uint8_t>(rule) == static_cast<uint8_t>(taken);
  }
}
// The prefix a form with `rule` takes into its opcode (a wider rule takes none).
constexpr bool TakesPrefix(PrefixRule rule) { return rule != PrefixRule::kNoRep && rule != PrefixRule::kAny; }

// What a form asks of the ModRM byte's mod field: any, memory (mod 0-2) or a register (mod 3).
enum class ModForm : uint8_t { kAny, kMemory, kRegister };

constexpr bool ModFormAllows(ModForm form, uint8_t modrm) {
  switch (form) {
    case ModForm::kMemory:
      return (modrm >> 6) != 3;
    case ModForm::kRegister:
      return (modrm >> 6) == 3;
    default:
      return true;
  }
}

// The longest prefix chain decoded: past it the instruction is rejected, as the processor rejects any
// instruction longer than it can fetch, so that its length (the instruction after the prefixes takes at
// most 15 bytes) always fits the 32-bit result.
inline constexpr int32_t kLongestPrefixChain = INT32_MAX - 64;

// The short names the row tables use.
namespace encoding_terms {
inline constexpr PrefixRule NP = PrefixRule::kNone, P66 = PrefixRule::k66, PF3 = PrefixRule::kF3,
                            PF2 = PrefixRule::kF2, NoRep = PrefixRule::kNoRep, AnyPfx = PrefixRule::kAny;
inline constexpr ModForm AnyMod = ModForm::kAny, Mem = ModForm::kMemory, Reg = ModForm::kRegister;
}  // namespace encoding_terms

}  // namespace x86dec
