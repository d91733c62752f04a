// The decoder's internal interface: what the entry, the fix-ups and every handler family share.
// Who includes whom: a family includes this header (the SIMD families also their mechanism, simd.h) and
// never another family; only the map files (onebyte/map.cpp, multibyte/maps.cpp) include the families'
// headers, for their slots; the text builders read the record alone (text/builders.h, memory_sizes.h).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/flags.h"
#include "core/memory_sizes.h"
#include "core/names.h"
#include "core/x86dec.h"
#include "text/builders.h"

namespace x86dec {

// ---- Handlers and the four opcode maps ---------------------------------------------------------------
// Every opcode, prefix and escape handler takes the record and returns nothing; results travel in it.
using Handler = void (*)(DecodeRecord*);
using HandlerMap = std::array<Handler, 256>;

// Defined by the families that own them: OpcodeMap1 in onebyte/, the others in multibyte/.
extern const HandlerMap OpcodeMap1;
extern const HandlerMap OpcodeMap0F;
extern const HandlerMap OpcodeMap0F38;
extern const HandlerMap OpcodeMap0F3A;

// The handler of undefined opcodes: "??? " as mnemonic and OpcodeError set; nothing else moves.
void RejectOpcode(DecodeRecord* r);

// A VEX-encoded instruction (DECODE_MODERN), the Cursor on its C4 or C5 byte: defined by the vex family.
void DecodeVex(DecodeRecord* r);
// An EVEX-encoded instruction (DECODE_MODERN), the Cursor on its 62 byte: defined by the evex family.
void DecodeEvex(DecodeRecord* r);

// One slot of a map: families publish constexpr arrays of these, and each map is built from them. A slot
// left empty in an oversized array holds RejectOpcode, never a null handler.
struct Slot {
  uint8_t opcode = 0;
  Handler handler = RejectOpcode;
};

// Not constexpr on purpose: reaching it while a map is built at compile time stops the build.
inline void SlotPlacedTwice() {}

// Builds a map: every slot starts as RejectOpcode; each family's slots are placed over it. A slot placed
// twice is a mistake in the tables and stops the build (the map is built at compile time).
template <typename... Families>
constexpr HandlerMap BuildMap(const Families&... families) {
  HandlerMap map{};
  for (auto& h : map) h = RejectOpcode;
  std::array<bool, 256> taken{};
  [[maybe_unused]] auto place = [&](const auto& slots) {
    for (const Slot& s : slots) {
      if (taken[s.opcode]) SlotPlacedTwice();
      taken[s.opcode] = true;
      map[s.opcode] = s.handler;
    }
  };
  (place(families), ...);
  return map;
}

// ---- Member tables --------------------------------------------------------------------------------------
// A family keeps the data of its opcodes as a constexpr array of rows, each row with its `opcode` byte
// (the last opcode byte), in the family's header:
//
//     inline constexpr ImplicitMember kImplicitMembers[] = {{0x05, "syscall ", ...}, ...};
//     inline constexpr auto kSystem0FSlots =
//         JoinSlots(SlotsOf<kImplicitMembers, ImplicitMemberShape>(), kSystem0FOtherSlots);
//
// SlotsOf gives the map slot of every row, all with the one handler that reads the table; that handler
// finds its row with RowOf<Rows>(OpcodeByte(r)), through an index built at compile time. An opcode in two
// rows of a table stops the build, as a slot placed twice in a map does.
template <typename Row, size_t N>
consteval std::array<uint8_t, 256> IndexRows(const Row (&rows)[N]) {
  static_assert(N <= 256);
  std::array<uint8_t, 256> index{};
  std::array<bool, 256> taken{};
  for (size_t i = 0; i < N; ++i) {
    if (taken[rows[i].opcode]) SlotPlacedTwice();
    taken[rows[i].opcode] = true;
    index[rows[i].opcode] = static_cast<uint8_t>(i);
  }
  return index;
}

template <const auto& Rows>
inline constexpr std::array<uint8_t, 256> kRowIndex = IndexRows(Rows);

// The row of an opcode byte; a byte without a row gives the first row (the map never dispatches it here).
template <const auto& Rows>
constexpr const auto& RowOf(uint8_t opcode) {
  return Rows[kRowIndex<Rows>[opcode]];
}

// The row of a byte that may have none (a table of ModRM bytes, say): null when no row names it.
template <const auto& Rows>
constexpr const auto* FindRow(uint8_t byte) {
  const auto& row = RowOf<Rows>(byte);
  return row.opcode == byte ? &row : nullptr;
}

template <const auto& Rows, Handler Shape>
consteval auto SlotsOf() {
  std::array<Slot, std::size(Rows)> slots{};
  for (size_t i = 0; i < std::size(Rows); ++i) slots[i] = Slot{Rows[i].opcode, Shape};
  return slots;
}

template <typename List>
struct SlotCount;
template <size_t N>
struct SlotCount<std::array<Slot, N>> {
  static constexpr size_t value = N;
};
template <size_t N>
struct SlotCount<Slot[N]> {
  static constexpr size_t value = N;
};

// The slots of several tables and hand-written slot lists as one array, for a family's BuildMap entry.
template <typename... Lists>
consteval auto JoinSlots(const Lists&... lists) {
  std::array<Slot, (SlotCount<Lists>::value + ...)> out{};
  size_t n = 0;
  ((std::for_each(std::begin(lists), std::end(lists), [&](const Slot& s) { out[n++] = s; })), ...);
  return out;
}

// Named properties of member rows (a `flags` byte), combined with |. A family may add its own from
// kFamilyFlags on.
inline constexpr uint8_t kLock = 1;          // accepts a lock prefix
inline constexpr uint8_t kReadsFirst = 2;    // Operand1 is only read (ACCESS_READ)
inline constexpr uint8_t kWritesSecond = 4;  // Operand2 is written too (ACCESS_WRITE)
inline constexpr uint8_t kOnly64 = 8;        // rejected outside 64-bit mode
inline constexpr uint8_t kFamilyFlags = 16;

// ---- Reading the code bytes --------------------------------------------------------------------------
// WithinBuffer(n): the n bytes from the Cursor on (the byte at the Cursor included) lie within the limit.
// On failure it sets OutOfBlock and returns false; the caller returns without reading.
inline bool WithinBuffer(int32_t n, DecodeRecord* r) {
  const DecoderState& s = r->State;
  if (s.EndAddress == 0) return true;
  uint64_t last = static_cast<uint64_t>(s.Cursor) + static_cast<uint64_t>(static_cast<int64_t>(n));
  if (last <= s.EndAddress) return true;
  r->State.OutOfBlock = 1;
  return false;
}

// The raw readers of code bytes: the value at Cursor + offset, little-endian. The caller has checked the
// bytes with WithinBuffer first; handlers use the checked readers below.
inline uint8_t ReadU8(const DecodeRecord* r, int offset) {
  return *reinterpret_cast<const uint8_t*>(r->State.Cursor + static_cast<uintptr_t>(offset));
}
inline uint16_t ReadU16(const DecodeRecord* r, int offset) {
  uint16_t v;
  std::memcpy(&v, reinterpret_cast<const void*>(r->State.Cursor + static_cast<uintptr_t>(offset)), 2);
  return v;
}
inline uint32_t ReadU32(const DecodeRecord* r, int offset) {
  uint32_t v;
  std::memcpy(&v, reinterpret_cast<const void*>(r->State.Cursor + static_cast<uintptr_t>(offset)), 4);
  return v;
}
inline uint64_t ReadU64(const DecodeRecord* r, int offset) {
  uint64_t v;
  std::memcpy(&v, reinterpret_cast<const void*>(r->State.Cursor + static_cast<uintptr_t>(offset)), 8);
  return v;
}
// The ModRM byte of the current opcode (at Cursor + 1); checked by the caller.
inline uint8_t ReadModRm(const DecodeRecord* r) { return ReadU8(r, 1); }

inline void Advance(DecodeRecord* r, int n) { r->State.Cursor += static_cast<uintptr_t>(n); }
// Past the opcode byte, the ModRM byte, the SIB and displacement bytes and `extra` bytes of immediate.
inline void AdvancePastModRm(DecodeRecord* r, int extra = 0) { Advance(r, 2 + r->State.ModRmExtra + extra); }
// The bytes of the instruction from its first byte (prefixes included) up to the Cursor.
inline uint64_t LengthSoFar(const DecodeRecord* r) { return r->State.Cursor - r->State.StartAddress; }

// An immediate, displacement or offset read from the code: its value zero-extended and its width as the
// number of hexadecimal digits (two per byte).
struct Immediate {
  uint64_t value = 0;
  int digits = kHex2;
  // The value sign-extended from its width.
  int64_t Signed() const {
    switch (digits) {
      case kHex2:
        return static_cast<int8_t>(value);
      case kHex4:
        return static_cast<int16_t>(value);
      case kHex8:
        return static_cast<int32_t>(value);
      default:
        return static_cast<int64_t>(value);
    }
  }
};

// The checked readers. ReadField: the `bytes` (1, 2, 4 or 8) bytes at Cursor + offset, when they lie
// within the limit; otherwise false, OutOfBlock set and nothing read. The Cursor does not move.
inline bool ReadField(DecodeRecord* r, int offset, int bytes, Immediate* out) {
  if (!WithinBuffer(offset + bytes, r)) return false;
  switch (bytes) {
    case 1:
      *out = {ReadU8(r, offset), kHex2};
      break;
    case 2:
      *out = {ReadU16(r, offset), kHex4};
      break;
    case 4:
      *out = {ReadU32(r, offset), kHex8};
      break;
    default:
      *out = {ReadU64(r, offset), kHex16};
      break;
  }
  return true;
}

// ReadImmediate: the immediate of `bytes` bytes at the Cursor, read as ReadField reads, and the Cursor
// moved past it, also when it lies beyond the limit (a cut-off instruction ends where its immediate ends).
// Handlers first move the Cursor past the opcode byte (Advance(r, 1)) or past the ModRM operand.
inline bool ReadImmediate(DecodeRecord* r, int bytes, Immediate* out) {
  const bool within = ReadField(r, 0, bytes, out);
  Advance(r, bytes);
  return within;
}

// The ModRM byte of the current opcode, when it lies within the limit (else false and OutOfBlock set).
inline bool ReadModRmByte(DecodeRecord* r, uint8_t* modrm) {
  if (!WithinBuffer(2, r)) return false;
  *modrm = ReadModRm(r);
  return true;
}
// The ModRM byte of a group opcode, whose reg field (REX.R plays no part) picks the member: kept in
// RegField.
inline bool ReadGroupModRm(DecodeRecord* r, uint8_t* modrm) {
  if (!ReadModRmByte(r, modrm)) return false;
  r->State.RegField = (*modrm >> 3) & 7;
  return true;
}

// The last opcode byte (the byte after 0F, 0F 38 or 0F 3A in the longer maps).
inline uint8_t OpcodeByte(const DecodeRecord* r) { return static_cast<uint8_t>(r->Instruction.OpcodeValue); }

// The full operand size of the v forms: 64, 32, or 16 for anything else.
inline int FullOperandSize(const DecodeRecord* r) {
  const int os = r->State.OperandSize;
  return os == 64 ? 64 : os == 32 ? 32 : 16;
}

// ---- Texts --------------------------------------------------------------------------------------------
// Copies a NUL-terminated text into a field of `cap` bytes, cutting it to cap - 1 characters; returns
// the number of characters written.
uint32_t CopyText(char* dst, uint32_t cap, const char* src);
template <size_t N>
inline uint32_t CopyText(char (&dst)[N], const char* src) {
  return CopyText(dst, static_cast<uint32_t>(N), src);
}
inline uint32_t TextLength(const char* s) { return static_cast<uint32_t>(std::strlen(s)); }

// A mnemonic as MnemonicText holds it: its characters and NULs up to the field's 16 bytes, built at compile
// time from a literal and stored whole (one 16-byte copy, or two 8-byte words for a constant), so that the
// text builders' 8-byte reads of the field are taken straight from the stores. A mnemonic as long as the
// field is cut to 15 characters and its NUL; the builders supply the blank it lost. The empty mnemonic
// marks an undefined member in the tables.
struct Mnemonic {
  char text[sizeof(InstructionInfo::MnemonicText)] = {};

