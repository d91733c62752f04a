// The system two-byte instructions: moves to and from control and debug registers, the VMCS field
// accesses, and the instructions without explicit operands (syscall, sysenter, rdtsc, cpuid, ud2 ...).
#pragma once

#include "core/decoding.h"
#include "multibyte/modern.h"

namespace x86dec {

void ControlMoveShape(DecodeRecord* r);     // 0F 20-23: mov with cr / dr
void VmFieldShape(DecodeRecord* r);         // 0F 78 vmread, 0F 79 vmwrite
void ImplicitMemberShape(DecodeRecord* r);  // the rows of kImplicitMembers

// Members without a ModRM byte: two opcode bytes, operands implied.
struct ImplicitMember {
  uint8_t opcode;
  Mnemonic mnemonic;
  uint32_t category;
  ImpliedOperand first;
  ImpliedOperand second;
  FlagEffects effects = kNoFlags;
  uint8_t flags = 0;      // kOnly64, kModernOnly, kModernForms, kAmdEveryMode, kAmdNot64
  Mnemonic repForm = {};  // DECODE_MODERN with F3 (kModernForms)
};

// The member exists only under DECODE_MODERN. (kModernForms: with F3 the repForm mnemonic, without one a row
// of kModernSystemForms.)
inline constexpr uint8_t kModernOnly = kFamilyFlags;
// Where AMD's processors decode the member otherwise (DECODE_AMD): a kOnly64 member defined in every mode
// (syscall, sysret), and a member undefined in 64-bit code (sysenter, sysexit).
inline constexpr uint8_t kAmdEveryMode = kFamilyFlags << 1;
inline constexpr uint8_t kAmdNot64 = kFamilyFlags << 2;

inline constexpr uint32_t kImpliedGeneral = ARG_REGISTER + REGCLASS_GENERAL;
inline constexpr ImpliedOperand kRcxR11 = {kImpliedGeneral + REG_BIT1 + REG_BIT11, 64};
inline constexpr ImpliedOperand kEdxEax = {kImpliedGeneral + REG_BIT0 + REG_BIT2, 32};
inline constexpr ImpliedOperand kEdxEaxEcx = {kImpliedGeneral + REG_BIT0 + REG_BIT1 + REG_BIT2, 32};
inline constexpr ImpliedOperand kEcx = {kImpliedGeneral + REG_BIT1, 32};
inline constexpr ImpliedOperand kEaxEcxEdxEbx = {kImpliedGeneral + REG_BIT0 + REG_BIT1 + REG_BIT2 + REG_BIT3,
                                                 32};
inline constexpr ImpliedOperand kTaskSwitched = {ARG_REGISTER + REGCLASS_CR + REG_BIT0, 1};  // cr0.TS

// clang-format off
inline constexpr ImplicitMember kImplicitMembers[] = {
    {0x05, "syscall ",  SET_SYSTEM + KIND_CONTROL, kRcxR11,       {},      kNoFlags, kOnly64 | kAmdEveryMode},
    {0x06, "clts ",     SET_SYSTEM,                kTaskSwitched, {}},
    {0x07, "sysret ",   SET_SYSTEM,                {},            kRcxR11, kNoFlags, kOnly64 | kAmdEveryMode},
    {0x08, "invd ",     SET_SYSTEM,                {},            {}},
    {0x09, "wbinvd ",   SET_SYSTEM,                {},            {},      kNoFlags, kModernForms, "wbnoinvd "},
    {0x0B, "ud2 ",      SET_GENERAL + KIND_MISC,   {},            {}},
    {0x0E, "femms ",    SET_AMD,                   {},            {}},
    {0x30, "wrmsr ",    SET_SYSTEM,                {},            kEdxEaxEcx},
    {0x31, "rdtsc ",    SET_SYSTEM,                kEdxEax,       {}},
    {0x32, "rdmsr ",    SET_SYSTEM,                kEdxEax,       kEcx},
    {0x33, "rdpmc ",    SET_SYSTEM,                kEdxEax,       kEcx},
    {0x34, "sysenter ", SET_SYSTEM,                {},            {},      kNoFlags, kAmdNot64},
    {0x35, "sysexit ",  SET_SYSTEM,                {},            {},      kNoFlags, kAmdNot64},
    {0xA2, "cpuid ",    SET_GENERAL + KIND_MISC,   kEaxEcxEdxEbx, {}},
    {0x37, "getsec ",   SET_SYSTEM,                kEaxEcxEdxEbx, {},      kNoFlags, kModernOnly},
    {0xAA, "rsm ",      SET_SYSTEM,                {},            {},      Flags("MMMMMMMMMMM")},
    // DECODE_MODERN: ud1 with a ModRM byte (kModernSystemForms).
    {0xB9, "ud2 ",      SET_GENERAL + KIND_MISC,   {},            {},      kNoFlags, kModernForms},
};
// clang-format on

// DECODE_MODERN: ud1 (0F B9) and ud0 (0F FF) take a ModRM byte (modern.h).
namespace modern_rows {
using namespace modern;
inline constexpr Form kModernSystemForms[] = {
    {0xB9, AnyPfx, kAny, AnyMod, kAny, "ud1 ", SET_GENERAL + KIND_MISC, GE, V, kNoMemSize, kNoFlags,
     kReadsFirst},
    {0xFF, AnyPfx, kAny, AnyMod, kAny, "ud0 ", SET_GENERAL + KIND_MISC, GE, V, kNoMemSize, kNoFlags,
     kReadsFirst},
};
}  // namespace modern_rows
using modern_rows::kModernSystemForms;

// The slots without a row.
inline constexpr Slot kSystem0FOtherSlots[] = {
    {0xFF, modern::ModernOnlyShape<kModernSystemForms>},
    {0x20, ControlMoveShape},
    {0x21, ControlMoveShape},
    {0x22, ControlMoveShape},
    {0x23, ControlMoveShape},
    {0x78, VmFieldShape},
    {0x79, VmFieldShape},
};

inline constexpr auto kSystem0FSlots =
    JoinSlots(SlotsOf<kImplicitMembers, ImplicitMemberShape>(), kSystem0FOtherSlots);

}  // namespace x86dec
