// The eight ALU operations, shared by their one-byte forms (00-3D) and the immediate group (80-83).
#pragma once

#include "core/decoding.h"

namespace x86dec {

struct AluMember {
  Mnemonic mnemonic;
  uint32_t category;
  FlagEffects flags;
  bool lock;  // cmp takes no lock and only reads its first operand
};

// Indexed by the operation: opcode >> 3 of the one-byte forms, the ModRM reg field of 80-83.
inline constexpr AluMember kAluMembers[8] = {
    {"add ", SET_GENERAL + KIND_ARITH, Flags("MMMMMM-----"), true},
    {"or ", SET_GENERAL + KIND_LOGIC, Flags("RMMUMR-----"), true},
    {"adc ", SET_GENERAL + KIND_ARITH, Flags("MMMMMM-----"), true},
    {"sbb ", SET_GENERAL + KIND_ARITH, Flags("MMMMMM-----"), true},
    {"and ", SET_GENERAL + KIND_LOGIC, Flags("RMMUMR-----"), true},
    {"sub ", SET_GENERAL + KIND_ARITH, Flags("MMMMMM-----"), true},
    {"xor ", SET_GENERAL + KIND_LOGIC, Flags("RMMUMR-----"), true},
    {"cmp ", SET_GENERAL + KIND_ARITH, Flags("MMMMMM-----"), false},
};

}  // namespace x86dec
