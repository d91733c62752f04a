// x86dis: argument parsing, input reading, the listing and the JSON output.
#include "x86dis_lib.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace x86dis {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr const char kUsage[] =
    "Usage: x86dis [options] HEX...          disassemble hex bytes (\"48 89 c8 c3\", blanks optional)\n"
    "       x86dis [options] -f FILE|-       disassemble a raw binary file or standard input\n"
    "       x86dis [options] --elf FILE      disassemble the executable sections of an ELF file\n"
    "\n"
    "Options:\n"
    "  -m, --mode 16|32|64      decoding mode (default 64; for --elf, taken from the file)\n"
    "  --syntax intel|short|bare|att\n"
    "                           text syntax (default intel)\n"
    "  --numbers h|0x           numbers as 12h (default) or 0x12\n"
    "  --segments               show the segment of every memory operand\n"
    "  --tab                    pad the mnemonic to 11 characters\n"
    "  --address ADDR           runtime address of the first byte (default 0; for -f, the offset)\n"
    "  --offset N, --length N   the part of the -f input to decode\n"
    "  --json                   one JSON object per instruction with every field of the record\n"
    "  -h, --help               this text\n"
    "  --version                the decoder's version\n"
    "Numbers may be decimal or 0x-prefixed hexadecimal.\n";

// ---- Small text helpers -------------------------------------------------------------------------------

char* PutHex(char* p, uint64_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) *p++ = kHexDigits[(value >> shift) & 0xF];
  return p;
}

// "0x" and the value's digits without leading zeros ("0x0" for zero).
void AppendHexNumber(std::string* out, uint64_t value) {
  char buf[20];
  char* p = buf + sizeof buf;
  do {
    *--p = kHexDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  out->append("0x");
  out->append(p, static_cast<size_t>(buf + sizeof buf - p));
}

template <typename T>
void AppendDecimal(std::string* out, T value) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  out->append(buf, static_cast<size_t>(end - buf));
}

}  // namespace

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

// A fixed text field up to its NUL (or its end).
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

std::string Quoted(std::string_view s) {
  std::string q = "'";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7F) {
      q += "\\x";
      q += kHexDigits[c >> 4];
      q += kHexDigits[c & 0xF];
    } else {
      q += ch;
    }
  }
  return q + "'";
}

// ---- Constant names -----------------------------------------------------------------------------------

struct Named {
  uint32_t value;
  const char* name;
};

constexpr Named kSetNames[] = {
    {SET_GENERAL, "SET_GENERAL"}, {SET_X87, "SET_X87"},     {SET_MMX, "SET_MMX"},
    {SET_SSE, "SET_SSE"},         {SET_SSE2, "SET_SSE2"},   {SET_SSE3, "SET_SSE3"},
    {SET_SSSE3, "SET_SSSE3"},     {SET_SSE41, "SET_SSE41"}, {SET_SSE42, "SET_SSE42"},
    {SET_SYSTEM, "SET_SYSTEM"},   {SET_VMX, "SET_VMX"},     {SET_UNDOCUMENTED, "SET_UNDOCUMENTED"},
    {SET_AMD, "SET_AMD"},         {SET_AES, "SET_AES"},     {SET_CLMUL, "SET_CLMUL"},
};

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
};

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

constexpr Named kRegisterNames[] = {
    {REG_BIT0, "REG_BIT0"},   {REG_BIT1, "REG_BIT1"},   {REG_BIT2, "REG_BIT2"},   {REG_BIT3, "REG_BIT3"},
    {REG_BIT4, "REG_BIT4"},   {REG_BIT5, "REG_BIT5"},   {REG_BIT6, "REG_BIT6"},   {REG_BIT7, "REG_BIT7"},
    {REG_BIT8, "REG_BIT8"},   {REG_BIT9, "REG_BIT9"},   {REG_BIT10, "REG_BIT10"}, {REG_BIT11, "REG_BIT11"},
    {REG_BIT12, "REG_BIT12"}, {REG_BIT13, "REG_BIT13"}, {REG_BIT14, "REG_BIT14"}, {REG_BIT15, "REG_BIT15"},
};

