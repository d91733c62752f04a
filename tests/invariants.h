// Properties every decode has, whatever the bytes. Shared by the robustness tests and the fuzz target:
// CheckDecode runs one input through several decodes and returns an empty string when every property
// holds, else a description of the first one that fails. No test framework is needed here.
//
// The caller places the code bytes so that nothing past the limit can be read (a guard page, or the end
// of an allocation under AddressSanitizer); with limit 0 it makes enough bytes readable behind them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/x86dec.h"

namespace x86dec_check {

struct Input {
  const uint8_t* code = nullptr;
  uint32_t mode = 32;
  uint64_t options = 0;
  uint64_t runtime = 0;
  uint32_t limit = 0;
  uint64_t fillSeed = 0;  // seed of the noise a record holds before the call
  size_t readable = 0;    // bytes readable from `code` on (0: unknown; the move check is skipped)
};

// Bytes after the prefixes that any instruction may take: three opcode bytes, ModRM, SIB, a 32-bit
// displacement and a 32-bit immediate stay below this; so does an opcode with a 64-bit immediate.
inline constexpr int32_t kMaxBodyLength = 15;

inline uint64_t NextRandom(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

inline void FillWithNoise(DecodeRecord* r, uint64_t seed) {
  auto* bytes = reinterpret_cast<unsigned char*>(r);
  for (size_t i = 0; i < sizeof *r; i += 8) {
    const uint64_t v = NextRandom(seed);
    std::memcpy(bytes + i, &v, sizeof *r - i < 8 ? sizeof *r - i : 8);
  }
}

inline void SetInputs(DecodeRecord* r, const Input& in) {
  r->CodeAddress = reinterpret_cast<uintptr_t>(in.code);
  r->RuntimeAddress = in.runtime;
  r->BufferLimit = in.limit;
  r->Architecture = in.mode;
  r->FormatOptions = in.options;
}

// ---- Comparing the public fields ------------------------------------------------------------------------
struct FieldSpan {
  const char* name;
  size_t offset;
  size_t size;
};

#define X86DEC_CHECK_FIELD(name, outer, type, member) \
  FieldSpan { name, offsetof(DecodeRecord, outer) + offsetof(type, member), sizeof(type::member) }
#define X86DEC_CHECK_OPERAND(n)                                                        \
  X86DEC_CHECK_FIELD("Operand" #n ".Text", Operand##n, OperandInfo, Text),             \
      X86DEC_CHECK_FIELD("Operand" #n ".Kind", Operand##n, OperandInfo, Kind),         \
      X86DEC_CHECK_FIELD("Operand" #n ".Size", Operand##n, OperandInfo, Size),         \
      X86DEC_CHECK_FIELD("Operand" #n ".Position", Operand##n, OperandInfo, Position), \
      X86DEC_CHECK_FIELD("Operand" #n ".Access", Operand##n, OperandInfo, Access),     \
      X86DEC_CHECK_FIELD("Operand" #n ".Memory", Operand##n, OperandInfo, Memory),     \
      X86DEC_CHECK_FIELD("Operand" #n ".Segment", Operand##n, OperandInfo, Segment)

// Every public byte of the record after the inputs, field by field (the inputs are equal by
// construction; the working area State is the decoder's own).
inline const FieldSpan kResultFields[] = {
    FieldSpan{"Text", offsetof(DecodeRecord, Text), sizeof(DecodeRecord::Text)},
    X86DEC_CHECK_FIELD("Instruction.CategoryCode", Instruction, InstructionInfo, CategoryCode),
    X86DEC_CHECK_FIELD("Instruction.OpcodeValue", Instruction, InstructionInfo, OpcodeValue),
    X86DEC_CHECK_FIELD("Instruction.MnemonicText", Instruction, InstructionInfo, MnemonicText),
    X86DEC_CHECK_FIELD("Instruction.BranchKind", Instruction, InstructionInfo, BranchKind),
    X86DEC_CHECK_FIELD("Instruction.Flags", Instruction, InstructionInfo, Flags),
    X86DEC_CHECK_FIELD("Instruction.TargetAddress", Instruction, InstructionInfo, TargetAddress),
    X86DEC_CHECK_FIELD("Instruction.ImmediateValue", Instruction, InstructionInfo, ImmediateValue),
    X86DEC_CHECK_FIELD("Instruction.ImplicitRegs", Instruction, InstructionInfo, ImplicitRegs),
    X86DEC_CHECK_OPERAND(1),
    X86DEC_CHECK_OPERAND(2),
    X86DEC_CHECK_OPERAND(3),
    FieldSpan{"Prefixes", offsetof(DecodeRecord, Prefixes), sizeof(PrefixInfo)},
};

#undef X86DEC_CHECK_OPERAND
#undef X86DEC_CHECK_FIELD

// The first public result field that differs between two records ("" when none); `withText` false
// leaves Text out (after DECODE_OUT_OF_BLOCK it keeps whatever the caller had put there).
inline std::string DiffResults(const DecodeRecord& a, const DecodeRecord& b, bool withText) {
  const auto* pa = reinterpret_cast<const unsigned char*>(&a);
  const auto* pb = reinterpret_cast<const unsigned char*>(&b);
  for (const FieldSpan& f : kResultFields) {
    if (!withText && f.offset == offsetof(DecodeRecord, Text)) continue;
    if (std::memcmp(pa + f.offset, pb + f.offset, f.size) != 0) return f.name;
  }
  return "";
}

// ---- Properties of one decode
// ------------------------------------------------------------------------------ A text field holds printable
// characters up to a NUL inside the field.
inline bool IsSoundText(const char* text, size_t capacity) {
  for (size_t i = 0; i < capacity; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0) return true;
    if (c < 0x20 || c > 0x7E) return false;
  }
  return false;
}

inline bool IsPrefixState(uint8_t v) { return v == 0 || v == 1 || v == 2 || v == 4 || v == 8; }

inline std::string CheckOperand(const OperandInfo& op, const char* name) {
  const std::string n = name;
  if (!IsSoundText(op.Text, sizeof op.Text)) return n + ".Text is not a NUL-terminated printable text";
  if (op.Kind == ARG_NONE && op.Text[0] != 0) return n + " is absent (ARG_NONE) but has a text";
  if (op.Position > 1) return n + ".Position is neither 0 nor 1";
  const uint32_t s = op.Memory.Scale;
  if (!(s == 0 || s == 1 || s == 2 || s == 4 || s == 8)) return n + ".Memory.Scale is not 0, 1, 2, 4 or 8";
  return "";
}

// The number an operand text holds: hexadecimal digits with an "h" suffix or a "0x" prefix. False when the
// text is anything else.
inline bool ParseNumberText(const char* text, uint64_t* value) {
  std::string digits = text;
  if (digits.rfind("0x", 0) == 0) {
    digits.erase(0, 2);
  } else if (!digits.empty() && digits.back() == 'h') {
    digits.pop_back();
  } else {
    return false;
  }
  if (digits.empty() || digits.size() > 16) return false;
  uint64_t v = 0;
  for (char c : digits) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<uint64_t>(d);
  }
  *value = v;
  return true;
}

// A RIP-relative operand of a decoded instruction reaches the address of the next instruction plus its
// displacement: TargetAddress holds that address, and the operand's text names it (unless texts are off).
inline std::string CheckRipRelative(const DecodeRecord& r, int32_t result, const Input& in) {
  if (result <= 0) return "";
  const uint64_t start =
      in.runtime != 0 ? in.runtime : static_cast<uint64_t>(reinterpret_cast<uintptr_t>(in.code));
  for (const auto& [op, name] : {std::pair{&r.Operand1, "Operand1"}, std::pair{&r.Operand2, "Operand2"},
                                 std::pair{&r.Operand3, "Operand3"}}) {
    if ((op->Kind & (ARG_MEMORY | ARG_RELATIVE)) != (ARG_MEMORY | ARG_RELATIVE)) continue;
    const uint64_t target =
        start + static_cast<uint64_t>(result) + static_cast<uint64_t>(op->Memory.Displacement);
    if (r.Instruction.TargetAddress != target) {
      return std::string(name) +
             " is RIP-relative, but TargetAddress is not runtime address + length + displacement";
    }
    uint64_t written = 0;
    if ((in.options & TEXT_NONE) == 0 && (!ParseNumberText(op->Text, &written) || written != target)) {
      return std::string(name) + " is RIP-relative, but its text \"" + op->Text +
             "\" does not name its target";
    }
  }
  return "";
}

// Everything one record must satisfy after a call that returned `result`; `textBefore` is the Text the
// record held before the call.
inline std::string CheckRecord(const DecodeRecord& r, int32_t result, const Input& in,
                               const char* textBefore) {
  if (result < -1) return "result " + std::to_string(result) + " is below -1";
  if (result == 0) {
    if (in.limit == 0) return "DECODE_OUT_OF_BLOCK without a BufferLimit";
    if (std::memcmp(r.Text, textBefore, sizeof r.Text) != 0)
      return "Text changed by a DECODE_OUT_OF_BLOCK decode";
  } else if (!IsSoundText(r.Text, sizeof r.Text)) {
    return "Text is not a NUL-terminated printable text";
  }
  if (result > 0) {
    const int64_t count = r.Prefixes.Count;
    if (in.limit != 0 && static_cast<uint32_t>(result) > in.limit) {
      return "length " + std::to_string(result) + " is larger than BufferLimit " + std::to_string(in.limit);
    }
    if (result < count + 1)
      return "length " + std::to_string(result) + " leaves no opcode byte after the prefixes";
    if (result > count + kMaxBodyLength) {
      return "length " + std::to_string(result) + " is more than " + std::to_string(kMaxBodyLength) +
             " bytes past " + std::to_string(count) + " prefixes";
    }
  }
  if (result == -1 && std::strcmp(r.Instruction.MnemonicText, "??? ") != 0) {
    return "DECODE_UNKNOWN_OPCODE with MnemonicText \"" + std::string(r.Instruction.MnemonicText) + "\"";
  }
  if (!IsSoundText(r.Instruction.MnemonicText, sizeof r.Instruction.MnemonicText)) {
    return "MnemonicText is not a NUL-terminated printable text";
  }
  for (const auto& [op, name] : {std::pair{&r.Operand1, "Operand1"}, std::pair{&r.Operand2, "Operand2"},
                                 std::pair{&r.Operand3, "Operand3"}}) {
    std::string e = CheckOperand(*op, name);
    if (!e.empty()) return e;
  }
  std::string rip = CheckRipRelative(r, result, in);
  if (!rip.empty()) return rip;
  const PrefixInfo& p = r.Prefixes;
  if (p.Reserved != 0) {
    // The vector-prefix fields: only under DECODE_MODERN, and only with a known encoding.
    if (!(in.options & DECODE_MODERN)) return "Prefixes.Reserved is not 0";
    const uint32_t encoding = VECTOR_ENCODING(p.Reserved);
    const bool rex2 = APX_FIELD(p.Reserved, REX2) != 0;
    if (rex2 && (encoding != ENCODING_LEGACY || VECTOR_MAP(p.Reserved) > 1 || in.mode != 64)) {
      return "REX2 with another encoding, a map above 1, or outside 64-bit code";
    }
    // (A cut-off instruction gets no fix-ups, which copy the REX bits into Prefixes.Rex.)
    if (result != 0 && rex2 != (p.Rex.State == REX_STATE_REX2))
      return "APX_REX2 without Rex.State REX_STATE_REX2";
    if (encoding != ENCODING_VEX && encoding != ENCODING_EVEX && encoding != ENCODING_XOP && !rex2) {
      return "Prefixes.Reserved names no encoding";
    }
    // EVEX decorations: zeroing goes with a mask, a broadcast with a memory operand, rounding with none.
    // (The EVEX map 4 has none of them: its APX fields take those bits.)
    const bool map4 = encoding == ENCODING_EVEX && VECTOR_MAP(p.Reserved) == 4;
    if (map4 && (in.mode != 64 || VECTOR_LENGTH(p.Reserved) != 128))
      return "map 4 outside 64-bit code or with L'L";
    bool memory = false;
    for (const OperandInfo* op : {&r.Operand1, &r.Operand2, &r.Operand3})
      memory = memory || (op->Kind & ARG_MEMORY);
    if (map4) memory = false;
    if (!map4 && VECTOR_ZEROING(p.Reserved) && VECTOR_MASK(p.Reserved) == 0) return "zeroing without a mask";
    if (!map4 && VECTOR_BROADCAST(p.Reserved) && !memory) return "a broadcast without a memory operand";
    if (VECTOR_ROUNDING(p.Reserved) != ROUNDING_NONE && memory) return "rounding with a memory operand";
    if (encoding != ENCODING_EVEX && (p.Reserved & 0x3FF800u))
      return "EVEX fields in a VEX or XOP instruction";
    const uint32_t map = VECTOR_MAP(p.Reserved);
    if ((encoding == ENCODING_XOP) != (map >= 8)) return "an XOP map without XOP, or XOP with another map";
  }
  if (r.Instruction.Flags.Reserved != 0) return "the reserved byte of Flags is not 0";
  for (uint8_t v : {p.Lock, p.OperandSizePrefix, p.AddressSizePrefix, p.Repne, p.Rep, p.FS, p.SS, p.GS, p.ES,
                    p.CS, p.DS}) {
    if (!IsPrefixState(v)) return "a prefix state is not a PFX_* value";
  }
  for (uint8_t v : {p.BranchTaken, p.BranchNotTaken, p.Rex.W}) {
    if (v > 1) return "a branch hint or REX.W is neither 0 nor 1";
  }
  // REX2 and the EVEX map 4 carry the fourth register bit in bit 1 of R, X and B.
  const bool apx = (in.options & DECODE_MODERN) &&
                   (APX_FIELD(p.Reserved, REX2) ||
                    (VECTOR_ENCODING(p.Reserved) == ENCODING_EVEX && VECTOR_MAP(p.Reserved) == 4));
  for (uint8_t v : {p.Rex.R, p.Rex.X, p.Rex.B}) {
    if (v > (apx ? 3 : 1)) return "a REX field is out of range";
  }
  if (p.Rex.State > (apx ? REX_STATE_REX2 : REX_STATE_REX)) return "Rex.State is out of range";
  return "";
}

// One call on a fresh record (zero-filled, or filled with noise) with the given inputs.
struct Call {
  std::unique_ptr<DecodeRecord> record = std::make_unique<DecodeRecord>();
  char textBefore[sizeof(DecodeRecord::Text)] = {};
  int32_t result = 0;
};

inline Call Run(const Input& in, bool noisy) {
  Call c;
  if (noisy) FillWithNoise(c.record.get(), in.fillSeed);
  SetInputs(c.record.get(), in);
  std::memcpy(c.textBefore, c.record->Text, sizeof c.textBefore);
  c.result = DecodeInstruction(c.record.get());
  return c;
}

// ---- DecodeLength -----------------------------------------------------------------------------------------
// The little-endian value of `n` bytes, and the same sign-extended.
inline uint64_t LoadBytes(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
inline uint64_t SignExtend(uint64_t v, int bytes) {
  if (bytes >= 8) return v;
  const int shift = 64 - 8 * bytes;
  return static_cast<uint64_t>(static_cast<int64_t>(v << shift) >> shift);
}

inline bool IsZeroLayout(const InstructionLayout& l) {
  const InstructionLayout zero{};
  return std::memcmp(&l, &zero, sizeof l) == 0;
}

// The branch target the full decoder gives for a relative offset `offset` (as the layout names it) of an
// instruction of `length` bytes at `base`: 16 bits wide for a 16-bit operand; the near call with a
// 32-bit offset forms its offset from the instruction's start in 32 bits.
inline uint64_t ExpectedBranchTarget(const DecodeRecord& r, uint64_t base, int32_t length, uint64_t offset,
                                     int size) {
  uint64_t relative = static_cast<uint64_t>(length) + SignExtend(offset, size);
  if (r.Instruction.OpcodeValue == 0xE8 && size == 4) {
    relative =
        static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(relative))));
  }
  uint64_t target = base + relative;
  if (r.Operand1.Size == 16) target &= 0xFFFF;
  return target;
}

// What the record of a successful decode of `code` confirms of the layout DecodeLength gave for it: the
// prefix count and the opcode's place (after the escapes, or after a VEX or EVEX prefix), the parts in
// order without gaps (a SIB byte aside), the displacement as the memory operand holds it (an EVEX 8-bit
// displacement scaled by a power of two), the immediate as ImmediateValue holds it (where the decoder
// fills it), and each flag against the operand and the target it describes.
inline std::string ConfirmLayout(const DecodeRecord& r, int32_t length, const InstructionLayout& l,
                                 const uint8_t* code) {
  if (l.Length != length) return "layout Length " + std::to_string(l.Length);
  if (l.PrefixCount != r.Prefixes.Count) return "layout PrefixCount " + std::to_string(l.PrefixCount);
  const uint32_t opcode = r.Instruction.OpcodeValue;
  const uint32_t encoding = VECTOR_ENCODING(r.Prefixes.Reserved);
  const bool evex = r.Prefixes.Reserved != 0 && encoding == ENCODING_EVEX;
  int escapes = opcode >= 0x0F3800 ? 2 : opcode >= 0x100 ? 1 : 0;
  if (r.Prefixes.Reserved != 0) {
    escapes = evex ? 4 : (code[l.PrefixCount] == 0xC4 || code[l.PrefixCount] == 0x8F) ? 3 : 2;
  }
  // 3DNow! (0x0F0F00 + its suffix): the opcode byte is the second 0F, the suffix ends the instruction.
  const uint32_t opcodeByte = (opcode >> 8) == 0x0F0F ? 0x0F : opcode & 0xFF;
  // REX2 (counted with the prefixes) names the 0F map by its M0 bit, without an escape byte.
  if (APX_FIELD(r.Prefixes.Reserved, REX2)) escapes = 0;
  if (l.OpcodeOffset != l.PrefixCount + escapes || code[l.OpcodeOffset] != opcodeByte) {
    return "layout OpcodeOffset " + std::to_string(l.OpcodeOffset);
  }
  if (l.Reserved != 0) return "layout Reserved is not 0";
  if (l.Flags & ~(LAYOUT_RELATIVE_BRANCH | LAYOUT_RIP_RELATIVE)) return "unknown layout Flags";

  // The parts in order: opcode, ModRM, (SIB), displacement, immediate, second immediate.
  int at = l.OpcodeOffset + 1;
  if (l.ModRmOffset != 0) {
    if (l.ModRmOffset != at) return "layout ModRmOffset " + std::to_string(l.ModRmOffset);
    at += 1;
  }
  const int next = l.DisplacementOffset != 0 ? l.DisplacementOffset
                   : l.ImmediateOffset != 0  ? l.ImmediateOffset
                                             : length;
  if (next != at && !(l.ModRmOffset != 0 && next == at + 1)) return "a gap after the opcode and ModRM byte";
  at = next;
  if ((l.DisplacementOffset != 0) != (l.DisplacementSize != 0)) return "displacement offset without size";
  if (l.DisplacementOffset != 0) at += l.DisplacementSize;
  if ((l.ImmediateOffset != 0) != (l.ImmediateSize != 0)) return "immediate offset without size";
  if (l.ImmediateOffset != 0) {
    if (l.ImmediateOffset != at) return "a gap before the immediate";
    at += l.ImmediateSize;
  }
  if ((l.Immediate2Offset != 0) != (l.Immediate2Size != 0)) return "second immediate offset without size";
  if (l.Immediate2Offset != 0) {
    if (l.Immediate2Offset != at || l.ImmediateOffset == 0) return "a misplaced second immediate";
    at += l.Immediate2Size;
  }
  if (at != length) return "the parts end at " + std::to_string(at) + ", not at the length";

  const uint64_t base = r.RuntimeAddress != 0 ? r.RuntimeAddress : static_cast<uint64_t>(r.CodeAddress);
  const OperandInfo* operands[3] = {&r.Operand1, &r.Operand2, &r.Operand3};
  bool ripOperand = false;
  for (const OperandInfo* op : operands) ripOperand |= op->Kind == ARG_MEMORY + ARG_RELATIVE;
  if (ripOperand != ((l.Flags & LAYOUT_RIP_RELATIVE) != 0)) return "LAYOUT_RIP_RELATIVE disagrees";
  const bool branch = r.Operand1.Kind == ARG_CONSTANT + ARG_RELATIVE;
  if (branch != ((l.Flags & LAYOUT_RELATIVE_BRANCH) != 0)) return "LAYOUT_RELATIVE_BRANCH disagrees";

  if (l.DisplacementSize != 0) {
    const uint64_t v = LoadBytes(code + l.DisplacementOffset, l.DisplacementSize);
    bool found = false;
    for (const OperandInfo* op : operands) {
      if (!(op->Kind & ARG_MEMORY)) continue;
      const auto d = static_cast<uint64_t>(op->Memory.Displacement);
      found |= d == v || d == SignExtend(v, l.DisplacementSize);
      for (int shift = 1; evex && l.DisplacementSize == 1 && shift <= 6; ++shift)
        found |= d == SignExtend(v, 1) << shift;
    }
    if (!found) return "no memory operand holds the displacement";
    if (ripOperand && r.Instruction.TargetAddress != base + length + SignExtend(v, l.DisplacementSize)) {
      return "the RIP-relative target is not the next instruction plus the displacement";
    }
  } else {
    for (const OperandInfo* op : operands) {
      if ((op->Kind & ARG_MEMORY) && op->Memory.Displacement != 0) return "a displacement the layout misses";
    }
  }

  const uint64_t immediate = LoadBytes(code + l.ImmediateOffset, l.ImmediateSize);
  const uint64_t value = r.Instruction.ImmediateValue;
  if (branch) {
    if (r.Instruction.TargetAddress != ExpectedBranchTarget(r, base, length, immediate, l.ImmediateSize)) {
      return "the branch target is not the next instruction plus the offset";
    }
  } else if (l.ImmediateSize != 0) {
    // The immediate as it stands, or sign-extended to 64 bits or (DECODE_MODERN) to an operand size.
    const uint64_t extended = SignExtend(immediate, l.ImmediateSize);
    if (value != 0 && value != immediate && value != extended && value != (extended & 0xFFFF) &&
        value != (extended & 0xFFFFFFFF)) {
      return "ImmediateValue is not the immediate the layout names";
    }
    if (l.Immediate2Size == 2 && l.ImmediateSize != 1 && r.Instruction.TargetAddress != 0 &&
        r.Instruction.TargetAddress != LoadBytes(code + l.Immediate2Offset, 2) * 16 + immediate) {
      return "the far pointer's target is not the selector and offset the layout names";
    }
  } else if (value != 0 && !(value == 1 && (opcode == 0xD0 || opcode == 0xD1))) {
    return "an immediate the layout misses";
  }
  return "";
}

// The rule of DecodeLength for one input: the result of DecodeInstruction (`full`) for the same bytes,
// limit, mode and options, with and without a layout; a zero layout on 0, -1 and above 255; otherwise a
// layout the record confirms.
inline std::string CheckLength(const Input& in, int32_t result, const DecodeRecord& record) {
  InstructionLayout l;
  std::memset(&l, 0xA5, sizeof l);  // whatever the caller's layout held before
  const int32_t got = DecodeLength(in.code, in.limit, in.mode, in.options, &l);
  if (got != result) {
    return "DecodeLength gives " + std::to_string(got) + ", DecodeInstruction " + std::to_string(result);
  }
  if (DecodeLength(in.code, in.limit, in.mode, in.options, nullptr) != got) {
    return "DecodeLength without a layout gives another result";
  }
  if (got <= 0 || got > 255)
    return IsZeroLayout(l) ? "" : "the layout of a result of " + std::to_string(got) + " is not all zero";
  const std::string e = ConfirmLayout(record, got, l, in.code);
  return e.empty() ? "" : "DecodeLength: " + e;
}

// TEXT_NONE against the same decode with texts: the same result and every byte of the record outside the
// working area the same, except that Text and the three operand texts are all zero (Text keeps what the
// record held on DECODE_OUT_OF_BLOCK). Both records start out filled with the same noise.
inline std::string CheckTextNone(const Input& in) {
  Input withText = in;
  withText.options &= ~TEXT_NONE;
  Input without = in;
  without.options |= TEXT_NONE;
  const Call a = Run(withText, true);
  const Call b = Run(without, true);
  if (a.result != b.result) {
    return "with TEXT_NONE the result is " + std::to_string(b.result) + ", without " +
           std::to_string(a.result);
  }
  DecodeRecord expected = *a.record;
  if (a.result != DECODE_OUT_OF_BLOCK) std::memset(expected.Text, 0, sizeof expected.Text);
  for (OperandInfo* op : {&expected.Operand1, &expected.Operand2, &expected.Operand3})
    std::memset(op->Text, 0, sizeof op->Text);
  expected.FormatOptions = b.record->FormatOptions;
  if (std::memcmp(&expected, b.record.get(), offsetof(DecodeRecord, State)) != 0) {
    const std::string field = DiffResults(expected, *b.record, true);
    return "TEXT_NONE changes " + (field.empty() ? std::string("an input") : field);
  }
  return "";
}

// InstructionFeatures of a decode: none after a result of 0 or -1; the bits it sets are as many as it
// says, each a named feature, and it adds them to the bits set before; a noise-filled record and a
// zero-filled one, and the decode without texts, need the same features.
inline std::string CheckFeatures(const Input& in, const Call& zero, const Call& noisy) {
  FeatureSet a{}, b{};
  b.Bits[3] = uint64_t{1} << 63;
  const uint32_t n = InstructionFeatures(zero.record.get(), &a);
  if (zero.result <= 0 && n != 0)
    return "InstructionFeatures names features after a result of " + std::to_string(zero.result);
  uint32_t bits = 0;
  for (uint32_t f = 0; f < 256; ++f) {
    if (!((a.Bits[f / 64] >> (f % 64)) & 1)) continue;
    ++bits;
    if (FeatureName(f) == nullptr)
      return "InstructionFeatures sets feature " + std::to_string(f) + ", which has no name";
  }
  if (bits != n)
    return "InstructionFeatures returns " + std::to_string(n) + " for " + std::to_string(bits) + " bits";
  if (InstructionFeatures(noisy.record.get(), &b) != n || (b.Bits[3] & ~(uint64_t{1} << 63)) != a.Bits[3] ||
      b.Bits[0] != a.Bits[0] || b.Bits[1] != a.Bits[1] || b.Bits[2] != a.Bits[2] || !(b.Bits[3] >> 63)) {
    return "a noise-filled record needs other features than a zero-filled one, or bits set before were lost";
  }
  Input textless = in;
  textless.options |= TEXT_NONE;
  const Call t = Run(textless, false);
  FeatureSet c{};
  if (InstructionFeatures(t.record.get(), &c) != n || std::memcmp(&a, &c, sizeof a) != 0) {
    return "with TEXT_NONE the instruction needs other features";
  }
  return "";
}

// The whole check of one input:
// - on a zero-filled and on a noise-filled record, every property of CheckRecord holds (a RIP-relative
//   operand's target among them), and both give the same result and the same public fields;
// - the result does not depend on RuntimeAddress or on FormatOptions other than DECODE_MODERN and DECODE_AMD,
// and
//   TEXT_NONE changes nothing but the texts (CheckTextNone);
// - with a RuntimeAddress, the same bytes at another CodeAddress decode the same;
// - a decoded instruction decodes the same with BufferLimit set to its length, and is out of block with
//   one byte less;
// - for each of these limits DecodeLength gives the same result, and a layout the record confirms.
inline std::string CheckDecode(const Input& in) {
  const Call zero = Run(in, false);
  std::string e = CheckRecord(*zero.record, zero.result, in, zero.textBefore);
  if (!e.empty()) return "zero-filled record: " + e;
  e = CheckLength(in, zero.result, *zero.record);
  if (!e.empty()) return e;

  const Call noisy = Run(in, true);
  e = CheckRecord(*noisy.record, noisy.result, in, noisy.textBefore);
  if (!e.empty()) return "noise-filled record: " + e;
  if (noisy.result != zero.result) {
    return "a noise-filled record gives result " + std::to_string(noisy.result) + ", a zero-filled one " +
           std::to_string(zero.result);
  }
  e = DiffResults(*zero.record, *noisy.record, zero.result != 0);
  if (!e.empty()) return "a noise-filled record and a zero-filled one differ in " + e;

  e = CheckTextNone(in);
  if (!e.empty()) return e;
  e = CheckFeatures(in, zero, noisy);
  if (!e.empty()) return e;

  Input plain = in;
  plain.options =
      in.options & (DECODE_MODERN | DECODE_AMD);  // the result depends on the mode, not on the text options
  plain.runtime = 0;
  const Call p = Run(plain, false);
  if (p.result != zero.result) {
    return "with FormatOptions 0 and RuntimeAddress 0 the result is " + std::to_string(p.result) + ", not " +
           std::to_string(zero.result);
  }

  if (in.runtime != 0 && in.readable != 0) {
    // Exactly the readable bytes, copied to an allocation of their size.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[in.readable]);
    std::memcpy(copy.get(), in.code, in.readable);
    Input moved = in;
    moved.code = copy.get();
    const Call m = Run(moved, false);
    if (m.result != zero.result) {
      return "at another CodeAddress the result is " + std::to_string(m.result) + ", not " +
             std::to_string(zero.result);
    }
    e = DiffResults(*zero.record, *m.record, true);
    if (!e.empty()) return "at another CodeAddress (same RuntimeAddress) the decode differs in " + e;
  }

  if (zero.result > 0) {
    Input exact = in;
    exact.limit = static_cast<uint32_t>(zero.result);
    const Call x = Run(exact, false);
    if (x.result != zero.result) {
      return "with BufferLimit = its length " + std::to_string(zero.result) + " the result is " +
             std::to_string(x.result);
    }
    e = DiffResults(*zero.record, *x.record, true);
    if (!e.empty()) return "with BufferLimit = its length the decode differs in " + e;
    e = CheckLength(exact, x.result, *x.record);
    if (!e.empty()) return "with BufferLimit = its length: " + e;
    if (zero.result > 1) {
      Input shorter = in;
      shorter.limit = static_cast<uint32_t>(zero.result - 1);
      const Call s = Run(shorter, false);
      if (s.result != DECODE_OUT_OF_BLOCK) {
        return "with BufferLimit one below its length " + std::to_string(zero.result) + " the result is " +
               std::to_string(s.result) + ", not DECODE_OUT_OF_BLOCK";
      }
      e = CheckLength(shorter, s.result, *s.record);
      if (!e.empty()) return "with BufferLimit one below its length: " + e;
    }
  }
  return "";
}

// The input as one line, for failure reports: mode, options, runtime address, limit and code bytes.
inline std::string Describe(const Input& in, size_t size) {
  char head[160];
  std::snprintf(head, sizeof head, "mode %u options 0x%llx runtime 0x%llx limit %u bytes", in.mode,
                static_cast<unsigned long long>(in.options), static_cast<unsigned long long>(in.runtime),
                in.limit);
  std::string s = head;
  for (size_t i = 0; i < size; ++i) {
    char b[4];
    std::snprintf(b, sizeof b, " %02X", in.code[i]);
    s += b;
  }
  return s;
}

}  // namespace x86dec_check
