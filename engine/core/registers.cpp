// Register operands: the name tables, the reg-field decoder and the r/m register decoders (mod 3).
#include "core/decoding.h"

namespace x86dec {

const char* const kGeneral64Names[16] = {"rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi",
                                         "r8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15"};
const char* const kGeneral32Names[16] = {"eax", "ecx", "edx",  "ebx",  "esp",  "ebp",  "esi",  "edi",
                                         "r8d", "r9d", "r10d", "r11d", "r12d", "r13d", "r14d", "r15d"};
const char* const kGeneral16Names[16] = {"ax",  "cx",  "dx",   "bx",   "sp",   "bp",   "si",   "di",
                                         "r8w", "r9w", "r10w", "r11w", "r12w", "r13w", "r14w", "r15w"};
const char* const kGeneral8Names[8] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};
const char* const kGeneral8RexNames[16] = {"al",  "cl",  "dl",   "bl",   "spl",  "bpl",  "sil",  "dil",
                                           "r8L", "r9L", "r10L", "r11L", "r12L", "r13L", "r14L", "r15L"};
const char* const kMmxNames[8] = {"mm0", "mm1", "mm2", "mm3", "mm4", "mm5", "mm6", "mm7"};
const char* const kSseNames[16] = {"xmm0", "xmm1", "xmm2",  "xmm3",  "xmm4",  "xmm5",  "xmm6",  "xmm7",
                                   "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15"};
const char* const kX87Names[8] = {"st(0)", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)"};
const char* const kX87BareNames[8] = {"st0", "st1", "st2", "st3", "st4", "st5", "st6", "st7"};
const char* const kControlNames[16] = {"cr0", "cr1", "cr2",  "cr3",  "cr4",  "cr5",  "cr6",  "cr7",
                                       "cr8", "cr9", "cr10", "cr11", "cr12", "cr13", "cr14", "cr15"};
const char* const kDebugNames[16] = {"dr0", "dr1", "dr2",  "dr3",  "dr4",  "dr5",  "dr6",  "dr7",
                                     "dr8", "dr9", "dr10", "dr11", "dr12", "dr13", "dr14", "dr15"};
const char* const kDebugAttNames[16] = {"db0", "db1", "db2",  "db3",  "db4",  "db5",  "db6",  "db7",
                                        "db8", "db9", "db10", "db11", "db12", "db13", "db14", "db15"};
const char* const kSegmentNames[16] = {"es",   "cs",   "ss",   "ds",   "fs",   "gs",   "seg?", "seg?",
                                       "seg?", "seg?", "seg?", "seg?", "seg?", "seg?", "seg?", "seg?"};

void SetOperand(OperandInfo* op, const char* text, uint32_t kind, uint32_t size) {
  CopyText(op->Text, text);
  op->Kind = kind;
  op->Size = size;
}

void SetImmediateOperand(const DecodeRecord* r, OperandInfo* op, int digits, uint64_t value, uint32_t size) {
  FormatNumber(r, op->Text, digits, value);
  op->Kind = ARG_CONSTANT + ARG_ABSOLUTE;
  op->Size = size;
}

void SetStackSlot(OperandInfo* op, uint32_t size) {
  op->Kind = ARG_MEMORY;
  op->Size = size;
  op->Memory.Base = REG_BIT4;
}

void SetGeneralRegister(const DecodeRecord* r, OperandInfo* op, int size, int number) {
  number &= 15;
  const char* name = nullptr;
  uint32_t bit = RegBit(number);
  op->Position = 0;
  switch (size) {
    case 64:
      name = kGeneral64Names[number];
      break;
    case 32:
      name = kGeneral32Names[number];
      break;
    case 16:
      name = kGeneral16Names[number];
      break;
    case 8:
      if (r->State.Rex.State) {
        name = kGeneral8RexNames[number];
      } else {
        // Without a REX prefix 4..7 are the high bytes ah..bh, carrying the bit of ax..bx.
        number &= 7;
        name = kGeneral8Names[number];
        bit = RegBit(number & 3);
        op->Position = number >= 4 ? 1 : 0;
      }
      break;
    default:
      return;
  }
  SetOperand(op, name, ARG_REGISTER + REGCLASS_GENERAL + bit, static_cast<uint32_t>(size));
}

void DecodeRegOperand(OperandInfo* op, DecodeRecord* r) {
  if (!WithinBuffer(2, r)) return;
  DecoderState& s = r->State;
  const int field = (ReadModRm(r) >> 3) & 7;
  s.RegField = field + (s.Rex.R ? 8 : 0);
  const int reg = s.RegField;
  if (s.UseMmx) {
    SetOperand(op, kMmxNames[field], ARG_REGISTER + REGCLASS_MMX + RegBit(field), 64);
  } else if (s.UseSeg) {
    SetOperand(op, kSegmentNames[reg], ARG_REGISTER + REGCLASS_SEGMENT + RegBit(reg), 16);
  } else if (s.UseCr) {
    SetOperand(op, kControlNames[reg], ARG_REGISTER + REGCLASS_CR + RegBit(reg), 32);
  } else if (s.UseDr) {
    SetOperand(op, (IsAtt(r) ? kDebugAttNames : kDebugNames)[reg], ARG_REGISTER + REGCLASS_DR + RegBit(reg),
               32);
  } else if (s.UseSse) {
    SetOperand(op, kSseNames[reg], ARG_REGISTER + REGCLASS_SSE + RegBit(reg), 128);
  } else {
    SetGeneralRegister(r, op, s.OperandSize, reg);
  }
}

}  // namespace x86dec
