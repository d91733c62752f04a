// x86dis: the command: its inputs (hex bytes, a raw file or stream read in pieces, an ELF file) swept
// into the listing, and its errors and exit statuses.
#include <cstring>

#include "format.h"
#include "input.h"
#include "x86dis_lib.h"

namespace x86dis {

namespace {

// Callers can return Fail(...) directly. Run uses status 2 for command-line errors and 1 for input
// and output errors.
int Fail(std::string* err, const std::string& message, int status) {
  *err = "x86dis: " + message;
  return status;
}

// A raw input, read and decoded piece by piece. The window grows only while one instruction needs more
// bytes than it holds (a long run of prefixes), up to kLongestInstruction.
constexpr size_t kWindow = size_t{1} << 20;
constexpr size_t kLongestInstruction = size_t{16} << 20;

// Fills a window and feeds it to the sweeper, which returns how many bytes it consumed. The rest
// move to the front, and the next read tops the window up. A read shorter than asked marks the
// end, and that Feed gets end set so the sweeper finishes the tail.
int SweepRawInput(const Options& o, std::FILE* in, Output* out, std::string* err) {
  RawInput input;
  std::string error;
  const uint64_t limit = o.lengthGiven ? o.length : ~uint64_t{0};
  if (!input.Open(o.path, in, o.offset, limit, &error)) return Fail(err, error, 1);
  Sweeper sweeper(o, out);
  std::optional<uint64_t> size = input.Known();
  // The size is the input's known size, else --length, else unknown. The listing starts at
  // --address if given, otherwise at the offset.
  if (!size && o.lengthGiven) size = o.length;
  sweeper.Begin(o.addressGiven ? o.address : o.offset, nullptr, kNoSection, size);
  std::vector<uint8_t> window(kWindow);
  size_t used = 0;
  bool end = false;
  while (!out->Failed()) {
    if (!end && used < window.size()) {
      const size_t want = window.size() - used;
      const size_t got = input.Read(window.data() + used, want);
      used += got;
      end = got < want;
    }
    const size_t taken = sweeper.Feed(window.data(), used, end);
    if (end || out->Failed()) break;
    // A full window with nothing consumed means one instruction spans it, so the window doubles:
    // 1, 2, 4, 8, then 16 MiB. A 16 MiB window that still takes nothing fails.
    if (taken == 0 && used == window.size()) {
      if (window.size() >= kLongestInstruction) {
        // Room for 16 hex digits and a zero. Addresses above 0xFFFFFFFF print 16 digits, others 8.
        char address[17] = {};
        PutHex(address, sweeper.Next(), sweeper.Next() > 0xFFFFFFFFu ? 16 : 8);
        return Fail(err,
                    std::string("the instruction at ") + address + " is longer than " +
                        std::to_string(kLongestInstruction >> 20) + " MiB, more than x86dis holds at once",
                    1);
      }
      window.resize(window.size() * 2);
    }
    std::memmove(window.data(), window.data() + taken, used - taken);
    used -= taken;
  }
  // A read error is reported only after the bytes read before it are listed.
  if (input.Failed()) return Fail(err, input.Error(), 1);
  if (o.features) WriteFeatures(o, sweeper.Features(), out);
  return 0;
}

// Options is taken by value, so a mode from the ELF file changes only this copy.
int SweepElf(Options o, std::FILE* in, Output* out, std::string* err) {
  MappedFile file;
  std::string error;
  if (!file.Open(o.path, in, &error)) return Fail(err, error, 1);
  ElfImage image;
  if (!ParseElf(file.data(), file.size(), &image, &error)) return Fail(err, Quoted(o.path) + ": " + error, 1);
  if (!o.modeGiven) {
    // An image mode of 0 means a machine other than x86, which leaves no mode without -m.
    if (image.mode == 0) {
      return Fail(err,
                  Quoted(o.path) + ": ELF machine " + std::to_string(image.machine) +
                      " is not x86; give -m 16|32|64 to decode it anyway",
                  1);
    }
    o.mode = image.mode;
  }
  SymbolIndex symbols;
  if (o.symbols) symbols.Build(file.data(), file.size(), image, o.mode);
  Sweeper sweeper(o, out, &symbols);
  bool first = true;
  for (const CodeRange& range : image.ranges) {
    // JSON and --features output get no section headers, and the first header has no leading blank
    // line.
    if (!o.json && !o.features) {
      out->Write(first ? "Disassembly of section " : "\nDisassembly of section ");
      out->Write(range.name);
      out->Write(":\n");
    }
    first = false;
    sweeper.Begin(range.address, range.name.c_str(), range.section, range.size);
    sweeper.Feed(file.data() + range.offset, static_cast<size_t>(range.size), true);
  }
  if (o.features) WriteFeatures(o, sweeper.Features(), out);
  return 0;
}

}  // namespace

int Run(int argc, const char* const* argv, std::FILE* in, Output* out, std::string* err) {
  Options o;
  std::string error;
  // Usage errors exit with 2; -h and --version write their text and read no input.
  if (!ParseArguments(argc, argv, &o, &error)) return Fail(err, error, 2);
  if (o.help) {
    out->Write(UsageText());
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
    // A failed sweep flushes what it wrote and returns its own status. If the output itself
    // failed, the flush check below reports the write error instead.
    if (status != 0 && !out->Failed()) {
      out->Flush();
      return status;
    }
  }
  if (!out->Flush()) {
    return Fail(err, std::string("cannot write the output: ") + std::strerror(out->ErrorNumber()), 1);
  }
  return 0;
}

}  // namespace x86dis