constexpr Named kAccessNames[] = {{ACCESS_READ, "ACCESS_READ"}, {ACCESS_WRITE, "ACCESS_WRITE"}};

constexpr Named kFlagEffectNames[] = {
    {FX_TESTED, "FX_TESTED"}, {FX_MODIFIED, "FX_MODIFIED"},   {FX_RESET, "FX_RESET"},
    {FX_SET, "FX_SET"},       {FX_UNDEFINED, "FX_UNDEFINED"}, {FX_RESTORED, "FX_RESTORED"},
};

constexpr Named kSegmentNames[] = {
    {SEG_UNKNOWN, "SEG_UNKNOWN"}, {SEG_ES, "SEG_ES"}, {SEG_DS, "SEG_DS"}, {SEG_FS, "SEG_FS"},
    {SEG_GS, "SEG_GS"},           {SEG_CS, "SEG_CS"}, {SEG_SS, "SEG_SS"},
};

constexpr Named kPrefixStateNames[] = {
    {PFX_ABSENT, "PFX_ABSENT"},   {PFX_USED, "PFX_USED"},           {PFX_SEEN, "PFX_SEEN"},
    {PFX_IGNORED, "PFX_IGNORED"}, {PFX_MANDATORY, "PFX_MANDATORY"},
};

struct SignedNamed {
  int32_t value;
  const char* name;
};

constexpr SignedNamed kBranchNames[] = {
    {BRANCH_NONE, "BRANCH_NONE"}, {BRANCH_JO, "BRANCH_JO"},     {BRANCH_JNO, "BRANCH_JNO"},
    {BRANCH_JC, "BRANCH_JC"},     {BRANCH_JNC, "BRANCH_JNC"},   {BRANCH_JE, "BRANCH_JE"},
    {BRANCH_JNE, "BRANCH_JNE"},   {BRANCH_JA, "BRANCH_JA"},     {BRANCH_JNA, "BRANCH_JNA"},
    {BRANCH_JS, "BRANCH_JS"},     {BRANCH_JNS, "BRANCH_JNS"},   {BRANCH_JP, "BRANCH_JP"},
    {BRANCH_JNP, "BRANCH_JNP"},   {BRANCH_JL, "BRANCH_JL"},     {BRANCH_JNL, "BRANCH_JNL"},
    {BRANCH_JG, "BRANCH_JG"},     {BRANCH_JNG, "BRANCH_JNG"},   {BRANCH_JECXZ, "BRANCH_JECXZ"},
    {BRANCH_JMP, "BRANCH_JMP"},   {BRANCH_CALL, "BRANCH_CALL"}, {BRANCH_RET, "BRANCH_RET"},
};

void AppendHexString(std::string* out, uint64_t value) {
  std::string hex;
  AppendHexNumber(&hex, value);
  AppendJsonString(out, hex);
}

// A value that is one of the listed constants: its name; any other value as a number.
template <size_t N>
void AppendEnum(std::string* out, uint32_t value, const Named (&names)[N]) {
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
    if (n.value != 0 && (value & n.value) == n.value) {
      if (!first) out->push_back(',');
      first = false;
      AppendJsonString(out, n.name);
    }
  }
  if (value & ~known) {
    if (!first) out->push_back(',');
    AppendHexString(out, value & ~known);
  }
  out->push_back(']');
}

constexpr uint32_t kClassBits = 0x1FF0000u;
constexpr uint32_t kRegisterBits = 0xFFFFu;

// A register-class word (ImplicitRegs, and the low bits of Kind): classes and register bits.
void AppendRegisterSet(std::string* out, uint32_t value) {
  out->append("\"Classes\":");
  AppendBits(out, value & kClassBits, kClassNames);
  out->append(",\"Registers\":");
  AppendBits(out, value & kRegisterBits, kRegisterNames);
}

void AppendKey(std::string* out, const char* key) {
  out->push_back('"');
  out->append(key);
  out->append("\":");
}

