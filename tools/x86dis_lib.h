// x86dis: the command-line disassembler's parsing, input, listing and JSON output, kept apart from `main`
// so that the tests can drive every path of the command. Defined in arguments.cpp (the command line),
// listing.cpp (lines, layout notes, the output buffer), sweeper.cpp (the sweep of a range), command.cpp
// (the inputs and Run), json.cpp, symbols.cpp and input.cpp.
#pragma once

#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/x86dec.h"
#include "cpu_features.h"
#include "elf.h"
#include "symbols.h"

namespace x86dis {

// ---- Options -----------------------------------------------------------------------------------------
enum class Source { kNone, kHex, kFile, kElf };

struct Options {
  Source source = Source::kNone;
  std::string hex;   // kHex: the hex arguments joined by blanks
  std::string path;  // kFile ("-" = standard input) or kElf
  uint32_t mode = 64;
  bool modeGiven = false;
  uint64_t formatOptions = 0;  // TAB_ON | SYNTAX_* | NUMBER_* | SEGMENTS_SHOWN
  bool modern = true;          // DECODE_MODERN (--no-modern: the default decoder)
  bool symbols = true;         // names from the ELF symbol tables (--no-symbols: none)
  bool json = false;
  bool layout = false;    // the parts of each instruction from DecodeLength (--layout)
  bool features = false;  // the CPU features of the whole input instead of a listing (--features)
  bool thisCpu = false;   // with --features: those the running machine lacks (--this-cpu)
  uint64_t offset = 0;
  bool offsetGiven = false;
  uint64_t length = 0;
  bool lengthGiven = false;
  uint64_t address = 0;
  bool addressGiven = false;
  bool help = false;
  bool version = false;
};

// The --help text.
const char* UsageText();

// Parses the command line (argv[0] is the program name). On failure returns false with a one-line
// message in `error`.
bool ParseArguments(int argc, const char* const* argv, Options* options, std::string* error);

// Parses hex bytes in the forms the playground takes: "48 89 c8", "4889C8", "0x48, 0x89; 0xc8",
// "\x48\x89\xc8". Blanks, commas and semicolons separate groups; "0x" begins a group and "\x" begins one
// anywhere. A group gives one byte per two digits; a prefixed group of one digit gives one byte ("0x5").
// Reports a character that is not a hex digit with its 1-based position, and a group with an odd number
// of digits or none ("0x") with its text and position.
bool ParseHex(std::string_view text, std::vector<uint8_t>* bytes, std::string* error);

// Parses a decimal or 0x-prefixed hexadecimal 64-bit number.
bool ParseNumber(std::string_view text, uint64_t* value);

// ---- Output ------------------------------------------------------------------------------------------
// A large output buffer written out in chunks: to a FILE, or kept in a string for the tests.
class Output {
 public:
  explicit Output(std::FILE* file) : file_(file) { buffer_.resize(kChunk); }
  Output() { buffer_.resize(kChunk); }
  ~Output() { Flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Room for `n` bytes at the returned pointer; Commit says how many were written.
  char* Reserve(size_t n) {
    if (used_ + n > buffer_.size()) {
      Flush();
      if (n > buffer_.size()) buffer_.resize(n);
    }
    return buffer_.data() + used_;
  }
  void Commit(size_t n) { used_ += n; }
  void Write(std::string_view s) {
    char* p = Reserve(s.size());
    if (!s.empty()) std::memcpy(p, s.data(), s.size());
    Commit(s.size());
  }
  // Writes the buffered bytes out and flushes the FILE; false once a write has failed.
  bool Flush();
  bool Failed() const { return failed_; }
  int ErrorNumber() const { return errorNumber_; }  // errno of the failed write
  const std::string& Captured() const { return captured_; }

 private:
  static constexpr size_t kChunk = 1 << 20;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  size_t used_ = 0;
  std::string captured_;
  bool failed_ = false;
  int errorNumber_ = 0;
};

// ---- Disassembly -------------------------------------------------------------------------------------
// Decodes one instruction at `runtimeAddress` (BufferLimit = the bytes given, capped at 2^32 - 1). At
// runtime address 0, where the decoder would take the host address instead, the targets are computed
// from 0 all the same.
int32_t DecodeAt(DecodeRecord* r, const uint8_t* code, size_t available, uint64_t runtimeAddress);

// What DecodeLength gives for the same bytes, limit, mode and DECODE_MODERN bit as DecodeAt: its result
// (which must be DecodeAt's) and the layout.
struct LayoutResult {
  int32_t result = 0;
  InstructionLayout layout{};
};
LayoutResult LayoutAt(const uint8_t* code, size_t available, uint32_t mode, uint64_t formatOptions);

// The listing's note on a layout, after the text: "  # pfx 1, op@1, modrm@2, disp32@3 rip" (nothing for
// an undefined or cut-off instruction), or "  # LENGTH MISMATCH: ..." where DecodeLength's result or
// Length differs from the decoder's `result`.
void AppendLayoutNote(std::string* out, int32_t result, const LayoutResult& layout);

// The names the JSON object of an instruction gives besides the record: the symbol that starts at the
// instruction, and the one that holds its target (with the target's offset in it).
struct JsonNames {
  const Symbol* label = nullptr;
  const Symbol* target = nullptr;
  uint64_t targetOffset = 0;
};

// The offsets at which the parts of an instruction of up to 255 bytes begin, for the listing.
using PartStarts = std::bitset<256>;

// A linear sweep writing one line (or JSON object) per instruction: an undefined opcode gives a one-byte
// "??? " line and the sweep goes on; an instruction cut off by the end of the input gives a "(truncated)"
// line with the bytes left and ends the range. With a symbol index, a label line comes before each
// instruction that starts at a symbol of the range's section, the sweep starts again at a symbol that
// lies inside an instruction, and branch and RIP-relative targets are followed by "<name+0x12>". With
// --layout, "|" parts the bytes of each instruction as DecodeLength lays them out, and a note follows the
// text.
class Sweeper {
 public:
  Sweeper(const Options& options, Output* out, const SymbolIndex* symbols = nullptr);
  // Starts a range at `address`: `name` names it in JSON (may be null), `section` is its section header
  // (kNoSection: none), `size` its length when known (for the width of the addresses).
  void Begin(uint64_t address, const char* name, uint32_t section, std::optional<uint64_t> size);
  // Decodes the instructions that lie whole in data[0, size) and returns the bytes they took; the range
  // goes on with the next Feed at data[returned]. With `last`, the end of the data is the end of the
  // range: every byte is taken, the cut-off instruction included.
  size_t Feed(const uint8_t* data, size_t size, bool last);
  uint64_t Next() const { return next_; }                       // the address of the next instruction
  const FeatureSummary& Features() const { return features_; }  // --features: what the ranges need