  constexpr Mnemonic() = default;
  template <size_t N>
  consteval Mnemonic(const char (&literal)[N]) {  // NOLINT(google-explicit-constructor): rows read as text
    for (size_t i = 0; i + 1 < N && i + 1 < sizeof text; ++i) text[i] = literal[i];
  }
  constexpr bool Empty() const { return text[0] == 0; }
};

inline void SetMnemonic(DecodeRecord* r, const Mnemonic& m) {
  std::memcpy(r->Instruction.MnemonicText, m.text, sizeof m.text);
}
inline void SetCategory(DecodeRecord* r, uint32_t category) { r->Instruction.CategoryCode = category; }
inline bool IsAtt(const DecodeRecord* r) { return r->State.SyntaxCode == SYNTAX_ATT; }
// False under TEXT_NONE: the decode fills every field but Text and the operand texts, which stay empty.
inline bool TextWanted(const DecodeRecord* r) { return (r->FormatOptions & TEXT_NONE) == 0; }
// DECODE_MODERN: decode as a current Intel processor does (VEX, EVEX, the newer legacy-encoded forms).
inline bool IsModern(const DecodeRecord* r) { return (r->FormatOptions & DECODE_MODERN) != 0; }

// Appends to a fixed-size text field, never past its last byte; the text stays NUL-terminated.
class TextSink {
 public:
  TextSink(char* buffer, uint32_t capacity, uint32_t start = 0) : buf_(buffer), cap_(capacity), len_(start) {
    buf_[len_] = 0;
  }
  template <size_t N>
  explicit TextSink(char (&field)[N], uint32_t start = 0)
      : TextSink(field, static_cast<uint32_t>(N), start) {}

