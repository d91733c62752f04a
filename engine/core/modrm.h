// ModRM and SIB operand decoding: 16-, 32- and 64-bit addressing, RIP-relative operands, Intel-family
// and AT&T address texts.
// Templates on Vector: a vector form's memory operand may have a compressed 8-bit displacement and a
// vector index register. The vector variant is instantiated apart, in engine/vex/vector_modrm.cpp, so that
// the others pay nothing for it. Templates on Text as well: the decoders for TEXT_NONE (Text false) fill
// the same fields and write no address text.
#pragma once

#include "core/decoding.h"
#include "core/vector_state.h"

namespace x86dec::modrm {

// Internal to each file that includes it: the other instructions and the vector forms keep apart copies.
namespace {

constexpr PaddedName k16BitExpressions[8] = {{"bx+si"}, {"bx+di"}, {"bp+si"}, {"bp+di"},
                                             {"si"},    {"di"},    {"bp"},    {"bx"}};
constexpr uint32_t k16BitBases[8] = {0, 0, 0, 0, REG_BIT6, REG_BIT7, REG_BIT5, REG_BIT3};
constexpr const char* kIntelScales[4] = {"", "*2", "*4", "*8"};
constexpr const char* kAttScales[4] = {"", ",2", ",4", ",8"};

inline const std::array<PaddedName, 32>& AddressNames(const DecodeRecord* r) {
  return r->State.AddressSize == 64 ? kAddress64Names : kAddress32Names;
}

// A signed displacement written as its magnitude: 8-bit ones with two digits, wider ones with eight.
inline void AddMagnitude(TextSink& t, const DecodeRecord* r, int64_t d, int digits) {
  t.Number(r, digits, static_cast<uint64_t>(d < 0 ? -d : d));
}

// Reads the mod 1 / mod 2 displacement at Cursor + `at`, signed; false when it lies beyond the limit. Its
// magnitude is written with two digits for 8 bits, eight for 16 and 32 bits.
// A vector form's (Vector) 8-bit displacement may be compressed (EVEX disp8*N).
template <bool Vector>
bool ReadDisplacement(DecodeRecord* r, int at, int64_t* d, int* digits) {
  const DecoderState& s = r->State;
  Immediate field;
  if (s.ModField == 1) {
    if (!ReadField(r, at, 1, &field)) return false;
    *d = static_cast<int8_t>(field.value);
    *digits = kHex2;
    if (Vector &&
        s.Disp8Shift != 0) {  // a compressed displacement: the byte counts units of 1 << Disp8Shift bytes
      *d *= int64_t{1} << s.Disp8Shift;
      if (*d > 0xFF || *d < -0xFF) *digits = kHex8;
    }
  } else if (s.AddressSize == 16) {
    if (!ReadField(r, at, 2, &field)) return false;
    *d = static_cast<int16_t>(field.value);
    *digits = kHex8;
  } else {
    if (!ReadField(r, at, 4, &field)) return false;
    *d = static_cast<int32_t>(field.value);
    *digits = kHex8;
  }
  return true;
}

// A base expression with the mod 1 / mod 2 displacement at Cursor + 2, or alone for mod 0: Intel
// "eax+12h", AT&T "12h(%eax)"; without a displacement "eax" and "(%eax)".
template <bool Vector, bool Text>
void AddBasedAddress(OperandInfo* op, DecodeRecord* r, const PaddedName& expression) {
  if constexpr (!Text) {
    int64_t d = 0;
    int digits = kHex2;
    if (r->State.ModField != 0 && ReadDisplacement<Vector>(r, 2, &d, &digits)) op->Memory.Displacement = d;
    return;
  }
  TextSink t(op->Text);
  const bool att = IsAtt(r);
  if (r->State.ModField == 0) {
    if (att) t.Add("(%");
    t.Add(expression);
    if (att) t.Add(")");
    return;
  }
  int64_t d = 0;
  int digits = kHex2;
  if (!ReadDisplacement<Vector>(r, 2, &d, &digits)) return;
  op->Memory.Displacement = d;
  if (att) {
    if (d < 0) t.Add('-');
    AddMagnitude(t, r, d, digits);
    t.Add("(%");
    t.Add(expression);
    t.Add(")");
  } else {
    t.Add(expression);
    t.Add(d < 0 ? '-' : '+');
    AddMagnitude(t, r, d, digits);
  }
}

template <bool Vector, bool Text>
void Decode16BitAddress(OperandInfo* op, DecodeRecord* r) {
  DecoderState& s = r->State;
  TextSink t(op->Text);
  const bool att = IsAtt(r);
  if (s.ModField == 0 && s.RmField == 6) {  // absolute 16-bit offset
    Immediate offset;
    if (!ReadField(r, 2, 2, &offset)) return;
    s.ModRmExtra += 2;
    op->Memory.Displacement = static_cast<int64_t>(offset.value);
    if (!Text) return;
    if (att) t.Add("(%");
    t.Number(r, kHex4, offset.value);
    if (att) t.Add(")");
    return;
  }
  op->Memory.Base = k16BitBases[s.RmField];
  AddBasedAddress<Vector, Text>(op, r, k16BitExpressions[s.RmField]);
}

// mod 0, r/m 5 with 32- or 64-bit addressing: a 32-bit address alone, or RIP-relative in 64-bit mode. A
// RIP-relative operand counts from the end of the instruction, which only the handler's end knows: its
// target and text are written by ResolveRipRelative once the handler has returned.
void DecodeDisplacementOnly(OperandInfo* op, DecodeRecord* r) {
  DecoderState& s = r->State;
  Immediate v;
  if (!ReadField(r, 2, 4, &v)) return;
  s.ModRmExtra += 4;
  op->Memory.Displacement = v.Signed();
  if (s.ArchMode != 64) {
    FormatNumber(r, op->Text, kHex8, v.value);
    return;
  }
  op->Kind = ARG_MEMORY + ARG_RELATIVE;
  s.RipOperand = op == &r->Operand1 ? 1 : op == &r->Operand2 ? 2 : 3;
}

template <bool Vector, bool Text>
void DecodeSibAddress(OperandInfo* op, DecodeRecord* r) {
  DecoderState& s = r->State;
  s.ModRmExtra += 1;
  Immediate sib;
  if (!ReadField(r, 2, 1, &sib)) return;
  s.SibBase = sib.value & 7;
  s.SibScale = static_cast<int32_t>(sib.value >> 6);
  s.SibIndex = (sib.value >> 3) & 7;

  const bool att = IsAtt(r);
  const bool displaced = s.ModField == 1 || s.ModField == 2;
  int64_t d = 0;
  int digits = kHex2;
  if (displaced && !ReadDisplacement<Vector>(r, 3, &d, &digits)) return;
  uint32_t length = 0;
  if (Text && displaced && att) {
    TextSink t(op->Text);
    if (d < 0) t.Add('-');
    AddMagnitude(t, r, d, digits);
    length = t.Length();
  }
  length = (Vector ? VectorSibDecoders : Text ? SibDecoders : TextlessSibDecoders)[s.SibScale](op, length, r);
  if (s.OutOfBlock) return;
  if (displaced) {
    op->Memory.Displacement = d;
    if (Text && !att) {
      TextSink t(op->Text, sizeof op->Text, length);
      t.Add(d < 0 ? '-' : '+');
      AddMagnitude(t, r, d, digits);
    }
  }
}

// A vector form's (Vector) index may be a vector register (VSIB).
template <int Scale, bool Vector, bool Text>
uint32_t DecodeSib(OperandInfo* op, uint32_t position, DecodeRecord* r) {
  DecoderState& s = r->State;
  TextSink t(op->Text, sizeof op->Text, position);
  const bool att = Text && IsAtt(r);
  const std::array<PaddedName, 32>& names = AddressNames(r);
  const bool hasBase = !(s.SibBase == 5 && s.ModField == 0);
  if (hasBase) {
    const int base = s.SibBase + s.Rex.B * 8;
    if (att) t.Add("(%");
    if (Text) t.Add(names[base]);
    op->Memory.Base = GeneralBit(base);
  } else {
    s.ModRmExtra += 4;
    Immediate v;
    if (!ReadField(r, 3, 4, &v)) return t.Length();
    if (Text) t.Number(r, kHex8, v.value);
    op->Memory.Displacement = v.Signed();
  }
  const int index = s.SibIndex + s.Rex.X * 8;
  const bool vsib = Vector && s.VsibIndex != 0;
  const bool hasIndex = index != 4 || vsib;
  if (hasIndex) {
    if (Text) t.Add(att ? (hasBase ? ",%" : "(,%") : "+");
    if (vsib) {
      // A vector index (VSIB): any register, 4 included; Memory.Index carries its class with its bits.
      const int vector = index + VsibIndexBase(s.VsibIndex);
      if (Text) t.Add(VectorName(vector, VsibIndexBits(s.VsibIndex)));
      op->Memory.Index = REGCLASS_SSE + VectorBits(vector);
    } else {
      if (Text) t.Add(names[index]);
      op->Memory.Index = GeneralBit(index);
    }
    if (Text) t.Add(att ? kAttScales[Scale] : kIntelScales[Scale]);
    op->Memory.Scale = 1u << Scale;
  }
  if (Scale == 0) op->Memory.Scale = 1;
  if (att && (hasBase || hasIndex)) t.Add(")");
  return t.Length();
}

template <int Mod, int Rm, bool Vector, bool Text>
void MemoryDecoder(OperandInfo* op, DecodeRecord* r, RegClass cls) {
  if constexpr (Text && !Vector) {
    // TEXT_NONE: the same fields without the address text.
    if (!TextWanted(r)) [[unlikely]] {
      TextlessMemoryDecoders[Mod][Rm](op, r, cls);
      return;
    }
  }
  op->Kind = ARG_MEMORY;
  if (r->State.AddressSize == 16) {
    Decode16BitAddress<Vector, Text>(op, r);
    return;
  }
  if constexpr (Rm == 4) {
    DecodeSibAddress<Vector, Text>(op, r);
  } else if constexpr (Mod == 0 && Rm == 5) {
    DecodeDisplacementOnly(op, r);
  } else {
    const int reg = Rm + r->State.Rex.B * 8;
    op->Memory.Base = GeneralBit(reg);
    AddBasedAddress<Vector, Text>(op, r, AddressNames(r)[reg]);
  }
}

// Row 3: the r/m field names a register of the class; no size keyword for it.
template <int Rm>
void RegisterDecoder(OperandInfo* op, DecodeRecord* r, RegClass cls) {
  ClearMemSize(r);
  SetRegister(r, op, cls, Rm + r->State.Rex.B * 8);
}

// One row of a decoder table: the register decoders for mod 3, else the memory decoders (with the address
// text, or without it for TEXT_NONE).
template <int Mod, bool Vector, bool Text = true>
constexpr std::array<RmDecoder, 8> RmRow() {
  if constexpr (Mod == 3) {
    return {RegisterDecoder<0>, RegisterDecoder<1>, RegisterDecoder<2>, RegisterDecoder<3>,
            RegisterDecoder<4>, RegisterDecoder<5>, RegisterDecoder<6>, RegisterDecoder<7>};
  } else {
    return {MemoryDecoder<Mod, 0, Vector, Text>, MemoryDecoder<Mod, 1, Vector, Text>,
            MemoryDecoder<Mod, 2, Vector, Text>, MemoryDecoder<Mod, 3, Vector, Text>,
            MemoryDecoder<Mod, 4, Vector, Text>, MemoryDecoder<Mod, 5, Vector, Text>,
            MemoryDecoder<Mod, 6, Vector, Text>, MemoryDecoder<Mod, 7, Vector, Text>};
  }
}

}  // namespace

// The decoder tables of one variant: the SIB decoders by scale field, and the r/m decoders by mod and r/m
// (mod 0-2 memory; `Rows` 4 adds mod 3, the registers). Each variant's file defines its tables with these.
template <bool Vector, bool Text>
constexpr std::array<SibDecoder, 4> SibDecoderTable() {
  return {DecodeSib<0, Vector, Text>, DecodeSib<1, Vector, Text>, DecodeSib<2, Vector, Text>,
          DecodeSib<3, Vector, Text>};
}
template <bool Vector, bool Text, size_t Rows>
constexpr std::array<std::array<RmDecoder, 8>, Rows> RmDecoderTable() {
  if constexpr (Rows == 4) {
    return {RmRow<0, Vector, Text>(), RmRow<1, Vector, Text>(), RmRow<2, Vector, Text>(),
            RmRow<3, Vector, Text>()};
  } else {
    return {RmRow<0, Vector, Text>(), RmRow<1, Vector, Text>(), RmRow<2, Vector, Text>()};
  }
}

}  // namespace x86dec::modrm
