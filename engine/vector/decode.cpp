// Decoding an instruction from its form row, shared by the vector prefixes: the checks that need the
// form, the operands the row names, the immediate, and the record.
#include "vector/decode.h"

#include <iterator>

namespace x86dec::vec {

namespace {

// ---- Flags -------------------------------------------------------------------------------------------
// Indexed by FlagRow; the letters of core/flags.h (OF SF ZF AF PF CF, then TF IF DF NT RF).
constexpr FlagEffects kFlagEffects[] = {Flags("-----------"),   // kNone
                                        Flags("RMMUUR-----"),   // kAndn
                                        Flags("RUMUUR-----"),   // kBextr
                                        Flags("RMMUUM-----"),   // kBlsi
                                        Flags("RMRUUM-----"),   // kBlsmsk
                                        Flags("RMMUUM-----"),   // kBlsr
                                        Flags("RMMUUM-----"),   // kBzhi
                                        Flags("RRMRMM-----"),   // kComi
                                        Flags("RRMRRM-----"),   // kPtest
                                        Flags("RRMRRM-----"),   // kKortest
                                        Flags("MMMMMM-----"),   // kCmpXadd
                                        Flags("MMMRRM-----"),   // kStrCmp
                                        Flags("-----M-----")};  // kLwpins
static_assert(std::size(kFlagEffects) == static_cast<size_t>(FlagRow::kLwpins) + 1);

// The names pclmulqdq takes for the immediates that select the multiplied quadwords.
struct ClmulName {
  uint8_t immediate;
  Mnemonic mnemonic;
};
constexpr ClmulName kClmulMnemonics[] = {
    {0x00, "vpclmullqlqdq "}, {0x01, "vpclmulhqlqdq "}, {0x10, "vpclmullqhqdq "}, {0x11, "vpclmulhqhqdq "}};

// ---- Operands ----------------------------------------------------------------------------------------
constexpr uint32_t Bits(Width w, uint32_t vl, bool wide) {
  switch (w) {
    case k8:
      return 8;
    case k16:
      return 16;
    case k32:
      return 32;
    case k64:
      return 64;
    case k128:
      return 128;
    case k256:
      return 256;
    case k512:
      return 512;
    case kVL:
      return vl;
    case kVL2:
      return vl / 2;
    case kVL4:
      return vl / 4;
    case kVL8:
      return vl / 8;
    case kY:
      return wide ? 64 : 32;
    default:
      return 0;
  }
}

// MemSizeCode of a memory operand of `bits` in operand slot `slot` (0, 1, 2).
constexpr int32_t MemoryCode(uint32_t bits, int slot) {
  MemSize size = kNoKeyword;
  switch (bits) {
    case 8:
      size = kByte;
      break;
    case 16:
      size = kWord;
      break;
    case 32:
      size = kDword;
      break;
    case 64:
      size = kQword;
      break;
    case 128:
      size = kDqword;
      break;
    case 256:
      size = kYmmword;
      break;
    case 512:
      size = kZmmword;
      break;
    default:
      break;
  }
  return slot == 2 ? MemSizeCodeOf3(size) : MemSizeCodeOf(slot == 1 ? InOperand2(size) : InOperand1(size));
}

void SetRegisterOperand(OperandInfo* op, Class cls, int number, uint32_t bits) {
  switch (cls) {
    case Class::kVector:  // xmm at least (the half, quarter and eighth widths of short vectors)
      SetVectorRegister(op, number, bits < 128 ? 128 : bits);
      break;
    case Class::kGeneral: {  // 32 or 64 bits
      SetWideGeneralRegister(op, bits == 64 ? 64 : 32, number);
      break;
    }
    case Class::kMask:
      SetMaskRegister(op, number);
      break;
    case Class::kTile:
      SetTileRegister(op, number);
      break;
    default:
      break;
  }
}

}  // namespace

void DecodeForm(DecodeRecord* r, const Form& form, const PrefixFields& v, bool haveModRm, uint8_t modrm) {
  DecoderState& s = r->State;
  const Form* f = &form;
  const int mode = s.ArchMode == 64 ? 64 : 32;
  const int mod = modrm >> 6;
  const int rm = modrm & 7;
  if (FormRejects(*f, v, mode == 64, s.AddressSize == 16, modrm)) {
    RejectOpcode(r);
    return;
  }
  Immediate sib;
  if (ComparesSibIndex(*f) && !ReadField(r, 2, 1, &sib)) return;
  if (RegistersCollide(*f, v, modrm, static_cast<uint8_t>(sib.value))) {
    RejectOpcode(r);
    return;
  }

  SetCategory(r, (v.encoding == ENCODING_XOP ? SET_AMD : SET_AVX) + f->kind);
  StoreNeeds(r, f->needs);
  SetMnemonic(r, f->mnemonic);
  const uint32_t vl = 128u << v.l;
  const bool wide = v.w && mode == 64;
  const int regNumber = ((modrm >> 3) & 7) + v.r;
  int immediateBytes = 0;
  for (const Operand& o : f->ops) {
    if (o.from == From::kImm8 || o.from == From::kIs4) immediateBytes = 1;
    if (o.from == From::kImm32) immediateBytes = 4;
  }
  s.ImmediateSize = 8 * immediateBytes;

  OperandInfo* const slots[3] = {&r->Operand1, &r->Operand2, &r->Operand3};
  for (int i = 0; i < 4; ++i) {
    const Operand& o = f->ops[static_cast<size_t>(i)];
    if (!o.Present() || o.from == From::kImm8 || o.from == From::kImm32 || o.from == From::kIs4) continue;
    // An r/m operand after the is4 register (FMA4 with W1) takes the third slot; the register is written
    // before it in the text.
    const int slot = i < 3 ? i : 2;
    OperandInfo* op = slots[slot];
    const uint32_t bits = Bits(o.reg, vl, wide);
    switch (o.from) {
      case From::kReg:
        SetRegisterOperand(op, o.cls, regNumber, bits);
        break;
      case From::kVvvv:
        SetRegisterOperand(op, o.cls, v.vvvv, bits);
        break;
      default:  // the r/m operand: a register, or memory
        if (mod == 3) {
          SetRegisterOperand(op, o.cls, rm + v.b, bits);
          break;
        }
        s.MemSizeCode = MemoryCode(v.broadcast != 0 ? v.broadcast : Bits(o.mem, vl, wide), slot);
        s.VsibIndex = o.from == From::kVsib ? VsibIndexCode(bits, (v.x & 16) != 0) : 0;
        s.Disp8Shift = v.disp8Shift;
        s.Rex.X = (v.x & 8) ? 1 : 0;
        s.Rex.B = (v.b & 8) ? 1 : 0;
        // The memory decoders of the ModRM byte, through their table.
        s.ModField = mod;
        s.RmField = rm;
        s.ModRmExtra = mod == 1 ? 1 : mod == 2 ? (s.AddressSize == 16 ? 2 : 4) : 0;
        VectorRmDecoders[static_cast<size_t>(mod)][static_cast<size_t>(rm)](op, r, RegClass::kGeneral);
        s.Rex.X = s.Rex.B = 0;
        s.VsibIndex = 0;
        s.Disp8Shift = 0;
        break;
    }
  }
  if (s.OutOfBlock) return;
  if (haveModRm) {
    AdvancePastModRm(r);
  } else {
    Advance(r, 1);
  }
  if (immediateBytes == 4) {  // XOP map 0A: the last operand
    Immediate dword;
    if (!ReadImmediate(r, 4, &dword)) return;
    r->Instruction.ImmediateValue = dword.value;
    SetImmediateOperand(r, slots[2], kHex8, dword.value, 32);
  } else if (immediateBytes) {
    Immediate byte;
    if (!ReadImmediate(r, 1, &byte)) return;
    const uint8_t imm = static_cast<uint8_t>(byte.value);
    r->Instruction.ImmediateValue = imm;
    for (int i = 0; i < 4; ++i) {
      const Operand& o = f->ops[static_cast<size_t>(i)];
      if (o.from != From::kImm8 && o.from != From::kIs4) continue;
      const uint32_t is4Bits = Bits(o.reg, vl, wide);
      if (i == 3) {
        s.FourthOperand = o.from == From::kImm8 ? uint8_t{kFourthImmediate} : FourthRegister(false, is4Bits);
      } else if (o.from == From::kIs4 && f->ops[3].Present()) {
        s.FourthOperand = FourthRegister(true, is4Bits);  // written before the third operand
      } else if (o.from == From::kImm8) {
        SetImmediateOperand(r, slots[i], kHex2, imm, 8);
      } else {
        SetVectorRegister(slots[i], (imm >> 4) & (mode == 64 ? 15 : 7), Bits(o.reg, vl, wide));
      }
    }
    if (f->rules & kClmulNames) {
      for (const ClmulName& name : kClmulMnemonics) {
        if (name.immediate == imm) {
          SetMnemonic(r, name.mnemonic);
          s.FourthOperand = kNoFourthOperand;
        }
      }
    }
  }
  s.ThirdOperand = f->ops[2].Present() ? 1 : 0;
  if (FourthBeforeThird(s.FourthOperand)) slots[2]->Access = ACCESS_READ;
  for (int i = 0; i < 3; ++i) {
    const Operand& o = f->ops[static_cast<size_t>(i)];
    if (!o.Present() || o.from == From::kIs4) continue;
    uint32_t access = o.access;
    if (access == ACCESS_READ && i == 0 && !(f->rules & kOp1Read)) access = ACCESS_WRITE;
    slots[i]->Access = access;
  }
  // Merge-masking ({k1} without {z}) keeps the destination's masked-off elements: a vector register
  // destination is read as well. A mask register destination gets its masked-off bits cleared, and a store
  // leaves the masked-off elements of memory untouched: both stay written only.
  if (v.mask != 0 && !v.zeroing && (r->Operand1.Access & ACCESS_WRITE) &&
      (r->Operand1.Kind & (ARG_REGISTER | REGCLASS_SSE)) == (ARG_REGISTER | REGCLASS_SSE)) {
    r->Operand1.Access |= ACCESS_READ;
  }
  r->Instruction.Flags = kFlagEffects[static_cast<size_t>(f->flags)];
  r->Instruction.ImplicitRegs = f->implicit;
  ReservedFields fields;
  fields.encoding = v.encoding;
  fields.length = v.l;
  fields.w = v.w;
  fields.map = v.map;
  if (f->UsesVvvv()) {
    fields.vvvv = v.vvvv;
    fields.vvvvUsed = 1;
  }
  fields.mask = v.mask;
  fields.zeroing = v.zeroing;
  fields.rounding = v.rounding;
  fields.broadcast = v.broadcast != 0 ? 1 : 0;
  fields.broadcastLog2 = v.broadcastLog2;
  r->Prefixes.Reserved = PackReserved(fields);
}

}  // namespace x86dec::vec
