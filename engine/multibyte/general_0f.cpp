// General-purpose two-byte instructions. Each shape is driven by a member table whose rows follow the
// opcode order of the map.
#include "multibyte/general_0f.h"

namespace x86dec {

namespace {

constexpr int kNoFlags = -1;

// ---- Conditional families, indexed by the condition in the low four bits of the opcode -------------

struct JccMember {
  Mnemonic mnemonic;
  int32_t branch;
};

constexpr JccMember kJccMembers[16] = {
    {"jo ", BRANCH_JO}, {"jno ", BRANCH_JNO}, {"jc ", BRANCH_JC},   {"jnc ", BRANCH_JNC},
    {"je ", BRANCH_JE}, {"jne ", BRANCH_JNE}, {"jbe ", BRANCH_JNA}, {"ja ", BRANCH_JA},
    {"js ", BRANCH_JS}, {"jns ", BRANCH_JNS}, {"jp ", BRANCH_JP},   {"jnp ", BRANCH_JNP},
    {"jl ", BRANCH_JL}, {"jnl ", BRANCH_JNL}, {"jng ", BRANCH_JNG}, {"jg ", BRANCH_JG},
};

constexpr Mnemonic kSetccMnemonics[16] = {"seto ",  "setno ",  "setb ",  "setnb ", "sete ", "setne ",
                                          "setbe ", "setnbe ", "sets ",  "setns ", "setp ", "setnp ",
                                          "setl ",  "setnl ",  "setle ", "setnle "};

constexpr Mnemonic kCmovMnemonics[16] = {"cmovo ",  "cmovno ",  "cmovb ",  "cmovnb ", "cmove ", "cmovne ",
                                         "cmovbe ", "cmovnbe ", "cmovs ",  "cmovns ", "cmovp ", "cmovnp ",
                                         "cmovl ",  "cmovnl ",  "cmovle ", "cmovnle "};

// ---- Members that are one operand pattern each ------------------------------------------------------

struct ModRmMember {
  uint8_t opcode;
  Mnemonic mnemonic;
  uint32_t category;
  Handler pattern;
  int flagRow;      // kNoFlags: the flag effects stay clear
  bool lock;        // accepts a lock prefix
  bool readsFirst;  // Operand1.Access = ACCESS_READ
};

constexpr ModRmMember kModRmMembers[] = {
    {0x02, "lar ", SET_SYSTEM, PatternGvEw, 53, false, false},
    {0x03, "lsl ", SET_SYSTEM, PatternGvEw, 62, false, false},
    // bt only reads its operands: the processor does not lock it.
    {0xA3, "bt ", SET_GENERAL + KIND_BITBYTE, PatternEvGv, 11, false, true},
    {0xAB, "bts ", SET_GENERAL + KIND_BITBYTE, PatternEvGv, 11, true, true},
    {0xAF, "imul ", SET_GENERAL + KIND_ARITH, PatternGvEv, 38, false, false},
    {0xB0, "cmpxchg ", SET_GENERAL + KIND_TRANSFER, PatternEbGb, 22, true, false},
    {0xB1, "cmpxchg ", SET_GENERAL + KIND_TRANSFER, PatternEvGv, 22, true, false},
    {0xB2, "lss ", SET_GENERAL + KIND_SEGREG, PatternGvEv, kNoFlags, false, false},
    {0xB3, "btr ", SET_GENERAL + KIND_BITBYTE, PatternEvGv, 11, true, true},
    {0xB4, "lfs ", SET_GENERAL + KIND_SEGREG, PatternGvEv, kNoFlags, false, false},
    {0xB5, "lgs ", SET_GENERAL + KIND_SEGREG, PatternGvEv, kNoFlags, false, false},
    {0xB6, "movzx ", SET_GENERAL + KIND_TRANSFER, PatternGvEb, kNoFlags, false, false},
    {0xB7, "movzx ", SET_GENERAL + KIND_TRANSFER, PatternGvEw, kNoFlags, false, false},
    // With or without F3: the prefix is not looked at.
    {0xB8, "popcnt ", SET_SSE42 + KIND_TRANSFER, PatternGvEv, 114, false, false},
    {0xBB, "btc ", SET_GENERAL + KIND_BITBYTE, PatternEvGv, 11, true, true},
    {0xBC, "bsf ", SET_GENERAL + KIND_BITBYTE, PatternGvEv, 9, false, false},
    {0xBD, "bsr ", SET_GENERAL + KIND_BITBYTE, PatternGvEv, 9, false, false},
    {0xBE, "movsx ", SET_GENERAL + KIND_TRANSFER, PatternGvEb, kNoFlags, false, false},
    {0xBF, "movsx ", SET_GENERAL + KIND_TRANSFER, PatternGvEw, kNoFlags, false, false},
    {0xC0, "xadd ", SET_GENERAL + KIND_TRANSFER, PatternEbGb, 110, true, false},
    {0xC1, "xadd ", SET_GENERAL + KIND_TRANSFER, PatternEvGv, 110, true, false},
};

// Row of kModRmMembers by opcode; built once, at compile time.
constexpr auto kModRmMemberIndex = [] {
  std::array<uint8_t, 256> index{};
  for (size_t i = 0; i < std::size(kModRmMembers); ++i)
    index[kModRmMembers[i].opcode] = static_cast<uint8_t>(i);
  return index;
}();

// The slots of the header and the rows of the table name the same opcodes, in the same order.
constexpr bool SlotsMatchMembers() {
  if (std::size(kModRmMemberOpcodes) != std::size(kModRmMembers)) return false;
  for (size_t i = 0; i < std::size(kModRmMembers); ++i) {
    if (kModRmMemberOpcodes[i] != kModRmMembers[i].opcode) return false;
  }
  return true;
}
static_assert(SlotsMatchMembers(), "kModRmMemberOpcodes and kModRmMembers disagree");

}  // namespace

void NearJccShape(DecodeRecord* r) {
  DecoderState& s = r->State;
  const JccMember& m = kJccMembers[OpcodeByte(r) & 15];
  ApplyBranchHints(r);
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  r->Instruction.BranchKind = m.branch;
  r->Operand1.Size = static_cast<uint32_t>(s.OperandSize);
  SetMnemonic(r, m.mnemonic);

  const bool word = s.OperandSize < 32;
  Advance(r, 1);
  Immediate displacement;
  if (!ReadImmediate(r, word ? 2 : 4, &displacement)) return;
  const int64_t offset = static_cast<int64_t>(LengthSoFar(r)) + displacement.Signed();
  uint64_t target = ComputeTarget(static_cast<uint64_t>(offset), r);
  if (word) {
    target &= 0xFFFF;
    FormatNumber(r, r->Operand1.Text, kHex4, target);
  } else {
    FormatNumber(r, r->Operand1.Text, target >> 32 ? kHex16 : kHex8, target);
  }
  r->Operand1.Kind = ARG_CONSTANT + ARG_RELATIVE;
  r->Operand1.Access = ACCESS_READ;
  r->Instruction.TargetAddress = target;
  SetFlagEffects(r, 49);
}

// The byte destination is Operand2; the reg field is not looked at.
void SetccShape(DecodeRecord* r) {
  DecoderState& s = r->State;
  SetCategory(r, SET_GENERAL + KIND_BITBYTE);
  SetMnemonic(r, kSetccMnemonics[OpcodeByte(r) & 15]);
  SetMemSize(r, &r->Operand2, kByte);
  s.OperandSize = 8;
  DecodeModRmOperand(&r->Operand2, r);
  s.OperandSize = 32;
  AdvancePastModRm(r);
  SetFlagEffects(r, 95);
}

void CmovShape(DecodeRecord* r) {
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, kCmovMnemonics[OpcodeByte(r) & 15]);
  PatternGvEv(r);
  SetFlagEffects(r, 19);
}

