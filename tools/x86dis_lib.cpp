// x86dis: argument parsing, the sweep and its listing, and the command.
#include "x86dis_lib.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "format.h"
#include "input.h"

namespace x86dis {

namespace {

// This is the text Run writes for -h or --help.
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
    "  --features               instead of a listing, the CPU features the input needs: each with its\n"
    "                           instructions and first address, by x86-64 level, and the level it needs\n"
    "  --this-cpu               with --features, the features this machine lacks (/proc/cpuinfo)\n"
    "  -h, --help               this text\n"
    "  --version                the decoder's version\n"
    "Numbers may be decimal or 0x-prefixed hexadecimal.\n";

// ---- Listing lines ------------------------------------------------------------------------------------

constexpr size_t kColumnBytes = 10;  // bytes on a line; a longer instruction goes on below its text
// Thirty characters: ten bytes of "XX " each.
constexpr size_t kByteColumn = kColumnBytes * 3;
constexpr size_t kByteField = kByteColumn - 1;  // the widest run of bytes: one blank before the text

// The offsets where a part of an instruction begins (0 < offset < Length): the escape or VEX/EVEX bytes
// after the prefixes, the opcode byte, the ModRM byte (the SIB byte goes with it), the displacement, each
// immediate, and whatever follows the last of them.
PartStarts PartsOf(const InstructionLayout& l) {
  PartStarts parts;
  const unsigned begins[] = {l.PrefixCount,        l.OpcodeOffset,
                             l.OpcodeOffset + 1u,  l.ModRmOffset,
                             l.DisplacementOffset, unsigned{l.DisplacementOffset} + l.DisplacementSize,
                             l.ImmediateOffset,    unsigned{l.ImmediateOffset} + l.ImmediateSize,
                             l.Immediate2Offset,   unsigned{l.Immediate2Offset} + l.Immediate2Size};
  for (const unsigned b : begins) {
    // Absent parts have offset 0, and an end equal to Length is dropped, so only interior starts
    // remain. An opcode at 0, ModRM at 1 and a disp32 at 2 in a 6-byte instruction mark offsets 1
    // and 2 only.
    if (b > 0 && b < l.Length) parts[b] = true;
  }
  return parts;
}

// "8B ": a byte of the byte column.
char* PutByte(char* p, uint8_t byte) {
  *p++ = kHexDigits[byte >> 4];
  *p++ = kHexDigits[byte & 0xF];
  *p++ = ' ';
  // Returns the position after the blank, where the next byte goes.
  return p;
}

// The bytes from `done` on that one line of a parted instruction holds: as many as fit, with a part that
// begins on the line whole (only a part longer than a line is split).
size_t PartedLineBytes(const PartStarts& parts, size_t done, size_t count) {
  // width counts the characters of the line's bytes, leaving out the last byte's trailing blank,
  // and is held within kByteField.
  size_t width = parts[done] ? 4 : 2;  // "| " and the first byte
  size_t i = done + 1;
  for (; i < count; ++i) {
    const bool part = parts[i];
    size_t end = i + 1;
    while (part && end < count && !parts[end]) ++end;
    // A byte that starts a part needs the whole part to fit ("| " plus three characters a byte),
    // or the line ends before it. The part that begins a line is never checked, so only that part
    // can be split. Without parts this allows ten bytes: 2 + 9 × 3 = 29.
    if (width + (part ? 2 : 0) + 3 * (end - i) > kByteField) break;
    width += part ? 5 : 3;
  }
  // The result is at least one byte, since the loop starts after done, so WriteLine always
  // advances.
  return i - done;
}

// "ADDRESS: BYTES  TEXT", and the bytes that do not fit in the byte column on lines of their own below
// it, as objdump does: ten to a line. With a layout of the instruction, " | " goes between its parts, a
// part that does not fit whole on a line goes on the next one (which begins with "| "), and only a part
// longer than a line is split.
void WriteLine(Output* out, uint64_t address, int width, const uint8_t* bytes, size_t count,
               std::string_view text, const PartStarts* parts) {
  size_t done = 0;
  // A do loop writes one line even for a count of 0.
  do {
    // Without parts a line holds ten bytes, and the last line holds the rest: 23 bytes give 10, 10
    // and 3.
    const size_t n = parts != nullptr              ? PartedLineBytes(*parts, done, count)
                     : count - done < kColumnBytes ? count - done
                                                   : kColumnBytes;
    // The text goes only on the first line.
    const size_t textSize = done == 0 ? text.size() : 0;
    // Reserves room for the widest address (16 digits), ": ", the byte column, the text and the
    // newline.
    char* const start = out->Reserve(16 + 2 + kByteColumn + textSize + 1);
    char* p = PutHex(start, address + done, width);
    *p++ = ':';
    *p++ = ' ';
    char* const field = p;
    if (parts != nullptr) {
      for (size_t i = done; i < done + n; ++i) {
        if ((*parts)[i]) {
          *p++ = '|';
          *p++ = ' ';
        }
        p = PutByte(p, bytes[i]);
      }
    } else {
      for (size_t i = done; i < done + n; ++i) p = PutByte(p, bytes[i]);
    }
    if (done == 0) {
      while (p < field + kByteColumn) *p++ = ' ';
      std::memcpy(p, text.data(), text.size());
      p += text.size();
    } else {
      --p;  // a continuation line ends with its last byte
    }
    *p++ = '\n';
    out->Commit(static_cast<size_t>(p - start));
    done += n;
  } while (done < count);
}

// Usage errors return 2, and input or output errors return 1, as Run passes them.
int Fail(std::string* err, const std::string& message, int status) {
  *err = "x86dis: " + message;
  return status;
}

}  // namespace

// ---- Public pieces ------------------------------------------------------------------------------------

bool Output::Flush() {
  // With nothing buffered, this reports only the recorded failure.
  if (used_ == 0) return !failed_;
  // With no file, the output is kept in captured_.
  if (file_ == nullptr) {
    captured_.append(buffer_.data(), used_);
  } else if (!failed_) {
    // Flushed at once: a write error shows here, not when the program closes its streams.
    errno = 0;
    // errno is cleared beforehand, so a failure that sets none is reported as EIO.
    if (std::fwrite(buffer_.data(), 1, used_, file_) != used_ || std::fflush(file_) != 0) {
      failed_ = true;
      errorNumber_ = errno != 0 ? errno : EIO;
    }
  }
  // The buffer is emptied even after a failure, so once failed_ is set, later output is dropped.
  used_ = 0;
  return !failed_;
}

bool ParseNumber(std::string_view text, uint64_t* value) {
  int base = 10;
  // "0x" alone is not taken as a prefix: it parses as decimal, stops at the x and is rejected.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  // from_chars into an unsigned value rejects a sign and reports overflow, so "-1", "+5" and 2^64
  // all fail, while "0x1F" gives 31.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value, base);
  // The whole text must be the number, so "12h" fails.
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
      // Blanks may fall anywhere, even within a byte: "4 8" gives 0x48.
      continue;
    } else {
      *error = "invalid hex digit " + Quoted(std::string_view(&text[i], 1)) + " at position " +
               std::to_string(i + 1);
      // The position in the message counts from 1 over the whole text, blanks included.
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
  // A digit is left over, so "48 8" reports three digits.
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
    // Any argument that doesn't start with '-', a lone "-", and everything after "--" join the hex
    // text.
    if (endOfOptions || arg.size() < 2 || arg[0] != '-') {
      // Arguments are joined with a blank, so "48 89" and "c8" read as one run of bytes.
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
    // Long options may carry "=value", so "--mode=32" splits into a name and a value.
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
      // It takes the next argument even when that begins with '-', so "--address -5" reads "-5"
      // and then fails as a number.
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
      // This is how "--tab=1" gets rejected.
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
      // The syntax has its own bits (0xFF00), so the last --syntax given wins.
      o->formatOptions = (o->formatOptions & ~uint64_t{0xFF00}) | syntax;
    } else if (name == "--numbers") {
      if (!takeValue()) return false;
      if (value == "h") {
        // "h" clears the number field back to its default.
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
  // Hex input is claimed only after every argument is read, so hex given with -f or --elf, in any
  // order, is refused by setSource.
  if (hexGiven && !setSource(Source::kHex, "")) return false;
  if (o->source == Source::kHex) o->hex = hex;
  // These checks run after all arguments, so the order of options does not matter.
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

namespace {

// BufferLimit is 32 bits, so larger sizes are capped at 0xFFFFFFFF.
uint32_t LimitOf(size_t available) {
  return available > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(available);
}

// The note after the text of a line, built in place: at most a few dozen characters.
class Note {
 public:
  template <size_t N>
  void Put(const char (&text)[N]) {
    // N - 1 leaves out the literal's terminating NUL.
    std::memcpy(end_, text, N - 1);
    end_ += N - 1;
  }
  // to_chars writes the decimal digits and returns their end.
  void Put(int32_t value) { end_ = std::to_chars(end_, buffer_ + sizeof buffer_, value).ptr; }
  // "disp32@3": a part's size in bits and its offset.
  template <size_t N>
  void Part(const char (&name)[N], unsigned size, unsigned offset) {
    Put(", ");
    Put(name);
    Put(static_cast<int32_t>(size * 8));
    Put("@");
    Put(static_cast<int32_t>(offset));
  }
  std::string_view Text() const { return std::string_view(buffer_, static_cast<size_t>(end_ - buffer_)); }

 private:
  char buffer_[160];
  char* end_ = buffer_;
};

}  // namespace

int32_t DecodeAt(DecodeRecord* r, const uint8_t* code, size_t available, uint64_t runtimeAddress) {
  r->CodeAddress = reinterpret_cast<uintptr_t>(code);
  r->BufferLimit = LimitOf(available);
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

LayoutResult LayoutAt(const uint8_t* code, size_t available, uint32_t mode, uint64_t formatOptions) {
  LayoutResult l;
  l.result = DecodeLength(code, LimitOf(available), mode, formatOptions & DECODE_MODERN, &l.layout);
  return l;
}

void AppendLayoutNote(std::string* out, int32_t result, const LayoutResult& l) {
  const InstructionLayout& y = l.layout;
  // A length of 0 stands for a failed decode or one longer than 255 bytes, and the note treats
  // both alike.
  const unsigned length = result > 0 && result <= 255 ? static_cast<unsigned>(result) : 0;
  Note note;
  // DecodeLength must agree with the decoder on both its result and its Length, or the line says
  // it does not, even for a failed decode.
  if (l.result != result || y.Length != length) {
    note.Put("  # LENGTH MISMATCH: DecodeLength gives ");
    note.Put(l.result);
    note.Put(" (Length ");
    note.Put(y.Length);
    note.Put(")");
  } else if (result <= 0) {
    return;  // the text says it: "??? " or "(truncated)"
  } else if (length == 0) {
    // Reached when both agree that the decode succeeded past 255 bytes, with a Length of 0.
    note.Put("  # no layout: longer than 255 bytes");
  } else {
    // Builds a note such as "  # pfx 1, op@1, modrm@2, disp32@3 rip".
    note.Put("  # ");
    if (y.PrefixCount != 0) {
      note.Put("pfx ");
      note.Put(y.PrefixCount);
      note.Put(", ");
    }
    note.Put("op@");
    note.Put(y.OpcodeOffset);
    if (y.ModRmOffset != 0) {
      note.Put(", modrm@");
      note.Put(y.ModRmOffset);
    }
    if (y.DisplacementOffset != 0) {
      note.Part("disp", y.DisplacementSize, y.DisplacementOffset);
      if (y.Flags & LAYOUT_RIP_RELATIVE) note.Put(" rip");
    }
    if (y.ImmediateOffset != 0) {
      // A relative branch's immediate is marked "rel" rather than "imm".
      if (y.Flags & LAYOUT_RELATIVE_BRANCH) {
        note.Part("rel", y.ImmediateSize, y.ImmediateOffset);
      } else {
        note.Part("imm", y.ImmediateSize, y.ImmediateOffset);
      }
    }
    if (y.Immediate2Offset != 0) note.Part("imm", y.Immediate2Size, y.Immediate2Offset);
  }
  out->append(note.Text());
}

// ---- The sweep ----------------------------------------------------------------------------------------

Sweeper::Sweeper(const Options& options, Output* out, const SymbolIndex* symbols)
    : options_(options), out_(out), symbols_(symbols != nullptr && !symbols->empty() ? symbols : nullptr) {
  // An empty index is kept as null, so every later check tests only the pointer. The record is
  // zeroed once here, and its architecture and format options hold for the whole sweep.
  std::memset(&record_, 0, sizeof record_);
  record_.Architecture = options.mode;
  record_.FormatOptions = options.formatOptions | (options.modern ? DECODE_MODERN : 0);
}

void Sweeper::Begin(uint64_t address, const char* name, uint32_t section, std::optional<uint64_t> size) {
  name_ = name;
  section_ = section;
  next_ = address;
  // This is the range's last address; an unknown or zero size counts as one byte.
  const uint64_t last = address + (size.value_or(1) != 0 ? size.value_or(1) - 1 : 0);
  // Sixteen digits are used once the range passes 4 GiB or wraps: address 0xFFFFFFF0 with size
  // 0x20 ends at 0x10000000F.
  width_ = last < address || last > 0xFFFFFFFFu ? 16 : 8;
  // Without symbols or a section, the label range is empty.
  label_ = labelsEnd_ = nullptr;
  if (symbols_ != nullptr && section != kNoSection) {
    label_ = symbols_->From(section, address);
    // The section's labels end where the next section's labels begin.
    labelsEnd_ = symbols_->From(section + 1, 0);
  }
}

void Sweeper::Line(uint64_t address, const uint8_t* bytes, size_t count, std::string_view text,
                   const PartStarts* parts) {
  if (address > 0xFFFFFFFFu) width_ = 16;  // an input of unknown length that passes 4 GiB
  WriteLine(out_, address, width_, bytes, count, text, parts);
}

void Sweeper::Label(const Symbol& symbol) {
  text_.clear();
  // Each label line comes after a blank line.
  text_.push_back('\n');
  char address[16];
  // PutHex returns the end of the digits it wrote.
  text_.append(address, PutHex(address, symbol.address, width_));
  text_.append(" <");
  text_.append(symbol.name);
  text_.append(">:\n");
  out_->Write(text_);
}

// The text of a decoded instruction as the listing shows it. In AT&T syntax, where the record's text
// leaves them out, the lock and repeat prefixes that apply come first ("lock addl %ecx, (%rax)"), in the
// order and the padding of the Intel text.
std::string_view Sweeper::ListingText(const DecodeRecord& r) {
  const std::string_view text = FieldText(r.Text);
  // Other syntaxes, and AT&T without a used lock or repeat prefix, keep the record's own text.
  if ((options_.formatOptions & 0xFF00) != SYNTAX_ATT ||
      (r.Prefixes.Repne != PFX_USED && r.Prefixes.Rep != PFX_USED && r.Prefixes.Lock != PFX_USED)) {
    return text;
  }
  text_.clear();
  if (r.Prefixes.Repne == PFX_USED) text_.append("repne ");
  if (r.Prefixes.Rep == PFX_USED) text_.append("rep ");
  if (r.Prefixes.Lock == PFX_USED) text_.append("lock ");
  // blank is the size of the mnemonic; a text with no operands has no blank and no rest.
  const size_t blank = std::min(text.find(' '), text.size());
  std::string_view rest = blank < text.size() ? text.substr(blank + 1) : std::string_view();
  const bool tab = (options_.formatOptions & 0xFF) == TAB_ON;
  // With TAB_ON the mnemonic and its blank are padded to 11 characters, or followed by one more blank
  // when they are longer than 10.
  auto tabulated = [](size_t n) { return n > 10 ? n + 1 : 11; };
  // With tabs, the record's operands start at the padded column: for "addl" (blank 4) that is
  // tabulated(5) = 11.
  if (tab) rest = text.size() > tabulated(blank + 1) ? text.substr(tabulated(blank + 1)) : std::string_view();
  text_.append(text.substr(0, blank));
  text_.push_back(' ');
  // The prefixes count toward the padded width: "lock addl " is 10 characters and gets one more
  // blank.
  if (tab) text_.append(tabulated(text_.size()) - text_.size(), ' ');
  text_.append(rest);
  return text_;
}

// The text followed by the symbol that holds the instruction's target: "call 00001030h <puts@plt>".
std::string_view Sweeper::Annotated(std::string_view text, const JsonNames& names) {
  // ListingText may already have built the text in text_, and copying it onto itself is skipped.
  if (text.data() != text_.data()) text_.assign(text);
  text_.append(" <");
  text_.append(names.target->name);
  if (names.targetOffset != 0) {
    text_.push_back('+');
    // The offset goes in lowercase hex digits after a '+'.
    AppendHexNumber(&text_, names.targetOffset, "0123456789abcdef");
  }
  text_.push_back('>');
  return text_;
}

// The line of an instruction with its layout, from DecodeLength on the same `available` bytes.
void Sweeper::LaidOutLine(uint64_t address, const uint8_t* bytes, size_t count, size_t available,
                          int32_t result, std::string_view text) {
  // The layout is decoded again from the same bytes and limit, so it can be checked against
  // result.
  const LayoutResult layout = LayoutAt(bytes, available, record_.Architecture, record_.FormatOptions);
  if (text.data() != text_.data()) text_.assign(text);
  AppendLayoutNote(&text_, result, layout);
  // The parts show only where the layout is the instruction's.
  const bool parted = layout.layout.Length != 0 && layout.layout.Length == count;
  const PartStarts parts = parted ? PartsOf(layout.layout) : PartStarts();
  Line(address, bytes, count, text_, parted ? &parts : nullptr);
}

size_t Sweeper::Feed(const uint8_t* data, size_t size, bool last) {
  std::string json;
  size_t pos = 0;
  // A failed output ends the sweep early.
  while (pos < size && !out_->Failed()) {
    const size_t remaining = size - pos;
    // Addresses come from next_, not pos, so they carry on across Feed calls and window shifts.
    const uint64_t here = next_;
    const int32_t result = DecodeAt(&record_, data + pos, remaining, here);
    // The caller keeps the bytes from pos on, since Feed returns pos below.
    if (result == DECODE_OUT_OF_BLOCK && !last) break;  // the next Feed brings the rest
    // count is the length when the decode succeeds, one byte for any negative result, and
    // otherwise all the bytes left.
    size_t count = remaining;
    if (result > 0 && static_cast<size_t>(result) < remaining) count = static_cast<size_t>(result);
    if (result < 0) count = 1;

    // The symbol that starts here, and the one after it: the sweep starts again there when this
    // instruction runs into it.
    JsonNames names;
    while (label_ != labelsEnd_ && label_->address < here) ++label_;
    // The label is consumed, so label_ now points to the next one.
    if (label_ != labelsEnd_ && label_->address == here) names.label = label_++;
    size_t step = count;
    // A label inside a decoded instruction cuts the step short. Five bytes at 0x1000 with a label
    // at 0x1003 give a step of 3, so the line shows all 5 bytes and the next decode starts at the
    // label. label_ is at or past here by this point, so the unsigned subtraction does not wrap.
    if (result > 0 && label_ != labelsEnd_ && label_->address - here < count) {
      step = static_cast<size_t>(label_->address - here);
    }
    // Only instructions with a relative operand get a target name.
    if (symbols_ != nullptr && result > 0 &&
        ((record_.Operand1.Kind | record_.Operand2.Kind | record_.Operand3.Kind) & ARG_RELATIVE)) {
      names.target = symbols_->Find(record_.Instruction.TargetAddress, section_, &names.targetOffset);
    }

    if (options_.features) {
      // Failed decodes add nothing to the summary.
      if (result > 0) features_.Add(record_, here);
    } else if (options_.json) {
      LayoutResult layout;
      // The JSON layout is decoded from the same bytes as the record.
      if (options_.layout)
        layout = LayoutAt(data + pos, remaining, record_.Architecture, record_.FormatOptions);
      json.clear();
      AppendJson(&json, record_, result, data + pos, count, here, name_, names,
                 options_.layout ? &layout : nullptr);
      json.push_back('\n');
      out_->Write(json);
    } else {
      // The label line goes before its instruction's line.
      if (names.label != nullptr) Label(*names.label);
      std::string_view text;
      if (result == DECODE_OUT_OF_BLOCK) {
        text = "(truncated)";
      } else if (result == DECODE_UNKNOWN_OPCODE) {
        text = "??? ";
      } else {
        text = ListingText(record_);
        if (names.target != nullptr) text = Annotated(text, names);
      }
      if (options_.layout) {
        LaidOutLine(here, data + pos, count, remaining, result, text);
      } else {
        Line(here, data + pos, count, text, nullptr);
      }
    }
    // A truncated instruction uses up the rest of the buffer.
    pos += result == DECODE_OUT_OF_BLOCK ? remaining : step;
    next_ = here + step;
  }
  // With last set, every byte counts as taken; otherwise pos is where the unfinished instruction
  // begins.
  return last ? size : pos;
}

void Disassemble(const uint8_t* data, size_t size, uint64_t address, const Options& options,
                 const char* section, Output* out) {
  // A sweep with no symbols, where the whole input is one range with no section.
  Sweeper sweeper(options, out);
  sweeper.Begin(address, section, kNoSection, size);
  sweeper.Feed(data, size, true);
  if (options.features) WriteFeatures(options, sweeper.Features(), out);
}

void WriteFeatures(const Options& options, const FeatureSummary& summary, Output* out) {
  std::set<std::string> flags;
  if (options.thisCpu) {
    std::string cpuinfo;
    // The file is read in 4 KiB pieces; if it cannot be opened, CpuFlags gets an empty text.
    if (std::FILE* f = std::fopen("/proc/cpuinfo", "r")) {
      char chunk[4096];
      size_t n;
      while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) cpuinfo.append(chunk, n);
      std::fclose(f);
    }
    flags = CpuFlags(cpuinfo);
  }
  // Flags are passed only with --this-cpu.
  out->Write(summary.Report(options.thisCpu ? &flags : nullptr));
}

namespace {

// A raw input, read and decoded piece by piece. The window grows only while one instruction needs more
// bytes than it holds (a long run of prefixes), up to kLongestInstruction.
constexpr size_t kWindow = size_t{1} << 20;
// Sixteen times kWindow, so the window can double four times: to 2, 4, 8 and 16 MiB.
constexpr size_t kLongestInstruction = size_t{16} << 20;

int SweepRawInput(const Options& o, std::FILE* in, Output* out, std::string* err) {
  RawInput input;
  std::string error;
  // Without --length, the input runs to its end.
  const uint64_t limit = o.lengthGiven ? o.length : ~uint64_t{0};
  if (!input.Open(o.path, in, o.offset, limit, &error)) return Fail(err, error, 1);
  Sweeper sweeper(o, out);
  std::optional<uint64_t> size = input.Known();
  // When the input cannot tell its size, --length gives it, for the address width.
  if (!size && o.lengthGiven) size = o.length;
  // Without --address, the first byte is shown at its file offset.
  sweeper.Begin(o.addressGiven ? o.address : o.offset, nullptr, kNoSection, size);
  std::vector<uint8_t> window(kWindow);
  size_t used = 0;
  bool end = false;
  while (!out->Failed()) {
    // Fills the free end of the window, and a short read marks the end.
    if (!end && used < window.size()) {
      const size_t want = window.size() - used;
      const size_t got = input.Read(window.data() + used, want);
      used += got;
      end = got < want;
    }
    // Feed returns how many bytes it consumed; the rest begins an instruction it could not finish.
    const size_t taken = sweeper.Feed(window.data(), used, end);
    if (end || out->Failed()) break;
    // Nothing taken from a full window means one instruction is longer than the window, so the
    // window doubles.
    if (taken == 0 && used == window.size()) {
      if (window.size() >= kLongestInstruction) {
        // Room for 16 digits and a NUL.
        char address[17] = {};
        PutHex(address, sweeper.Next(), sweeper.Next() > 0xFFFFFFFFu ? 16 : 8);
        return Fail(err,
                    std::string("the instruction at ") + address + " is longer than " +
                        std::to_string(kLongestInstruction >> 20) + " MiB, more than x86dis holds at once",
                    1);
      }
      window.resize(window.size() * 2);
    }
    // The unconsumed tail moves to the front before the next read fills the rest.
    std::memmove(window.data(), window.data() + taken, used - taken);
    used -= taken;
  }
  if (input.Failed()) return Fail(err, input.Error(), 1);
  if (o.features) WriteFeatures(o, sweeper.Features(), out);
  return 0;
}

// Options are taken by value so the mode read from the file can be set.
int SweepElf(Options o, std::FILE* in, Output* out, std::string* err) {
  MappedFile file;
  std::string error;
  if (!file.Open(o.path, in, &error)) return Fail(err, error, 1);
  ElfImage image;
  if (!ParseElf(file.data(), file.size(), &image, &error)) return Fail(err, Quoted(o.path) + ": " + error, 1);
  if (!o.modeGiven) {
    // A mode of 0 means the ELF machine is not x86.
    if (image.mode == 0) {
      return Fail(err,
                  Quoted(o.path) + ": ELF machine " + std::to_string(image.machine) +
                      " is not x86; give -m 16|32|64 to decode it anyway",
                  1);
    }
    o.mode = image.mode;
  }
  SymbolIndex symbols;
  // Symbols are built in the same mode as the sweep, so PLT stubs decode the way the code does.
  if (o.symbols) symbols.Build(file.data(), file.size(), image, o.mode);
  // With --no-symbols the index stays empty, and the sweeper uses none.
  Sweeper sweeper(o, out, &symbols);
  bool first = true;
  for (const CodeRange& range : image.ranges) {
    if (!o.json && !o.features) {
      // A blank line separates each section after the first.
      out->Write(first ? "Disassembly of section " : "\nDisassembly of section ");
      out->Write(range.name);
      out->Write(":\n");
    }
    first = false;
    // Each range resets the sweeper's address, name, section, width and labels, while the feature
    // summary carries on across ranges.
    sweeper.Begin(range.address, range.name.c_str(), range.section, range.size);
    // Each range is fed whole, with last set.
    sweeper.Feed(file.data() + range.offset, static_cast<size_t>(range.size), true);
  }
  if (o.features) WriteFeatures(o, sweeper.Features(), out);
  return 0;
}

}  // namespace

int Run(int argc, const char* const* argv, std::FILE* in, Output* out, std::string* err) {
  Options o;
  std::string error;
  // Usage errors exit with 2.
  if (!ParseArguments(argc, argv, &o, &error)) return Fail(err, error, 2);
  // --help wins over --version and over any input.
  if (o.help) {
    out->Write(kUsage);
  } else if (o.version) {
    out->Write(std::string("x86dis (x86dec ") + EngineVersion() + ", revision " + EngineRevision() + ")\n");
  } else {
    int status = 0;
    switch (o.source) {
      case Source::kNone:
        return Fail(err, "no input: give hex bytes, -f FILE or --elf FILE (see --help)", 2);
      case Source::kHex: {
        std::vector<uint8_t> bytes;
        if (!ParseHex(o.hex, &bytes, &error)) return Fail(err, error, 1);
        // An empty argument, or one of only blanks, gives no bytes.
        if (bytes.empty()) return Fail(err, "no hex bytes given", 1);
        Disassemble(bytes.data(), bytes.size(), o.address, o, nullptr, out);
        break;
      }
      case Source::kFile:
        status = SweepRawInput(o, in, out, err);
        break;
      case Source::kElf:
        status = SweepElf(o, in, out, err);
        break;
    }
    // On an input error, the output so far is flushed before the status returns. If the output
    // failed, the write error below is reported instead.
    if (status != 0 && !out->Failed()) {
      out->Flush();
      return status;
    }
  }
  // Flush reports a write failure from now or from earlier, and its errno goes into the message.
  if (!out->Flush()) {
    return Fail(err, std::string("cannot write the output: ") + std::strerror(out->ErrorNumber()), 1);
  }
  return 0;
}

}  // namespace x86dis
