// Flag effects, written on the rows and in the handlers as they read in the processor manuals: one letter
// per flag in the order OF SF ZF AF PF CF TF IF DF NT RF. T tested, M modified, R reset, S set, U undefined,
// P restored, X tested and then modified (adc's CF), - not affected.
//
//     SetFlagEffects(r, Flags("MMMMMM-----"));   // add: OF SF ZF AF PF CF modified
#pragma once

#include "core/x86dec.h"

namespace x86dec {

namespace flag_letters {

inline void NotAFlagLetter() {}  // not constexpr: reaching it stops the build

constexpr uint8_t Effect(char c) {
  switch (c) {
    case 'T':
      return FX_TESTED;
    case 'M':
      return FX_MODIFIED;
    case 'R':
      return FX_RESET;
    case 'S':
      return FX_SET;
    case 'U':
      return FX_UNDEFINED;
    case 'P':
      return FX_RESTORED;
    case 'X':
      return FX_TESTED | FX_MODIFIED;
    case '-':
      return 0;
    default:
      NotAFlagLetter();
      return 0;
  }
}

}  // namespace flag_letters

// The effects of eleven letters; the reserved byte is 0.
consteval FlagEffects Flags(const char (&letters)[12]) {
  using flag_letters::Effect;
  return FlagEffects{Effect(letters[0]), Effect(letters[1]), Effect(letters[2]),  Effect(letters[3]),
                     Effect(letters[4]), Effect(letters[5]), Effect(letters[6]),  Effect(letters[7]),
                     Effect(letters[8]), Effect(letters[9]), Effect(letters[10]), 0};
}

// An instruction that affects no flag.
inline constexpr FlagEffects kNoFlags = Flags("-----------");

inline void SetFlagEffects(DecodeRecord* r, const FlagEffects& effects) { r->Instruction.Flags = effects; }

}  // namespace x86dec
