// The two-byte groups. The reg field of the ModRM byte picks the member; 0F 01, 0F 18 and 0F AE also look
// at the mod field, 0F 01 at the whole byte of its register forms, 0F C7 at REX.W and the prefixes.
#include "multibyte/groups_0f.h"

namespace x86dec {

namespace {

// Fixed operands of the groups: described by kind and size, never by text.
struct Fixed {
  uint32_t kind;  // 0: no fixed operand
  uint32_t size;
};

constexpr Fixed kNoFixed = {0, 0};
constexpr Fixed kGdtr = {ARG_REGISTER + REGCLASS_DESCRIPTOR + REG_BIT0, 48};
constexpr Fixed kLdtr = {ARG_REGISTER + REGCLASS_DESCRIPTOR + REG_BIT1, 16};
constexpr Fixed kLdtrStored = {ARG_REGISTER + REGCLASS_DESCRIPTOR + REG_BIT1, 32};  // sldt
constexpr Fixed kIdtr = {ARG_REGISTER + REGCLASS_DESCRIPTOR + REG_BIT2, 48};
constexpr Fixed kTr = {ARG_REGISTER + REGCLASS_DESCRIPTOR + REG_BIT3, 16};
constexpr Fixed kMsw = {ARG_REGISTER + REGCLASS_CR + REG_BIT0, 16};
constexpr Fixed kFlagsRegister = {ARG_REGISTER + REGCLASS_SPECIAL + REG_BIT0, 16};
constexpr Fixed kMxcsr = {ARG_REGISTER + REGCLASS_SPECIAL + REG_BIT1, 32};
constexpr Fixed kSavedState = {ARG_REGISTER + REGCLASS_X87 + REGCLASS_MMX + REGCLASS_SSE, 512};
constexpr uint32_t kEdxEax = ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0 + REG_BIT2;

// A member with one r/m operand (Operand1 for a store, Operand2 for a load, with its memory size) and at
// most one fixed operand in the other position.
struct RmMember {
  Mnemonic mnemonic;  // empty: undefined member
  uint32_t category;
  SizedOperand rm;
  Fixed fixed;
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
struct RegisterForm {
  uint8_t modrm;
  Mnemonic mnemonic;
  uint32_t category;
  bool only64;  // rejected outside 64-bit mode
};

constexpr RegisterForm k0F01RegisterForms[] = {
    {0xC1, "vmcall ", SET_VMX, false},
    {0xC2, "vmlaunch ", SET_VMX, false},
    {0xC3, "vmresume ", SET_VMX, false},
    {0xC4, "vmxoff ", SET_VMX, false},
    {0xC8, "monitor ", SET_SSE3 + KIND_SYNC, false},
    {0xC9, "mwait ", SET_SSE3 + KIND_SYNC, false},
    {0xD0, "xgetbv ", SET_VMX, false},
    {0xD1, "xsetbv ", SET_VMX, false},
    {0xD8, "vmrun ", SET_VMX, false},
    {0xD9, "vmmcall ", SET_VMX, false},
    {0xDA, "vmload ", SET_VMX, false},
    {0xDB, "vmsave ", SET_VMX, false},
    {0xDC, "stgi ", SET_VMX, false},
    {0xDD, "clgi ", SET_VMX, false},
    {0xDE, "skinit ", SET_VMX, false},
    {0xDF, "invlpga ", SET_VMX, false},
    {0xF8, "swapgs ", SET_SYSTEM, true},
    // rdtscp exists in every mode, 64-bit mode included.
    {0xF9, "rdtscp ", SET_SYSTEM, false},
};

// Row + 1 of k0F01RegisterForms by ModRM byte - C0 (0: undefined); built at compile time.
constexpr auto k0F01RegisterIndex = [] {
  std::array<uint8_t, 64> index{};
  for (size_t i = 0; i < std::size(k0F01RegisterForms); ++i) {
    index[k0F01RegisterForms[i].modrm - 0xC0] = static_cast<uint8_t>(i + 1);
  }
  return index;
}();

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

// Checks that the ModRM byte lies within the limit, reads it and records its reg field (without REX.R).
inline bool TakeModRm(DecodeRecord* r, uint8_t* modrm) {
  if (!ReadModRmByte(r, modrm)) return false;
  r->State.RegField = (*modrm >> 3) & 7;
  return true;
}

// The r/m operand of a member, with its size decoration.
void DecodeRm(DecodeRecord* r, const RmMember& m) {
  SetMemSize(r, m.rm);
  DecodeModRmOperand(RmOperand(r, m.rm), r);
}

// Category, mnemonic and the fixed operand, in the position the r/m operand leaves free.
void Describe(DecodeRecord* r, const RmMember& m) {
  SetCategory(r, m.category);
  SetMnemonic(r, m.mnemonic);
  if (m.fixed.kind != 0)
    SetOperand(m.rm.operand == 1 ? &r->Operand2 : &r->Operand1, "", m.fixed.kind, m.fixed.size);
}

}  // namespace

// Register and memory forms alike; the operand is a word, but sldt and str name a 64-bit register when
// REX.W asked for one. OperandSize is the same afterwards as before.
void Group0F00(DecodeRecord* r) {
  DecoderState& s = r->State;
  uint8_t modrm;
  if (!TakeModRm(r, &modrm)) return;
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
  DecoderState& s = r->State;
  uint8_t modrm;
  if (!TakeModRm(r, &modrm)) return;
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
  const uint8_t row = k0F01RegisterIndex[modrm - 0xC0];
  if (row == 0 || (k0F01RegisterForms[row - 1].only64 && s.ArchMode != 64)) {
    RejectOpcode(r);
    return;
  }
  const RegisterForm& form = k0F01RegisterForms[row - 1];
  SetCategory(r, form.category);
  SetMnemonic(r, form.mnemonic);
  Advance(r, 2);
}

// Memory forms only; the Cursor passes the ModRM operand also when the member is rejected.
void Group0F18(DecodeRecord* r) {
  DecoderState& s = r->State;
  uint8_t modrm;
  if (!TakeModRm(r, &modrm)) return;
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
  DecoderState& s = r->State;
  uint8_t modrm;
  if (!TakeModRm(r, &modrm)) return;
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
    s.OperandSize = 8;
    DecodeRm(r, m);
    s.OperandSize = 32;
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
  if (!TakeModRm(r, &modrm)) return;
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
  SetFlagEffects(r, 11);
}

// The r/m operand (Operand2, qword) is decoded before the member is chosen; register forms are decoded.
// The Cursor passes the operand in every case.
// cmpxchg8b and cmpxchg16b are atomic with a lock prefix: their memory operand, which they write, is
// Operand2, and the rdx:rax pair they compare with is Operand1.
void Group0FC7(DecodeRecord* r) {
  DecoderState& s = r->State;
  uint8_t modrm;
  if (!TakeModRm(r, &modrm)) return;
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
      SetFlagEffects(r, 23);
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
