// The two-byte groups as data: the members of 0F 00, 0F 01, 0F 18, 0F AE and 0F BA by their reg field, the
// register forms of 0F 01 by the whole ModRM byte, and the forms DECODE_MODERN adds. The handlers
// (groups_0f.cpp) decode them; DecodeLength takes the ModRM bytes each group defines from them.
#pragma once

#include "core/decoding.h"
#include "multibyte/modern.h"

namespace x86dec::groups_0f {

// The fixed operands of the groups.
inline constexpr ImpliedOperand kNoFixed = {0, 0};
inline constexpr ImpliedOperand kGdtr = {ARG_REGISTER + REGCLASS_DESCRIPTOR + REG_BIT0, 48};
inline constexpr ImpliedOperand kLdtr = {ARG_REGISTER + REGCLASS_DESCRIPTOR + REG_BIT1, 16};
inline constexpr ImpliedOperand kLdtrStored = {ARG_REGISTER + REGCLASS_DESCRIPTOR + REG_BIT1, 32};  // sldt
inline constexpr ImpliedOperand kIdtr = {ARG_REGISTER + REGCLASS_DESCRIPTOR + REG_BIT2, 48};
inline constexpr ImpliedOperand kTr = {ARG_REGISTER + REGCLASS_DESCRIPTOR + REG_BIT3, 16};
inline constexpr ImpliedOperand kMsw = {ARG_REGISTER + REGCLASS_CR + REG_BIT0, 16};
inline constexpr ImpliedOperand kFlagsRegister = {ARG_REGISTER + REGCLASS_SPECIAL + REG_BIT0, 16};
inline constexpr ImpliedOperand kMxcsr = {ARG_REGISTER + REGCLASS_SPECIAL + REG_BIT1, 32};
inline constexpr ImpliedOperand kSavedState = {ARG_REGISTER + REGCLASS_X87 + REGCLASS_MMX + REGCLASS_SSE,
                                               512};
inline constexpr uint32_t kEdxEax = ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0 + REG_BIT2;

// A member with one r/m operand (Operand1 for a store, Operand2 for a load, with its memory size) and at
// most one fixed operand in the other position.
struct RmMember {
  Mnemonic mnemonic;  // empty: undefined member
  uint32_t category;
  SizedOperand rm;
  ImpliedOperand fixed;
};

inline constexpr RmMember kUndefined = {{}, 0, {}, kNoFixed};

// 0F 00 by reg.
inline constexpr RmMember k0F00Members[8] = {
    {"sldt ", SET_SYSTEM, InOperand1(kWord), kLdtrStored},
    {"str ", SET_SYSTEM, InOperand1(kWord), kTr},
    {"lldt ", SET_SYSTEM, InOperand2(kWord), kLdtr},
    {"ltr ", SET_SYSTEM, InOperand2(kWord), kTr},
    {"verr ", SET_SYSTEM, InOperand1(kWord), kFlagsRegister},
    {"verw ", SET_SYSTEM, InOperand1(kWord), kFlagsRegister},
    kUndefined,
    kUndefined,
};

// 0F 01 by reg, memory forms; smsw and lmsw also take a register.
inline constexpr RmMember k0F01Members[8] = {
    {"sgdt ", SET_SYSTEM, InOperand1(kFword), kGdtr}, {"sidt ", SET_SYSTEM, InOperand1(kFword), kIdtr},
    {"lgdt ", SET_SYSTEM, InOperand2(kFword), kGdtr}, {"lidt ", SET_SYSTEM, InOperand2(kFword), kIdtr},
    {"smsw ", SET_SYSTEM, InOperand2(kWord), kMsw},   kUndefined,
    {"lmsw ", SET_SYSTEM, InOperand1(kWord), kMsw},   {"invlpg ", SET_SYSTEM, InOperand2(kByte), kNoFixed},
};

// 0F 01 register forms (mod 3) other than smsw and lmsw, by the whole ModRM byte.
struct ModRmForm {
  uint8_t opcode;  // the ModRM byte, which completes the opcode
  Mnemonic mnemonic;
  uint32_t category;
  uint8_t flags = 0;  // kOnly64
};

inline constexpr ModRmForm k0F01RegisterForms[] = {
    {0xC1, "vmcall ", SET_VMX},
    {0xC2, "vmlaunch ", SET_VMX},
    {0xC3, "vmresume ", SET_VMX},
    {0xC4, "vmxoff ", SET_VMX},
    {0xC8, "monitor ", SET_SSE3 + KIND_SYNC},
    {0xC9, "mwait ", SET_SSE3 + KIND_SYNC},
    {0xD0, "xgetbv ", SET_VMX},
    {0xD1, "xsetbv ", SET_VMX},
    {0xD8, "vmrun ", SET_VMX},
    {0xD9, "vmmcall ", SET_VMX},
    {0xDA, "vmload ", SET_VMX},
    {0xDB, "vmsave ", SET_VMX},
    {0xDC, "stgi ", SET_VMX},
    {0xDD, "clgi ", SET_VMX},
    {0xDE, "skinit ", SET_VMX},
    {0xDF, "invlpga ", SET_VMX},
    {0xF8, "swapgs ", SET_SYSTEM, kOnly64},
    // rdtscp exists in every mode, 64-bit mode included.
    {0xF9, "rdtscp ", SET_SYSTEM},
};

// 0F AE by reg, memory forms. clflush (reg 7) decodes its operand as a byte.
inline constexpr RmMember k0FAEMembers[8] = {
    {"fxsave ", SET_X87 + KIND_STATE, InOperand1(kUnsized), kSavedState},
    {"fxrstor ", SET_X87 + KIND_STATE, InOperand2(kUnsized), kSavedState},
    {"ldmxcsr ", SET_SSE + KIND_STATE, InOperand2(kDword), kMxcsr},
    {"stmxcsr ", SET_SSE + KIND_STATE, InOperand1(kDword), kMxcsr},
    {"xsave ", SET_X87 + KIND_STATE, InOperand1(kUnsized), kSavedState},
    {"xrstor ", SET_X87 + KIND_STATE, InOperand2(kUnsized), kSavedState},
    kUndefined,
    {"clflush ", SET_SSE2 + KIND_CACHE, InOperand2(kByte), kNoFixed},
};

// 0F AE register forms of reg 5, 6, 7.
inline constexpr Mnemonic kFences[3] = {"lfence ", "mfence ", "sfence "};

inline constexpr Mnemonic kPrefetches[4] = {"prefetchNTA ", "prefetchT0 ", "prefetchT1 ", "prefetchT2 "};

// 0F BA /4../7.
inline constexpr Mnemonic kBitTests[4] = {"bt ", "bts ", "btr ", "btc "};

// ---- DECODE_MODERN ----------------------------------------------------------------------------------
// The forms the modern decoder adds to the groups, tried in order before the default handler: the newer
// register forms of 0F 01 and 0F AE, the newer members of 0F AE and 0F C7, the reserved nops of 0F 18. A
// form with kClassic leaves the instruction to the default handler; in 0F AE and 0F C7 whatever no form
// names is undefined.
using namespace encoding_terms;
using modern::kAny;
using modern::kClassic;
using modern::kReject;
using enum modern::Shape;
using enum modern::Width;

inline constexpr uint32_t kCet = SET_SYSTEM;
inline constexpr uint32_t kTsx = SET_GENERAL + KIND_SYNC;
inline constexpr FlagEffects kCarryOnly = Flags("RRRRRM-----");  // CF reports, the others cleared
inline constexpr FlagEffects kZeroOnly = Flags("RRMRRR-----");   // ZF reports, the others cleared

// clang-format off
inline constexpr modern::Form kModernGroupForms[] = {
    // 0F 01 register forms, by the whole ModRM byte, and rstorssp.
    {0x01, NP,  0, Reg, 0, "enclv ",       SET_SYSTEM},
    {0x01, NP,  0, Reg, 5, "pconfig ",     SET_SYSTEM},
    {0x01, NP,  1, Reg, 2, "clac ",        SET_SYSTEM + KIND_FLAGCTL},
    {0x01, NP,  1, Reg, 3, "stac ",        SET_SYSTEM + KIND_FLAGCTL},
    {0x01, NP,  1, Reg, 7, "encls ",       SET_SYSTEM},
    {0x01, NP,  2, Reg, 4, "vmfunc ",      SET_VMX},
    {0x01, NP,  2, Reg, 5, "xend ",        kTsx},
    {0x01, NP,  2, Reg, 6, "xtest ",       kTsx, None, V, kNoMemSize, kZeroOnly},
    {0x01, NP,  2, Reg, 7, "enclu ",       SET_SYSTEM},
    {0x01, NP,  5, Reg, 0, "serialize ",   SET_GENERAL + KIND_SYNC},
    {0x01, PF3, 5, Reg, 0, "setssbsy ",    kCet},
    {0x01, PF2, 5, Reg, 0, "xsusldtrk ",   kTsx},
    {0x01, PF2, 5, Reg, 1, "xresldtrk ",   kTsx},
    {0x01, PF3, 5, Reg, 2, "saveprevssp ", kCet},
    {0x01, PF3, 5, Reg, 4, "uiret ",       SET_SYSTEM + KIND_CONTROL},
    {0x01, PF3, 5, Reg, 5, "testui ",      SET_SYSTEM, None, V, kNoMemSize, kCarryOnly},
    {0x01, PF3, 5, Reg, 6, "clui ",        SET_SYSTEM},
    {0x01, PF3, 5, Reg, 7, "stui ",        SET_SYSTEM},
    {0x01, NP,  5, Reg, 6, "rdpkru ",      SET_GENERAL + KIND_MISC, None, V, kNoMemSize, kNoFlags, 0, {},
     {kEdxEax, 32}},
    {0x01, NP,  5, Reg, 7, "wrpkru ",      SET_GENERAL + KIND_MISC},
    // AMD: monitorx, mwaitx, clzero, rdpru, invlpgb, tlbsync; F3: mcommit, rmpadjust, psmash; F2: rmpupdate,
    // pvalidate (the rmp and psmash forms in 64-bit code only).
    {0x01, NP,  7, Reg, 2, "monitorx ",    SET_AMD + KIND_SYNC},
    {0x01, NP,  7, Reg, 3, "mwaitx ",      SET_AMD + KIND_SYNC},
    {0x01, NP,  7, Reg, 4, "clzero ",      SET_AMD + KIND_CACHE},
    {0x01, NP,  7, Reg, 5, "rdpru ",       SET_AMD + KIND_MISC, None, V, kNoMemSize, kNoFlags, 0, {},
     {kEdxEax, 32}},
    {0x01, NP,  7, Reg, 6, "invlpgb ",     SET_AMD},
    {0x01, NP,  7, Reg, 7, "tlbsync ",     SET_AMD},
    {0x01, PF3, 7, Reg, 2, "mcommit ",     SET_AMD + KIND_SYNC, None, V, kNoMemSize, kCarryOnly},
    {0x01, PF3, 7, Reg, 6, "rmpadjust ",   SET_AMD, None, V, kNoMemSize, kNoFlags, kOnly64},
    {0x01, PF3, 7, Reg, 7, "psmash ",      SET_AMD, None, V, kNoMemSize, kNoFlags, kOnly64},
    {0x01, PF2, 7, Reg, 6, "rmpupdate ",   SET_AMD, None, V, kNoMemSize, kNoFlags, kOnly64},
    {0x01, PF2, 7, Reg, 7, "pvalidate ",   SET_AMD},
    {0x01, PF3, 5, Mem, kAny, "rstorssp ", kCet, Load, Q, kQword, kCarryOnly},

    // 0F 18: the prefetches in memory form; every other member is a reserved nop.
    {0x18, AnyPfx, 0, Mem, kAny, kReject, 0, None, V, kNoMemSize, kNoFlags, kClassic},
    {0x18, AnyPfx, 1, Mem, kAny, kReject, 0, None, V, kNoMemSize, kNoFlags, kClassic},
    {0x18, AnyPfx, 2, Mem, kAny, kReject, 0, None, V, kNoMemSize, kNoFlags, kClassic},
    {0x18, AnyPfx, 3, Mem, kAny, kReject, 0, None, V, kNoMemSize, kNoFlags, kClassic},
    {0x18, AnyPfx, kAny, AnyMod, kAny, "nop ", SET_GENERAL + KIND_MISC, Nop},

    // 0F AE, memory forms.
    {0xAE, NoRep, 0, Mem, kAny, "fxsave ",    SET_X87 + KIND_STATE, Store, V, kUnsized, kNoFlags, 0, "fxsave64 ",   kSavedState},
    {0xAE, NoRep, 1, Mem, kAny, "fxrstor ",   SET_X87 + KIND_STATE, Load,  V, kUnsized, kNoFlags, 0, "fxrstor64 ",  kSavedState},
    {0xAE, NoRep, 2, Mem, kAny, kReject,      0, None, V, kNoMemSize, kNoFlags, kClassic},  // ldmxcsr
    {0xAE, NoRep, 3, Mem, kAny, kReject,      0, None, V, kNoMemSize, kNoFlags, kClassic},  // stmxcsr
    {0xAE, NoRep, 4, Mem, kAny, "xsave ",     SET_X87 + KIND_STATE, Store, V, kUnsized, kNoFlags, 0, "xsave64 ",    kSavedState},
    {0xAE, NoRep, 5, Mem, kAny, "xrstor ",    SET_X87 + KIND_STATE, Load,  V, kUnsized, kNoFlags, 0, "xrstor64 ",   kSavedState},
    {0xAE, NP,    6, Mem, kAny, "xsaveopt ",  SET_X87 + KIND_STATE, Store, V, kUnsized, kNoFlags, 0, "xsaveopt64 ", kSavedState},
    {0xAE, P66,   6, Mem, kAny, "clwb ",      SET_SSE2 + KIND_CACHE, Load, V, kByte},
    {0xAE, PF3,   6, Mem, kAny, "clrssbsy ",  kCet, Store, Q, kQword, kCarryOnly},
    {0xAE, NP,    7, Mem, kAny, kReject,      0, None, V, kNoMemSize, kNoFlags, kClassic},  // clflush
    {0xAE, P66,   7, Mem, kAny, "clflushopt ", SET_SSE2 + KIND_CACHE, Load, V, kByte},
    {0xAE, PF3,   4, AnyMod, kAny, "ptwrite ", SET_GENERAL + KIND_MISC, Load, Y},
    // 0F AE, register forms.
    {0xAE, PF3,   0, Reg, kAny, "rdfsbase ",  SET_GENERAL + KIND_SEGREG, Store, Y, kNoMemSize, kNoFlags, kOnly64},
    {0xAE, PF3,   1, Reg, kAny, "rdgsbase ",  SET_GENERAL + KIND_SEGREG, Store, Y, kNoMemSize, kNoFlags, kOnly64},
    {0xAE, PF3,   2, Reg, kAny, "wrfsbase ",  SET_GENERAL + KIND_SEGREG, Load,  Y, kNoMemSize, kNoFlags, kOnly64},
    {0xAE, PF3,   3, Reg, kAny, "wrgsbase ",  SET_GENERAL + KIND_SEGREG, Load,  Y, kNoMemSize, kNoFlags, kOnly64},
    {0xAE, PF3,   5, Reg, kAny, "incsspd ",   kCet, Load, Y, kNoMemSize, kNoFlags, 0, "incsspq "},
    {0xAE, NP,    5, Reg, kAny, kReject,      0, None, V, kNoMemSize, kNoFlags, kClassic},  // lfence
    {0xAE, NP,    6, Reg, kAny, kReject,      0, None, V, kNoMemSize, kNoFlags, kClassic},  // mfence
    {0xAE, NP,    7, Reg, kAny, kReject,      0, None, V, kNoMemSize, kNoFlags, kClassic},  // sfence
    {0xAE, P66,   6, Reg, kAny, "tpause ",    SET_GENERAL + KIND_SYNC, Load, D, kNoMemSize, kCarryOnly},
    {0xAE, PF3,   6, Reg, kAny, "umonitor ",  SET_GENERAL + KIND_SYNC, Load, A},
    {0xAE, PF2,   6, Reg, kAny, "umwait ",    SET_GENERAL + KIND_SYNC, Load, D, kNoMemSize, kCarryOnly},
    {0xAE, AnyPfx, kAny, AnyMod, kAny, kReject},

    // 0F C7.
    {0xC7, AnyPfx, 1, Mem, kAny, kReject,     0, None, V, kNoMemSize, kNoFlags, kClassic},  // cmpxchg8b/16b
    {0xC7, NoRep, 3, Mem, kAny, "xrstors ",   SET_X87 + KIND_STATE, Load,  V, kUnsized, kNoFlags, 0, "xrstors64 ", kSavedState},
    {0xC7, NoRep, 4, Mem, kAny, "xsavec ",    SET_X87 + KIND_STATE, Store, V, kUnsized, kNoFlags, 0, "xsavec64 ",  kSavedState},
    {0xC7, NoRep, 5, Mem, kAny, "xsaves ",    SET_X87 + KIND_STATE, Store, V, kUnsized, kNoFlags, 0, "xsaves64 ",  kSavedState},
    {0xC7, NP,    6, Mem, kAny, "vmptrld ",   SET_VMX, Load,  Q, kQword},
    {0xC7, P66,   6, Mem, kAny, "vmclear ",   SET_VMX, Load,  Q, kQword},
    {0xC7, PF3,   6, Mem, kAny, "vmxon ",     SET_VMX, Load,  Q, kQword},
    {0xC7, NoRep, 7, Mem, kAny, "vmptrst ",   SET_VMX, Store, Q, kQword},
    {0xC7, NoRep, 6, Reg, kAny, "rdrand ",    SET_GENERAL + KIND_MISC, Store, V, kNoMemSize, kCarryOnly},
    {0xC7, NoRep, 7, Reg, kAny, "rdseed ",    SET_GENERAL + KIND_MISC, Store, V, kNoMemSize, kCarryOnly},
    {0xC7, PF3,   7, Reg, kAny, "rdpid ",     SET_SYSTEM, Store, Q64},
    {0xC7, PF3,   6, Reg, kAny, "senduipi ",  SET_SYSTEM, Load, Q, kNoMemSize, kNoFlags, kOnly64},
    {0xC7, AnyPfx, kAny, AnyMod, kAny, kReject},
};
// clang-format on

// ---- What each group defines, by ModRM byte ---------------------------------------------------------------
// 0F 00: the members by reg, in register and memory form alike.
constexpr bool Group0F00Defines(uint8_t modrm) { return !k0F00Members[(modrm >> 3) & 7].mnemonic.Empty(); }
// 0F 01: the members by reg in memory form, and smsw and lmsw (reg 4, 6) with a register too; the other
// register forms by the whole byte.
constexpr bool MemberTakesRegister0F01(int reg) { return reg == 4 || reg == 6; }
constexpr bool Group0F01Defines(uint8_t modrm, bool long64) {
  const int reg = (modrm >> 3) & 7;
  if ((modrm >> 6) != 3 || MemberTakesRegister0F01(reg)) return !k0F01Members[reg].mnemonic.Empty();
  for (const ModRmForm& f : k0F01RegisterForms) {
    if (f.opcode == modrm) return !(f.flags & kOnly64) || long64;
  }
  return false;
}
// 0F AE: the members by reg in memory form, the fences (reg 5-7) in register form.
constexpr int kFirstFence = 5;
constexpr bool Group0FAEDefines(uint8_t modrm) {
  const int reg = (modrm >> 3) & 7;
  if ((modrm >> 6) == 3) return reg >= kFirstFence;
  return !k0FAEMembers[reg].mnemonic.Empty();
}

// 0F C7 (default decoder): cmpxchg8b/16b (reg 1) and the VMCS pointers (reg 6, 7).
constexpr bool Group0FC7Defines(uint8_t modrm) {
  const int reg = (modrm >> 3) & 7;
  return reg == 1 || reg == 6 || reg == 7;
}

}  // namespace x86dec::groups_0f
