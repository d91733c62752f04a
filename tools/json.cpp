// x86dis: the JSON object of a decoded instruction, every public field of the record by name.
#include <iterator>

#include "format.h"
#include "x86dis_lib.h"

namespace x86dis {

// Bytes outside ASCII are written as \u00XX so that the line stays valid UTF-8 whatever the text holds.
void AppendJsonString(std::string* out, std::string_view s) {
  out->push_back('"');
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out->append("\\\"");
        break;
      case '\\':
        out->append("\\\\");
        break;
      case '\n':
        out->append("\\n");
        break;
      case '\r':
        out->append("\\r");
        break;
      case '\t':
        out->append("\\t");
        break;
      case '\b':
        out->append("\\b");
        break;
      case '\f':
        out->append("\\f");
        break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          out->append("\\u00");
          out->push_back(kHexDigits[c >> 4]);
          out->push_back(kHexDigits[c & 0xF]);
        } else {
          out->push_back(static_cast<char>(c));
        }
    }
  }
  out->push_back('"');
}

namespace {

// ---- Constant names -----------------------------------------------------------------------------------

struct Named {
  // A constant's value, compared whole by AppendEnum or as a bit mask by AppendBits.
  uint32_t value;
  const char* name;
};

// Bit names for the upper 16 bits of CategoryCode, which AppendJson masks off before AppendBits.
constexpr Named kSetNames[] = {
    {SET_GENERAL, "SET_GENERAL"}, {SET_X87, "SET_X87"},     {SET_MMX, "SET_MMX"},
    {SET_SSE, "SET_SSE"},         {SET_SSE2, "SET_SSE2"},   {SET_SSE3, "SET_SSE3"},
    {SET_SSSE3, "SET_SSSE3"},     {SET_SSE41, "SET_SSE41"}, {SET_SSE42, "SET_SSE42"},
    {SET_SYSTEM, "SET_SYSTEM"},   {SET_VMX, "SET_VMX"},     {SET_UNDOCUMENTED, "SET_UNDOCUMENTED"},
    {SET_AMD, "SET_AMD"},         {SET_AVX, "SET_AVX"},     {SET_AES, "SET_AES"},
    {SET_CLMUL, "SET_CLMUL"},
};

// Whole values for the lower 16 bits of CategoryCode, matched by AppendEnum; a kind of 0 is
// written as null before this table is searched.
constexpr Named kKindNames[] = {
    {KIND_TRANSFER, "KIND_TRANSFER"},
    {KIND_ARITH, "KIND_ARITH"},
    {KIND_LOGIC, "KIND_LOGIC"},
    {KIND_SHIFT, "KIND_SHIFT"},
    {KIND_BITBYTE, "KIND_BITBYTE"},
    {KIND_CONTROL, "KIND_CONTROL"},
    {KIND_STRING, "KIND_STRING"},
    {KIND_IO, "KIND_IO"},
    {KIND_FLAGCTL, "KIND_FLAGCTL"},
    {KIND_SEGREG, "KIND_SEGREG"},
    {KIND_MISC, "KIND_MISC"},
    {KIND_COMPARE, "KIND_COMPARE"},
    {KIND_LOGEXP, "KIND_LOGEXP"},
    {KIND_TRIG, "KIND_TRIG"},
    {KIND_LEGACYFPU, "KIND_LEGACYFPU"},
    {KIND_LOADCONST, "KIND_LOADCONST"},
    {KIND_FPUCTL, "KIND_FPUCTL"},
    {KIND_STATE, "KIND_STATE"},
    {KIND_CONVERT, "KIND_CONVERT"},
    {KIND_SHUFFLE, "KIND_SHUFFLE"},
    {KIND_INT128, "KIND_INT128"},
    {KIND_SIMDINT, "KIND_SIMDINT"},
    {KIND_CACHE, "KIND_CACHE"},
    {KIND_SPECIALLOAD, "KIND_SPECIALLOAD"},
    {KIND_ADDSUB, "KIND_ADDSUB"},
    {KIND_HORIZONTAL, "KIND_HORIZONTAL"},
    {KIND_SYNC, "KIND_SYNC"},
    {KIND_SIGN, "KIND_SIGN"},
    {KIND_BLEND, "KIND_BLEND"},
    {KIND_PTEST, "KIND_PTEST"},
    {KIND_MINMAX, "KIND_MINMAX"},
    {KIND_HSEARCH, "KIND_HSEARCH"},
    {KIND_QWORDEQ, "KIND_QWORDEQ"},
    {KIND_STREAMLOAD, "KIND_STREAMLOAD"},
    {KIND_INSERTEXTRACT, "KIND_INSERTEXTRACT"},
    {KIND_DOTPRODUCT, "KIND_DOTPRODUCT"},
    {KIND_SAD, "KIND_SAD"},
    {KIND_CRC, "KIND_CRC"},
    {KIND_ROUNDING, "KIND_ROUNDING"},
    {KIND_FMA, "KIND_FMA"},
    {KIND_GATHER, "KIND_GATHER"},
    {KIND_CRYPTO, "KIND_CRYPTO"},
    {KIND_TILE, "KIND_TILE"},
    {KIND_MASK, "KIND_MASK"},
    {KIND_ATOMIC, "KIND_ATOMIC"},
};

// Bit names for what remains of an operand's Kind once the class and register bits are masked off.
constexpr Named kArgNames[] = {
    {ARG_NONE, "ARG_NONE"},         {ARG_REGISTER, "ARG_REGISTER"}, {ARG_MEMORY, "ARG_MEMORY"},
    {ARG_CONSTANT, "ARG_CONSTANT"}, {ARG_RELATIVE, "ARG_RELATIVE"}, {ARG_ABSOLUTE, "ARG_ABSOLUTE"},
};

constexpr Named kClassNames[] = {
    {REGCLASS_MMX, "REGCLASS_MMX"},         {REGCLASS_GENERAL, "REGCLASS_GENERAL"},
    {REGCLASS_X87, "REGCLASS_X87"},         {REGCLASS_SSE, "REGCLASS_SSE"},
    {REGCLASS_CR, "REGCLASS_CR"},           {REGCLASS_DR, "REGCLASS_DR"},
    {REGCLASS_SPECIAL, "REGCLASS_SPECIAL"}, {REGCLASS_DESCRIPTOR, "REGCLASS_DESCRIPTOR"},
    {REGCLASS_SEGMENT, "REGCLASS_SEGMENT"},
};

// Register bits within a class; they also name the Base and Index of a memory operand.
constexpr Named kRegisterNames[] = {
    {REG_BIT0, "REG_BIT0"},     {REG_BIT1, "REG_BIT1"},   {REG_BIT2, "REG_BIT2"},   {REG_BIT3, "REG_BIT3"},
    {REG_BIT4, "REG_BIT4"},     {REG_BIT5, "REG_BIT5"},   {REG_BIT6, "REG_BIT6"},   {REG_BIT7, "REG_BIT7"},
    {REG_BIT8, "REG_BIT8"},     {REG_BIT9, "REG_BIT9"},   {REG_BIT10, "REG_BIT10"}, {REG_BIT11, "REG_BIT11"},
    {REG_BIT12, "REG_BIT12"},   {REG_BIT13, "REG_BIT13"}, {REG_BIT14, "REG_BIT14"}, {REG_BIT15, "REG_BIT15"},
    {REG_HIGH16, "REG_HIGH16"},
};

// An operand's Access is written as a set, so read and write can both show.
constexpr Named kAccessNames[] = {{ACCESS_READ, "ACCESS_READ"}, {ACCESS_WRITE, "ACCESS_WRITE"}};

// Each flag's effect is a set of these bits, read from one byte per flag.
constexpr Named kFlagEffectNames[] = {
    {FX_TESTED, "FX_TESTED"}, {FX_MODIFIED, "FX_MODIFIED"},   {FX_RESET, "FX_RESET"},
    {FX_SET, "FX_SET"},       {FX_UNDEFINED, "FX_UNDEFINED"}, {FX_RESTORED, "FX_RESTORED"},
};

// Matched whole against an operand's Segment.
constexpr Named kSegmentNames[] = {
    {SEG_UNKNOWN, "SEG_UNKNOWN"}, {SEG_ES, "SEG_ES"}, {SEG_DS, "SEG_DS"}, {SEG_FS, "SEG_FS"},
    {SEG_GS, "SEG_GS"},           {SEG_CS, "SEG_CS"}, {SEG_SS, "SEG_SS"},
};

constexpr Named kEncodingNames[] = {{ENCODING_LEGACY, "ENCODING_LEGACY"},
                                    {ENCODING_VEX, "ENCODING_VEX"},
                                    {ENCODING_EVEX, "ENCODING_EVEX"},
                                    {ENCODING_XOP, "ENCODING_XOP"}};

constexpr Named kRoundingNames[] = {
    {ROUNDING_NONE, "ROUNDING_NONE"},     {ROUNDING_RN_SAE, "ROUNDING_RN_SAE"},
    {ROUNDING_RD_SAE, "ROUNDING_RD_SAE"}, {ROUNDING_RU_SAE, "ROUNDING_RU_SAE"},
    {ROUNDING_RZ_SAE, "ROUNDING_RZ_SAE"}, {ROUNDING_SAE, "ROUNDING_SAE"},
};

// Each prefix field holds one of these states, matched whole.
constexpr Named kPrefixStateNames[] = {
    {PFX_ABSENT, "PFX_ABSENT"},   {PFX_USED, "PFX_USED"},           {PFX_SEEN, "PFX_SEEN"},
    {PFX_IGNORED, "PFX_IGNORED"}, {PFX_MANDATORY, "PFX_MANDATORY"},
};

// Bits of the layout's Flags, listed by AppendBits with any unnamed rest in hex.
constexpr Named kLayoutFlagNames[] = {
    {LAYOUT_RELATIVE_BRANCH, "LAYOUT_RELATIVE_BRANCH"},
    {LAYOUT_RIP_RELATIVE, "LAYOUT_RIP_RELATIVE"},
};

struct SignedNamed {
  int32_t value;
  const char* name;
};

// Branch kinds are searched inline in AppendJson, falling back to the number, since AppendEnum
// takes only unsigned values.
constexpr SignedNamed kBranchNames[] = {
    {BRANCH_NONE, "BRANCH_NONE"}, {BRANCH_JO, "BRANCH_JO"},     {BRANCH_JNO, "BRANCH_JNO"},
    {BRANCH_JC, "BRANCH_JC"},     {BRANCH_JNC, "BRANCH_JNC"},   {BRANCH_JE, "BRANCH_JE"},
    {BRANCH_JNE, "BRANCH_JNE"},   {BRANCH_JA, "BRANCH_JA"},     {BRANCH_JNA, "BRANCH_JNA"},
    {BRANCH_JS, "BRANCH_JS"},     {BRANCH_JNS, "BRANCH_JNS"},   {BRANCH_JP, "BRANCH_JP"},
    {BRANCH_JNP, "BRANCH_JNP"},   {BRANCH_JL, "BRANCH_JL"},     {BRANCH_JNL, "BRANCH_JNL"},
    {BRANCH_JG, "BRANCH_JG"},     {BRANCH_JNG, "BRANCH_JNG"},   {BRANCH_JECXZ, "BRANCH_JECXZ"},
    {BRANCH_JMP, "BRANCH_JMP"},   {BRANCH_CALL, "BRANCH_CALL"}, {BRANCH_RET, "BRANCH_RET"},
};

// The value as a quoted string, e.g. 255 gives "0xFF".
void AppendHexString(std::string* out, uint64_t value) {
  out->push_back('"');
  AppendHexNumber(out, value);
  out->push_back('"');
}

// A signed 64-bit value: "0x10", "-0x8".
void AppendSignedHexString(std::string* out, int64_t value) {
  out->append(value < 0 ? "\"-" : "\"");
  // The magnitude is taken in unsigned arithmetic, so INT64_MIN gives "-0x8000000000000000" where
  // signed negation would overflow.
  AppendHexNumber(out, value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
  out->push_back('"');
}

// A value that is one of the listed constants: its name; any other value as a number.
template <size_t N>
void AppendEnum(std::string* out, uint32_t value, const Named (&names)[N]) {
  // The first entry with an equal value wins; a value without one, such as 99, is written bare as
  // 99.
  for (const Named& n : names) {
    if (n.value == value) {
      AppendJsonString(out, n.name);
      return;
    }
  }
  AppendDecimal(out, value);
}

// A set of bits as an array of names; bits without a name come last as one hexadecimal string.
template <size_t N>
void AppendBits(std::string* out, uint32_t value, const Named (&names)[N]) {
  out->push_back('[');
  bool first = true;
  uint32_t known = 0;
  for (const Named& n : names) {
    known |= n.value;
    // A name is listed only when all of its bits are set, and an entry worth 0 never is, so a
    // value of 0 gives [].
    if (n.value != 0 && (value & n.value) == n.value) {
      if (!first) out->push_back(',');
      first = false;
      AppendJsonString(out, n.name);
    }
  }
  // known gathers every named bit and the rest go last in one string: with names worth 1 and 2,
  // the value 7 gives both names and "0x4".
  if (value & ~known) {
    if (!first) out->push_back(',');
    AppendHexString(out, value & ~known);
  }
  out->push_back(']');
}

// Bits 16 through 24 of a register-class word hold the class; the low 16 bits and REG_HIGH16 hold
// the registers.
constexpr uint32_t kClassBits = 0x1FF0000u;
constexpr uint32_t kRegisterBits = 0xFFFFu | REG_HIGH16;  // REG_HIGH16: registers 16-31 of the class

// A register-class word (ImplicitRegs, and the low bits of Kind): classes and register bits.
void AppendRegisterSet(std::string* out, uint32_t value) {
  // Writes two keys without braces or a leading comma; the caller supplies both.
  out->append("\"Classes\":");
  AppendBits(out, value & kClassBits, kClassNames);
  out->append(",\"Registers\":");
  AppendBits(out, value & kRegisterBits, kRegisterNames);
}

// Only the quoted key and the colon; commas are the caller's.
void AppendKey(std::string* out, const char* key) {
  out->push_back('"');
  out->append(key);
  out->append("\":");
}

void AppendOperand(std::string* out, const OperandInfo& op) {
  out->append("{\"Text\":");
  // Text stops at its first NUL or at the end of the fixed field.
  AppendJsonString(out, FieldText(op.Text));
  out->append(",\"Kind\":{\"Value\":");
  AppendHexString(out, op.Kind);
  out->append(",\"Types\":");
  // Kind is shown raw and then split: the bits outside the class and register masks are operand
  // types, the rest go to AppendRegisterSet.
  AppendBits(out, op.Kind & ~(kClassBits | kRegisterBits), kArgNames);
  out->push_back(',');
  AppendRegisterSet(out, op.Kind);
  out->append("},\"Size\":");
  AppendDecimal(out, op.Size);
  out->append(",\"Position\":");
  AppendDecimal(out, op.Position);
  out->append(",\"Access\":");
  AppendBits(out, op.Access, kAccessNames);
  out->append(",\"Memory\":{\"Base\":");
  // Base and Index are register-bit sets, so several bits or none can show.
  AppendBits(out, op.Memory.Base, kRegisterNames);
  out->append(",\"Index\":");
  AppendBits(out, op.Memory.Index, kRegisterNames);
  out->append(",\"Scale\":");
  AppendDecimal(out, op.Memory.Scale);
  out->append(",\"Displacement\":");
  // Displacement is signed, so a negative one shows as "-0x8" rather than as a wrapped 64-bit
  // value.
  AppendSignedHexString(out, op.Memory.Displacement);
  out->append("},\"Segment\":");
  // Segment is one value, not a set, so any number without a name is written in decimal.
  AppendEnum(out, op.Segment, kSegmentNames);
  out->push_back('}');
}

// Upper-case pairs with no separator: the bytes 90 C3 give "90C3".
void AppendByteString(std::string* out, const uint8_t* bytes, size_t count) {
  out->push_back('"');
  for (size_t i = 0; i < count; ++i) {
    out->push_back(kHexDigits[bytes[i] >> 4]);
    out->push_back(kHexDigits[bytes[i] & 0xF]);
  }
  out->push_back('"');
}

// Keys every record carries, truncated ones included; Section and Symbol appear only when given,
// and the object is left open for the caller.
void AppendLead(std::string* out, uint64_t address, const uint8_t* bytes, size_t count, int32_t result,
                const char* section, const JsonNames& names) {
  out->append("{\"Address\":");
  AppendHexString(out, address);
  if (section != nullptr) {
    out->append(",\"Section\":");
    AppendJsonString(out, section);
  }
  if (names.label != nullptr) {
    out->append(",\"Symbol\":");
    AppendJsonString(out, names.label->name);
  }
  out->append(",\"Bytes\":");
  AppendByteString(out, bytes, count);
  out->append(",\"Result\":");
  AppendDecimal(out, result);
}

// The vector prefix of a VEX or EVEX instruction, field by field.
void AppendVector(std::string* out, uint32_t v) {
  out->append("{\"Encoding\":");
  // Every field is taken from the one word v through the VECTOR_ macros.
  AppendEnum(out, VECTOR_ENCODING(v), kEncodingNames);
  out->append(",\"Map\":");
  AppendDecimal(out, VECTOR_MAP(v));
  out->append(",\"Length\":");
  AppendDecimal(out, VECTOR_LENGTH(v));
  out->append(",\"W\":");
  AppendDecimal(out, VECTOR_W(v));
  out->append(",\"Vvvv\":");
  // Vvvv is null when the instruction does not use the field, so a used value of 0 stays distinct.
  if (VECTOR_VVVV_USED(v)) {
    AppendDecimal(out, VECTOR_VVVV(v));
  } else {
    out->append("null");
  }
  out->append(",\"Mask\":");
  // Mask 0 means no mask register and is written null; otherwise one digit follows 'k', e.g. 3
  // gives "k3".
  if (VECTOR_MASK(v) != 0) {
    const char mask[] = {'k', static_cast<char>('0' + VECTOR_MASK(v)), 0};
    AppendJsonString(out, mask);
  } else {
    out->append("null");
  }
  out->append(VECTOR_ZEROING(v) ? ",\"Zeroing\":true" : ",\"Zeroing\":false");
  out->append(",\"Broadcast\":");
  // The element count is a power of two: a log2 of 3 gives "1to8".
  if (VECTOR_BROADCAST(v)) {
    std::string n = "1to";
    AppendDecimal(&n, 1u << VECTOR_BROADCAST_LOG2(v));
    AppendJsonString(out, n);
  } else {
    out->append("null");
  }
  out->append(",\"Rounding\":");
  // The rounding mode is a single value; ROUNDING_NONE is written by name rather than left out.
  AppendEnum(out, VECTOR_ROUNDING(v), kRoundingNames);
  out->push_back('}');
}

// DecodeLength's layout, field by field.
void AppendLayout(std::string* out, const InstructionLayout& l) {
  // A table keeps the key order fixed; each entry is followed by a comma, which Flags, written
  // last, needs.
  const struct {
    const char* name;
    uint8_t value;
  } fields[] = {{"Length", l.Length},
                {"PrefixCount", l.PrefixCount},
                {"OpcodeOffset", l.OpcodeOffset},
                {"ModRmOffset", l.ModRmOffset},
                {"DisplacementOffset", l.DisplacementOffset},
                {"DisplacementSize", l.DisplacementSize},
                {"ImmediateOffset", l.ImmediateOffset},
                {"ImmediateSize", l.ImmediateSize},
                {"Immediate2Offset", l.Immediate2Offset},
                {"Immediate2Size", l.Immediate2Size}};
  out->push_back('{');
  for (const auto& f : fields) {
    AppendKey(out, f.name);
    AppendDecimal(out, f.value);
    out->push_back(',');
  }
  out->append("\"Flags\":");
  // Flags is written as a set, Reserved as a plain number.
  AppendBits(out, l.Flags, kLayoutFlagNames);
  out->append(",\"Reserved\":");
  AppendDecimal(out, l.Reserved);
  out->push_back('}');
}

}  // namespace

void AppendJson(std::string* out, const DecodeRecord& r, int32_t result, const uint8_t* bytes, size_t count,
                uint64_t address, const char* section, const JsonNames& names, const LayoutResult* layout) {
  AppendLead(out, address, bytes, count, result, section, names);
  if (layout != nullptr && layout->result != result) {  // never: DecodeLength returns what the decode does
    out->append(",\"DecodeLengthResult\":");
    AppendDecimal(out, layout->result);
  }
  // So only the lead keys go out, and Truncated closes the object.
  if (result == DECODE_OUT_OF_BLOCK) {  // nothing of the record is valid
    out->append(",\"Truncated\":true}");
    return;
  }
  // From here every record field is written, whatever the result, once it is not out of block.
  out->append(",\"RuntimeAddress\":");
  AppendHexString(out, r.RuntimeAddress);
  out->append(",\"BufferLimit\":");
  // BufferLimit and Architecture go out in decimal; addresses and options in quoted hex.
  AppendDecimal(out, r.BufferLimit);
  out->append(",\"Architecture\":");
  AppendDecimal(out, r.Architecture);
  out->append(",\"FormatOptions\":");
  AppendHexString(out, r.FormatOptions);
  out->append(",\"Text\":");
  AppendJsonString(out, FieldText(r.Text));

  const InstructionInfo& in = r.Instruction;
  out->append(",\"Instruction\":{\"CategoryCode\":{\"Value\":");
  AppendHexString(out, in.CategoryCode);
  out->append(",\"Sets\":");
  // The upper 16 bits of CategoryCode are set bits; the lower 16 hold a single kind, written null
  // when 0.
  AppendBits(out, in.CategoryCode & 0xFFFF0000u, kSetNames);
  out->append(",\"Kind\":");
  if ((in.CategoryCode & 0xFFFF) == 0) {
    out->append("null");
  } else {
    AppendEnum(out, in.CategoryCode & 0xFFFF, kKindNames);
  }
  out->append("},\"OpcodeValue\":");
  AppendHexString(out, in.OpcodeValue);
  out->append(",\"MnemonicText\":");
  AppendJsonString(out, FieldText(in.MnemonicText));
  out->append(",\"BranchKind\":");
  bool named = false;
  for (const SignedNamed& b : kBranchNames) {
    if (b.value == in.BranchKind) {
      AppendJsonString(out, b.name);
      named = true;
      break;
    }
  }
  // An unknown branch kind is written as its number.
  if (!named) AppendDecimal(out, in.BranchKind);

  out->append(",\"Flags\":{");
  const struct {
    const char* name;
    uint8_t value;
  } flags[] = {{"OF", in.Flags.OF}, {"SF", in.Flags.SF}, {"ZF", in.Flags.ZF},
               {"AF", in.Flags.AF}, {"PF", in.Flags.PF}, {"CF", in.Flags.CF},
               {"TF", in.Flags.TF}, {"IF", in.Flags.IF}, {"DF", in.Flags.DF},
               {"NT", in.Flags.NT}, {"RF", in.Flags.RF}, {"Reserved", in.Flags.Reserved}};
  // Each flag's entry is a set of effects; Reserved, which must stay the last entry, is written as
  // a plain number.
  for (size_t i = 0; i < std::size(flags); ++i) {
    if (i != 0) out->push_back(',');
    AppendKey(out, flags[i].name);
    if (i + 1 == std::size(flags)) {
      AppendDecimal(out, flags[i].value);
    } else {
      AppendBits(out, flags[i].value, kFlagEffectNames);
    }
  }
  out->append("},\"TargetAddress\":");
  AppendHexString(out, in.TargetAddress);
  // TargetSymbol appears only when names.target is set, with names.targetOffset beside it.
  if (names.target != nullptr) {
    out->append(",\"TargetSymbol\":{\"Name\":");
    AppendJsonString(out, names.target->name);
    out->append(",\"Offset\":");
    AppendHexString(out, names.targetOffset);
    out->push_back('}');
  }
  out->append(",\"ImmediateValue\":");
  AppendHexString(out, in.ImmediateValue);
  out->append(",\"ImplicitRegs\":{\"Value\":");
  AppendHexString(out, in.ImplicitRegs);
  out->push_back(',');
  // ImplicitRegs uses the same class and register layout as an operand's Kind.
  AppendRegisterSet(out, in.ImplicitRegs);
  out->append("}}");

  out->append(",\"Operand1\":");
  // All three operands are written every time, whatever the instruction uses.
  AppendOperand(out, r.Operand1);
  out->append(",\"Operand2\":");
  AppendOperand(out, r.Operand2);
  out->append(",\"Operand3\":");
  AppendOperand(out, r.Operand3);

  const PrefixInfo& p = r.Prefixes;
  out->append(",\"Prefixes\":{\"Count\":");
  AppendDecimal(out, p.Count);
  out->append(",\"Reserved\":");
  AppendDecimal(out, p.Reserved);
  const struct {
    const char* name;
    uint8_t value;
  } states[] = {{"Lock", p.Lock},
                {"OperandSizePrefix", p.OperandSizePrefix},
                {"AddressSizePrefix", p.AddressSizePrefix},
                {"Repne", p.Repne},
                {"Rep", p.Rep},
                {"FS", p.FS},
                {"SS", p.SS},
                {"GS", p.GS},
                {"ES", p.ES},
                {"CS", p.CS},
                {"DS", p.DS}};
  // Count comes before, so each state opens with a comma.
  for (const auto& s : states) {
    out->push_back(',');
    AppendKey(out, s.name);
    AppendEnum(out, s.value, kPrefixStateNames);
  }
  out->append(",\"BranchTaken\":");
  // BranchTaken, BranchNotTaken and the REX bits are plain numbers, not state names.
  AppendDecimal(out, p.BranchTaken);
  out->append(",\"BranchNotTaken\":");
  AppendDecimal(out, p.BranchNotTaken);
  out->append(",\"Rex\":{\"W\":");
  AppendDecimal(out, p.Rex.W);
  out->append(",\"R\":");
  AppendDecimal(out, p.Rex.R);
  out->append(",\"X\":");
  AppendDecimal(out, p.Rex.X);
  out->append(",\"B\":");
  AppendDecimal(out, p.Rex.B);
  out->append(",\"State\":");
  AppendDecimal(out, p.Rex.State);
  out->push_back('}');
  // Prefixes.Reserved carries the vector prefix word; a Vector object is added only for a
  // non-legacy encoding.
  if (VECTOR_ENCODING(p.Reserved) != ENCODING_LEGACY) {
    out->append(",\"Vector\":");
    AppendVector(out, p.Reserved);
  }
  out->push_back('}');
  out->append(",\"Features\":");
  AppendFeaturesJson(out, r);
  // Layout appears only when the caller ran DecodeLength and passed its result.
  if (layout != nullptr) {
    out->append(",\"Layout\":");
    AppendLayout(out, layout->layout);
  }
  // This closes the object that AppendLead opened.
  out->push_back('}');
}

}  // namespace x86dis
