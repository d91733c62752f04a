// x86dis: the JSON output checked field by field against the record, vector prefix fields, the command's
// lines, string escapes.
#include "x86dis_harness.h"

using namespace x86dis_test;

namespace {

// ---- JSON ---------------------------------------------------------------------------------------------

// The values of the constants, from the header, to check every name the output gives.
const std::map<std::string, int64_t>& Constants() {
  // The X macro pairs each constant's spelled name with its value, so any name in the output can
  // be checked against the header.
  static const std::map<std::string, int64_t> k = {
#define X(name) {#name, static_cast<int64_t>(name)}
      X(SET_GENERAL),      X(SET_X87),
      X(SET_MMX),          X(SET_SSE),
      X(SET_SSE2),         X(SET_SSE3),
      X(SET_SSSE3),        X(SET_SSE41),
      X(SET_SSE42),        X(SET_SYSTEM),
      X(SET_VMX),          X(SET_UNDOCUMENTED),
      X(SET_AMD),          X(SET_AES),
      X(SET_CLMUL),        X(KIND_TRANSFER),
      X(KIND_ARITH),       X(KIND_LOGIC),
      X(KIND_SHIFT),       X(KIND_BITBYTE),
      X(KIND_CONTROL),     X(KIND_STRING),
      X(KIND_IO),          X(KIND_FLAGCTL),
      X(KIND_SEGREG),      X(KIND_MISC),
      X(KIND_COMPARE),     X(KIND_LOGEXP),
      X(KIND_TRIG),        X(KIND_LEGACYFPU),
      X(KIND_LOADCONST),   X(KIND_FPUCTL),
      X(KIND_STATE),       X(KIND_CONVERT),
      X(KIND_SHUFFLE),     X(KIND_INT128),
      X(KIND_SIMDINT),     X(KIND_CACHE),
      X(KIND_SPECIALLOAD), X(KIND_ADDSUB),
      X(KIND_HORIZONTAL),  X(KIND_SYNC),
      X(KIND_SIGN),        X(KIND_BLEND),
      X(KIND_PTEST),       X(KIND_MINMAX),
      X(KIND_HSEARCH),     X(KIND_QWORDEQ),
      X(KIND_STREAMLOAD),  X(KIND_INSERTEXTRACT),
      X(KIND_DOTPRODUCT),  X(KIND_SAD),
      X(KIND_CRC),         X(KIND_ROUNDING),
      X(ARG_NONE),         X(ARG_REGISTER),
      X(ARG_MEMORY),       X(ARG_CONSTANT),
      X(ARG_RELATIVE),     X(ARG_ABSOLUTE),
      X(REGCLASS_MMX),     X(REGCLASS_GENERAL),
      X(REGCLASS_X87),     X(REGCLASS_SSE),
      X(REGCLASS_CR),      X(REGCLASS_DR),
      X(REGCLASS_SPECIAL), X(REGCLASS_DESCRIPTOR),
      X(REGCLASS_SEGMENT), X(REG_BIT0),
      X(REG_BIT1),         X(REG_BIT2),
      X(REG_BIT3),         X(REG_BIT4),
      X(REG_BIT5),         X(REG_BIT6),
      X(REG_BIT7),         X(REG_BIT8),
      X(REG_BIT9),         X(REG_BIT10),
      X(REG_BIT11),        X(REG_BIT12),
      X(REG_BIT13),        X(REG_BIT14),
      X(REG_BIT15),        X(REG_HIGH16),
      X(ENCODING_LEGACY),  X(ENCODING_VEX),
      X(ENCODING_EVEX),    X(ROUNDING_NONE),
      X(ROUNDING_RN_SAE),  X(ROUNDING_RD_SAE),
      X(ROUNDING_RU_SAE),  X(ROUNDING_RZ_SAE),
      X(ROUNDING_SAE),     X(ACCESS_READ),
      X(ACCESS_WRITE),     X(SEG_UNKNOWN),
      X(SEG_ES),           X(SEG_DS),
      X(SEG_FS),           X(SEG_GS),
      X(SEG_CS),           X(SEG_SS),
      X(BRANCH_NONE),      X(BRANCH_JO),
      X(BRANCH_JNO),       X(BRANCH_JC),
      X(BRANCH_JNC),       X(BRANCH_JE),
      X(BRANCH_JNE),       X(BRANCH_JA),
      X(BRANCH_JNA),       X(BRANCH_JS),
      X(BRANCH_JNS),       X(BRANCH_JP),
      X(BRANCH_JNP),       X(BRANCH_JL),
      X(BRANCH_JNL),       X(BRANCH_JG),
      X(BRANCH_JNG),       X(BRANCH_JECXZ),
      X(BRANCH_JMP),       X(BRANCH_CALL),
      X(BRANCH_RET),       X(PFX_ABSENT),
      X(PFX_USED),         X(PFX_SEEN),
      X(PFX_IGNORED),      X(PFX_MANDATORY),
      X(FX_TESTED),        X(FX_MODIFIED),
      X(FX_RESET),         X(FX_SET),
      X(FX_UNDEFINED),     X(FX_RESTORED),
#undef X
  };
  return k;
}

// A constant given by name (with its family prefix), or a number where no name exists.
int64_t Named(const Json& v, const char* prefix) {
  // A number stands for a value that has no name.
  if (v.type == Json::kNumber) return v.Int();
  EXPECT_EQ(v.type, Json::kString);
  // rfind from position 0 is a starts-with test: the name must belong to the expected family.
  EXPECT_EQ(v.text.rfind(prefix, 0), 0u) << v.text;
  const auto it = Constants().find(v.text);
  // An unknown name fails the test and counts as 0.
  if (it == Constants().end()) {
    ADD_FAILURE() << "unknown name " << v.text;
    return 0;
  }
  return it->second;
}

// A bit set given as names, each from the family, plus one hex string for unnamed bits; the names must
// not overlap.
uint64_t Bits(const Json& v, const char* prefix) {
  EXPECT_EQ(v.type, Json::kArray);
  uint64_t value = 0;
  // Items starting with 0x carry leftover unnamed bits; every other item is a name.
  // ["REG_BIT1","REG_HIGH16"] gives the OR of those two bits.
  for (const Json& item : v.items) {
    const uint64_t bit =
        item.text.rfind("0x", 0) == 0 ? item.Hex() : static_cast<uint64_t>(Named(item, prefix));
    // A bit already set means two items overlap.
    EXPECT_EQ(value & bit, 0u) << item.text;
    value |= bit;
  }
  return value;
}

void CheckOperand(const Json& j, const OperandInfo& op, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(j["Text"].text, op.Text);
  const Json& kind = j["Kind"];
  // The raw Value must equal the OR of the Types, Classes and Registers groups, so no bit of the
  // kind goes unnamed.
  EXPECT_EQ(kind["Value"].Hex(), op.Kind);
  EXPECT_EQ(
      Bits(kind["Types"], "ARG_") | Bits(kind["Classes"], "REGCLASS_") | Bits(kind["Registers"], "REG_"),
      op.Kind);
  EXPECT_EQ(static_cast<uint64_t>(j["Size"].Int()), op.Size);
  EXPECT_EQ(static_cast<uint64_t>(j["Position"].Int()), op.Position);
  EXPECT_EQ(Bits(j["Access"], "ACCESS_"), op.Access);
  const Json& m = j["Memory"];
  EXPECT_EQ(Bits(m["Base"], "REG_"), op.Memory.Base);
  EXPECT_EQ(Bits(m["Index"], "REG_"), op.Memory.Index);
  EXPECT_EQ(static_cast<uint64_t>(m["Scale"].Int()), op.Memory.Scale);
  // The displacement is written as signed hex, which lets negative displacements round-trip
  // through SignedHex.
  EXPECT_EQ(m["Displacement"].SignedHex(), op.Memory.Displacement);
  EXPECT_EQ(Named(j["Segment"], "SEG_"), op.Segment);
}

// Checks the "Layout" object against DecodeLength's layout, field by field.
void CheckLayout(const Json& j, const InstructionLayout& l) {
  // Each pair names a JSON member and the layout byte it must equal.
  const std::pair<const char*, uint8_t> fields[] = {{"Length", l.Length},
                                                    {"PrefixCount", l.PrefixCount},
                                                    {"OpcodeOffset", l.OpcodeOffset},
                                                    {"ModRmOffset", l.ModRmOffset},
                                                    {"DisplacementOffset", l.DisplacementOffset},
                                                    {"DisplacementSize", l.DisplacementSize},
                                                    {"ImmediateOffset", l.ImmediateOffset},
                                                    {"ImmediateSize", l.ImmediateSize},
                                                    {"Immediate2Offset", l.Immediate2Offset},
                                                    {"Immediate2Size", l.Immediate2Size},
                                                    {"Reserved", l.Reserved}};
  for (const auto& [name, value] : fields) EXPECT_EQ(j[name].Int(), value) << name;
  uint32_t flags = 0;
  for (const Json& name : j["Flags"].items) {
    // Only two flag names are known; any other maps to 0 and fails the next check.
    const uint32_t flag = name.text == "LAYOUT_RELATIVE_BRANCH" ? LAYOUT_RELATIVE_BRANCH
                          : name.text == "LAYOUT_RIP_RELATIVE"  ? LAYOUT_RIP_RELATIVE
                                                                : 0;
    EXPECT_NE(flag, 0u) << "unknown layout flag " << name.text;
    EXPECT_EQ(flags & flag, 0u) << name.text;
    flags |= flag;
  }
  EXPECT_EQ(flags, l.Flags);
  // Eleven numeric fields plus Flags make 12 members, so any extra member fails.
  EXPECT_EQ(j.members.size(), std::size(fields) + 1);
}

// Checks every field of one JSON line against the record it came from (and the layout, when given).
void CheckJson(const std::string& line, const DecodeRecord& r, int32_t result, const std::string& bytes,
               const x86dis::LayoutResult* layout = nullptr) {
  Json j;
  // ASSERT returns from this void function, so nothing below runs on text that does not parse.
  ASSERT_TRUE(JsonReader(line).Read(&j)) << line;
  // Layout is present exactly when a layout is passed, and DecodeLengthResult must never appear.
  EXPECT_EQ(j.Has("Layout"), layout != nullptr);
  EXPECT_FALSE(j.Has("DecodeLengthResult"));
  if (layout != nullptr) CheckLayout(j["Layout"], layout->layout);
  EXPECT_EQ(j["Bytes"].text, bytes);
  EXPECT_EQ(j["Result"].Int(), result);
  EXPECT_EQ(j["RuntimeAddress"].Hex(), r.RuntimeAddress);
  EXPECT_EQ(static_cast<uint64_t>(j["BufferLimit"].Int()), r.BufferLimit);
  EXPECT_EQ(static_cast<uint64_t>(j["Architecture"].Int()), r.Architecture);
  EXPECT_EQ(j["FormatOptions"].Hex(), r.FormatOptions);
  EXPECT_EQ(j["Text"].text, r.Text);

  // Each Instruction member is checked against the InstructionInfo field of the same name.
  const Json& in = j["Instruction"];
  const InstructionInfo& info = r.Instruction;
  EXPECT_EQ(in["CategoryCode"]["Value"].Hex(), info.CategoryCode);
  const Json& kind = in["CategoryCode"]["Kind"];
  // Kind is null when the category has no kind, and then counts as 0.
  const uint64_t kindValue = kind.type == Json::kNull ? 0 : static_cast<uint64_t>(Named(kind, "KIND_"));
  // The category is the Sets bits plus the kind value. Because they are added and not ORed, a kind
  // that overlapped a set bit would not match.
  EXPECT_EQ(Bits(in["CategoryCode"]["Sets"], "SET_") + kindValue, info.CategoryCode);
  EXPECT_EQ(in["OpcodeValue"].Hex(), info.OpcodeValue);
  EXPECT_EQ(in["MnemonicText"].text, info.MnemonicText);
  EXPECT_EQ(Named(in["BranchKind"], "BRANCH_"), info.BranchKind);
  const uint8_t flags[] = {info.Flags.OF, info.Flags.SF, info.Flags.ZF, info.Flags.AF,
                           info.Flags.PF, info.Flags.CF, info.Flags.TF, info.Flags.IF,
                           info.Flags.DF, info.Flags.NT, info.Flags.RF};
  const char* flagNames[] = {"OF", "SF", "ZF", "AF", "PF", "CF", "TF", "IF", "DF", "NT", "RF"};
  // Each of the eleven flags is a list of FX_ names whose combined bits must equal that flag's
  // state byte.
  for (size_t i = 0; i < std::size(flags); ++i) {
    EXPECT_EQ(Bits(in["Flags"][flagNames[i]], "FX_"), flags[i]) << flagNames[i];
  }
  EXPECT_EQ(in["Flags"]["Reserved"].Int(), info.Flags.Reserved);
  EXPECT_EQ(in["TargetAddress"].Hex(), info.TargetAddress);
  EXPECT_EQ(in["ImmediateValue"].Hex(), info.ImmediateValue);
  EXPECT_EQ(in["ImplicitRegs"]["Value"].Hex(), info.ImplicitRegs);
  // Implicit registers are split into class names and register names, like an operand's kind but
  // without a type group.
  EXPECT_EQ(Bits(in["ImplicitRegs"]["Classes"], "REGCLASS_") | Bits(in["ImplicitRegs"]["Registers"], "REG_"),
            info.ImplicitRegs);

  CheckOperand(j["Operand1"], r.Operand1, "Operand1");
  CheckOperand(j["Operand2"], r.Operand2, "Operand2");
  CheckOperand(j["Operand3"], r.Operand3, "Operand3");

  const Json& p = j["Prefixes"];
  const PrefixInfo& pi = r.Prefixes;
  EXPECT_EQ(static_cast<uint64_t>(p["Count"].Int()), pi.Count);
  EXPECT_EQ(static_cast<uint64_t>(p["Reserved"].Int()), pi.Reserved);
  const std::pair<const char*, uint8_t> states[] = {{"Lock", pi.Lock},
                                                    {"OperandSizePrefix", pi.OperandSizePrefix},
                                                    {"AddressSizePrefix", pi.AddressSizePrefix},
                                                    {"Repne", pi.Repne},
                                                    {"Rep", pi.Rep},
                                                    {"FS", pi.FS},
                                                    {"SS", pi.SS},
                                                    {"GS", pi.GS},
                                                    {"ES", pi.ES},
                                                    {"CS", pi.CS},
                                                    {"DS", pi.DS}};
  // Each prefix state is one PFX_ name, or a number where no name exists.
  for (const auto& [name, value] : states) EXPECT_EQ(Named(p[name], "PFX_"), value) << name;
  EXPECT_EQ(p["BranchTaken"].Int(), pi.BranchTaken);
  EXPECT_EQ(p["BranchNotTaken"].Int(), pi.BranchNotTaken);
  EXPECT_EQ(p["Rex"]["W"].Int(), pi.Rex.W);
  EXPECT_EQ(p["Rex"]["R"].Int(), pi.Rex.R);
  EXPECT_EQ(p["Rex"]["X"].Int(), pi.Rex.X);
  EXPECT_EQ(p["Rex"]["B"].Int(), pi.Rex.B);
  EXPECT_EQ(p["Rex"]["State"].Int(), pi.Rex.State);
  // Vector appears only for VEX and EVEX forms; its contents are checked in the vector test.
  EXPECT_EQ(p.Has("Vector"), VECTOR_ENCODING(pi.Reserved) != ENCODING_LEGACY);
}

TEST(X86disJson, EveryFieldMatchesTheRecord) {
  // Registers, memory with base, index and scale, prefixes of every state, REX, flags, immediates,
  // RIP-relative targets, undefined opcodes, and the other syntaxes.
  const struct {
    uint32_t mode;
    uint64_t options;
    const char* hex;
  } rows[] = {
      {32, 0, "66 8B 45 F8"},
      {32, SEGMENTS_SHOWN, "F0 01 18"},
      {32, 0, "F0 01 C8"},
      {32, SYNTAX_ATT, "64 A1 78 56 34 12"},
      {32, 0, "36 8B 04 8D 10 00 00 00"},
      {64, NUMBER_PREFIX_0X, "4C 8B 84 C8 F0 FF FF FF"},
      {64, 0, "48 8B 05 10 00 00 00"},
      {64, TAB_ON | SYNTAX_INTEL_BARE, "F3 48 69 C0 10 00 00 80"},
      {64, SYNTAX_INTEL_SHORT, "40 88 F0"},
      {32, 0, "88 E0"},
      {16, 0, "8C D8"},
      {32, 0, "0F 04"},
      {64, 0, "0F 0B"},
      {64, 0, "E8 10 00 00 00"},
      {64, 0, "74 F0"},
      {64, 0, "C3"},
      {64, 0, "9C"},
      {64, 0, "F3 A4"},
      {32, 0, "DC 0C 24"},
      {64, 0, "66 0F 38 00 C1"},
      {64, 0, "48 A1 01 00 00 00 00 00 00 80"},  // a displacement beyond what a JSON number holds exactly
      {64, 0, "48 8B 80 00 00 00 80"},           // the most negative 32-bit displacement
      {64, 0, "C8 10 00 01"},                    // two immediates
      {64, 0, "E9 00 01 00 00"},                 // a relative branch
  };
  // Each row is decoded at 0x401000 with the limit equal to its byte count, and the JSON built
  // from that record is checked field by field.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.hex);
    const Decoded d =
        Decode(row.mode, row.hex, row.options, 0x401000, static_cast<uint32_t>(Bytes(row.hex).size()));
    if (d.result == DECODE_OUT_OF_BLOCK) continue;  // not every map is in this build
    const std::vector<uint8_t> bytes = Bytes(row.hex);
    // A result of 0 or less still puts one byte in the Bytes field, as with the "06" line in the
    // command test.
    const size_t count = d.result > 0 ? static_cast<size_t>(d.result) : 1;
    std::string hex;
    // Bytes is uppercase hex without spaces, so "66 8B 45 F8" becomes "668B45F8".
    for (size_t i = 0; i < count; ++i) {
      char b[3];
      std::snprintf(b, sizeof b, "%02X", bytes[i]);
      hex += b;
    }
    std::string line;
    x86dis::AppendJson(&line, d.record, d.result, bytes.data(), count, 0x401000, nullptr);
    CheckJson(line, d.record, d.result, hex);
    // With the layout of the same bytes, limit and mode.
    const x86dis::LayoutResult layout = x86dis::LayoutAt(bytes.data(), bytes.size(), row.mode, row.options);
    EXPECT_EQ(layout.result, d.result);
    line.clear();
    // The empty braces fill the parameter before the layout, so only the layout pointer differs
    // from the first call.
    x86dis::AppendJson(&line, d.record, d.result, bytes.data(), count, 0x401000, nullptr, {}, &layout);
    CheckJson(line, d.record, d.result, hex, &layout);
  }
}