// The register is in the low three bits of the opcode (REX.B adds 8); there is no ModRM byte. The 16-bit
// form is decoded like the others.
void BswapShape(DecodeRecord* r) {
  const DecoderState& s = r->State;
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, "bswap ");
  const int size = s.OperandSize == 64 ? 64 : s.OperandSize == 32 ? 32 : 16;
  SetGeneralRegister(r, &r->Operand1, size, (OpcodeByte(r) & 7) + (s.Rex.B ? 8 : 0));
  Advance(r, 1);
  SetFlagEffects(r, 10);
}

// shld (A4, A5) and shrd (AC, AD); the even opcodes take an immediate count, the odd ones cl.
void DoubleShiftShape(DecodeRecord* r) {
  DecoderState& s = r->State;
  const uint8_t opcode = OpcodeByte(r);
  SetCategory(r, SET_GENERAL + KIND_SHIFT);
  SetMnemonic(r, opcode < 0xA8 ? Mnemonic("shld ") : Mnemonic("shrd "));
  if (opcode & 1) {
    PatternEvGv(r);
    s.ThirdOperand = 2;
    SetOperand(&r->Operand3, "cl", ARG_REGISTER + REGCLASS_GENERAL + REG_BIT1, 8);
  } else {
    PatternEvGv(r);
    Immediate count;
    if (!ReadImmediate(r, 1, &count)) return;
    s.ThirdOperand = 1;
    r->Instruction.ImmediateValue = count.value;
    SetImmediateOperand(r, &r->Operand3, kHex8, count.value, 8);
  }
  SetFlagEffects(r, 97);
}