  void Add(const char* s) {
    while (*s && len_ + 1 < cap_) buf_[len_++] = *s++;
    buf_[len_] = 0;
  }
  void Add(char c) {
    if (len_ + 1 < cap_) buf_[len_++] = c;
    buf_[len_] = 0;
  }
  // A padded name: its eight bytes, name and NULs, in one copy where they fit.
  void Add(const PaddedName& name) {
    if (len_ + sizeof name.text > cap_) {
      Add(name.text);
      return;
    }
    uint64_t word;
    std::memcpy(&word, name.text, sizeof word);
    std::memcpy(buf_ + len_, &word, sizeof word);
    uint32_t n = 0;
    if constexpr (std::endian::native == std::endian::little) {
      n = static_cast<uint32_t>(
              std::countr_zero((word - 0x0101010101010101u) & ~word & 0x8080808080808080u)) >>
          3;
    } else {
      while (name.text[n] != 0) ++n;  // every padded name ends in a NUL
    }
    len_ += n;
  }
  // A number as FormatNumber writes it: straight into the field when the longest number (19 bytes with
  // its NUL) fits, else cut by Add.
  void Number(const DecodeRecord* r, int digits, uint64_t value) {
    if (cap_ - len_ >= 19) {
      len_ += static_cast<uint32_t>(FormatNumber(r, buf_ + len_, digits, value));
      return;
    }
    char number[24];
    FormatNumber(r, number, digits, value);
    Add(number);
  }
  uint32_t Length() const { return len_; }

