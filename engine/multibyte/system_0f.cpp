// System two-byte instructions.
#include "multibyte/system_0f.h"

namespace x86dec {

namespace {

constexpr int kNoFlags = -1;

// Implicit register operands: described by kind and size, without text.
constexpr uint32_t kGeneral = ARG_REGISTER + REGCLASS_GENERAL;
constexpr uint32_t kRcxR11 = kGeneral + REG_BIT1 + REG_BIT11;
constexpr uint32_t kEdxEax = kGeneral + REG_BIT0 + REG_BIT2;
constexpr uint32_t kEdxEaxEcx = kGeneral + REG_BIT0 + REG_BIT1 + REG_BIT2;

struct Implicit {
  uint32_t kind;  // 0: the operand stays absent
  uint32_t size;
};

constexpr Implicit kNone = {0, 0};

// Members without a ModRM byte: two opcode bytes, operands implied.
struct ImplicitMember {
  uint8_t opcode;
  Mnemonic mnemonic;
  uint32_t category;
  Implicit first;
  Implicit second;
  int flagRow;
  bool only64;  // rejected outside 64-bit mode
};

constexpr ImplicitMember kImplicitMembers[] = {
    {0x05, "syscall ", SET_SYSTEM + KIND_CONTROL, {kRcxR11, 64}, kNone, kNoFlags, true},
    {0x06, "clts ", SET_SYSTEM, {ARG_REGISTER + REGCLASS_CR + REG_BIT0, 1}, kNone, 17, false},
    {0x07, "sysret ", SET_SYSTEM, kNone, {kRcxR11, 64}, kNoFlags, true},
    {0x08, "invd ", SET_SYSTEM, kNone, kNone, kNoFlags, false},
    {0x09, "wbinvd ", SET_SYSTEM, kNone, kNone, kNoFlags, false},
    {0x0B, "ud2 ", SET_GENERAL + KIND_MISC, kNone, kNone, kNoFlags, false},
    {0x0E, "femms ", SET_AMD, kNone, kNone, kNoFlags, false},
    {0x30, "wrmsr ", SET_SYSTEM, kNone, {kEdxEaxEcx, 32}, kNoFlags, false},
    {0x31, "rdtsc ", SET_SYSTEM, {kEdxEax, 32}, kNone, kNoFlags, false},
    {0x32, "rdmsr ", SET_SYSTEM, {kEdxEax, 32}, {kGeneral + REG_BIT1, 32}, kNoFlags, false},
    {0x33, "rdpmc ", SET_SYSTEM, {kEdxEax, 32}, {kGeneral + REG_BIT1, 32}, kNoFlags, false},
    {0x34, "sysenter ", SET_SYSTEM, kNone, kNone, kNoFlags, false},
    {0x35, "sysexit ", SET_SYSTEM, kNone, kNone, kNoFlags, false},
    {0xA2,
     "cpuid ",
     SET_GENERAL + KIND_MISC,
     {kGeneral + REG_BIT0 + REG_BIT1 + REG_BIT2 + REG_BIT3, 32},
     kNone,
     kNoFlags,
     false},
    {0xAA, "rsm ", SET_SYSTEM, kNone, kNone, 89, false},
    {0xB9, "ud2 ", SET_GENERAL + KIND_MISC, kNone, kNone, kNoFlags, false},
};

constexpr auto kImplicitMemberIndex = [] {
  std::array<uint8_t, 256> index{};
  for (size_t i = 0; i < std::size(kImplicitMembers); ++i) {
    index[kImplicitMembers[i].opcode] = static_cast<uint8_t>(i);
  }
  return index;
}();

constexpr bool SlotsMatchMembers() {
  if (std::size(kImplicitMemberOpcodes) != std::size(kImplicitMembers)) return false;
  for (size_t i = 0; i < std::size(kImplicitMembers); ++i) {
    if (kImplicitMemberOpcodes[i] != kImplicitMembers[i].opcode) return false;
  }
  return true;
}
static_assert(SlotsMatchMembers(), "kImplicitMemberOpcodes and kImplicitMembers disagree");

inline void SetImplicit(OperandInfo* op, const Implicit& implicit) {
  if (implicit.kind != 0) SetOperand(op, "", implicit.kind, implicit.size);
}

}  // namespace

// 0F 20 mov r, cr; 0F 21 mov r, dr; 0F 22 mov cr, r; 0F 23 mov dr, r. The general register comes from the
// r/m field at the current operand size; a memory form is rejected after it was decoded (the Cursor passes
// it, so that a RIP-relative operand counts from its end).
void ControlMoveShape(DecodeRecord* r) {
  DecoderState& s = r->State;
  const uint8_t opcode = OpcodeByte(r);
  const bool toSpecial = (opcode & 2) != 0;
  const bool debug = (opcode & 1) != 0;
  OperandInfo* general = toSpecial ? &r->Operand2 : &r->Operand1;
  OperandInfo* special = toSpecial ? &r->Operand1 : &r->Operand2;
  SetCategory(r, SET_SYSTEM);
  DecodeModRmOperand(general, r);
  if (s.ModField != 3) {
    AdvancePastModRm(r);
    RejectOpcode(r);
    return;
  }
  SetMnemonic(r, "mov ");
  DecodeRegOperand(special, r, debug ? RegClass::kDebug : RegClass::kControl);
  SetFlagEffects(r, 67);
  Advance(r, 2 + s.ModRmExtra);
}

// vmread Ev, Gv (78) and vmwrite Gv, Ev (79); 64-bit operands in 64-bit mode.
void VmFieldShape(DecodeRecord* r) {
  DecoderState& s = r->State;
  const bool read = OpcodeByte(r) == 0x78;
  SetCategory(r, SET_VMX);
  SetMnemonic(r, read ? Mnemonic("vmread ") : Mnemonic("vmwrite "));
  const bool long64 = s.ArchMode == 64;
  if (long64) s.OperandSize = 64;
  if (read) {
    PatternEvGv(r);
  } else {
    PatternGvEv(r);
  }
  if (long64) s.OperandSize = 32;
}

void ImplicitMemberShape(DecodeRecord* r) {
  const ImplicitMember& m = kImplicitMembers[kImplicitMemberIndex[OpcodeByte(r)]];
  if (m.only64 && r->State.ArchMode != 64) {
    RejectOpcode(r);
    return;
  }
  SetCategory(r, m.category);
  SetMnemonic(r, m.mnemonic);
  SetImplicit(&r->Operand1, m.first);
  SetImplicit(&r->Operand2, m.second);
  Advance(r, 1);
  if (m.flagRow != kNoFlags) SetFlagEffects(r, m.flagRow);
}

}  // namespace x86dec