// nop (0D, 1F) and hint_nop (19-1E): one full-size r/m operand that is neither read nor written. The reg
// field is not looked at.
void NopShape(DecodeRecord* r) {
  const uint8_t opcode = OpcodeByte(r);
  SetCategory(r, SET_GENERAL + KIND_MISC);
  SetMnemonic(r, opcode == 0x0D || opcode == 0x1F ? Mnemonic("nop ") : Mnemonic("hint_nop "));
  SetMemSize(r, &r->Operand2, FullMemSize(r));
  DecodeModRmOperand(&r->Operand2, r);
  AdvancePastModRm(r);
  r->Operand2.Access = 0;
}

// push fs (A0), pop fs (A1), push gs (A8), pop gs (A9), in every mode. The register stands in the
// operand that describes it; the 16-bit stack slot in the other.
void SegmentStackShape(DecodeRecord* r) {
  const uint8_t opcode = OpcodeByte(r);
  const bool push = (opcode & 1) == 0;
  const bool fs = opcode < 0xA8;
  SetCategory(r, SET_GENERAL + KIND_TRANSFER);
  SetMnemonic(r, push ? Mnemonic("push ") : Mnemonic("pop "));
  OperandInfo* segment = push ? &r->Operand2 : &r->Operand1;
  OperandInfo* slot = push ? &r->Operand1 : &r->Operand2;
  SetOperand(segment, fs ? kSegmentNames[4] : kSegmentNames[5],
             ARG_REGISTER + REGCLASS_SEGMENT + (fs ? REG_BIT4 : REG_BIT5), 16);
  SetStackSlot(slot, 16);
  r->Instruction.ImplicitRegs = ARG_REGISTER + REGCLASS_GENERAL + REG_BIT4;
  Advance(r, 1);
}

void ModRmMemberShape(DecodeRecord* r) {
  const ModRmMember& m = kModRmMembers[kModRmMemberIndex[OpcodeByte(r)]];
  if (m.lock) AcceptLock(r);
  SetCategory(r, m.category);
  SetMnemonic(r, m.mnemonic);
  m.pattern(r);
  if (m.readsFirst) r->Operand1.Access = ACCESS_READ;
  if (m.flagRow != kNoFlags) SetFlagEffects(r, m.flagRow);
}

}  // namespace x86dec
