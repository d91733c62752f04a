// The modern readings of a legacy-encoded instruction (readings.h): the row lookup and the rules that
// take more than a constant.
#include "readings/readings.h"

#include <cstring>

#include "core/decoding.h"
#include "readings/apply.h"

namespace x86dec {

namespace readings {
namespace {

// The rows of each opcode: the first and one past the last row whose range holds it.
// `sole`: 1 + the row that decides the opcode whatever the prefixes and the ModRM byte (its first row
// takes every form), 0 when the rows must be walked.
struct Span {
  uint16_t begin = 0, end = 0, sole = 0;
};
constexpr size_t kRowCount = std::size(kReadings);
static_assert(kRowCount < UINT16_MAX);

inline constexpr auto kIndex = [] {
  std::array<Span, kMapCount * 256> index{};
  for (size_t i = kRowCount; i-- > 0;) {
    const Reading& row = kReadings[i];
    for (unsigned b = row.first; b <= row.last; ++b) {
      Span& span = index[row.map * 256u + b];
      if (span.end == 0) span.end = static_cast<uint16_t>(i + 1);
      span.begin = static_cast<uint16_t>(i);
    }
  }
  for (size_t slot = 0; slot < index.size(); ++slot) {
    Span& span = index[slot];
    for (uint16_t i = span.begin; i < span.end; ++i) {
      const Reading& row = kReadings[i];
      const unsigned b = slot % 256;
      if (row.map != slot / 256 || b < row.first || b > row.last) continue;
      const bool everyForm =
          row.prefix == kAnyPrefix && row.form == kAnyForm && row.reg == kAnyField && row.rm == kAnyField;
      if (everyForm) span.sole = static_cast<uint16_t>(i + 1);
      break;
    }
  }
  return index;
}();

constexpr bool RowsAreWellFormed() {
  for (const Reading& row : kReadings) {
    if (row.map >= kMapCount || row.first > row.last) return false;
    if (row.reg != kAnyField && row.reg > 7) return false;
    if (row.rm != kAnyField && row.rm > 7) return false;
  }
  return true;
}
static_assert(RowsAreWellFormed(), "a row names a map, a range or a ModRM field that does not exist");

// The map of an opcode value, or kMapCount for the values of other encodings (3DNow! and the rest).
unsigned MapOf(uint32_t opcode) {
  if (opcode < 0x100) return kOneByte;
  switch (opcode >> 8) {
    case 0x0F:
      return k0F;
    case 0x0F38:
      return k0F38;
    case 0x0F3A:
      return k0F3A;
    default:
      return kMapCount;
  }
}

Prefix PrefixClass(const PrefixInfo& p) {
  if (p.OperandSizePrefix == PFX_MANDATORY) return k66;
  if (p.Rep == PFX_MANDATORY) return kF3;
  if (p.Repne == PFX_MANDATORY) return kF2;
  return kNoPrefix;
}

// The ModRM byte of the instruction, read where the decoder read it: after the prefixes, the escape
// bytes (none after REX2, whose M0 bit names the 0F map) and the opcode. -1 when it lies past the end.
int ModRmByte(const DecodeRecord* r, unsigned map) {
  static constexpr uint32_t kEscapeBytes[kMapCount] = {0, 1, 2, 2};
  const uint32_t escape = r->State.Rex.State == REX_STATE_REX2 ? 0 : kEscapeBytes[map];
  const uint64_t offset = uint64_t{r->Prefixes.Count} + escape + 1;
  const uint64_t length = r->State.Cursor - r->CodeAddress;
  if (offset >= length) return -1;
  return reinterpret_cast<const uint8_t*>(r->CodeAddress)[offset];
}

bool Matches(const Reading& row, Prefix prefix, int modrm) {
  if (row.prefix != kAnyPrefix && row.prefix != prefix) return false;
  if (row.form == kAnyForm && row.reg == kAnyField && row.rm == kAnyField) return true;
  if (modrm < 0) return false;
  const bool registerForm = (modrm >> 6) == 3;
  if (row.form == kMemoryForm && registerForm) return false;
  if (row.form == kRegisterForm && !registerForm) return false;
  if (row.reg != kAnyField && row.reg != ((modrm >> 3) & 7)) return false;
  if (row.rm != kAnyField && row.rm != (modrm & 7)) return false;
  return true;
}

OperandInfo* OperandAt(DecodeRecord* r, int i) {
  return i == 0 ? &r->Operand1 : i == 1 ? &r->Operand2 : &r->Operand3;
}
bool Present(const OperandInfo& op) { return (op.Kind & ARG_NONE) == 0; }

// The memory operand: its index, or -1. (The rows that size one name instructions without a stack slot.)
int AddressedMemory(const DecodeRecord* r) {
  if (r->Operand1.Kind & ARG_MEMORY) return 0;
  if (r->Operand2.Kind & ARG_MEMORY) return 1;
  return -1;
}

// The width of the stack slots: 64 bits in 64-bit code (16 with a 66 prefix, except for a near branch,
// whose size a current Intel processor keeps at 64 bits; AMD's take the 16 bits there too: DECODE_AMD),
// else the operand size.
uint32_t StackWidth(const DecodeRecord* r, bool nearBranch) {
  const int32_t size = r->State.OperandSize;
  const bool keeps64 = nearBranch && (r->FormatOptions & DECODE_AMD) == 0;
  if (r->State.ArchMode == 64) return (keeps64 || size != 16) ? 64u : 16u;
  return size == 16 ? 16u : 32u;
}

// A stack slot in the operand: the slot the handler described, resized, or a new one.
void PlaceStackSlot(OperandInfo* op, uint32_t size, uint32_t access) {
  if (!Present(*op)) {
    SetStackSlot(op, size);
    op->Segment = SEG_SS;
    op->Access = access;
    return;
  }
  op->Size = size;
}

// The stack slot of push, pop and ret: a memory operand based on the stack pointer alone, which comes
// before an r/m operand (push qword ptr [rsp] has the slot first).
OperandInfo* StackSlotOperand(DecodeRecord* r) {
  for (int i = 0; i < 3; ++i) {
    OperandInfo* op = OperandAt(r, i);
    if (op->Kind == ARG_MEMORY && op->Memory.Base == REG_BIT4 && op->Memory.Index == 0 &&
        op->Memory.Displacement == 0)
      return op;
  }
  return nullptr;
}

// The flags each condition tests, by the low four bits of the opcode (a condition and its negation
// test the same flags).
// clang-format off
inline constexpr FlagEffects kConditionFlags[16] = {
    Flags("T----------"), Flags("T----------"),  // o, no
    Flags("-----T-----"), Flags("-----T-----"),  // b, nb
    Flags("--T--------"), Flags("--T--------"),  // e, ne
    Flags("--T--T-----"), Flags("--T--T-----"),  // be, nbe
    Flags("-T---------"), Flags("-T---------"),  // s, ns
    Flags("----T------"), Flags("----T------"),  // p, np
    Flags("TT---------"), Flags("TT---------"),  // l, nl
    Flags("TTT--------"), Flags("TTT--------"),  // le, nle
};

// Rotates and shifts by the ModRM reg field: the flags of a one-bit count and of a larger one. OF is
// defined only for one-bit counts (sar clears it); AF is undefined after every shift; rcl and rcr rotate
// through CF. A count of 0 affects no flag.
struct ShiftFlags {
  FlagEffects one, more;
};
inline constexpr ShiftFlags kShiftFlags[8] = {
    {Flags("M----M-----"), Flags("U----M-----")},  // rol
    {Flags("M----M-----"), Flags("U----M-----")},  // ror
    {Flags("M----X-----"), Flags("U----X-----")},  // rcl
    {Flags("M----X-----"), Flags("U----X-----")},  // rcr
    {Flags("MMMUMM-----"), Flags("UMMUMM-----")},  // shl
    {Flags("MMMUMM-----"), Flags("UMMUMM-----")},  // shr
    {Flags("MMMUMM-----"), Flags("UMMUMM-----")},  // sal
    {Flags("RMMUMM-----"), Flags("UMMUMM-----")},  // sar
};
// clang-format on

void ApplyShift(DecodeRecord* r, uint32_t opcode, int modrm) {
  if (modrm < 0) return;
  const ShiftFlags& flags = kShiftFlags[(modrm >> 3) & 7];
  if (opcode == 0xD0 || opcode == 0xD1) {
    SetFlagEffects(r, flags.one);
  } else if (opcode == 0xC0 || opcode == 0xC1) {
    const uint64_t count = r->Instruction.ImmediateValue & (r->State.OperandSize == 64 ? 0x3F : 0x1F);
    SetFlagEffects(r, count == 0 ? kNoFlags : count == 1 ? flags.one : flags.more);
  } else {
    SetFlagEffects(r, flags.more);  // by cl
  }
}

void SetGeneral(OperandInfo* op, uint32_t bit, uint32_t size, uint32_t access) {
  std::memset(op->Text, 0, sizeof op->Text);
  op->Kind = ARG_REGISTER + REGCLASS_GENERAL + bit;
  op->Size = size;
  op->Position = 0;
  op->Access = access;
}

// A general register operand renamed at another width (text, Size); its access stays.
void Resize(OperandInfo* op, uint32_t size) {
  if (!(op->Kind & ARG_REGISTER) || !(op->Kind & REGCLASS_GENERAL) || op->Size == size) return;
  const uint32_t bits = op->Kind & 0xFFFFu;
  if (bits == 0 || op->Position != 0) return;
  const size_t number = static_cast<size_t>(__builtin_ctz(bits) + ((op->Kind & REG_HIGH16) ? 16 : 0));
  const PaddedName& name = size == 64   ? kGeneral64Padded[number]
                           : size == 32 ? kGeneral32Padded[number]
                                        : kGeneral16Padded[number];
  CopyRegister(op, name, op->Kind, size);
}

void ApplyMovsxd(DecodeRecord* r) {
  if (r->State.ArchMode != 64 || r->State.OperandSize != 64) return;
  OperandInfo& source = r->Operand2;
  if (source.Kind & ARG_MEMORY) {
    r->State.MemSizeCode = MemSizeCodeOf(InOperand2(kDword));
    source.Size = 32;
  } else {
    Resize(&source, 32);
  }
}

void ApplyFpuState(DecodeRecord* r, const Reading& row) {
  const int memory = AddressedMemory(r);
  if (memory < 0) return;
  OperandInfo* op = OperandAt(r, memory);
  op->Size = row.bits - (r->State.OperandSize == 16 ? 112u : 0u);
  // The state area's size stood on an x87 register operand the instruction does not have.
  OperandInfo* other = OperandAt(r, 1 - memory);
  if ((other->Kind & REGCLASS_X87) && other->Size == 864) {
    std::memset(other, 0, sizeof *other);
    other->Kind = ARG_NONE;
    other->Access = memory == 0 ? ACCESS_READ : ACCESS_WRITE;
  }
}

void ApplyRule(DecodeRecord* r, const Reading& row, uint32_t opcode, int modrm) {
  switch (row.rule) {
    case kNoRule:
      return;
    case kCondition:
      SetFlagEffects(r, kConditionFlags[opcode & 0xF]);
      return;
    case kShift:
      ApplyShift(r, opcode, modrm);
      return;
    case kStackSlot:
      if (OperandInfo* slot = StackSlotOperand(r)) slot->Size = StackWidth(r, opcode == 0xC3);
      return;
    case kCallSlot:
    case kReturnSlot:
      PlaceStackSlot(&r->Operand2, StackWidth(r, true), row.rule == kCallSlot ? ACCESS_WRITE : ACCESS_READ);
      return;
    case kFarReturnSlot:
      PlaceStackSlot(&r->Operand2, 2 * static_cast<uint32_t>(r->State.OperandSize), ACCESS_READ);
      return;
    case kMovsxd:
      ApplyMovsxd(r);
      return;
    case kConvertDouble: {
      const uint32_t size = static_cast<uint32_t>(r->State.OperandSize);
      SetGeneral(&r->Operand1, REG_BIT2, size, ACCESS_WRITE);
      SetGeneral(&r->Operand2, REG_BIT0, size, ACCESS_READ);
      return;
    }
    case kByteMultiply:
      // The accumulator keeps the byte width: the AT&T suffix follows it ("mulb %cl").
      SetGeneral(&r->Operand1, REG_BIT0, 8, ACCESS_READ | ACCESS_WRITE);
      return;
    case kLeave: {
      const uint32_t size = StackWidth(r, false);
      SetGeneral(&r->Operand1, REG_BIT4, size, ACCESS_READ | ACCESS_WRITE);
      SetGeneral(&r->Operand2, REG_BIT5, size, ACCESS_READ | ACCESS_WRITE);
      return;
    }
    case kRepeat:
      if (r->Prefixes.Rep == PFX_USED || r->Prefixes.Repne == PFX_USED) {
        r->Instruction.ImplicitRegs |= REGCLASS_GENERAL | REG_BIT1;
        if ((opcode | 1) == 0xA7 || (opcode | 1) == 0xAF) r->Instruction.Flags.ZF |= FX_TESTED;
      }
      return;
    case kFpuState:
      ApplyFpuState(r, row);
      return;
    case kWideGeneral:
      if (r->State.ArchMode != 64) return;
      for (OperandInfo* op : {&r->Operand1, &r->Operand2}) {
        if (op->Kind & (REGCLASS_CR | REGCLASS_DR)) op->Size = 64;
        Resize(op, 64);
      }
      return;
    case kExchange:
      if (r->State.Rex.W) return;
      Resize(&r->Operand1, static_cast<uint32_t>(r->State.OperandSize));
      Resize(&r->Operand2, static_cast<uint32_t>(r->State.OperandSize));
      return;
    case kSegmentStore: {
      // The operand size as the prefixes give it (the handler keeps the selector's 16 bits there).
      uint32_t size = r->State.ArchMode == 16 ? 16 : 32;
      if (r->Prefixes.OperandSizePrefix != PFX_ABSENT) size = size == 16 ? 32 : 16;
      if (r->State.Rex.W) size = 64;
      Resize(&r->Operand1, size);
      return;
    }
  }
}

void Apply(DecodeRecord* r, const Reading& row, uint32_t opcode, int modrm) {
  for (int i = 0; i < 3; ++i) {
    OperandInfo* op = OperandAt(r, i);
    if (row.access[static_cast<size_t>(i)] != kKeep && Present(*op))
      op->Access = row.access[static_cast<size_t>(i)];
  }
  if (row.setsFlags) SetFlagEffects(r, row.flags);
  if (row.keyword != kNoMemSize || row.bits != 0) {
    const int memory = AddressedMemory(r);
    if (memory >= 0 && row.rule != kFpuState) {
      if (row.keyword != kNoMemSize) {
        r->State.MemSizeCode = MemSizeCodeOf({static_cast<uint8_t>(memory + 1), row.keyword});
        OperandAt(r, memory)->Size = kMemSizeBits[row.keyword];
      } else {
        OperandAt(r, memory)->Size = row.bits;
      }
    }
  }
  r->Instruction.ImplicitRegs |= row.implicit;
  ApplyRule(r, row, opcode, modrm);
}

}  // namespace
}  // namespace readings

[[gnu::noinline]] void ApplyRecordReadings(DecodeRecord* r) {
  using namespace readings;
  if (r->State.OpcodeError) return;
  const uint32_t opcode = r->Instruction.OpcodeValue;
  const unsigned map = MapOf(opcode);
  if (map >= kMapCount) return;
  const Span span = kIndex[map * 256u + (opcode & 0xFF)];
  if (span.begin == span.end) return;
  const int modrm = ModRmByte(r, map);
  if (span.sole != 0) {  // most instructions: one row, whatever their form
    Apply(r, kReadings[span.sole - 1u], opcode & 0xFF, modrm);
    return;
  }
  const Prefix prefix = PrefixClass(r->Prefixes);
  for (uint16_t i = span.begin; i < span.end; ++i) {
    const Reading& row = kReadings[i];
    if ((opcode & 0xFF) < row.first || (opcode & 0xFF) > row.last || row.map != map) continue;
    if (!Matches(row, prefix, modrm)) continue;
    Apply(r, row, opcode & 0xFF, modrm);
    return;
  }
}

}  // namespace x86dec
