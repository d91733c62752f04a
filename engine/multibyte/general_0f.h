// The general-purpose two-byte instructions: near conditional jumps, setcc, cmovcc, bswap, the double
// shifts, the multi-byte and hint nops, push/pop fs/gs, and the ModRM members that differ only in
// mnemonic, pattern, flag effects and lock (bit tests and scans, cmpxchg, xadd, movzx/movsx, popcnt, lar...).
#pragma once

#include "amd/amd.h"
#include "core/decoding.h"
#include "multibyte/modern.h"

namespace x86dec {

void NearJccShape(DecodeRecord* r);       // 0F 80-8F: rel16 / rel32 target
void SetccShape(DecodeRecord* r);         // 0F 90-9F: byte destination
void CmovShape(DecodeRecord* r);          // 0F 40-4F: Gv, Ev
void BswapShape(DecodeRecord* r);         // 0F C8-CF: register in the opcode
void DoubleShiftShape(DecodeRecord* r);   // 0F A4, A5, AC, AD: shld / shrd by imm8 or cl
void NopShape(DecodeRecord* r);           // 0F 0D, 0F 19-1F: multi-byte and hint nops
void SegmentStackShape(DecodeRecord* r);  // 0F A0, A1, A8, A9: push / pop fs, gs
void ModRmMemberShape(DecodeRecord* r);   // the rows of kModRmMembers

// ---- The conditional families: one row per condition --------------------------------------------------
struct ConditionalMember {
  uint8_t opcode;
  Mnemonic mnemonic;
  int32_t branch = BRANCH_NONE;
};

// The near jumps name some conditions otherwise than the short jumps of 70-7F (ja, jng, jg here; jnbe,
// jle, jnle there): the texts have always differed between the two encodings, and callers match on them.
// clang-format off
inline constexpr ConditionalMember kNearJccMembers[] = {
    {0x80, "jo ",  BRANCH_JO},  {0x81, "jno ", BRANCH_JNO}, {0x82, "jc ",  BRANCH_JC},  {0x83, "jnc ", BRANCH_JNC},
    {0x84, "je ",  BRANCH_JE},  {0x85, "jne ", BRANCH_JNE}, {0x86, "jbe ", BRANCH_JNA}, {0x87, "ja ",  BRANCH_JA},
    {0x88, "js ",  BRANCH_JS},  {0x89, "jns ", BRANCH_JNS}, {0x8A, "jp ",  BRANCH_JP},  {0x8B, "jnp ", BRANCH_JNP},
    {0x8C, "jl ",  BRANCH_JL},  {0x8D, "jnl ", BRANCH_JNL}, {0x8E, "jng ", BRANCH_JNG}, {0x8F, "jg ",  BRANCH_JG},
};

inline constexpr ConditionalMember kSetccMembers[] = {
    {0x90, "seto "},  {0x91, "setno "},  {0x92, "setb "},  {0x93, "setnb "},
    {0x94, "sete "},  {0x95, "setne "},  {0x96, "setbe "}, {0x97, "setnbe "},
    {0x98, "sets "},  {0x99, "setns "},  {0x9A, "setp "},  {0x9B, "setnp "},
    {0x9C, "setl "},  {0x9D, "setnl "},  {0x9E, "setle "}, {0x9F, "setnle "},
};

inline constexpr ConditionalMember kCmovMembers[] = {
    {0x40, "cmovo "},  {0x41, "cmovno "},  {0x42, "cmovb "},  {0x43, "cmovnb "},
    {0x44, "cmove "},  {0x45, "cmovne "},  {0x46, "cmovbe "}, {0x47, "cmovnbe "},
    {0x48, "cmovs "},  {0x49, "cmovns "},  {0x4A, "cmovp "},  {0x4B, "cmovnp "},
    {0x4C, "cmovl "},  {0x4D, "cmovnl "},  {0x4E, "cmovle "}, {0x4F, "cmovnle "},
};
// clang-format on

// ---- Members that are one operand pattern each --------------------------------------------------------
struct ModRmMember {
  uint8_t opcode;
  Mnemonic mnemonic;
  uint32_t category;
  Handler pattern;
  FlagEffects effects;
  uint8_t flags = 0;  // kLock, kReadsFirst, kModernForms (kModernGeneralForms)
};

// clang-format off
inline constexpr ModRmMember kModRmMembers[] = {
    {0x02, "lar ",     SET_SYSTEM,                   PatternGvEw, Flags("--M--------")},
    {0x03, "lsl ",     SET_SYSTEM,                   PatternGvEw, Flags("--M--------")},
    // bt only reads its operands: the processor does not lock it.
    {0xA3, "bt ",      SET_GENERAL + KIND_BITBYTE,   PatternEvGv, Flags("UUUUUM-----"), kReadsFirst},
    {0xAB, "bts ",     SET_GENERAL + KIND_BITBYTE,   PatternEvGv, Flags("UUUUUM-----"), kLock | kReadsFirst},
    {0xAF, "imul ",    SET_GENERAL + KIND_ARITH,     PatternGvEv, Flags("MUUUUM-----")},
    {0xB0, "cmpxchg ", SET_GENERAL + KIND_TRANSFER,  PatternEbGb, Flags("MMMMMM-----"), kLock},
    {0xB1, "cmpxchg ", SET_GENERAL + KIND_TRANSFER,  PatternEvGv, Flags("MMMMMM-----"), kLock},
    {0xB2, "lss ",     SET_GENERAL + KIND_SEGREG,    PatternGvMp, kNoFlags},
    {0xB3, "btr ",     SET_GENERAL + KIND_BITBYTE,   PatternEvGv, Flags("UUUUUM-----"), kLock | kReadsFirst},
    {0xB4, "lfs ",     SET_GENERAL + KIND_SEGREG,    PatternGvMp, kNoFlags},
    {0xB5, "lgs ",     SET_GENERAL + KIND_SEGREG,    PatternGvMp, kNoFlags},
    {0xB6, "movzx ",   SET_GENERAL + KIND_TRANSFER,  PatternGvEb, kNoFlags},
    {0xB7, "movzx ",   SET_GENERAL + KIND_TRANSFER,  PatternGvEw, kNoFlags},
    // With or without F3: the prefix is not looked at (DECODE_MODERN requires it).
    {0xB8, "popcnt ",  SET_SSE42 + KIND_TRANSFER,    PatternGvEv, Flags("RRMRRR-----"), kModernForms},
    {0xBB, "btc ",     SET_GENERAL + KIND_BITBYTE,   PatternEvGv, Flags("UUUUUM-----"), kLock | kReadsFirst},
    {0xBC, "bsf ",     SET_GENERAL + KIND_BITBYTE,   PatternGvEv, Flags("UUMUUU-----"), kModernForms},
    {0xBD, "bsr ",     SET_GENERAL + KIND_BITBYTE,   PatternGvEv, Flags("UUMUUU-----"), kModernForms},
    {0xBE, "movsx ",   SET_GENERAL + KIND_TRANSFER,  PatternGvEb, kNoFlags},
    {0xBF, "movsx ",   SET_GENERAL + KIND_TRANSFER,  PatternGvEw, kNoFlags},
    {0xC0, "xadd ",    SET_GENERAL + KIND_TRANSFER,  PatternEbGb, Flags("MMMMMM-----"), kLock},
    {0xC1, "xadd ",    SET_GENERAL + KIND_TRANSFER,  PatternEvGv, Flags("MMMMMM-----"), kLock},
};
// clang-format on

// ---- DECODE_MODERN (modern.h) ------------------------------------------------------------------------
// F3 0F B8 / BC / BD are popcnt, tzcnt and lzcnt (0F B8 without F3 is undefined; bsf and bsr stay without
// it); 0F 0D is the prefetch group; 0F 19-1F are nops whatever their reg field, except for cldemote
// (0F 1C /0), endbr64, endbr32 and rdssp (F3 0F 1E).
namespace modern_rows {
using namespace modern;
// clang-format off
inline constexpr Form kModernGeneralForms[] = {
    Form{0xB8, PF3,    kAny, AnyMod, kAny, "popcnt ",    SET_SSE42 + KIND_TRANSFER,  GE, V, kNoMemSize, Flags("RRMRRR-----")} | Uses(FEATURE_POPCNT),
    {0xB8, AnyPfx, kAny, AnyMod, kAny, kReject},
    Form{0xBC, PF3,    kAny, AnyMod, kAny, "tzcnt ",     SET_GENERAL + KIND_BITBYTE, GE, V, kNoMemSize, Flags("UUMUUM-----")} | Uses(FEATURE_BMI1),
    Form{0xBD, PF3,    kAny, AnyMod, kAny, "lzcnt ",     SET_GENERAL + KIND_BITBYTE, GE, V, kNoMemSize, Flags("UUMUUM-----")} | Uses(FEATURE_ABM),
    Form{0x0D, AnyPfx, 1,    Mem,    kAny, "prefetchw ",   SET_GENERAL + KIND_CACHE, Load, V, kByte} | Uses(FEATURE_3DNOWPREFETCH),
    Form{0x0D, AnyPfx, 2,    Mem,    kAny, "prefetchwt1 ", SET_GENERAL + KIND_CACHE, Load, V, kByte} | Uses(FEATURE_PREFETCHWT1),
    Form{0x0D, AnyPfx, kAny, Mem,    kAny, "prefetch ",    SET_GENERAL + KIND_CACHE, Load, V, kByte} | Uses(FEATURE_3DNOWPREFETCH),
    Form{0x1C, NP,     0,    Mem,    kAny, "cldemote ",    SET_GENERAL + KIND_CACHE, Load, V, kByte} | Uses(FEATURE_CLDEMOTE),
    Form{0x1E, PF3,    7,    Reg,    2,    "endbr64 ",     SET_SYSTEM + KIND_CONTROL} | Uses(FEATURE_IBT),
    Form{0x1E, PF3,    7,    Reg,    3,    "endbr32 ",     SET_SYSTEM + KIND_CONTROL} | Uses(FEATURE_IBT),
    Form{0x1E, PF3,    1,    Reg,    kAny, "rdsspd ",      SET_SYSTEM, Store, Y, kNoMemSize, kNoFlags, 0, "rdsspq "} | Uses(FEATURE_SHSTK),
    {0x0D, AnyPfx, kAny, AnyMod, kAny, "nop ", SET_GENERAL + KIND_MISC, Nop},
    {0x19, AnyPfx, kAny, AnyMod, kAny, "nop ", SET_GENERAL + KIND_MISC, Nop},
    {0x1A, AnyPfx, kAny, AnyMod, kAny, "nop ", SET_GENERAL + KIND_MISC, Nop},
    {0x1B, AnyPfx, kAny, AnyMod, kAny, "nop ", SET_GENERAL + KIND_MISC, Nop},
    {0x1C, AnyPfx, kAny, AnyMod, kAny, "nop ", SET_GENERAL + KIND_MISC, Nop},
    {0x1D, AnyPfx, kAny, AnyMod, kAny, "nop ", SET_GENERAL + KIND_MISC, Nop},
    {0x1E, AnyPfx, kAny, AnyMod, kAny, "nop ", SET_GENERAL + KIND_MISC, Nop},
    {0x1F, AnyPfx, kAny, AnyMod, kAny, "nop ", SET_GENERAL + KIND_MISC, Nop},
};
// clang-format on
}  // namespace modern_rows
using modern_rows::kModernGeneralForms;

// The slots without a row.
inline constexpr Slot kGeneral0FOtherSlots[] = {
    {0xC8, BswapShape},        {0xC9, BswapShape},        {0xCA, BswapShape},
    {0xCB, BswapShape},        {0xCC, BswapShape},        {0xCD, BswapShape},
    {0xCE, BswapShape},        {0xCF, BswapShape},        {0xA4, DoubleShiftShape},
    {0xA5, DoubleShiftShape},  {0xAC, DoubleShiftShape},  {0xAD, DoubleShiftShape},
    {0x0D, NopShape},          {0x19, NopShape},          {0x1A, NopShape},
    {0x1B, NopShape},          {0x1C, NopShape},          {0x1D, NopShape},
    {0x1E, NopShape},          {0x1F, NopShape},          {0xA0, SegmentStackShape},
    {0xA1, SegmentStackShape}, {0xA8, SegmentStackShape}, {0xA9, SegmentStackShape},
};

inline constexpr auto kGeneral0FSlots = JoinSlots(
    SlotsOf<kCmovMembers, CmovShape>(), SlotsOf<kNearJccMembers, NearJccShape>(),
    SlotsOf<kSetccMembers, SetccShape>(), SlotsOf<kModRmMembers, ModRmMemberShape>(), kGeneral0FOtherSlots);

}  // namespace x86dec
