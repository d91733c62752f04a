// The ALU family: add, or, adc, sbb, and, sub, xor and cmp in their six one-byte forms and with an
// immediate (the group 80-83); test and xchg with ModRM.
#pragma once

#include "core/decoding.h"

namespace x86dec {

void AluShape(DecodeRecord* r);             // the rows of kAluRows
void ImmediateGroupShape(DecodeRecord* r);  // 80-83: the operation with an immediate, by the ModRM reg field
void TestShape(DecodeRecord* r);            // 84, 85, A8, A9
void XchgShape(DecodeRecord* r);            // 86, 87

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

// The six forms of every operation, in the order of the low three bits of its opcodes.
enum class AluForm : uint8_t { EbGb, EvGv, GbEb, GvEv, ALIb, AXIz };

struct AluRow {
  uint8_t opcode;
  AluOperation operation;
  AluForm form;
};

// clang-format off
inline constexpr AluRow kAluRows[] = {
    {0x00, kAdd, AluForm::EbGb}, {0x01, kAdd, AluForm::EvGv}, {0x02, kAdd, AluForm::GbEb},
    {0x03, kAdd, AluForm::GvEv}, {0x04, kAdd, AluForm::ALIb}, {0x05, kAdd, AluForm::AXIz},
    {0x08, kOr,  AluForm::EbGb}, {0x09, kOr,  AluForm::EvGv}, {0x0A, kOr,  AluForm::GbEb},
    {0x0B, kOr,  AluForm::GvEv}, {0x0C, kOr,  AluForm::ALIb}, {0x0D, kOr,  AluForm::AXIz},
    {0x10, kAdc, AluForm::EbGb}, {0x11, kAdc, AluForm::EvGv}, {0x12, kAdc, AluForm::GbEb},
    {0x13, kAdc, AluForm::GvEv}, {0x14, kAdc, AluForm::ALIb}, {0x15, kAdc, AluForm::AXIz},
    {0x18, kSbb, AluForm::EbGb}, {0x19, kSbb, AluForm::EvGv}, {0x1A, kSbb, AluForm::GbEb},
    {0x1B, kSbb, AluForm::GvEv}, {0x1C, kSbb, AluForm::ALIb}, {0x1D, kSbb, AluForm::AXIz},
    {0x20, kAnd, AluForm::EbGb}, {0x21, kAnd, AluForm::EvGv}, {0x22, kAnd, AluForm::GbEb},
    {0x23, kAnd, AluForm::GvEv}, {0x24, kAnd, AluForm::ALIb}, {0x25, kAnd, AluForm::AXIz},
    {0x28, kSub, AluForm::EbGb}, {0x29, kSub, AluForm::EvGv}, {0x2A, kSub, AluForm::GbEb},
    {0x2B, kSub, AluForm::GvEv}, {0x2C, kSub, AluForm::ALIb}, {0x2D, kSub, AluForm::AXIz},
    {0x30, kXor, AluForm::EbGb}, {0x31, kXor, AluForm::EvGv}, {0x32, kXor, AluForm::GbEb},
    {0x33, kXor, AluForm::GvEv}, {0x34, kXor, AluForm::ALIb}, {0x35, kXor, AluForm::AXIz},
    {0x38, kCmp, AluForm::EbGb}, {0x39, kCmp, AluForm::EvGv}, {0x3A, kCmp, AluForm::GbEb},
    {0x3B, kCmp, AluForm::GvEv}, {0x3C, kCmp, AluForm::ALIb}, {0x3D, kCmp, AluForm::AXIz},
};
// clang-format on

// The slots without a row: the immediate group, test and xchg.
inline constexpr Slot kAluOtherSlots[] = {
    {0x80, ImmediateGroupShape}, {0x81, ImmediateGroupShape}, {0x82, ImmediateGroupShape},
    {0x83, ImmediateGroupShape}, {0x84, TestShape},           {0x85, TestShape},
    {0xA8, TestShape},           {0xA9, TestShape},           {0x86, XchgShape},
    {0x87, XchgShape},
};

inline constexpr auto kAluSlots = JoinSlots(SlotsOf<kAluRows, AluShape>(), kAluOtherSlots);

}  // namespace x86dec
