// The two-byte groups. The reg field of the ModRM byte picks the member; 0F 01, 0F 18 and 0F AE also look
// at the mod field, 0F 01 at the whole byte of its register forms, 0F C7 at REX.W and the prefixes.
#include "multibyte/groups_0f.h"

#include "multibyte/groups_0f_forms.h"

namespace x86dec {

namespace {

using namespace groups_0f;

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
  if (s.ModField != 3 || MemberTakesRegister0F01(reg)) {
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
  if (reg >= kFirstFence && registerForm) {
    SetCategory(r, SET_SSE2 + KIND_CACHE);
    SetMnemonic(r, kFences[reg - kFirstFence]);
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