void AppendOperand(std::string* out, const OperandInfo& op) {
  out->append("{\"Text\":");
  AppendJsonString(out, FieldText(op.Text));
  out->append(",\"Kind\":{\"Value\":");
  AppendHexString(out, op.Kind);
  out->append(",\"Types\":");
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
  AppendBits(out, op.Memory.Base, kRegisterNames);
  out->append(",\"Index\":");
  AppendBits(out, op.Memory.Index, kRegisterNames);
  out->append(",\"Scale\":");
  AppendDecimal(out, op.Memory.Scale);
  out->append(",\"Displacement\":");
  AppendDecimal(out, op.Memory.Displacement);
  out->append("},\"Segment\":");
  AppendEnum(out, op.Segment, kSegmentNames);
  out->push_back('}');
}

void AppendByteString(std::string* out, const uint8_t* bytes, size_t count) {
  out->push_back('"');
  for (size_t i = 0; i < count; ++i) {
    out->push_back(kHexDigits[bytes[i] >> 4]);
    out->push_back(kHexDigits[bytes[i] & 0xF]);
  }
  out->push_back('"');
}

void AppendLead(std::string* out, uint64_t address, const uint8_t* bytes, size_t count, int32_t result,
                const char* section) {
  out->append("{\"Address\":");
  AppendHexString(out, address);
  if (section != nullptr) {
    out->append(",\"Section\":");
    AppendJsonString(out, section);
  }
  out->append(",\"Bytes\":");
  AppendByteString(out, bytes, count);
  out->append(",\"Result\":");
  AppendDecimal(out, result);
}

// ---- Listing lines ------------------------------------------------------------------------------------

constexpr size_t kByteColumn = 30;  // room for ten bytes

void WriteLine(Output* out, uint64_t address, int width, const uint8_t* bytes, size_t count,
               std::string_view text) {
  const size_t field = count * 3 > kByteColumn ? count * 3 : kByteColumn;
  char* const start = out->Reserve(16 + 2 + field + text.size() + 1);
  char* p = PutHex(start, address, width);
  *p++ = ':';
  *p++ = ' ';
  char* const field_start = p;
  for (size_t i = 0; i < count; ++i) {
    *p++ = kHexDigits[bytes[i] >> 4];
    *p++ = kHexDigits[bytes[i] & 0xF];
    *p++ = ' ';
  }
  while (p < field_start + field) *p++ = ' ';
  std::memcpy(p, text.data(), text.size());
  p += text.size();
  *p++ = '\n';
  out->Commit(static_cast<size_t>(p - start));
}

// ---- Input --------------------------------------------------------------------------------------------

bool ReadStream(std::FILE* f, std::vector<uint8_t>* bytes) {
  bytes->clear();
  size_t used = 0;
  for (;;) {
    if (bytes->size() - used < (1u << 16)) bytes->resize(bytes->size() + (bytes->size() >> 1) + (1u << 20));
    const size_t n = std::fread(bytes->data() + used, 1, bytes->size() - used, f);
    used += n;
    if (n == 0) break;
  }
  bytes->resize(used);
  return std::ferror(f) == 0;
}

bool ReadInput(const std::string& path, std::FILE* in, std::vector<uint8_t>* bytes, std::string* error) {
  if (path == "-") {
    if (in == nullptr || !ReadStream(in, bytes)) {
      *error = "cannot read standard input";
      return false;
    }
    return true;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    *error = "cannot open " + Quoted(path) + ": " + std::strerror(errno);
    return false;
  }
  errno = 0;
  const bool ok = ReadStream(f, bytes);
  const int saved = errno;
  std::fclose(f);
  if (!ok) {
    *error = "cannot read " + Quoted(path) + ": " + std::strerror(saved != 0 ? saved : EIO);
    return false;
  }
  return true;
}

int Fail(std::string* err, const std::string& message, int status) {
  *err = "x86dis: " + message;
  return status;
}

}  // namespace

// ---- Public pieces ------------------------------------------------------------------------------------

bool Output::Flush() {
  if (used_ == 0) return !failed_;
  if (file_ == nullptr) {
    captured_.append(buffer_.data(), used_);
  } else if (!failed_ && std::fwrite(buffer_.data(), 1, used_, file_) != used_) {
    failed_ = true;
  }
  used_ = 0;
  return !failed_;
}