TEST(X86disJson, VectorPrefixFieldsByName) {
  // Records filled by hand as the modern decoder fills them: an EVEX form with a register 16-31, a mask,
  // zeroing and a broadcast; a VEX form; an EVEX register form with embedded rounding.
  const struct {
    // The rows pair each Reserved value with its expected Vector text. The value shifted by 22 is
    // the Map and the one shifted by 2 the Length (1 for 256, 2 for 512). Bit 4 is W, and the
    // rounding mode starts at bit 16.
    uint32_t reserved;
    // The exact Vector object the line must contain, with null for fields that the encoding does
    // not give.
    const char* vector;
  } rows[] = {
      {ENCODING_EVEX | 2u << 2 | 17u << 5 | 1u << 10 | 3u << 11 | 1u << 14 | 1u << 15 | 4u << 19 | 1u << 22,
       R"({"Encoding":"ENCODING_EVEX","Map":1,"Length":512,"W":0,"Vvvv":17,"Mask":"k3","Zeroing":true,)"
       R"("Broadcast":"1to16","Rounding":"ROUNDING_NONE"})"},
      {ENCODING_VEX | 1u << 2 | 1u << 4 | 2u << 22,
       R"({"Encoding":"ENCODING_VEX","Map":2,"Length":256,"W":1,"Vvvv":null,"Mask":null,"Zeroing":false,)"
       R"("Broadcast":null,"Rounding":"ROUNDING_NONE"})"},
      {ENCODING_EVEX | 2u << 2 | 1u << 4 | 2u << 5 | 1u << 10 | ROUNDING_RZ_SAE << 16 | 5u << 22,
       R"({"Encoding":"ENCODING_EVEX","Map":5,"Length":512,"W":1,"Vvvv":2,"Mask":null,"Zeroing":false,)"
       R"("Broadcast":null,"Rounding":"ROUNDING_RZ_SAE"})"},
  };
  for (const auto& row : rows) {
    DecodeRecord r;
    // memset zeroes the whole record, text buffers included, so only the fields set below are
    // nonzero.
    std::memset(&r, 0, sizeof r);
    r.Architecture = 64;
    r.FormatOptions = DECODE_MODERN;
    std::strcpy(r.Text, "vaddps zmm1 {k3}{z}, zmm17, dword ptr [rax]{1to16}");
    std::strcpy(r.Instruction.MnemonicText, "vaddps ");
    r.Operand1.Kind = ARG_REGISTER | REGCLASS_SSE | REG_BIT1;
    r.Operand1.Size = 512;
    r.Operand2.Kind = ARG_REGISTER | REGCLASS_SSE | REG_HIGH16 | REG_BIT1;  // zmm17
    r.Operand2.Size = 512;
    r.Operand3.Kind = ARG_MEMORY;
    r.Operand3.Memory.Index = REG_HIGH16 | REG_BIT4;  // a VSIB index register 20
    r.Instruction.ImplicitRegs = REGCLASS_SPECIAL | REG_BIT11 | REG_HIGH16 | REG_BIT0;  // k3, tmm0
    // Only the vector prefix bits change between rows; the text, operands and implicit registers
    // stay the same.
    r.Prefixes.Reserved = row.reserved;
    const uint8_t bytes[] = {0x62, 0xE1, 0x74, 0xDB, 0x58, 0x08};
    std::string line;
    // The line is checked against this hand-filled record rather than against a decode of these
    // bytes.
    x86dis::AppendJson(&line, r, 6, bytes, sizeof bytes, 0, nullptr);
    CheckJson(line, r, 6, "62E174DB5808");
    EXPECT_NE(line.find(std::string("\"Vector\":") + row.vector), std::string::npos) << line;
    // REG_BIT1 with REG_HIGH16 (zmm17) is written as two names in this order.
    EXPECT_NE(line.find(R"("Registers":["REG_BIT1","REG_HIGH16"])"), std::string::npos) << line;
  }
}

