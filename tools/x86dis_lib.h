// x86dis: the command-line disassembler's parsing, input, listing and JSON output, kept apart from `main`
// so that the tests can drive every path of the command.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/x86dec.h"
#include "elf.h"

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
  bool json = false;
  uint64_t offset = 0;
  bool offsetGiven = false;
  uint64_t length = 0;
  bool lengthGiven = false;
  uint64_t address = 0;
  bool addressGiven = false;
  bool help = false;
  bool version = false;
};

// Parses the command line (argv[0] is the program name). On failure returns false with a one-line
// message in `error`.
bool ParseArguments(int argc, const char* const* argv, Options* options, std::string* error);

// Parses "48 89 c8" or "4889C8": hexadecimal digit pairs, blanks (space, tab, newline) ignored. Reports
// an invalid character with its 1-based position, or an odd number of digits.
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
  // Writes the buffered bytes out; false once a write has failed.
  bool Flush();
  bool Failed() const { return failed_; }
  const std::string& Captured() const { return captured_; }

 private:
  static constexpr size_t kChunk = 1 << 20;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  size_t used_ = 0;
  std::string captured_;
  bool failed_ = false;
};

// ---- Disassembly -------------------------------------------------------------------------------------
// Decodes one instruction at `runtimeAddress` (BufferLimit = the bytes given, capped at 2^32 - 1). At
// runtime address 0, where the decoder would take the host address instead, the targets are computed
// from 0 all the same.
int32_t DecodeAt(DecodeRecord* r, const uint8_t* code, size_t available, uint64_t runtimeAddress);

// Sweeps a buffer: one line (or JSON object) per instruction; an undefined opcode gives a one-byte
// "??? " line and the sweep goes on; an instruction cut off by the end gives a "(truncated)" line with
// the remaining bytes and ends the sweep. `section` (may be null) names the range in JSON output.
void Disassemble(const uint8_t* data, size_t size, uint64_t address, const Options& options,
                 const char* section, Output* out);

// A JSON string literal: quotes, backslashes and control characters escaped, bytes outside ASCII as
// \u00XX.
void AppendJsonString(std::string* out, std::string_view s);

// One JSON object (no line end) for a decoded record: every public field, constants by name.
void AppendJson(std::string* out, const DecodeRecord& r, int32_t result, const uint8_t* bytes, size_t count,
                uint64_t address, const char* section);

// Runs the command: parses the arguments, reads the input, writes the listing to `out` and any error
// as one line to `err`. Returns the exit status (0, 1 for a failure of the input, 2 for a usage error).
int Run(int argc, const char* const* argv, std::FILE* in, Output* out, std::string* err);

}  // namespace x86dis
