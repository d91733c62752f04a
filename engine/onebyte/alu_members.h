// The eight ALU operations, shared by their one-byte forms (00-3D) and the immediate group (80-83).
#pragma once

#include "core/decoding.h"

namespace x86dec {

struct AluMember {
  Mnemonic mnemonic;
  uint32_t category;
  FlagEffects effects;
  uint8_t flags;  // kLock; kReadsFirst for cmp, which takes no lock and only reads its first operand
};

// The operations in their encoding order: opcode >> 3 of the one-byte forms, the ModRM reg field of 80-83.
enum AluOperation : uint8_t { kAdd, kOr, kAdc, kSbb, kAnd, kSub, kXor, kCmp };

// clang-format off
inline constexpr AluMember kAluMembers[8] = {
    /* kAdd */ {"add ", SET_GENERAL + KIND_ARITH, Flags("MMMMMM-----"), kLock},
    /* kOr  */ {"or ",  SET_GENERAL + KIND_LOGIC, Flags("RMMUMR-----"), kLock},
    /* kAdc */ {"adc ", SET_GENERAL + KIND_ARITH, Flags("MMMMMM-----"), kLock},
    /* kSbb */ {"sbb ", SET_GENERAL + KIND_ARITH, Flags("MMMMMM-----"), kLock},
    /* kAnd */ {"and ", SET_GENERAL + KIND_LOGIC, Flags("RMMUMR-----"), kLock},
    /* kSub */ {"sub ", SET_GENERAL + KIND_ARITH, Flags("MMMMMM-----"), kLock},
    /* kXor */ {"xor ", SET_GENERAL + KIND_LOGIC, Flags("RMMUMR-----"), kLock},
    /* kCmp */ {"cmp ", SET_GENERAL + KIND_ARITH, Flags("MMMMMM-----"), kReadsFirst},
};
// clang-format on

// The member's lock, category, mnemonic, then the operands, then its flag effects and access.
inline void DecodeAluMember(DecodeRecord* r, const AluMember& m, Handler form) {
  if (m.flags & kLock) AcceptLock(r);
  SetCategory(r, m.category);
  SetMnemonic(r, m.mnemonic);
  form(r);
  SetFlagEffects(r, m.effects);
  if (m.flags & kReadsFirst) r->Operand1.Access = ACCESS_READ;
}

}  // namespace x86dec
