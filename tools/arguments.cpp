// x86dis: the command line: options, hex input and numbers, and the usage text.
#include <charconv>

#include "format.h"
#include "x86dis_lib.h"

namespace x86dis {

namespace {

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
    "  --no-modern              the default decoder: no VEX, EVEX or newer instructions\n"
    "  --no-symbols             no names from the ELF symbol tables\n"
    "  --json                   one JSON object per instruction with every field of the record\n"
    "  --layout                 mark the parts of each instruction in its bytes (prefixes | escape |\n"
    "                           opcode | ModRM and SIB | displacement | immediates) and note their offsets;\n"
    "                           with --json, a Layout object\n"
    "  -h, --help               this text\n"
    "  --version                the decoder's version\n"
    "Numbers may be decimal or 0x-prefixed hexadecimal.\n";

}  // namespace

const char* UsageText() { return kUsage; }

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
  bool hexGiven = false;  // an empty argument too: it is hex input without bytes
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
      if (hexGiven) hex += ' ';
      hex += arg;
      hexGiven = true;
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
    } else if (name == "--layout") {
      if (!noValue()) return false;
      o->layout = true;
    } else if (name == "--no-modern") {
      if (!noValue()) return false;
      o->modern = false;
    } else if (name == "--no-symbols") {
      if (!noValue()) return false;
      o->symbols = false;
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
  if (hexGiven && !setSource(Source::kHex, "")) return false;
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

}  // namespace x86dis
