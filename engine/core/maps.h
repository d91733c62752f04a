// The handlers, the four opcode maps and the member tables that build their slots.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/x86dec.h"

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
// An XOP-encoded instruction (DECODE_MODERN), the Cursor on its 8F byte: defined by the xop family.
void DecodeXop(DecodeRecord* r);

// A REX2 prefix (DECODE_MODERN, 64-bit code), the Cursor on its D5 byte: defined in engine/apx.
void DecodeRex2(DecodeRecord* r);

// An EVEX map 4 form (APX), the Cursor on its 62 byte, whose five bytes lie within the limit: defined in
// engine/apx. FinishMap4 completes its text and record after the vector text builders.
void DecodeMap4(DecodeRecord* r);
void FinishMap4(DecodeRecord* r);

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

}  // namespace x86dec