 private:
  char* buf_;
  uint32_t cap_;
  uint32_t len_;
};

// ---- Numbers and targets ------------------------------------------------------------------------------
// The absolute target of `value` bytes past the instruction's start: RuntimeAddress + value, or
// CodeAddress + value when RuntimeAddress is 0 (modulo 2^64).
inline uint64_t ComputeTarget(uint64_t value, const DecodeRecord* r) {
  uint64_t base =
      r->State.RuntimeBase != 0 ? r->State.RuntimeBase : static_cast<uint64_t>(r->State.StartAddress);
  return base + value;
}

// ---- Operands -----------------------------------------------------------------------------------------
// The x87 stack register names, which the x87 handlers write (the other name tables belong to the
// register classes of registers.cpp).
extern const char* const kX87Names[8];      // st(0) .. st(7)
extern const char* const kX87BareNames[8];  // st0 .. st7 (SYNTAX_INTEL_BARE)

inline constexpr uint32_t RegBit(int n) { return 1u << n; }

// The general register names of 32- and 64-bit addresses, padded (register number 0..15).
extern const std::array<PaddedName, 16> kAddress32Names;
extern const std::array<PaddedName, 16> kAddress64Names;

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

// Writes a general register of `size` bits (8, 16, 32, 64) and number 0..15 into the operand: text,
// Kind (ARG_REGISTER + REGCLASS_GENERAL + bit), Size, Position. Size 8 follows the REX rules: after a
// REX prefix "spl".."r15L", without one "al".."bh" with Position 1 for ah..bh.
// The tables they read (registers.cpp): the general register names padded to eight bytes, and one row
// per register class beside the general registers.
extern const std::array<PaddedName, 16> kGeneral64Padded;
extern const std::array<PaddedName, 16> kGeneral32Padded;
extern const std::array<PaddedName, 16> kGeneral16Padded;
extern const std::array<PaddedName, 8> kGeneral8Padded;
extern const std::array<PaddedName, 16> kGeneral8RexPadded;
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
  number &= 15;
  const PaddedName* name = nullptr;
  uint32_t bit = RegBit(number);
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
void DecodeModRmOperand(OperandInfo* op, DecodeRecord* r, RegClass cls = RegClass::kGeneral);

using RmDecoder = void (*)(OperandInfo*, DecodeRecord*, RegClass);
using SibDecoder = uint32_t (*)(OperandInfo*, uint32_t position, DecodeRecord*);
extern const std::array<std::array<RmDecoder, 8>, 4> RmDecoders;  // [mod][r/m]; row 3 names registers
extern const std::array<SibDecoder, 4> SibDecoders;               // [SIB scale field]
// The memory decoders (mod 0-2) and the SIB decoders without address texts, for TEXT_NONE.
extern const std::array<std::array<RmDecoder, 8>, 3> TextlessMemoryDecoders;
extern const std::array<SibDecoder, 4> TextlessSibDecoders;
// The same for the vector forms: a compressed 8-bit displacement (DecoderState::Disp8Shift) and a vector
// index register (DecoderState::VsibIndex).
extern const std::array<std::array<RmDecoder, 8>, 4> VectorRmDecoders;
extern const std::array<SibDecoder, 4> VectorSibDecoders;

// ---- Operand patterns ---------------------------------------------------------------------------------
void PatternEbGb(DecodeRecord* r);
void PatternGbEb(DecodeRecord* r);
void PatternEvGv(DecodeRecord* r);
void PatternGvEv(DecodeRecord* r);
void PatternSimdStore(DecodeRecord* r);
void PatternSimdLoad(DecodeRecord* r);
void PatternEb(DecodeRecord* r);
void PatternEv(DecodeRecord* r);
void PatternGvEb(DecodeRecord* r);
void PatternGvEw(DecodeRecord* r);
void PatternEvIv(DecodeRecord* r);
void PatternEvIb(DecodeRecord* r);
void PatternEbIb(DecodeRecord* r);
void PatternALIb(DecodeRecord* r);
void PatternAXIv(DecodeRecord* r);
// The Iz immediate of the v forms (16 bits with operand size 16, else 32) as Operand2 and ImmediateValue;
// with operand size 64 its text is the value sign-extended to 64 bits (Size stays 32).
void SetFullImmediate(DecodeRecord* r, const Immediate& imm);

// ---- Steps shared by families -------------------------------------------------------------------------
// A byte r/m operand with its byte decoration: OperandSize 8 for the decode, 32 afterwards (as the byte
// patterns leave it).
void DecodeByteRmOperand(OperandInfo* op, DecodeRecord* r);

// How the digits of a relative branch target are chosen.
enum class TargetDigits : uint8_t {
  kShort,     // 70-7F, EB: 8 digits for 16-bit code, else 16 when the high half is set, else 8
  kWordFour,  // E0-E3, E9, 0F 80-8F: as kShort, but 4 digits for 16-bit code
  kCall,      // E8: 8 digits for 16-bit code, else 16 from 0x80000000 on, else 8
};
// The relative branch of every jump, call and loop: reads the displacement of `width` bytes (1, 2 or 4)
// after the last opcode byte and makes Operand1 the target, the end of the instruction plus the
// displacement (cut to 16 bits for 16-bit code), with TargetAddress. False when the displacement lies
// beyond the limit.
// Inline: every jump, call and loop handler takes it with constant width and rule.
inline int TargetDigitsOf(TargetDigits rule, bool word, uint64_t target) {
  if (word) return rule == TargetDigits::kWordFour ? kHex4 : kHex8;
  if (rule == TargetDigits::kCall) return target >= 0x80000000u ? kHex16 : kHex8;
  return (target >> 32) != 0 ? kHex16 : kHex8;
}
inline bool DecodeRelativeTarget(DecodeRecord* r, int width, TargetDigits rule) {
  const DecoderState& s = r->State;
  Advance(r, 1);
  Immediate displacement;
  if (!ReadImmediate(r, width, &displacement)) return false;
  int64_t offset = static_cast<int64_t>(LengthSoFar(r)) + displacement.Signed();
  if (rule == TargetDigits::kCall && width == 4) {
    // The near call forms its offset in 32 bits.
    offset = static_cast<int32_t>(static_cast<uint32_t>(offset));
  }
  const bool word = s.OperandSize == 16;
  uint64_t target = ComputeTarget(static_cast<uint64_t>(offset), r);
  if (word) target &= 0xFFFF;
  FormatNumber(r, r->Operand1.Text, TargetDigitsOf(rule, word, target), target);
  r->Instruction.TargetAddress = target;
  r->Operand1.Kind = ARG_CONSTANT + ARG_RELATIVE;
  r->Operand1.Size = static_cast<uint32_t>(s.OperandSize);
  r->Operand1.Access = ACCESS_READ;
  return true;
}

// push or pop of a segment register (its number: es 0, cs 1, ss 2, ds 3, fs 4, gs 5): the register in
// the operand that describes it (Operand2 for a push, Operand1 for a pop), the 16-bit stack slot in the
// other, the stack pointer in ImplicitRegs; the Cursor passes the opcode byte.
void PushPopSegmentRegister(DecodeRecord* r, bool push, int segment);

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

// ---- Flag effects -------------------------------------------------------------------------------------
// SetFlagEffects, with the effects written as letters: see flags.h.

// ---- Prefix bookkeeping used by handlers ---------------------------------------------------------------
// A handler that accepts lock turns the F0 handler's PFX_IGNORED into PFX_USED (the fix-ups may turn it
// back when the destination is not in memory).
inline void AcceptLock(DecodeRecord* r) {
  if (r->Prefixes.Lock == PFX_IGNORED) r->Prefixes.Lock = PFX_USED;
}
// Conditional jumps turn a used CS prefix into a not-taken hint and a used DS prefix into a taken hint.
inline void ApplyBranchHints(DecodeRecord* r) {
  if (r->Prefixes.CS == PFX_USED) {
    r->Prefixes.CS = PFX_ABSENT;
    r->Prefixes.BranchNotTaken = 1;
  }
  if (r->Prefixes.DS == PFX_USED) {
    r->Prefixes.DS = PFX_ABSENT;
    r->Prefixes.BranchTaken = 1;
  }
}

// DECODE_MODERN: in 64-bit code a near branch (jcc, jmp, call, loop, jrcxz) ignores a 66 prefix, as Intel
// processors do: its operand size stays what it was without the prefix and the offset keeps its width;
// the prefix turns PFX_IGNORED. The default decoder takes the 16-bit form.
void IgnoreBranchOperandSizeIn64(DecodeRecord* r);  // the rare case, out of line (patterns.cpp)
inline void IgnoreBranchOperandSize(DecodeRecord* r) {
  if (r->State.OperandSize == 16) [[unlikely]]
    IgnoreBranchOperandSizeIn64(r);
}

// ---- After the handler ---------------------------------------------------------------------------------
// The target and text of a RIP-relative operand (RipOperand), from the instruction's end: the Cursor.
void ResolveRipRelative(DecodeRecord* r);
void ApplyFixups(DecodeRecord* r);
// Then the text: BuildIntelText, BuildAttText (text/builders.h).
// The fix-ups and the text of a vector form (PrefixInfo.Reserved nonzero): defined by the vex family, with
// memory sizes of 256 and 512 bits and in the third operand, a fourth operand and the EVEX decorations;
// no text under TEXT_NONE.
void FinishVectorForm(DecodeRecord* r);

}  // namespace x86dec
