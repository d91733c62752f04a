// String and port I/O instructions. The string forms and the port strings take up both repeat
// prefixes; the port transfers take up neither.
#include "onebyte/strings.h"

namespace x86dec {

namespace {

// The implicit operands of the string instructions; none of them has a text.
enum class Role : uint8_t {
  kDestination,  // the string at [rdi]: memory based on rdi
  kSource,       // the string at [rsi]: memory based on rsi
  kAccumulator,  // al, ax, eax or rax
  kPort,         // the port in dx
};

void SetRole(OperandInfo* op, Role role, uint32_t size) {
  switch (role) {
    case Role::kDestination:
      op->Kind = ARG_MEMORY;
      op->Memory.Base = REG_BIT7;
      op->Size = size;
      break;
    case Role::kSource:
      op->Kind = ARG_MEMORY;
      op->Memory.Base = REG_BIT6;
      op->Size = size;
      break;
    case Role::kAccumulator:
      SetOperand(op, "", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0, size);
      break;
    case Role::kPort:
      SetOperand(op, "", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT2, 16);
      break;
  }
}

// F2 and F3 both apply to every string and port-string instruction.
inline void TakeRepeatPrefixes(DecodeRecord* r) {
  if (r->State.RepneActive) r->Prefixes.Repne = PFX_USED;
  if (r->State.RepActive) r->Prefixes.Rep = PFX_USED;
}

struct StringMember {
  Mnemonic names[4];  // byte form: names[0]; others: by size 16, 32, 64 in names[1..3]
  Role first;
  Role second;
  bool firstRead;         // the first operand is only read (the compares)
  uint32_t implicitBits;  // index registers advanced (REGCLASS_GENERAL bits)
  int flagRow;
};

// Indexed by (opcode - 0xA4) >> 1 for movs and cmps, (opcode - 0xAA) >> 1 + 2 for stos, lods, scas.
constexpr uint32_t kSi = REG_BIT6;
constexpr uint32_t kDi = REG_BIT7;
// clang-format off
constexpr StringMember kStringMembers[5] = {
    {{"movsb ", "movsw ", "movsd ", "movsq "}, Role::kDestination, Role::kSource,      false, kSi + kDi, 68},
    {{"cmpsb ", "cmpsw ", "cmpsd ", "cmpsq "}, Role::kDestination, Role::kSource,      true,  kSi + kDi, 21},
    {{"stosb ", "stosw ", "stosd ", "stosq "}, Role::kDestination, Role::kAccumulator, false, kDi,       101},
    {{"lodsb ", "lodsw ", "lodsd ", "lodsq "}, Role::kAccumulator, Role::kSource,      false, kSi,       59},
    {{"scasb ", "scasw ", "scasd ", "scasq "}, Role::kAccumulator, Role::kDestination, true,  kDi,       94},
};
// clang-format on

}  // namespace

void StringShape(DecodeRecord* r) {
  const DecoderState& s = r->State;
  const uint8_t opcode = OpcodeByte(r);
  const StringMember& m = kStringMembers[opcode < 0xA8 ? (opcode - 0xA4) >> 1 : ((opcode - 0xAA) >> 1) + 2];
  TakeRepeatPrefixes(r);
  SetCategory(r, SET_GENERAL + KIND_STRING);
  int size = 8;
  int name = 0;
  if (opcode & 1) {
    // cmps moves 64 bits in 64-bit mode whatever the operand size.
    const int os = (opcode == 0xA7 && s.ArchMode == 64) ? 64 : s.OperandSize;
    size = os == 64 ? 64 : os == 32 ? 32 : 16;
    name = os == 64 ? 3 : os == 32 ? 2 : 1;
  }
  SetMnemonic(r, m.names[name]);
  SetRole(&r->Operand1, m.first, static_cast<uint32_t>(size));
  SetRole(&r->Operand2, m.second, static_cast<uint32_t>(size));
  if (m.firstRead) r->Operand1.Access = ACCESS_READ;
  r->Instruction.ImplicitRegs = REGCLASS_GENERAL + m.implicitBits;
  Advance(r, 1);
  SetFlagEffects(r, m.flagRow);
}

// 6C insb, 6D insw/insd, 6E outsb, 6F outsw/outsd. There is no 64-bit form.
void PortStringShape(DecodeRecord* r) {
  const uint8_t opcode = OpcodeByte(r);
  const bool out = opcode >= 0x6E;
  TakeRepeatPrefixes(r);
  SetCategory(r, SET_GENERAL + KIND_IO);
  uint32_t size = 8;
  if (opcode & 1) size = r->State.OperandSize < 32 ? 16 : 32;
  static constexpr Mnemonic kNames[2][3] = {{"insb ", "insw ", "insd "}, {"outsb ", "outsw ", "outsd "}};
  SetMnemonic(r, kNames[out][size == 8 ? 0 : size == 16 ? 1 : 2]);
  if (out) {
    SetRole(&r->Operand1, Role::kPort, 16);
    r->Operand1.Access = ACCESS_READ;
    SetRole(&r->Operand2, Role::kSource, size);
    r->Instruction.ImplicitRegs = REGCLASS_GENERAL + REG_BIT6;
  } else {
    SetRole(&r->Operand1, Role::kDestination, size);
    SetRole(&r->Operand2, Role::kPort, 16);
    r->Instruction.ImplicitRegs = REGCLASS_GENERAL + REG_BIT7;
  }
  Advance(r, 1);
  SetFlagEffects(r, out ? 76 : 41);
}

// in (E4, E5, EC, ED) and out (E6, E7, EE, EF): bit 1 of the opcode is the direction, bit 3 the port in
// dx instead of an immediate byte, bit 0 the full-size accumulator.
void PortShape(DecodeRecord* r) {
  const uint8_t opcode = OpcodeByte(r);
  const bool out = opcode & 2;
  const bool dx = opcode & 8;
  const bool full = opcode & 1;
  SetCategory(r, SET_GENERAL + KIND_IO);
  SetMnemonic(r, out ? Mnemonic("out ") : Mnemonic("in "));
  OperandInfo* accumulator = out ? &r->Operand2 : &r->Operand1;
  OperandInfo* port = out ? &r->Operand1 : &r->Operand2;
  if (opcode == 0xE4) {
    PatternALIb(r);
    return;
  }
  Advance(r, 1);
  if (dx) {
    SetOperand(port, "dx", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT2, 16);
  } else {
    Immediate number;
    if (!ReadImmediate(r, 1, &number)) return;
    r->State.ImmediateSize = 8;
    r->Instruction.ImmediateValue = number.value;
    SetImmediateOperand(r, port, kHex2, number.value, 8);
  }
  if (out) port->Access = ACCESS_READ;
  // With operand size 64 in reads eax while out writes ax.
  const int os = r->State.OperandSize;
  const bool dword = full && (out ? os == 32 : os >= 32);
  if (!full) {
    SetOperand(accumulator, "al", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0, 8);
  } else {
    SetOperand(accumulator, dword ? "eax" : "ax", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT0,
               dword ? 32 : 16);
  }
}

}  // namespace x86dec
