// The EVEX map 4 (APX, 64-bit code under DECODE_MODERN): 62 P0 P1 P2, the opcode, ModRM, SIB,
// displacement (never compressed) and immediate. P0: R3 X3 B3 R4 (inverted), B4, map 4; P1: W, vvvv
// (inverted), X4 (inverted), pp; P2: z, L'L, ND, V4 (inverted), NF, 00 -- or, for ccmp / ctest, the
// source condition in P2[3:0] and the default flags value in vvvv (not inverted).
//
// Order of the decisions, which the length decoder follows too:
//  1. The four prefix bytes and the opcode byte must lie within the limit (DecodeEvex checks them).
//  2. 66, F2, F3, F0 or REX before 62: undefined.
//  3. The ModRM byte must lie within the limit.
//  4. The row (map4_rows.h) must match opcode, ModRM.reg, pp, ND and NF; z and L'L must be 0, so must
//     P2[1:0] outside ccmp / ctest; a vvvv that names no operand must be 1111 with V4 clear; push2 and
//     pop2 take no rsp, pop2 two different registers, and neither NF. Otherwise undefined.
//  5. The SIB, displacement and immediate bytes must lie within the limit.
#include <cstring>

#include "apx/apx.h"
#include "apx/map4_rows.h"
#include "core/decoding.h"

