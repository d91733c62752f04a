// x86dis: the command line: options, hex input and numbers, and the usage text.
#include <charconv>

#include "format.h"
#include "x86dis_lib.h"

namespace x86dis {

namespace {

// Run writes this text for -h or --help. The explanations are aligned with spaces, so a new option
// line must be padded to the same column.
constexpr const char kUsage[] =
    "Usage: x86dis [options] HEX...          disassemble hex bytes: \"48 89 c8 c3\", \"4889c8c3\",\n"
    "                                        \"0x48, 0x89; 0xc8\" or \"\\x48\\x89\\xc8\"\n"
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
    "  --amd                    decode as AMD processors do where they differ from Intel's\n"
    "  --no-symbols             no names from the ELF symbol tables\n"
    "  --json                   one JSON object per instruction with every field of the record\n"
    "  --layout                 mark the parts of each instruction in its bytes (prefixes | escape |\n"
    "                           opcode | ModRM and SIB | displacement | immediates) and note their offsets;\n"
    "                           with --json, a Layout object\n"
    "  --features               instead of a listing, the CPU features the input needs: each with its\n"
    "                           instructions and first address, by x86-64 level, and the level it needs\n"
    "  --this-cpu               with --features, the features this machine lacks (/proc/cpuinfo)\n"
    "  -h, --help               this text\n"
    "  --version                the decoder's version\n"
    "Numbers may be decimal or 0x-prefixed hexadecimal.\n";

}  // namespace

const char* UsageText() { return kUsage; }

// Hex needs a 0x or 0X prefix and at least one more character, so "0x" alone is read as decimal
// and fails at the x. from_chars must consume the whole text, so "12abc", signs, spaces and values
// above 2^64-1 are rejected. For example "0x1F" gives 31 and "0x1G" fails.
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

// Splits the text into groups at whitespace, commas and semicolons, and also before each "\x" or
// "\X", so "\x48\x89" needs no separator. A group may open with 0x or \x, and its digits are read
// in pairs: "4889c8c3" gives four bytes, "0x4889" two. bytes is cleared first, and a failure keeps
// the bytes of the groups before it. Error positions are 1-based.
bool ParseHex(std::string_view text, std::vector<uint8_t>* bytes, std::string* error) {
  bytes->clear();
  const auto separator = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == ',' || c == ';';
  };
  const auto escape = [&](size_t i) {  // "\x" or "\X" at i
    return i + 1 < text.size() && text[i] == '\\' && (text[i + 1] == 'x' || text[i + 1] == 'X');
  };
  const auto digit = [](char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
  };
  size_t i = 0;
  while (i < text.size()) {
    if (separator(text[i])) {
      ++i;
      continue;
    }
    // One group: "0x" or "\x", then digits up to the next separator or "\x".
    const size_t start = i;
    // The 0x prefix counts only at a group's start; inside "480x12" the x is an invalid digit.
    const bool prefixed =
        escape(i) || (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X'));
    if (prefixed) i += 2;
    const size_t digits = i;
    while (i < text.size() && !separator(text[i]) && !escape(i)) {
      if (digit(text[i]) < 0) {
        *error = "invalid hex digit " + Quoted(text.substr(i, 1)) + " at position " + std::to_string(i + 1);
        return false;
      }
      ++i;
    }
    const size_t count = i - digits;
    const std::string where =
        Quoted(text.substr(start, i - start)) + " at position " + std::to_string(start + 1);
    if (count == 0) {
      *error = "no hex digits in " + where;
      return false;
    }
    // A single digit is a byte only after a prefix: "0x5" gives 05. "0x123" has 3 digits and "5"
    // has one without a prefix, so both fail.
    if (count % 2 == 1 && !(prefixed && count == 1)) {
      *error = "odd number of hex digits (" + std::to_string(count) + ") in " + where;
      return false;
    }
    if (count == 1) {
      bytes->push_back(static_cast<uint8_t>(digit(text[digits])));
    } else {
      // High nibble first: "c8" gives 12*16+8 = 200.
      for (size_t d = digits; d < i; d += 2)
        bytes->push_back(static_cast<uint8_t>(digit(text[d]) * 16 + digit(text[d + 1])));
    }
  }
  return true;
}

// Arguments not starting with '-', a lone "-", and everything after "--" are hex text, joined with
// single spaces. Long options take "--name=value" or the next argument. Parsing goes on past -h
// and --version, so a later bad option still fails. The checks after the loop run once every
// option is seen, because options may come in any order.
bool ParseArguments(int argc, const char* const* argv, Options* o, std::string* error) {
  std::string hex;
  bool hexGiven = false;  // an empty argument too: it is hex input without bytes
  bool endOfOptions = false;
  // Every input passes through here, so a second -f, --elf or hex text is refused.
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
    // A lone "-" is hex text here, but after -f it is consumed first by takeValue as the file name
    // for standard input.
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
    // Consumes the next argv entry by advancing i, so the loop skips it.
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
    // -f and --elf take the next argument as their file; an option there is a slip ("--elf --json FILE"),
    // said as such rather than as the file it is not. A file of such a name: --elf=--json or ./--json.
    auto takeFile = [&]() {
      // This is read before takeValue sets hasValue, to tell a separate argument from
      // "--elf=--json", which is taken as given. A lone "-" passes the size check.
      const bool separate = !hasValue;
      if (!takeValue()) return false;
      if (separate && value.size() > 1 && value[0] == '-') {
        *error = std::string(name) + " took " + Quoted(value) +
                 " as its file: an option where a file was expected (a file of that name: ./" +
                 std::string(value) + ")";
        return false;
      }
      return true;
    };
    auto noValue = [&]() {
      if (!hasValue) return true;
      *error = "option " + std::string(name) + " takes no value";
      return false;
    };
    // "--offset -5" takes "-5" as its value and fails in ParseNumber as an invalid number.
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
        // modeGiven makes SweepElf keep this mode rather than the one from the ELF file.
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
      // Bits 0xFF00 of formatOptions hold the syntax. Clearing them first lets the last --syntax
      // win and keeps the other bits.
      o->formatOptions = (o->formatOptions & ~uint64_t{0xFF00}) | syntax;
    } else if (name == "--numbers") {
      if (!takeValue()) return false;
      if (value == "h") {
        // "h" clears bits 0xFF0000; "0x" clears them and then ors in NUMBER_PREFIX_0X.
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
    } else if (name == "--features") {
      if (!noValue()) return false;
      o->features = true;
    } else if (name == "--this-cpu") {
      if (!noValue()) return false;
      o->thisCpu = true;
    } else if (name == "--no-modern") {
      if (!noValue()) return false;
      o->modern = false;
    } else if (name == "--amd") {
      if (!noValue()) return false;
      o->formatOptions |= DECODE_AMD;
    } else if (name == "--no-symbols") {
      if (!noValue()) return false;
      o->symbols = false;
    } else if (name == "-f" || name == "--file") {
      if (!takeFile() || !setSource(Source::kFile, value)) return false;
    } else if (name == "--elf") {
      if (!takeFile() || !setSource(Source::kElf, value)) return false;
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
  // Hex text becomes the source only here, so hex bytes combined with -f or --elf fail in
  // setSource whichever comes first.
  if (hexGiven && !setSource(Source::kHex, "")) return false;
  if (o->source == Source::kHex) o->hex = hex;
  if ((o->offsetGiven || o->lengthGiven) && o->source != Source::kFile) {
    *error = "--offset and --length apply to -f only";
    return false;
  }
  if (o->thisCpu && !o->features) {
    *error = "--this-cpu applies to --features only";
    return false;
  }
  if (o->features && (o->json || o->layout)) {
    *error = "--features writes a summary: it takes neither --json nor --layout";
    return false;
  }
  if (o->addressGiven && o->source == Source::kElf) {
    *error = "--address does not apply to --elf: sections keep their own addresses";
    return false;
  }
  return true;
}

}  // namespace x86dis
