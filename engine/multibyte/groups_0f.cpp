// The two-byte groups. The reg field of the ModRM byte picks the member; 0F 01, 0F 18 and 0F AE also look
// at the mod field, 0F 01 at the whole byte of its register forms, 0F C7 at REX.W and the prefixes.
#include "multibyte/groups_0f.h"

#include "multibyte/modern.h"

namespace x86dec {

namespace {

// The fixed operands of the groups.
constexpr ImpliedOperand kNoFixed = {0, 0};
constexpr ImpliedOperand kGdtr = {ARG_REGISTER + REGCLASS_DESCRIPTOR + REG_BIT0, 48};
constexpr ImpliedOperand kLdtr = {ARG_REGISTER + REGCLASS_DESCRIPTOR + REG_BIT1, 16};
constexpr ImpliedOperand kLdtrStored = {ARG_REGISTER + REGCLASS_DESCRIPTOR + REG_BIT1, 32};  // sldt
constexpr ImpliedOperand kIdtr = {ARG_REGISTER + REGCLASS_DESCRIPTOR + REG_BIT2, 48};
constexpr ImpliedOperand kTr = {ARG_REGISTER + REGCLASS_DESCRIPTOR + REG_BIT3, 16};
constexpr ImpliedOperand kMsw = {ARG_REGISTER + REGCLASS_CR + REG_BIT0, 16};
constexpr ImpliedOperand kFlagsRegister = {ARG_REGISTER + REGCLASS_SPECIAL + REG_BIT0, 16};
constexpr ImpliedOperand kMxcsr = {ARG_REGISTER + REGCLASS_SPECIAL + REG_BIT1, 32};
constexpr ImpliedOperand kSavedState = {ARG_REGISTER + REGCLASS_X87 + REGCLASS_MMX + REGCLASS_SSE, 512};
constexpr uint32_t kEdxEax = ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0 + REG_BIT2;

// A member with one r/m operand (Operand1 for a store, Operand2 for a load, with its memory size) and at
// most one fixed operand in the other position.
struct RmMember {
  Mnemonic mnemonic;  // empty: undefined member
  uint32_t category;
  SizedOperand rm;
  ImpliedOperand fixed;
};

constexpr RmMember kUndefined = {{}, 0, {}, kNoFixed};

// 0F 00 by reg.
constexpr RmMember k0F00Members[8] = {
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
constexpr RmMember k0F01Members[8] = {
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

constexpr ModRmForm k0F01RegisterForms[] = {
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
constexpr RmMember k0FAEMembers[8] = {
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
constexpr Mnemonic kFences[3] = {"lfence ", "mfence ", "sfence "};

constexpr Mnemonic kPrefetches[4] = {"prefetchNTA ", "prefetchT0 ", "prefetchT1 ", "prefetchT2 "};

// 0F BA /4../7.
constexpr Mnemonic kBitTests[4] = {"bt ", "bts ", "btr ", "btc "};

// ---- DECODE_MODERN ----------------------------------------------------------------------------------
// The forms the modern decoder adds to the groups, tried in order before the default handler: the newer
// register forms of 0F 01 and 0F AE, the newer members of 0F AE and 0F C7, the reserved nops of 0F 18. A
// form with kClassic leaves the instruction to the default handler; in 0F AE and 0F C7 whatever no form
// names is undefined.
using modern::AnyMod;
using modern::AnyPfx;
using modern::kAny;
using modern::kClassic;
using modern::kReject;
using modern::Mem;
using modern::NoRep;
using modern::NP;
using modern::P66;
using modern::PF2;
using modern::PF3;
using modern::Reg;
using enum modern::Shape;
using enum modern::Width;

constexpr uint32_t kCet = SET_SYSTEM;
constexpr uint32_t kTsx = SET_GENERAL + KIND_SYNC;
constexpr FlagEffects kCarryOnly = Flags("RRRRRM-----");  // CF reports, the others cleared
constexpr FlagEffects kZeroOnly = Flags("RRMRRR-----");   // ZF reports, the others cleared

// clang-format off
constexpr modern::Form kModernGroupForms[] = {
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

// The r/m operand of a member, with its size decoration.
void DecodeRm(DecodeRecord* r, const RmMember& m) {
  SetMemSize(r, m.rm);
  DecodeModRmOperand(RmOperand(r, m.rm), r);
}

// Category, mnemonic and the fixed operand, in the position the r/m operand leaves free.
void Describe(DecodeRecord* r, const RmMember& m) {
  SetCategory(r, m.category);
  SetMnemonic(r, m.mnemonic);
  SetImpliedOperand(m.rm.operand == 1 ? &r->Operand2 : &r->Operand1, m.fixed);
}

}  // namespace

// Register and memory forms alike; the operand is a word, but sldt and str name a 64-bit register when
// REX.W asked for one. OperandSize is the same afterwards as before.
void Group0F00(DecodeRecord* r) {
  DecoderState& s = r->State;
  uint8_t modrm;
  if (!ReadGroupModRm(r, &modrm)) return;
  SetCategory(r, SET_SYSTEM);
  const int saved = s.OperandSize;
  s.OperandSize = 16;
  s.ModField = modrm >> 6;
  const int reg = (modrm >> 3) & 7;
  const RmMember& m = k0F00Members[reg];
  if (m.mnemonic.Empty()) {
    RejectOpcode(r);
    s.OperandSize = saved;
    return;
  }
  if (reg <= 1 && s.ModField == 3 && saved == 64) {
    s.OperandSize = 64;
    ClearMemSize(r);
    DecodeModRmOperand(&r->Operand1, r);
  } else {
    DecodeRm(r, m);
  }
  Describe(r, m);
  s.OperandSize = saved;
  AdvancePastModRm(r);
}

void Group0F01(DecodeRecord* r) {
  if (IsModern(r) && modern::DecodeModern<kModernGroupForms>(r, true)) return;
  DecoderState& s = r->State;
  uint8_t modrm;
  if (!ReadGroupModRm(r, &modrm)) return;
  SetCategory(r, SET_SYSTEM);
  s.ModField = modrm >> 6;
  s.RmField = modrm & 7;
  const int reg = (modrm >> 3) & 7;
  if (s.ModField != 3 || reg == 4 || reg == 6) {
    const RmMember& m = k0F01Members[reg];
    if (m.mnemonic.Empty()) {
      RejectOpcode(r);
      return;
    }
    DecodeRm(r, m);
    Describe(r, m);
    AdvancePastModRm(r);
    return;
  }
  const ModRmForm* form = FindRow<k0F01RegisterForms>(modrm);
  if (form == nullptr || ((form->flags & kOnly64) && s.ArchMode != 64)) {
    RejectOpcode(r);
    return;
  }
  SetCategory(r, form->category);
  SetMnemonic(r, form->mnemonic);
  Advance(r, 2);
}

// Memory forms only; the Cursor passes the ModRM operand also when the member is rejected.
void Group0F18(DecodeRecord* r) {
  if (IsModern(r) && modern::DecodeModern<kModernGroupForms>(r, true)) return;
  DecoderState& s = r->State;
  uint8_t modrm;
  if (!ReadGroupModRm(r, &modrm)) return;
  const int reg = (modrm >> 3) & 7;
  if (reg >= 4) {
    RejectOpcode(r);
  } else {
    DecodeModRmOperand(&r->Operand2, r);
    if (s.ModField == 3) {
      RejectOpcode(r);
    } else {
      SetMemSize(r, &r->Operand2, kByte);
      SetCategory(r, SET_SSE + KIND_CACHE);
      SetMnemonic(r, kPrefetches[reg]);
    }
  }
  AdvancePastModRm(r);
}

// reg 0..4 decode their operand before looking at the mod field; reg 5..7 are the fences in register
// form. Prefixes, mode and REX.W choose nothing. The Cursor passes the ModRM operand in every case.
void Group0FAE(DecodeRecord* r) {
  if (IsModern(r) && modern::DecodeModern<kModernGroupForms>(r, true)) return;
  uint8_t modrm;
  if (!ReadGroupModRm(r, &modrm)) return;
  const int reg = (modrm >> 3) & 7;
  const bool registerForm = (modrm >> 6) == 3;
  if (reg >= 5 && registerForm) {
    SetCategory(r, SET_SSE2 + KIND_CACHE);
    SetMnemonic(r, kFences[reg - 5]);
    Advance(r, 2);
    return;
  }
  const RmMember& m = k0FAEMembers[reg];
  if (m.mnemonic.Empty()) {
    RejectOpcode(r);
    AdvancePastModRm(r);
    return;
  }
  if (m.rm.size == kByte) {
    DecodeByteRmOperand(RmOperand(r, m.rm), r);
  } else {
    DecodeRm(r, m);
  }
  if (registerForm) {
    RejectOpcode(r);
  } else {
    Describe(r, m);
  }
  AdvancePastModRm(r);
}

// bt, bts, btr, btc Ev, Ib. bt only reads its operand, so only the three that write accept a lock.
void Group0FBA(DecodeRecord* r) {
  uint8_t modrm;
  if (!ReadGroupModRm(r, &modrm)) return;
  const int reg = (modrm >> 3) & 7;
  PatternEvIb(r);
  if (reg < 4) {
    RejectOpcode(r);
    return;
  }
  if (reg >= 5) AcceptLock(r);
  SetCategory(r, SET_GENERAL + KIND_BITBYTE);
  SetMnemonic(r, kBitTests[reg - 4]);
  r->Operand1.Access = ACCESS_READ;
  SetFlagEffects(r, Flags("UUUUUM-----"));
}

// The r/m operand (Operand2, qword) is decoded before the member is chosen; register forms are decoded.
// The Cursor passes the operand in every case.
// cmpxchg8b and cmpxchg16b are atomic with a lock prefix: their memory operand, which they write, is
// Operand2, and the rdx:rax pair they compare with is Operand1.
void Group0FC7(DecodeRecord* r) {
  if (IsModern(r) && modern::DecodeModern<kModernGroupForms>(r, true)) return;
  DecoderState& s = r->State;
  uint8_t modrm;
  if (!ReadGroupModRm(r, &modrm)) return;
  const int reg = (modrm >> 3) & 7;
  SetMemSize(r, &r->Operand2, kQword);
  DecodeModRmOperand(&r->Operand2, r);
  switch (reg) {
    case 1: {
      const bool wide = s.Rex.W != 0;
      AcceptLock(r);
      SetCategory(r, SET_GENERAL + KIND_TRANSFER);
      SetMnemonic(r, wide ? Mnemonic("cmpxchg16b ") : Mnemonic("cmpxchg8b "));
      // A register operand keeps its plain name; only memory gets the dqword decoration.
      if (wide && s.ModField != 3) SetMemSize(r, &r->Operand2, kDqword);
      SetOperand(&r->Operand1, "", kEdxEax, wide ? 128 : 64);
      r->Operand1.Access = ACCESS_READ;
      r->Operand2.Access = ACCESS_WRITE;
      SetFlagEffects(r, Flags("--M--------"));
      break;
    }
    case 6:
      SetCategory(r, SET_VMX);
      SetMnemonic(r, s.OperandSize == 16 ? Mnemonic("vmclear ")
                     : s.RepActive       ? Mnemonic("vmxon ")
                                         : Mnemonic("vmptrld "));
      break;
    case 7:
      SetCategory(r, SET_VMX);
      SetMnemonic(r, "vmptrst ");
      break;
    default:
      RejectOpcode(r);
      break;
  }
  AdvancePastModRm(r);
}

}  // namespace x86dec
