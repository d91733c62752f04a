// compare_builds: decodes the same inputs through two builds of libx86dec.so and reports where their
// results differ. Every byte of the record outside the working area (State), the result of
// DecodeInstruction, and the result and layout of DecodeLength are compared.
//
//   compare_builds LIB_A.so LIB_B.so [--elf FILE]... [--no-opcodes] [--random N] [--seed S]
//                  [--all-options] [--default-only] [--max-diffs N] [--quiet]
//
// Inputs: every 1-byte, 0F xx, 0F 38 xx and 0F 3A xx opcode with every ModRM byte behind a set of prefix
// chains; random structured inputs (legacy, VEX, EVEX and other escape shapes) from a fixed seed; and the
// instruction starts of the executable sections of ELF files (--elf). Each is decoded in 16-, 32- and
// 64-bit mode (an ELF file in its own mode) with the default options, DECODE_MODERN and one more word of
// a set (every word with --all-options), and each with BufferLimit 0, the exact length and one byte
// short. Exit status: 0 when both builds agree, 1 on a difference, 2 on a usage
// or load error.
#include <dlfcn.h>

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/x86dec.h"
#include "elf.h"

namespace {

using DecodeInstructionFn = int32_t (*)(DecodeRecord*);
using DecodeLengthFn = int32_t (*)(const void*, uint32_t, uint32_t, uint64_t, InstructionLayout*);
using VersionFn = const char* (*)();

struct Build {
  std::string path;
  void* handle = nullptr;
  DecodeInstructionFn decode = nullptr;
  DecodeLengthFn length = nullptr;
  std::string version;
};

bool Load(const char* path, Build* build) {
  // A bare file name is a file here, not a name for the loader to search for.
  build->path = std::strchr(path, '/') != nullptr ? path : std::string("./") + path;
  // RTLD_LOCAL keeps the two builds' symbols apart; each is called only through its own handle.
  build->handle = dlopen(build->path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (build->handle == nullptr) {
    std::fprintf(stderr, "compare_builds: cannot load %s: %s\n", path, dlerror());
    return false;
  }
  build->decode = reinterpret_cast<DecodeInstructionFn>(dlsym(build->handle, "DecodeInstruction"));
  build->length = reinterpret_cast<DecodeLengthFn>(dlsym(build->handle, "DecodeLength"));
  auto version = reinterpret_cast<VersionFn>(dlsym(build->handle, "EngineVersion"));
  auto revision = reinterpret_cast<VersionFn>(dlsym(build->handle, "EngineRevision"));
  if (build->decode == nullptr) {
    std::fprintf(stderr, "compare_builds: %s exports no DecodeInstruction\n", path);
    return false;
  }
  if (build->length == nullptr)
    std::fprintf(stderr, "compare_builds: %s exports no DecodeLength; lengths are not compared\n", path);
  build->version = std::string(version != nullptr ? version() : "?") + " revision " +
                   (revision != nullptr ? revision() : "?");
  return true;
}

// The option words every input is decoded with (see Options below for how they are spread).
constexpr uint64_t kOptionWords[] = {
    0,
    DECODE_MODERN,
    SYNTAX_INTEL_SHORT,
    SYNTAX_INTEL_BARE,
    SYNTAX_ATT,
    NUMBER_PREFIX_0X,
    SEGMENTS_SHOWN,
    TAB_ON,
    TEXT_NONE,
    DECODE_MODERN | TEXT_NONE,
    DECODE_MODERN | SYNTAX_ATT | NUMBER_PREFIX_0X | SEGMENTS_SHOWN | TAB_ON,
    DECODE_MODERN | SYNTAX_INTEL_BARE | SEGMENTS_SHOWN,
    DECODE_MODERN | SYNTAX_INTEL_SHORT | TAB_ON | NUMBER_PREFIX_0X,
    SYNTAX_INTEL_BARE | SEGMENTS_SHOWN | NUMBER_PREFIX_0X,
    SYNTAX_ATT | SEGMENTS_SHOWN | TEXT_NONE,
    0x300,  // a syntax byte outside the list: taken as SYNTAX_INTEL_SHORT
};
constexpr size_t kOptionCount = sizeof(kOptionWords) / sizeof(kOptionWords[0]);

// Names of the record's fields, to say where two records first differ.
struct Field {
  const char* name;
  size_t offset, size;
};
#define X86DEC_FIELD(path) \
  { #path, offsetof(DecodeRecord, path), sizeof(DecodeRecord::path) }
#define X86DEC_OPERAND(n)                                                                     \
  X86DEC_FIELD(n.Text), X86DEC_FIELD(n.Kind), X86DEC_FIELD(n.Size), X86DEC_FIELD(n.Position), \
      X86DEC_FIELD(n.Access), X86DEC_FIELD(n.Memory.Base), X86DEC_FIELD(n.Memory.Index),      \
      X86DEC_FIELD(n.Memory.Scale), X86DEC_FIELD(n.Memory.Displacement), X86DEC_FIELD(n.Segment)
const Field kFields[] = {
    X86DEC_FIELD(CodeAddress),
    X86DEC_FIELD(RuntimeAddress),
    X86DEC_FIELD(BufferLimit),
    X86DEC_FIELD(Text),
    X86DEC_FIELD(Architecture),
    X86DEC_FIELD(FormatOptions),
    X86DEC_FIELD(Instruction.CategoryCode),
    X86DEC_FIELD(Instruction.OpcodeValue),
    X86DEC_FIELD(Instruction.MnemonicText),
    X86DEC_FIELD(Instruction.BranchKind),
    X86DEC_FIELD(Instruction.Flags),
    X86DEC_FIELD(Instruction.TargetAddress),
    X86DEC_FIELD(Instruction.ImmediateValue),
    X86DEC_FIELD(Instruction.ImplicitRegs),
    X86DEC_OPERAND(Operand1),
    X86DEC_OPERAND(Operand2),
    X86DEC_OPERAND(Operand3),
    X86DEC_FIELD(Prefixes.Count),
    X86DEC_FIELD(Prefixes.Reserved),
    X86DEC_FIELD(Prefixes.Lock),
    X86DEC_FIELD(Prefixes.OperandSizePrefix),
    X86DEC_FIELD(Prefixes.AddressSizePrefix),
    X86DEC_FIELD(Prefixes.Repne),
    X86DEC_FIELD(Prefixes.Rep),
    X86DEC_FIELD(Prefixes.FS),
    X86DEC_FIELD(Prefixes.SS),
    X86DEC_FIELD(Prefixes.GS),
    X86DEC_FIELD(Prefixes.ES),
    X86DEC_FIELD(Prefixes.CS),
    X86DEC_FIELD(Prefixes.DS),
    X86DEC_FIELD(Prefixes.BranchTaken),
    X86DEC_FIELD(Prefixes.BranchNotTaken),
    X86DEC_FIELD(Prefixes.Rex),
};
#undef X86DEC_OPERAND
#undef X86DEC_FIELD

const char* FieldAt(size_t offset) {
  for (const Field& field : kFields)
    if (offset >= field.offset && offset < field.offset + field.size) return field.name;
  return "?";
}

constexpr size_t kCompared = offsetof(DecodeRecord, State);  // everything before the working area
static_assert(offsetof(DecodeRecord, State) + sizeof(DecoderState) == sizeof(DecodeRecord),
              "the working area ends the record");

// One decode of one input: the bytes, where they run, the mode, the options and the limit.
struct Case {
  const uint8_t* bytes;
  size_t available;  // bytes readable from `bytes` (the decoder may read that far with limit 0)
  uint64_t runtime;
  uint32_t mode;
  uint64_t options;
  uint32_t limit;
  const char* source;
};

class Comparer {
 public:
  Comparer(const Build& a, const Build& b, size_t max_diffs, bool quiet)
      : a_(a), b_(b), max_diffs_(max_diffs), quiet_(quiet) {}

  // Decodes `c` through both builds; returns A's result (the length the caller steps by).
  int32_t Compare(const Case& c) {
    ++records_;
    DecodeRecord ra, rb;
    Prepare(c, &ra);
    Prepare(c, &rb);
    const int32_t result_a = a_.decode(&ra);
    const int32_t result_b = b_.decode(&rb);
    bool same = result_a == result_b && std::memcmp(&ra, &rb, kCompared) == 0;
    if (!same) Report(c, "DecodeInstruction", result_a, result_b, &ra, &rb, nullptr, nullptr);
    if (a_.length != nullptr && b_.length != nullptr) {
      InstructionLayout la, lb;
      std::memset(&la, 0xA5, sizeof la);
      std::memset(&lb, 0xA5, sizeof lb);
      const int32_t length_a = a_.length(c.bytes, c.limit, c.mode, c.options, &la);
      const int32_t length_b = b_.length(c.bytes, c.limit, c.mode, c.options, &lb);
      if (length_a != length_b || std::memcmp(&la, &lb, sizeof la) != 0)
        Report(c, "DecodeLength", length_a, length_b, &ra, &rb, &la, &lb);
    }
    return result_a;
  }

  // Decodes `c` with its limit 0, then with the exact length and one byte short of it.
  int32_t CompareWithLimits(Case c) {
    c.limit = 0;
    const int32_t result = Compare(c);
    if (result > 0) {
      c.limit = static_cast<uint32_t>(result);
      Compare(c);
      c.limit = static_cast<uint32_t>(result - 1);
      Compare(c);
    }
    return result;
  }

  // One input: one byte string, decoded in one or more modes with each of its option words and limits.
  void CountInput() { ++inputs_; }
  uint64_t inputs() const { return inputs_; }
  uint64_t records() const { return records_; }
  uint64_t differences() const { return differences_; }

 private:
  static void Prepare(const Case& c, DecodeRecord* record) {
    // The same fill in both records, so that a field one build leaves unwritten still compares.
    std::memset(record, 0x5A, sizeof *record);
    record->CodeAddress = reinterpret_cast<uintptr_t>(c.bytes);
    record->RuntimeAddress = c.runtime;
    record->BufferLimit = c.limit;
    record->Architecture = c.mode;
    record->FormatOptions = c.options;
  }

  void Report(const Case& c, const char* entry, int32_t result_a, int32_t result_b, const DecodeRecord* ra,
              const DecodeRecord* rb, const InstructionLayout* la, const InstructionLayout* lb) {
    ++differences_;
    if (quiet_ || differences_ > max_diffs_) return;
    std::printf("difference %" PRIu64 " (%s, %s input):\n  bytes  ", differences_, entry, c.source);
    const size_t shown = c.available < 16 ? c.available : 16;
    for (size_t i = 0; i < shown; ++i) std::printf("%02X ", c.bytes[i]);
    std::printf("\n  mode %u  options 0x%" PRIX64 "  limit %u  runtime 0x%" PRIX64 "\n", c.mode, c.options,
                c.limit, c.runtime);
    std::printf("  A: %d \"%.64s\"\n  B: %d \"%.64s\"\n", result_a, ra->Text, result_b, rb->Text);
    if (la != nullptr) {
      const auto* pa = reinterpret_cast<const uint8_t*>(la);
      const auto* pb = reinterpret_cast<const uint8_t*>(lb);
      std::printf("  layout A:");
      for (size_t i = 0; i < sizeof *la; ++i) std::printf(" %02X", pa[i]);
      std::printf("\n  layout B:");
      for (size_t i = 0; i < sizeof *lb; ++i) std::printf(" %02X", pb[i]);
      std::printf("\n");
      return;
    }
    const auto* pa = reinterpret_cast<const uint8_t*>(ra);
    const auto* pb = reinterpret_cast<const uint8_t*>(rb);
    int listed = 0;
    const char* last = nullptr;
    for (size_t i = 0; i < kCompared && listed < 6; ++i) {
      if (pa[i] == pb[i]) continue;
      const char* name = FieldAt(i);
      if (name == last) continue;
      last = name;
      ++listed;
      std::printf("  differs in %s (offset %zu): A %02X, B %02X\n", name, i, pa[i], pb[i]);
    }
  }

  const Build& a_;
  const Build& b_;
  size_t max_diffs_;
  bool quiet_;
  uint64_t inputs_ = 0;
  uint64_t records_ = 0;
  uint64_t differences_ = 0;
};

constexpr uint32_t kModes[] = {16, 32, 64};

// Spreads the option words over the inputs: the default and DECODE_MODERN, the two results that must stay
// byte for byte, then one more word in turn; each with BufferLimit 0, the exact length and one byte short.
// With --all-options every word for every input. With --default-only the words with DECODE_MODERN are
// left out (a change meant to alter only DECODE_MODERN results checks the rest with it).
class Options {
 public:
  Options(bool all, bool defaultOnly) : all_(all), defaultOnly_(defaultOnly) {}
  template <typename F>
  void ForEach(F&& f) {
    auto each = [&](uint64_t options) {
      if (!defaultOnly_ || (options & DECODE_MODERN) == 0) f(options);
    };
    if (all_) {
      for (uint64_t options : kOptionWords) each(options);
      return;
    }
    each(kOptionWords[0]);
    each(kOptionWords[1]);
    each(kOptionWords[2 + next_ % (kOptionCount - 2)]);
    ++next_;
  }

 private:
  bool all_;
  bool defaultOnly_;
  uint64_t next_ = 0;
};

// An input buffer padded behind the instruction, so that a decode with limit 0 reads only our bytes.
constexpr size_t kInputBytes = 32;

// The prefix chains put before every opcode and ModRM byte.
const std::vector<std::vector<uint8_t>> kPrefixChains = {
    {},           {0x66},       {0xF2},       {0xF3},       {0xF0},
    {0x67},       {0x2E},       {0x64},       {0x40},       {0x41},
    {0x44},       {0x48},       {0x4F},       {0x66, 0x48}, {0xF3, 0x48},
    {0xF2, 0x66}, {0x66, 0xF2}, {0xF0, 0x66}, {0x66, 0x67}, {0xF3, 0x66, 0x4C},
};

void OpcodeSpace(Comparer& comparer, Options& options, std::mt19937_64& random) {
  struct Map {
    std::vector<uint8_t> escape;
  };
  const Map maps[] = {{{}}, {{0x0F}}, {{0x0F, 0x38}}, {{0x0F, 0x3A}}};
  uint8_t buffer[kInputBytes];
  for (const Map& map : maps) {
    for (int opcode = 0; opcode < 256; ++opcode) {
      for (int modrm = 0; modrm < 256; ++modrm) {
        for (const auto& chain : kPrefixChains) {
          size_t n = 0;
          for (uint8_t b : chain) buffer[n++] = b;
          for (uint8_t b : map.escape) buffer[n++] = b;
          buffer[n++] = static_cast<uint8_t>(opcode);
          buffer[n++] = static_cast<uint8_t>(modrm);
          // A few trailing bytes (SIB, displacement, immediate), different from one input to the next.
          const uint64_t tail = random();
          for (size_t i = 0; n < kInputBytes; ++i) buffer[n++] = static_cast<uint8_t>(tail >> (8 * (i % 8)));
          comparer.CountInput();
          for (uint32_t mode : kModes) {
            options.ForEach([&](uint64_t word) {
              comparer.CompareWithLimits(Case{buffer, kInputBytes, 0x401000, mode, word, 0, "opcode-space"});
            });
          }
        }
      }
    }
  }
}

// Random inputs shaped like instructions: prefixes, then a legacy opcode, an escape, or a VEX (C4, C5),
// EVEX (62), XOP (8F) or REX2 (D5) prefix with plausible payload bits, then ModRM, SIB and more.
void RandomInputs(Comparer& comparer, Options& options, std::mt19937_64& random, uint64_t count) {
  static const uint8_t kPrefixes[] = {0x66, 0x67, 0xF0, 0xF2, 0xF3, 0x2E, 0x36, 0x3E, 0x26, 0x64, 0x65};
  uint8_t buffer[kInputBytes];
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t bits = random();
    auto take = [&bits](unsigned n) {
      const uint64_t v = bits & ((1ull << n) - 1);
      bits >>= n;
      return v;
    };
    size_t n = 0;
    const unsigned prefixes = take(2) == 3 ? 1 + take(2) : 0;
    for (unsigned p = 0; p < prefixes; ++p) buffer[n++] = kPrefixes[take(4) % sizeof kPrefixes];
    if (take(2) == 0) buffer[n++] = static_cast<uint8_t>(0x40 | take(4));  // REX
    const uint64_t fill = random();
    switch (take(3)) {
      case 0:  // VEX, three bytes
        buffer[n++] = 0xC4;
        buffer[n++] = static_cast<uint8_t>((fill & 0xE0) | (1 + fill % 3) | (fill & 0x18));
        break;
      case 1:  // VEX, two bytes
        buffer[n++] = 0xC5;
        break;
      case 2:  // EVEX
      case 3:
        buffer[n++] = 0x62;
        buffer[n++] = static_cast<uint8_t>((fill & 0xF0) | (fill >> 8) % 8);  // RXBR' 0 mmm
        buffer[n++] =
            static_cast<uint8_t>(((fill >> 16) & 0xFB) | ((fill >> 24) & 1 ? 4 : 0));  // W vvvv 1 pp
        break;
      case 4:  // XOP, REX2, 3DNow!
        buffer[n++] = (fill & 3) == 0 ? 0x8F : (fill & 3) == 1 ? 0xD5 : 0x0F;
        if ((fill & 3) >= 2) buffer[n++] = 0x0F;
        break;
      case 5:  // the two- and three-byte maps
        buffer[n++] = 0x0F;
        if (fill & 1) buffer[n++] = (fill & 2) ? 0x38 : 0x3A;
        break;
      default:  // one-byte opcodes
        break;
    }
    while (n < kInputBytes) {
      const uint64_t more = random();
      for (int k = 0; k < 8 && n < kInputBytes; ++k) buffer[n++] = static_cast<uint8_t>(more >> (8 * k));
    }
    comparer.CountInput();
    for (uint32_t mode : kModes) {
      options.ForEach([&](uint64_t word) {
        comparer.CompareWithLimits(Case{buffer, kInputBytes, 0x7FF000 + (i << 4), mode, word, 0, "random"});
      });
    }
  }
}

bool ElfFile(Comparer& comparer, Options& options, const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "compare_builds: cannot read %s\n", path);
    return false;
  }
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  x86dis::ElfImage image;
  std::string error;
  if (!x86dis::ParseElf(data.data(), data.size(), &image, &error)) {
    std::fprintf(stderr, "compare_builds: %s: %s\n", path, error.c_str());
    return false;
  }
  // Padding behind the file, so that a decode with limit 0 near its end reads our bytes.
  data.resize(data.size() + kInputBytes, 0);
  const uint32_t mode = image.mode != 0 ? image.mode : 64;
  const std::string source = std::string("ELF ") + path;
  uint64_t starts = 0;
  for (const x86dis::CodeRange& range : image.ranges) {
    const uint8_t* base = data.data() + range.offset;
    uint64_t offset = 0;
    while (offset < range.size) {
      // Limit the read to the section, as a disassembler would; step by A's default decode.
      const uint64_t left = range.size - offset;
      int32_t step = 0;
      options.ForEach([&](uint64_t word) {
        Case c{base + offset, static_cast<size_t>(left), range.address + offset, mode, word, 0,
               source.c_str()};
        const int32_t result = comparer.CompareWithLimits(c);
        if (word == 0) step = result;
      });
      ++starts;
      comparer.CountInput();
      offset += step > 0 ? static_cast<uint64_t>(step) : 1;
    }
  }
  std::printf("%s: %" PRIu64 " instruction starts in %zu ranges, %u-bit\n", path, starts, image.ranges.size(),
              mode);
  return true;
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: compare_builds LIB_A.so LIB_B.so [--elf FILE]... [--no-opcodes] [--random N]\n"
      "                      [--seed S] [--all-options] [--default-only] [--max-diffs N] [--quiet]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::vector<const char*> elf_files;
  bool opcodes = true, all_options = false, default_only = false, quiet = false;
  uint64_t random_count = 1000000, seed = 20240601;
  size_t max_diffs = 10;
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc || argv[i + 1][0] == '-') {
        std::fprintf(stderr, "compare_builds: %s needs %s\n", arg.c_str(), what);
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--elf") {
      elf_files.push_back(value("a file"));
    } else if (arg == "--no-opcodes") {
      opcodes = false;
    } else if (arg == "--random") {
      random_count = std::strtoull(value("a count"), nullptr, 0);
    } else if (arg == "--seed") {
      seed = std::strtoull(value("a number"), nullptr, 0);
    } else if (arg == "--all-options") {
      all_options = true;
    } else if (arg == "--default-only") {
      default_only = true;
    } else if (arg == "--max-diffs") {
      max_diffs = std::strtoull(value("a count"), nullptr, 0);
    } else if (arg == "--quiet") {
      quiet = true;
    } else {
      std::fprintf(stderr, "compare_builds: unknown option %s\n", arg.c_str());
      return Usage();
    }
  }
  Build a, b;
  if (!Load(argv[1], &a) || !Load(argv[2], &b)) return 2;
  if (a.handle == b.handle)
    std::fprintf(stderr, "compare_builds: both paths load the same library; copy one of them first\n");
  std::printf("A: %s (%s)\nB: %s (%s)\n", a.path.c_str(), a.version.c_str(), b.path.c_str(),
              b.version.c_str());

  Comparer comparer(a, b, max_diffs, quiet);
  Options options(all_options, default_only);
  std::mt19937_64 random(seed);
  for (const char* path : elf_files)
    if (!ElfFile(comparer, options, path)) return 2;
  if (opcodes) OpcodeSpace(comparer, options, random);
  RandomInputs(comparer, options, random, random_count);

  std::printf("%" PRIu64 " inputs, %" PRIu64 " records compared, %" PRIu64 " differences\n",
              comparer.inputs(), comparer.records(), comparer.differences());
  return comparer.differences() == 0 ? 0 : 1;
}