namespace x86dec {

using namespace apx;

namespace {

constexpr const char* kConditions[16] = {"o", "no", "b", "ae", "e", "ne", "be", "a",
                                         "s", "ns", "p", "np", "l", "ge", "le", "g"};
// The source conditions of ccmp / ctest: 10 and 11 are always true and always false.
constexpr const char* kSourceConditions[16] = {"o", "no", "b", "ae", "e", "ne", "be", "a",
                                               "s", "ns", "t", "f",  "l", "ge", "le", "g"};

void SetMnemonicParts(DecodeRecord* r, const char* stem, const char* condition) {
  char* m = r->Instruction.MnemonicText;
  std::memset(m, 0, sizeof r->Instruction.MnemonicText);
  size_t n = 0;
  for (const char* p : {stem, condition, " "}) {
    for (; *p != 0 && n + 1 < sizeof r->Instruction.MnemonicText; ++p) m[n++] = *p;
  }
}

constexpr MemSize SizeOf(int bits) {
  return bits == 8 ? kByte : bits == 16 ? kWord : bits == 32 ? kDword : kQword;
}

}  // namespace

void DecodeMap4(DecodeRecord* r) {
  DecoderState& s = r->State;
  const uint8_t p0 = ReadU8(r, 1), p1 = ReadU8(r, 2), p2 = ReadU8(r, 3);
  const uint8_t opcode = ReadU8(r, 4);
  const PrefixInfo& p = r->Prefixes;
  if (p.OperandSizePrefix != PFX_ABSENT || p.Repne != PFX_ABSENT || p.Rep != PFX_ABSENT ||
      p.Lock != PFX_ABSENT || s.Rex.State) {
    RejectOpcode(r);
    return;
  }
  Advance(r, 4);  // the Cursor on the opcode byte
  r->Instruction.OpcodeValue = 0x0400u + opcode;
  uint8_t modrm;
  if (!ReadModRmByte(r, &modrm)) return;
  const bool nd = (p2 >> 4) & 1, nf = (p2 >> 2) & 1;
  const Map4Match match = MatchMap4(p0, p1, p2, opcode, modrm);
  if (match.row == nullptr) {
    RejectOpcode(r);
    return;
  }
  const Map4Row* row = match.row;
  const bool scc = (row->rules & kScc) != 0;
  const bool named = match.named;
  const unsigned dest = match.dest;
  const uint16_t rules = row->rules;
  const bool w = p1 >> 7;
  const int size = match.size;
  s.Rex.W = w;
  s.Rex.R = static_cast<uint8_t>(((p0 >> 7) & 1 ? 0 : 1) | ((p0 >> 4) & 1 ? 0 : 2));
  s.Rex.X = static_cast<uint8_t>(((p0 >> 6) & 1 ? 0 : 1) | ((p1 >> 2) & 1 ? 0 : 2));
  s.Rex.B = static_cast<uint8_t>(((p0 >> 5) & 1 ? 0 : 1) | ((p0 >> 3) & 1 ? 2 : 0));
  s.Rex.State = REX_STATE_REX;
  s.OperandSize = size;

  // Mnemonic, category, flags and the APX fields.
  const unsigned condition = opcode & 15;
  uint32_t fields = 0;
  uint8_t marks = 0;
  if (scc) {
    SetMnemonicParts(r, row->mnemonic.text, kSourceConditions[p2 & 15]);
    fields |= (p2 & 15u) << APX_SCC_SHIFT | ((p1 >> 3) & 15u) << APX_DFV_SHIFT;
    marks |= 4;
  } else if (row->shape == Shape::kCmov) {
    SetMnemonicParts(r, nd && !nf ? "cmov" : "cfcmov", kConditions[condition]);
  } else if (row->shape == Shape::kSetzu) {
    SetMnemonicParts(r, nd ? "setzu" : "set", kConditions[condition]);
  } else if (row->shape == Shape::kRegRmImm && nd) {
    SetMnemonic(r, "imulzu ");
  } else if (row->shape == Shape::kPair && w) {
    SetMnemonic(r, opcode == 0xFF ? Mnemonic("push2p ") : Mnemonic("pop2p "));
  } else {
    SetMnemonic(r, row->mnemonic);
  }
  SetCategory(r, row->category);
  if (!scc) {
    if (nd)
      fields |=
          ApxBit(row->shape == Shape::kRegRmImm || row->shape == Shape::kSetzu ? APX_ZU_SHIFT : APX_ND_SHIFT);
    if (nf && row->shape != Shape::kCmov) fields |= ApxBit(APX_NF_SHIFT);
    if (nf && row->shape != Shape::kCmov) marks |= 1;
    if (!nd && !nf && row->shape != Shape::kCmov && row->shape != Shape::kPair) marks |= 2;
  }
  if (row->shape == Shape::kPair && w) fields |= ApxBit(APX_PPX_SHIFT);
  SetFlagEffects(r, (fields & ApxBit(APX_NF_SHIFT)) ? kNoFlags : row->flags);

  // Operands.
  OperandInfo* ops[3] = {&r->Operand1, &r->Operand2, &r->Operand3};
  int next = 0;
  int rmSlot = -1;
  auto rm = [&] {
    rmSlot = next;
    DecodeModRmOperand(ops[next++], r);
  };
  auto reg = [&] { DecodeRegOperand(ops[next++], r); };
  if (named) SetGeneralRegister(r, ops[next++], size, static_cast<int>(dest));
  switch (row->shape) {
    case Shape::kRmReg:
      rm();
      reg();
      break;
    case Shape::kRegRm:
    case Shape::kRegRmImm:
      reg();
      rm();
      break;
    case Shape::kRmImm:
    case Shape::kRm:
    case Shape::kSetzu:
    case Shape::kPair:
      rm();
      break;
    case Shape::kRmCl:
      rm();
      SetGeneralRegister(r, ops[next++], 8, 1);
      break;
    case Shape::kCmov:
      if (nd || !nf) {
        reg();
        rm();
      } else {
        rm();
        reg();
      }
      break;
  }
  if (s.OutOfBlock) return;
  if (ops[rmSlot]->Kind & ARG_MEMORY) {
    const MemSize m = SizeOf(size);
    s.MemSizeCode =
        rmSlot == 2 ? MemSizeCodeOf3(m) : MemSizeCodeOf(rmSlot == 1 ? InOperand2(m) : InOperand1(m));
  } else {
    s.MemSizeCode = 0;
  }
  AdvancePastModRm(r, 0);
  const int bytes = ImmediateBytes(*row, size);
  if (bytes != 0) {
    Immediate imm;
    if (!ReadImmediate(r, bytes, &imm)) return;
    OperandInfo* op = ops[next++];
    r->Instruction.ImmediateValue = imm.value;
    s.ImmediateSize = 8 * bytes;
    if (row->imm == Imm::kIbSigned) {
      const int64_t value = imm.Signed();
      int digits = kHex4;
      if (size != 16) digits = value > 0 ? kHex2 : size == 64 ? kHex16 : kHex8;
      SetImmediateOperand(r, op, digits, static_cast<uint64_t>(value), 8);
    } else if (size == 64) {
      SetImmediateOperand(r, op, kHex16, static_cast<uint64_t>(imm.Signed()), 32);
    } else {
      SetImmediateOperand(r, op, imm.digits, imm.value, static_cast<uint32_t>(8 * bytes));
    }
  }
  s.ThirdOperand = next > 2 ? 1 : 0;

  // Access: the destination is written (and read unless ND gives a new one); ccmp / ctest only read.
  for (int i = 1; i < next; ++i) ops[i]->Access = ACCESS_READ;
  if (rules & kOnlyReads) {
    ops[0]->Access = ACCESS_READ;
  } else if (row->shape == Shape::kPair && opcode == 0xFF) {
    ops[0]->Access = ACCESS_READ;
  } else if (row->shape == Shape::kPair) {
    ops[1]->Access = ACCESS_WRITE;
  } else if (!named && row->shape != Shape::kRegRmImm && row->shape != Shape::kSetzu &&
             !(row->shape == Shape::kCmov && !nd && !nf)) {
    ops[0]->Access = ACCESS_READ | ACCESS_WRITE;
  }
  if (row->shape == Shape::kPair) {  // the stack pointer moves 16 bytes
    r->Instruction.ImplicitRegs = ARG_REGISTER + REGCLASS_GENERAL + REG_BIT4;
  }

  uint32_t reserved = ENCODING_EVEX | 4u << VECTOR_MAP_SHIFT | static_cast<uint32_t>(w) << VECTOR_W_SHIFT;
  if (named) reserved |= dest << VECTOR_VVVV_SHIFT | 1u << VECTOR_VVVV_USED_SHIFT;
  r->Prefixes.Reserved = reserved;
  s.ApxFields = fields;
  s.ApxText = marks;
}

// After the text of a map 4 form: its marks ("{nf} ", "{evex} " before it, "{dfv=...} " after the
// mnemonic) and its APX fields in Reserved.
void FinishMap4(DecodeRecord* r) {
  DecoderState& s = r->State;
  r->Prefixes.Reserved |= s.ApxFields;
  if (!TextWanted(r) || r->Text[0] == 0) return;
  char before[16] = {};
  if (s.ApxText & 1) std::memcpy(before, "{nf} ", 5);
  if (s.ApxText & 2) std::memcpy(before, "{evex} ", 7);
  char after[32] = {};
  if (s.ApxText & 4) {
    const uint32_t dfv = APX_FIELD(s.ApxFields, DFV);
    size_t n = 0;
    for (const char* c = "{dfv="; *c; ++c) after[n++] = *c;
    static constexpr const char* kNames[4] = {"of", "sf", "zf", "cf"};
    static constexpr uint32_t kBits[4] = {APX_DFV_OF, APX_DFV_SF, APX_DFV_ZF, APX_DFV_CF};
    bool first = true;
    for (int i = 0; i < 4; ++i) {
      if (!(dfv & kBits[i])) continue;
      if (!first) {
        after[n++] = ',';
        after[n++] = ' ';
      }
      first = false;
      after[n++] = kNames[i][0];
      after[n++] = kNames[i][1];
    }
    after[n++] = '}';
    after[n++] = ' ';
  }
  // The text again: the mark before it, the mnemonic and blank, the flags after it, the rest.
  char old[sizeof r->Text];
  std::memcpy(old, r->Text, sizeof old);
  old[sizeof old - 1] = 0;
  // The mnemonic ends at the first blank (in AT&T after its size suffix).
  const char* blank = std::strchr(old, ' ');
  const size_t mnemonic = blank != nullptr ? static_cast<size_t>(blank - old) + 1 : std::strlen(old);
  size_t n = 0;
  auto add = [&](const char* text, size_t length) {
    for (size_t i = 0; i < length && text[i] != 0 && n + 1 < sizeof r->Text; ++i) r->Text[n++] = text[i];
  };
  add(before, sizeof before);
  add(old, mnemonic);
  add(after, sizeof after);
  if (std::strlen(old) > mnemonic) add(old + mnemonic, sizeof old - mnemonic);
  std::memset(r->Text + n, 0, sizeof r->Text - n);
}

}  // namespace x86dec