bool ParseNumber(std::string_view text, uint64_t* value) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value, base);
  return ec == std::errc() && end == text.data() + text.size();
}

bool ParseHex(std::string_view text, std::vector<uint8_t>* bytes, std::string* error) {
  bytes->clear();
  int high = -1;
  size_t digits = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      continue;
    } else {
      *error = "invalid hex digit " + Quoted(std::string_view(&text[i], 1)) + " at position " +
               std::to_string(i + 1);
      return false;
    }
    ++digits;
    if (high < 0) {
      high = v;
    } else {
      bytes->push_back(static_cast<uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  if (high >= 0) {
    *error = "odd number of hex digits (" + std::to_string(digits) + ")";
    return false;
  }
  return true;
}

bool ParseArguments(int argc, const char* const* argv, Options* o, std::string* error) {
  std::string hex;
  bool endOfOptions = false;
  auto setSource = [&](Source s, std::string_view path) {
    if (o->source != Source::kNone) {
      *error = "give one input only: hex bytes, -f FILE or --elf FILE";
      return false;
    }
    o->source = s;
    o->path = std::string(path);
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (endOfOptions || arg.size() < 2 || arg[0] != '-') {
      if (!hex.empty()) hex += ' ';
      hex += arg;
      continue;
    }
    if (arg == "--") {
      endOfOptions = true;
      continue;
    }
    std::string_view name = arg;
    std::string_view value;
    bool hasValue = false;
    if (arg.substr(0, 2) == "--") {
      const size_t eq = arg.find('=');
      if (eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        hasValue = true;
      }
    } else if (arg.size() > 2 && (arg[1] == 'm' || arg[1] == 'f')) {  // -m64, -ffile
      name = arg.substr(0, 2);
      value = arg.substr(2);
      hasValue = true;
    }
    auto takeValue = [&]() {
      if (hasValue) return true;
      if (i + 1 >= argc) {
        *error = "option " + std::string(name) + " needs a value";
        return false;
      }
      value = argv[++i];
      hasValue = true;
      return true;
    };
    auto noValue = [&]() {
      if (!hasValue) return true;
      *error = "option " + std::string(name) + " takes no value";
      return false;
    };
    auto number = [&](uint64_t* out, bool* given) {
      if (!takeValue()) return false;
      if (!ParseNumber(value, out)) {
        *error = "invalid number " + Quoted(value) + " for " + std::string(name);
        return false;
      }
      *given = true;
      return true;
    };

    if (name == "-m" || name == "--mode") {
      if (!takeValue()) return false;
      if (value == "16" || value == "32" || value == "64") {
        o->mode = value == "16" ? 16 : value == "32" ? 32 : 64;
        o->modeGiven = true;
      } else {
        *error = "mode must be 16, 32 or 64, not " + Quoted(value);
        return false;
      }
    } else if (name == "--syntax") {
      if (!takeValue()) return false;
      uint64_t syntax;
      if (value == "intel") {
        syntax = SYNTAX_INTEL;
      } else if (value == "short") {
        syntax = SYNTAX_INTEL_SHORT;
      } else if (value == "bare") {
        syntax = SYNTAX_INTEL_BARE;
      } else if (value == "att") {
        syntax = SYNTAX_ATT;
      } else {
        *error = "syntax must be intel, short, bare or att, not " + Quoted(value);
        return false;
      }
      o->formatOptions = (o->formatOptions & ~uint64_t{0xFF00}) | syntax;
    } else if (name == "--numbers") {
      if (!takeValue()) return false;
      if (value == "h") {
        o->formatOptions &= ~uint64_t{0xFF0000};
      } else if (value == "0x") {
        o->formatOptions = (o->formatOptions & ~uint64_t{0xFF0000}) | NUMBER_PREFIX_0X;
      } else {
        *error = "numbers must be h or 0x, not " + Quoted(value);
        return false;
      }
    } else if (name == "--segments") {
      if (!noValue()) return false;
      o->formatOptions |= SEGMENTS_SHOWN;
    } else if (name == "--tab") {
      if (!noValue()) return false;
      o->formatOptions |= TAB_ON;
    } else if (name == "--json") {
      if (!noValue()) return false;
      o->json = true;
    } else if (name == "-f" || name == "--file") {
      if (!takeValue() || !setSource(Source::kFile, value)) return false;
    } else if (name == "--elf") {
      if (!takeValue() || !setSource(Source::kElf, value)) return false;
    } else if (name == "--offset") {
      if (!number(&o->offset, &o->offsetGiven)) return false;
    } else if (name == "--length") {
      if (!number(&o->length, &o->lengthGiven)) return false;
    } else if (name == "--address") {
      if (!number(&o->address, &o->addressGiven)) return false;
    } else if (name == "-h" || name == "--help") {
      if (!noValue()) return false;
      o->help = true;
    } else if (name == "--version") {
      if (!noValue()) return false;
      o->version = true;
    } else {
      *error = "unknown option " + Quoted(arg);
      return false;
    }
  }
  if (!hex.empty() && !setSource(Source::kHex, "")) return false;
  if (o->source == Source::kHex) o->hex = hex;
  if ((o->offsetGiven || o->lengthGiven) && o->source != Source::kFile) {
    *error = "--offset and --length apply to -f only";
    return false;
  }
  if (o->addressGiven && o->source == Source::kElf) {
    *error = "--address does not apply to --elf: sections keep their own addresses";
    return false;
  }
  return true;
}

int32_t DecodeAt(DecodeRecord* r, const uint8_t* code, size_t available, uint64_t runtimeAddress) {
  r->CodeAddress = reinterpret_cast<uintptr_t>(code);
  r->BufferLimit = available > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(available);
  if (runtimeAddress != 0) {
    r->RuntimeAddress = runtimeAddress;
    return DecodeInstruction(r);
  }
  // RuntimeAddress 0 would make the decoder compute targets from the host address of the bytes; a sweep
  // of one instruction computes them from 0.
  int32_t result = DECODE_OUT_OF_BLOCK;
  DecodeSweep(code, available, 0, r->Architecture, r->FormatOptions, r, &result, nullptr, 1, nullptr);
  return result;
}

void AppendJson(std::string* out, const DecodeRecord& r, int32_t result, const uint8_t* bytes, size_t count,
                uint64_t address, const char* section) {
  AppendLead(out, address, bytes, count, result, section);
  out->append(",\"RuntimeAddress\":");
  AppendHexString(out, r.RuntimeAddress);
  out->append(",\"BufferLimit\":");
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
  if (!named) AppendDecimal(out, in.BranchKind);

  out->append(",\"Flags\":{");
  const struct {
    const char* name;
    uint8_t value;
  } flags[] = {{"OF", in.Flags.OF}, {"SF", in.Flags.SF}, {"ZF", in.Flags.ZF},
               {"AF", in.Flags.AF}, {"PF", in.Flags.PF}, {"CF", in.Flags.CF},
               {"TF", in.Flags.TF}, {"IF", in.Flags.IF}, {"DF", in.Flags.DF},
               {"NT", in.Flags.NT}, {"RF", in.Flags.RF}, {"Reserved", in.Flags.Reserved}};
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
  out->append(",\"ImmediateValue\":");
  AppendHexString(out, in.ImmediateValue);
  out->append(",\"ImplicitRegs\":{\"Value\":");
  AppendHexString(out, in.ImplicitRegs);
  out->push_back(',');
  AppendRegisterSet(out, in.ImplicitRegs);
  out->append("}}");

  out->append(",\"Operand1\":");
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
  for (const auto& s : states) {
    out->push_back(',');
    AppendKey(out, s.name);
    AppendEnum(out, s.value, kPrefixStateNames);
  }
  out->append(",\"BranchTaken\":");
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
  out->append("}}}");
}

void Disassemble(const uint8_t* data, size_t size, uint64_t address, const Options& options,
                 const char* section, Output* out) {
  DecodeRecord r;
  std::memset(&r, 0, sizeof r);
  r.Architecture = options.mode;
  r.FormatOptions = options.formatOptions;
  const uint64_t last = address + (size != 0 ? size - 1 : 0);
  const int width = last < address || last > 0xFFFFFFFFu ? 16 : 8;
  std::string json;
  size_t pos = 0;
  while (pos < size) {
    const size_t remaining = size - pos;
    const uint64_t here = address + pos;
    const int32_t result = DecodeAt(&r, data + pos, remaining, here);
    size_t count = remaining;
    if (result > 0 && static_cast<size_t>(result) < remaining) count = static_cast<size_t>(result);
    if (result < 0) count = 1;
    if (options.json) {
      json.clear();
      if (result == DECODE_OUT_OF_BLOCK) {
        AppendLead(&json, here, data + pos, count, result, section);
        json.append(",\"Truncated\":true}");
      } else {
        AppendJson(&json, r, result, data + pos, count, here, section);
      }
      json.push_back('\n');
      out->Write(json);
    } else if (result == DECODE_OUT_OF_BLOCK) {
      WriteLine(out, here, width, data + pos, count, "(truncated)");
    } else if (result == DECODE_UNKNOWN_OPCODE) {
      WriteLine(out, here, width, data + pos, count, "??? ");
    } else {
      WriteLine(out, here, width, data + pos, count, FieldText(r.Text));
    }
    if (result == DECODE_OUT_OF_BLOCK) break;
    pos += count;
  }
}

int Run(int argc, const char* const* argv, std::FILE* in, Output* out, std::string* err) {
  Options o;
  std::string error;
  if (!ParseArguments(argc, argv, &o, &error)) return Fail(err, error, 2);
  if (o.help) {
    out->Write(kUsage);
    return 0;
  }
  if (o.version) {
    out->Write(std::string("x86dis (x86dec ") + EngineVersion() + ", revision " + EngineRevision() + ")\n");
    return 0;
  }

  std::vector<uint8_t> bytes;
  switch (o.source) {
    case Source::kNone:
      return Fail(err, "no input: give hex bytes, -f FILE or --elf FILE (see --help)", 2);
    case Source::kHex:
      if (!ParseHex(o.hex, &bytes, &error)) return Fail(err, error, 1);
      if (bytes.empty()) return Fail(err, "no hex bytes given", 1);
      Disassemble(bytes.data(), bytes.size(), o.address, o, nullptr, out);
      break;
    case Source::kFile: {
      if (!ReadInput(o.path, in, &bytes, &error)) return Fail(err, error, 1);
      if (o.offsetGiven && o.offset >= bytes.size() && !(o.offset == 0 && bytes.empty())) {
        return Fail(err,
                    "offset " + std::to_string(o.offset) + " is beyond the end of the input (" +
                        std::to_string(bytes.size()) + " bytes)",
                    1);
      }
      const uint64_t available = bytes.size() - o.offset;
      const uint64_t length = o.lengthGiven && o.length < available ? o.length : available;
      const uint64_t address = o.addressGiven ? o.address : o.offset;
      Disassemble(bytes.data() + o.offset, static_cast<size_t>(length), address, o, nullptr, out);
      break;
    }
    case Source::kElf: {
      if (!ReadInput(o.path, in, &bytes, &error)) return Fail(err, error, 1);
      ElfImage image;
      if (!ParseElf(bytes.data(), bytes.size(), &image, &error))
        return Fail(err, Quoted(o.path) + ": " + error, 1);
      if (!o.modeGiven) {
        if (image.mode == 0) {
          return Fail(err,
                      Quoted(o.path) + ": ELF machine " + std::to_string(image.machine) +
                          " is not x86; give -m 16|32|64 to decode it anyway",
                      1);
        }
        o.mode = image.mode;
      }
      bool first = true;
      for (const CodeRange& range : image.ranges) {
        if (!o.json) {
          out->Write(first ? "Disassembly of section " : "\nDisassembly of section ");
          out->Write(range.name);
          out->Write(":\n");
        }
        first = false;
        Disassemble(bytes.data() + range.offset, static_cast<size_t>(range.size), range.address, o,
                    range.name.c_str(), out);
      }
      break;
    }
  }
  if (!out->Flush()) return Fail(err, std::string("cannot write the output: ") + std::strerror(errno), 1);
  return 0;
}

}  // namespace x86dis