TEST(X86disJson, LinesOfTheCommand) {
  // Default 64-bit mode: the 3-byte lock add sits at 0x1000 and the undefined 06 at 0x1003. The
  // two bytes left start at 0x1004 and are cut off.
  RunResult r = RunCommand({"--json", "--address", "0x1000", "F0 01 18 06 8B 45"});
  ASSERT_EQ(r.status, 0);
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u);
  Json j;
  ASSERT_TRUE(JsonReader(lines[0]).Read(&j)) << lines[0];
  EXPECT_EQ(j["Address"].Hex(), 0x1000u);
  EXPECT_EQ(j["Text"].text, "lock add dword ptr [rax], ebx");
  EXPECT_EQ(j["Prefixes"]["Lock"].text, "PFX_USED");
  // Each flag is an array of names even when it holds one state.
  EXPECT_EQ(j["Instruction"]["Flags"]["CF"].items.at(0).text, "FX_MODIFIED");
  ASSERT_TRUE(JsonReader(lines[1]).Read(&j)) << lines[1];
  EXPECT_EQ(j["Result"].Int(), -1);
  EXPECT_EQ(j["Bytes"].text, "06");
  EXPECT_EQ(j["Instruction"]["MnemonicText"].text, "??? ");
  // A cut-off instruction: its address, the bytes left and the result 0, and nothing of a stale record.
  EXPECT_EQ(lines[2], "{\"Address\":\"0x1004\",\"Bytes\":\"8B45\",\"Result\":0,\"Truncated\":true}");

  // With --layout, every decoded instruction has its layout (all zero where the opcode is undefined), and
  // the flags go by name; the cut-off one is written as before.
  r = RunCommand({"--json", "--layout", "48 8B 05 10 00 00 00 06 E8 00"});
  // The 7-byte mov spans offsets 0 to 6, the undefined 06 is at 7 and the cut-off pair at 8.
  const std::vector<std::string> laid = Lines(r.out);
  ASSERT_EQ(laid.size(), 3u);
  ASSERT_TRUE(JsonReader(laid[0]).Read(&j)) << laid[0];
  // The four displacement bytes start at offset 3, after the REX, opcode and ModRM bytes.
  EXPECT_EQ(j["Layout"]["DisplacementOffset"].Int(), 3);
  EXPECT_EQ(j["Layout"]["DisplacementSize"].Int(), 4);
  EXPECT_EQ(j["Layout"]["Flags"].items.at(0).text, "LAYOUT_RIP_RELATIVE");
  ASSERT_TRUE(JsonReader(laid[1]).Read(&j)) << laid[1];
  EXPECT_EQ(j["Result"].Int(), -1);
  // An undefined opcode's layout must equal a value-initialized layout with every field zero.
  CheckLayout(j["Layout"], InstructionLayout{});
  EXPECT_EQ(laid[2], "{\"Address\":\"0x8\",\"Bytes\":\"E800\",\"Result\":0,\"Truncated\":true}");
}

TEST(X86disJson, StringsAreEscaped) {
  std::string out;
  x86dis::AppendJsonString(&out, std::string_view("a\"b\\c\n\t\x01\x7F\xE9/", 11));
  EXPECT_EQ(out, "\"a\\\"b\\\\c\\n\\t\\u0001\\u007F\\u00E9/\"");
  Json j;
  ASSERT_TRUE(JsonReader(out).Read(&j));
  EXPECT_EQ(j.text, std::string("a\"b\\c\n\t\x01\x7F\xE9/", 11));
}

}  // namespace