 private:
  void Line(uint64_t address, const uint8_t* bytes, size_t count, std::string_view text,
            const PartStarts* parts);
  void Label(const Symbol& symbol);
  std::string_view ListingText(const DecodeRecord& r);
  std::string_view Annotated(std::string_view text, const JsonNames& names);
  void LaidOutLine(uint64_t address, const uint8_t* bytes, size_t count, size_t available, int32_t result,
                   std::string_view text);

  const Options& options_;
  Output* out_;
  const SymbolIndex* symbols_;
  DecodeRecord record_;
  const char* name_ = nullptr;
  uint32_t section_ = kNoSection;
  uint64_t next_ = 0;
  int width_ = 8;
  const Symbol* label_ = nullptr;  // the next symbol of the section, up to labelsEnd_
  const Symbol* labelsEnd_ = nullptr;
  std::string text_;  // the line being built
  FeatureSummary features_;
};

// --features: the summary of what a sweep's ranges need (with --this-cpu, read from /proc/cpuinfo what
// the machine lacks).
void WriteFeatures(const Options& options, const FeatureSummary& summary, Output* out);

// Sweeps one buffer as a whole range, without symbols.
void Disassemble(const uint8_t* data, size_t size, uint64_t address, const Options& options,
                 const char* section, Output* out);

// A JSON string literal: quotes, backslashes and control characters escaped, bytes outside ASCII as
// \u00XX.
void AppendJsonString(std::string* out, std::string_view s);

// One JSON object (no line end) for a decoded record: every public field, constants by name, 64-bit
// values as "0x..." strings (a signed one as "-0x..." when negative). With a layout, a "Layout" object
// holds every field of it (not for a cut-off instruction), and "DecodeLengthResult" DecodeLength's result
// where it differs from `result`.
void AppendJson(std::string* out, const DecodeRecord& r, int32_t result, const uint8_t* bytes, size_t count,
                uint64_t address, const char* section, const JsonNames& names = {},
                const LayoutResult* layout = nullptr);

// Runs the command: parses the arguments, reads the input, writes the listing to `out` and any error
// as one line to `err`. Returns the exit status (0, 1 for a failure of the input, 2 for a usage error).
int Run(int argc, const char* const* argv, std::FILE* in, Output* out, std::string* err);

}  // namespace x86dis
