// DECODE_MODERN: the readings of the legacy-encoded instructions that follow the processor where the
// default decoder keeps its own (docs/modern-differences.md): the mnemonics of the x87 no-wait forms and
// their ax operand, lower-case prefetch hints, "ret" for C2, and immediates extended as the processor
// extends them. They run after the fix-ups and before the text, so the text follows the record.
#include "core/decoding.h"
#include "readings/apply.h"

namespace x86dec {

namespace {

// ---- Mnemonics ----------------------------------------------------------------------------------------
struct Renamed {
  uint32_t opcode;  // OpcodeValue
  Mnemonic from;
  Mnemonic to;
};

// The x87 stores without a wait: D9 /6, D9 /7, DD /6, DD /7 and DF E0 (a 9B before them is an instruction of
// its own, wait, as the processor executes it); the prefetch hints 0F 18 /0-/3; ret imm16.
// clang-format off
inline constexpr Renamed kRenamed[] = {
    {0xD9,   "fstenv ",      "fnstenv "},
    {0xD9,   "fstcw ",       "fnstcw "},
    {0xDD,   "fsave ",       "fnsave "},
    {0xDD,   "fstsw ",       "fnstsw "},
    {0xDF,   "fstsw ",       "fnstsw "},
    {0x0F18, "prefetchNTA ", "prefetchnta "},
    {0x0F18, "prefetchT0 ",  "prefetcht0 "},
    {0x0F18, "prefetchT1 ",  "prefetcht1 "},
    {0x0F18, "prefetchT2 ",  "prefetcht2 "},
    {0xC2,   "retn ",        "ret "},
};
// clang-format on

// Whether an opcode has a row above: one test for the instructions that have none (nearly all).
constexpr bool HasRenamedRow(uint32_t opcode) {
  return opcode == 0xD9 || opcode == 0xDD || opcode == 0xDF || opcode == 0x0F18 || opcode == 0xC2;
}
static_assert([] {
  for (const Renamed& row : kRenamed) {
    if (!HasRenamedRow(row.opcode)) return false;
  }
  return true;
}());

void Rename(DecodeRecord* r) {
  const uint32_t opcode = r->Instruction.OpcodeValue;
  if (!HasRenamedRow(opcode)) [[likely]]
    return;
  for (const Renamed& row : kRenamed) {
    if (row.opcode != opcode ||
        std::memcmp(r->Instruction.MnemonicText, row.from.text, sizeof row.from.text) != 0)
      continue;
    SetMnemonic(r, row.to);
    // fnstsw ax (DF E0): the accumulator is its operand, written.
    if (opcode == 0xDF && r->Operand1.Kind == ARG_NONE) {
      SetOperand(&r->Operand1, "ax", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0, 16);
      r->Operand1.Access = ACCESS_WRITE;
    }
    return;
  }
}

// ---- Immediates ---------------------------------------------------------------------------------------
constexpr uint64_t Mask(uint32_t bits) { return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1; }
constexpr uint64_t SignExtend(uint64_t value, uint32_t from) {
  const uint64_t sign = uint64_t{1} << (from - 1);
  return ((value & Mask(from)) ^ sign) - sign;
}
constexpr int DigitsOf(uint32_t bits) { return bits == 64 ? kHex16 : bits == 16 ? kHex4 : kHex8; }

// The immediate of `from` bits extended to `bits`, in ImmediateValue and, when it is negative, in the text
// of `op` at the digits of that size (a positive one keeps its text).
void Extend(DecodeRecord* r, OperandInfo* op, uint32_t from, uint32_t bits) {
  if (bits != 16 && bits != 32 && bits != 64) return;
  const uint64_t value = SignExtend(r->Instruction.ImmediateValue, from);
  r->Instruction.ImmediateValue = value & Mask(bits);
  if (op != nullptr && (value >> 63) != 0) FormatNumber(r, op->Text, DigitsOf(bits), value & Mask(bits));
}

// The stack width of a push: 64 in 64-bit code, 16 with a 66 prefix there; elsewhere the operand size.
uint32_t PushWidth(const DecodeRecord* r) {
  const bool prefix66 = r->Prefixes.OperandSizePrefix != PFX_ABSENT;
  if (r->State.ArchMode == 64) return prefix66 ? 16 : 64;
  return (r->State.ArchMode == 16) != prefix66 ? 16 : 32;
}

// The one-byte opcodes of the switch below: one test for the others.
inline constexpr auto kExtendedImmediates = [] {
  std::array<bool, 256> table{};
  for (int opcode : {0x04, 0x0C, 0x14, 0x1C, 0x24, 0x2C, 0x34, 0x3C, 0xA8, 0x83, 0x6B, 0x6A, 0x68,
                     0xC7, 0xF7, 0x05, 0x0D, 0x15, 0x1D, 0x25, 0x2D, 0x35, 0x3D, 0xA9, 0x81, 0x69})
    table[static_cast<size_t>(opcode)] = true;
  return table;
}();

void ExtendImmediate(DecodeRecord* r) {
  const uint32_t opcode = r->Instruction.OpcodeValue;
  if (opcode > 0xFF || !kExtendedImmediates[opcode]) return;
  const int reg = r->State.RegField & 7;
  switch (opcode) {
    case 0x04:
    case 0x0C:
    case 0x14:
    case 0x1C:
    case 0x24:
    case 0x2C:
    case 0x34:
    case 0x3C:
    case 0xA8:
      r->Instruction.ImmediateValue &= 0xFF;  // an 8-bit operation: the byte itself
      return;
    case 0x83:  // the text is sign-extended already
      Extend(r, nullptr, 8, r->Operand1.Size);
      return;
    case 0x6B:
      Extend(r, &r->Operand3, 8, r->Operand1.Size);
      return;
    case 0x6A:
      Extend(r, &r->Operand2, 8, PushWidth(r));
      return;
    case 0x68:
      if (r->State.ArchMode == 64 && PushWidth(r) == 64) Extend(r, &r->Operand2, 32, 64);
      return;
    case 0xC7:
    case 0xF7:
      if (reg != 0 && !(opcode == 0xF7 && reg == 1)) return;
      [[fallthrough]];
    case 0x05:
    case 0x0D:
    case 0x15:
    case 0x1D:
    case 0x25:
    case 0x2D:
    case 0x35:
    case 0x3D:
    case 0xA9:
    case 0x81:  // REX.W: the imm32 sign-extended (the text is already)
      if (r->Operand1.Size == 64) Extend(r, nullptr, 32, 64);
      return;
    case 0x69:  // the third operand's text too
      if (r->Operand1.Size == 64) Extend(r, &r->Operand3, 32, 64);
      return;
    default:
      return;
  }
}

// fbld and fbstp (DF /4, DF /6) move an 80-bit packed decimal: "tbyte ptr", Size 80.
void SizePackedDecimal(DecodeRecord* r) {
  const DecoderState& s = r->State;
  if (r->Instruction.OpcodeValue != 0xDF || s.ModField == 3) return;
  const int reg = s.RegField & 7;
  if (reg != 4 && reg != 6) return;
  const SizedOperand sized = reg == 4 ? InOperand2(kTbyte) : InOperand1(kTbyte);
  r->State.MemSizeCode = MemSizeCodeOf(sized);
  RmOperand(r, sized)->Size = 80;
}

// fld st(i) and fxch st(i) (D9 C0-CF) name one register in the manual's forms ("FLD ST(i)", "FXCH
// ST(i)"): st(0) stays the record's first operand, implied, without a text.
void ImplyStackTop(DecodeRecord* r) {
  if (r->Instruction.OpcodeValue != 0xD9) return;
  const uint64_t modrmAt = uint64_t{r->Prefixes.Count} + 1;
  if (r->State.Cursor - r->CodeAddress != modrmAt + 1) return;  // a memory form has more bytes
  const uint8_t modrm = reinterpret_cast<const uint8_t*>(r->CodeAddress)[modrmAt];
  if (modrm < 0xC0 || modrm > 0xCF || !(r->Operand1.Kind & REGCLASS_X87)) return;
  std::memset(r->Operand1.Text, 0, sizeof r->Operand1.Text);
}

}  // namespace

void ApplyModernReadings(DecodeRecord* r) {
  if (r->State.OpcodeError) return;
  Rename(r);
  ExtendImmediate(r);
  SizePackedDecimal(r);
  ImplyStackTop(r);
  ApplyRecordReadings(r);  // access, flags, sizes and ImplicitRegs (engine/readings)
}

}  // namespace x86dec
