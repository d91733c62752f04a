// Operands: the register files and their writers, the ModRM decoders and the memory-size decoration.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "core/memory_sizes.h"
#include "core/reader.h"
#include "core/texts.h"

namespace x86dec {

// ---- Operands -----------------------------------------------------------------------------------------
// The x87 stack register names, which the x87 handlers write (the other name tables belong to the
// register classes of registers.cpp).
extern const char* const kX87Names[8];      // st(0) .. st(7)
extern const char* const kX87BareNames[8];  // st0 .. st7 (SYNTAX_INTEL_BARE)

inline constexpr uint32_t RegBit(int n) { return 1u << n; }
// The register bit of general register 0..31: REG_BIT0..REG_BIT15, then REG_HIGH16 + REG_BIT0.. for the
// registers r16..r31 of REX2 and the APX encodings (without a branch: bit 4 of the number moved onto
// REG_HIGH16).
static_assert(REG_HIGH16 == 16u << 21);
inline constexpr uint32_t GeneralBit(int n) { return RegBit(n & 15) | static_cast<uint32_t>(n & 16) << 21; }

// The general register names of 32- and 64-bit addresses, padded (register number 0..31).
extern const std::array<PaddedName, 32> kAddress32Names;
extern const std::array<PaddedName, 32> kAddress64Names;

// The register files the operand decoders name. The general registers follow OperandSize and the REX
// rules of the 8-bit registers; every other class is one row of the class table in registers.cpp (its
// REGCLASS_* bit, Size, number of registers, register bit of register 0, names). A new class is a new
// enumerator here and its row there.
enum class RegClass : uint8_t {
  kGeneral,
  kMmx,      // mm0..mm7, Size 64; REX does not extend them
  kXmm,      // xmm0..xmm15, Size 128
  kControl,  // cr0..cr15, Size 32
  kDebug,    // dr0..dr15 (db0..db15 in AT&T), Size 32
  kSegment,  // es, cs, ss, ds, fs, gs, then "seg?"; Size 16
};

// Writes a general register of `size` bits (8, 16, 32, 64) and number 0..31 into the operand: text,
// Kind (ARG_REGISTER + REGCLASS_GENERAL + bit), Size, Position. Size 8 follows the REX rules: after a
// REX prefix "spl".."r15L", without one "al".."bh" with Position 1 for ah..bh.
// The tables they read (registers.cpp): the general register names padded to eight bytes, and one row
// per register class beside the general registers.
extern const std::array<PaddedName, 32> kGeneral64Padded;
extern const std::array<PaddedName, 32> kGeneral32Padded;
extern const std::array<PaddedName, 32> kGeneral16Padded;
extern const std::array<PaddedName, 8> kGeneral8Padded;
extern const std::array<PaddedName, 32> kGeneral8RexPadded;
struct RegisterClassRow {
  RegClass cls;
  uint32_t regclass;  // REGCLASS_* bit
  uint32_t size;      // Operand.Size
  uint32_t count;     // registers in the class (8, 16 or 32): a number is taken modulo it
  uint32_t firstBit;  // register bit of register 0 (bits 16.. are REG_HIGH16 + REG_BIT0..)
  const PaddedName* names;
  const PaddedName* attNames;  // the names in SYNTAX_ATT where they differ, else null
};
inline constexpr size_t kRegisterClassCount = 6;
extern const RegisterClassRow kRegisterClasses[kRegisterClassCount];

// A register bit: REG_BIT0..REG_BIT15, then REG_HIGH16 + REG_BIT0.. for bits 16..31.
constexpr uint32_t RegisterBits(uint32_t bit) {
  return bit < 16 ? RegBit(bit) : REG_HIGH16 + RegBit(bit - 16);
}

// A padded name copied whole into the operand text (which the reset left zero), with Kind and Size.
inline void CopyRegister(OperandInfo* op, const PaddedName& name, uint32_t kind, uint32_t size) {
  std::memcpy(op->Text, name.text, sizeof name.text);
  op->Kind = kind;
  op->Size = size;
}

// Inline, as the register operand is in the hot path of nearly every instruction: a handler's constant
// class and size leave only the row it takes.
inline void SetGeneralRegister(const DecodeRecord* r, OperandInfo* op, int size, int number) {
  number &= 31;
  const PaddedName* name = nullptr;
  uint32_t bit = GeneralBit(number);
  op->Position = 0;
  switch (size) {
    case 64:
      name = &kGeneral64Padded[number];
      break;
    case 32:
      name = &kGeneral32Padded[number];
      break;
    case 16:
      name = &kGeneral16Padded[number];
      break;
    case 8:
      if (r->State.Rex.State) {
        name = &kGeneral8RexPadded[number];
      } else {
        // Without a REX prefix 4..7 are the high bytes ah..bh, carrying the bit of ax..bx.
        number &= 7;
        name = &kGeneral8Padded[number];
        bit = RegBit(number & 3);
        op->Position = number >= 4 ? 1 : 0;
      }
      break;
    default:
      return;
  }
  CopyRegister(op, *name, ARG_REGISTER + REGCLASS_GENERAL + bit, static_cast<uint32_t>(size));
}
// Writes register `number` of a class into the operand: text, Kind (ARG_REGISTER + the class's REGCLASS_*
// bit + the register bit; bits from 16 on are REG_HIGH16 + REG_BIT0.., so numbers 16..31 of a 32-register
// class are REG_HIGH16 + REG_BIT0..REG_BIT15) and Size. The number is taken modulo the class's count of
// registers; a general register has the current OperandSize.
inline void SetRegister(const DecodeRecord* r, OperandInfo* op, RegClass cls, int number) {
  if (cls == RegClass::kGeneral) {
    SetGeneralRegister(r, op, r->State.OperandSize, number);
    return;
  }
  const RegisterClassRow& row = kRegisterClasses[static_cast<size_t>(cls)];
  const uint32_t n = static_cast<uint32_t>(number) & (row.count - 1);
  const PaddedName* names = row.attNames != nullptr && IsAtt(r) ? row.attNames : row.names;
  CopyRegister(op, names[n], ARG_REGISTER + row.regclass + RegisterBits(row.firstBit + n), row.size);
}
// A 32- or 64-bit general register (`size` 32 or 64), which needs no prefix state: the VEX and EVEX
// operand decoders write these.
inline void SetWideGeneralRegister(OperandInfo* op, int size, int number) {
  number &= 15;
  CopyRegister(op, size == 64 ? kGeneral64Padded[number] : kGeneral32Padded[number],
               ARG_REGISTER + REGCLASS_GENERAL + RegBit(number), static_cast<uint32_t>(size));
}
// Vector registers 0..31 of 128, 256 or 512 bits (xmm, ymm, zmm): REGCLASS_SSE with the register bit of
// number & 15, and REG_HIGH16 for 16..31; Size the width. Opmask registers k0..k7 (REGCLASS_SPECIAL +
// REG_BIT8..REG_BIT15, Size 64) and tile registers tmm0..tmm7 (REGCLASS_SPECIAL + REG_HIGH16 + REG_BIT0..7,
// Size 8192: a tile holds at most 1 KiB).
uint32_t VectorBits(int number);
void SetVectorRegister(OperandInfo* op, int number, uint32_t width);
void SetMaskRegister(OperandInfo* op, int number);
void SetTileRegister(OperandInfo* op, int number);
// An operand with a fixed text (may be empty), kind and size.
void SetOperand(OperandInfo* op, const char* text, uint32_t kind, uint32_t size);
// An operand described by kind and size alone, never by text (a descriptor register, the saved state
// area, registers an instruction implies); kind 0: no such operand, the slot stays as it is.
struct ImpliedOperand {
  uint32_t kind = 0;
  uint32_t size = 0;
};
inline void SetImpliedOperand(OperandInfo* op, const ImpliedOperand& implied) {
  if (implied.kind != 0) SetOperand(op, "", implied.kind, implied.size);
}
// An immediate operand: FormatNumber text, ARG_CONSTANT + ARG_ABSOLUTE, `size` bits.
void SetImmediateOperand(const DecodeRecord* r, OperandInfo* op, int digits, uint64_t value, uint32_t size);
// The implicit stack slot of push, pop, call and ret: ARG_MEMORY with base rsp, no text.
void SetStackSlot(OperandInfo* op, uint32_t size);

// Decodes the reg field of the ModRM byte at Cursor + 1 into the operand: register reg + 8 * REX.R of the
// class; sets RegField. Does not move the Cursor.
void DecodeRegOperand(OperandInfo* op, DecodeRecord* r, RegClass cls = RegClass::kGeneral);
// Decodes the r/m half of the ModRM byte at Cursor + 1 (with SIB and displacement) into the operand; mod 3
// names register r/m + 8 * REX.B of the class. Sets ModField, RmField, ModRmExtra. Does not move the
// Cursor: callers add 2 + ModRmExtra.
// Inline: each handler then has an indirect call of its own into the decoder table, which the branch
// predictor learns per handler (one shared call site mispredicts far more often on real code).
using RmDecoder = void (*)(OperandInfo*, DecodeRecord*, RegClass);
using SibDecoder = uint32_t (*)(OperandInfo*, uint32_t position, DecodeRecord*);
extern const std::array<std::array<RmDecoder, 8>, 4> RmDecoders;  // [mod][r/m]; row 3 names registers
[[gnu::always_inline]] inline void DecodeModRmOperand(OperandInfo* op, DecodeRecord* r,
                                                      RegClass cls = RegClass::kGeneral) {
  DecoderState& s = r->State;
  s.ModRmExtra = 0;
  uint8_t modrm;
  if (!ReadModRmByte(r, &modrm)) return;
  s.ModField = modrm >> 6;
  s.RmField = modrm & 7;
  if (s.ModField == 1) s.ModRmExtra += 1;
  if (s.ModField == 2) s.ModRmExtra += s.AddressSize == 16 ? 2 : 4;
  RmDecoders[s.ModField][s.RmField](op, r, cls);
}
extern const std::array<SibDecoder, 4> SibDecoders;  // [SIB scale field]
// The memory decoders (mod 0-2) and the SIB decoders without address texts, for TEXT_NONE.
extern const std::array<std::array<RmDecoder, 8>, 3> TextlessMemoryDecoders;
extern const std::array<SibDecoder, 4> TextlessSibDecoders;
// The same for the vector forms: a compressed 8-bit displacement (DecoderState::Disp8Shift) and a vector
// index register (DecoderState::VsibIndex).
extern const std::array<std::array<RmDecoder, 8>, 4> VectorRmDecoders;
extern const std::array<SibDecoder, 4> VectorSibDecoders;

// ---- Memory sizes (see memory_sizes.h) --------------------------------------------------------------
// The size decoration of the r/m operand, which is Operand1 or Operand2.
inline void SetMemSize(DecodeRecord* r, SizedOperand s) { r->State.MemSizeCode = MemSizeCodeOf(s); }
inline void SetMemSize(DecodeRecord* r, const OperandInfo* rm, MemSize size) {
  SetMemSize(r, rm == &r->Operand2 ? InOperand2(size) : InOperand1(size));
}
// No decoration: a register operand in the r/m field.
inline void ClearMemSize(DecodeRecord* r) { r->State.MemSizeCode = 0; }
// The operand a sized r/m operand fills.
inline OperandInfo* RmOperand(DecodeRecord* r, SizedOperand s) {
  return s.operand == 2 ? &r->Operand2 : &r->Operand1;
}
// The size of a full-size (v) memory operand: qword, dword, or word for anything else.
inline MemSize FullMemSize(const DecodeRecord* r) {
  const int os = r->State.OperandSize;
  return os == 64 ? kQword : os == 32 ? kDword : kWord;
}

}  // namespace x86dec
