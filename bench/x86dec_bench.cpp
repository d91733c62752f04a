// Throughput of a linear sweep over real code: x86dec, and the peer decoders found at build time (Zydis,
// Capstone, distorm3), each decoding and formatting every instruction of the same executable sections;
// then x86dec without text (TEXT_NONE) and its length decoder (DecodeLength), beside the peers' sweeps that
// decode without formatting (Zydis's decoder alone, distorm3's decompose).
//
// Corpora (each one the executable sections of an ELF file):
//   self64  the decoder's own shared library (or, when it cannot be read, this executable)
//   libc64  the 64-bit C library, when present
//   libc32  the 32-bit C library (Debian's libc6-i386), when present
//   dav1d   libdav1d (AV1 decoder, VEX-heavy), decoded by x86dec under DECODE_MODERN, when present
//   x265    libx265 (HEVC encoder, EVEX-heavy), decoded by x86dec under DECODE_MODERN, when present
//   extra   the file named by X86DEC_BENCH_ELF, when set
// Each benchmark reports instructions per second (items_per_second) and bytes per second; at the end
// the ratios of DecodeLength (length/...) and of the decode without text (textnone/...) to the full decode,
// of x86dec to each peer, and of textnone to the peers' decode-only sweeps are printed per corpus.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/x86dec.h"
#include "elf.h"

#ifdef X86DEC_BENCH_ZYDIS
#include <Zydis/Zydis.h>
#endif
#ifdef X86DEC_BENCH_CAPSTONE
#include <capstone/capstone.h>
#endif
#ifdef X86DEC_BENCH_DISTORM
#include <distorm.h>
#endif

namespace {

struct Range {
  const uint8_t* code;
  size_t size;
  uint64_t address;
};

struct Corpus {
  std::string name;
  std::string path;
  uint32_t mode = 64;
  uint64_t options = 0;  // x86dec's mode bits for this corpus (DECODE_MODERN for the vector-heavy one)
  std::vector<uint8_t> file;
  std::vector<Range> ranges;
  size_t bytes = 0;
};

bool LoadCorpus(const std::string& name, const std::string& path, Corpus* corpus) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  corpus->file.resize(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(corpus->file.data()),
               static_cast<std::streamsize>(corpus->file.size()))) {
    return false;
  }
  x86dis::ElfImage image;
  std::string error;
  if (!x86dis::ParseElf(corpus->file.data(), corpus->file.size(), &image, &error) || image.mode == 0) {
    std::fprintf(stderr, "x86dec_bench: %s: %s\n", path.c_str(), image.mode == 0 ? "not x86" : error.c_str());
    return false;
  }
  corpus->name = name;
  corpus->path = path;
  corpus->mode = image.mode;
  for (const x86dis::CodeRange& r : image.ranges) {
    corpus->ranges.push_back({corpus->file.data() + r.offset, static_cast<size_t>(r.size), r.address});
    corpus->bytes += static_cast<size_t>(r.size);
  }
  return true;
}

std::vector<Corpus>& Corpora() {
  static std::vector<Corpus> corpora;
  return corpora;
}

// ---- The sweeps: each decodes and formats every instruction of the corpus and returns their count.
// An undefined byte counts as one instruction and the sweep steps over it.

// BufferLimit (or DecodeLength's limit) for the bytes left in a range.
uint32_t LimitOf(size_t left) { return left > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(left); }

// Walks the instructions of every range of the corpus: `decode(code, left, address)` returns the length of
// the instruction at `code`, a negative number for an undefined byte (stepped over, counted as one
// instruction) or 0 for an instruction cut off by the end of the range (which ends the range). Returns the
// number of instructions.
template <typename Decode>
size_t Walk(const Corpus& c, Decode&& decode) {
  size_t count = 0;
  for (const Range& range : c.ranges) {
    size_t pos = 0;
    while (pos < range.size) {
      const int32_t length = decode(range.code + pos, range.size - pos, range.address + pos);
      if (length == 0) break;
      pos += length > 0 ? static_cast<size_t>(length) : 1;
      ++count;
    }
  }
  return count;
}

size_t DecodeSweep(const Corpus& c, uint64_t options) {
  DecodeRecord r;
  std::memset(&r, 0, sizeof r);
  r.Architecture = c.mode;
  r.FormatOptions = options;
  const size_t count = Walk(c, [&r](const uint8_t* code, size_t left, uint64_t address) {
    r.CodeAddress = reinterpret_cast<uintptr_t>(code);
    r.RuntimeAddress = address;
    r.BufferLimit = LimitOf(left);
    return DecodeInstruction(&r);
  });
  benchmark::DoNotOptimize(r.Text[0]);
  return count;
}

size_t SweepX86dec(const Corpus& c) { return DecodeSweep(c, SYNTAX_INTEL | c.options); }
// Every field of the record but no text: Text and the operand texts stay empty.
size_t SweepTextNone(const Corpus& c) { return DecodeSweep(c, TEXT_NONE | c.options); }

// The same sweep through DecodeLength (with the corpus's DECODE_MODERN): the length and the layout of every
// instruction, no text.
size_t SweepLength(const Corpus& c) {
  InstructionLayout layout;
  const size_t count = Walk(c, [&](const uint8_t* code, size_t left, uint64_t) {
    return DecodeLength(code, LimitOf(left), c.mode, c.options, &layout);
  });
  benchmark::DoNotOptimize(layout);
  return count;
}

#ifdef X86DEC_BENCH_ZYDIS
// With Format, every decoded instruction (with its operands) is also formatted as Intel text; without, the
// sweep is the decode alone.
template <bool Format>
size_t ZydisSweep(const Corpus& c) {
  ZydisDecoder decoder;
  ZydisFormatter formatter;
  if (c.mode == 64) {
    ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
  } else {
    ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
  }
  if (Format) ZydisFormatterInit(&formatter, ZYDIS_FORMATTER_STYLE_INTEL);
  ZydisDecodedInstruction instruction;
  ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
  char text[256] = {};
  const size_t count = Walk(c, [&](const uint8_t* code, size_t left, uint64_t address) -> int32_t {
    if (!ZYAN_SUCCESS(ZydisDecoderDecodeFull(&decoder, code, left, &instruction, operands))) return -1;
    if (Format) {
      ZydisFormatterFormatInstruction(&formatter, &instruction, operands, instruction.operand_count_visible,
                                      text, sizeof text, address, ZYAN_NULL);
    }
    return instruction.length;
  });
  benchmark::DoNotOptimize(text[0]);
  benchmark::DoNotOptimize(operands[0].type);
  return count;
}

size_t SweepZydis(const Corpus& c) { return ZydisSweep<true>(c); }
size_t SweepZydisDecode(const Corpus& c) { return ZydisSweep<false>(c); }
#endif

#ifdef X86DEC_BENCH_CAPSTONE
size_t SweepCapstone(const Corpus& c) {
  csh handle;
  if (cs_open(CS_ARCH_X86, c.mode == 64 ? CS_MODE_64 : CS_MODE_32, &handle) != CS_ERR_OK) return 0;
  cs_insn* insn = cs_malloc(handle);
  size_t count = 0;
  for (const Range& range : c.ranges) {
    const uint8_t* code = range.code;
    size_t size = range.size;
    uint64_t address = range.address;
    while (size > 0) {
      while (cs_disasm_iter(handle, &code, &size, &address, insn)) ++count;
      if (size == 0) break;
      ++code;  // an undefined byte
      --size;
      ++address;
      ++count;
    }
  }
  benchmark::DoNotOptimize(insn->mnemonic[0]);
  cs_free(insn, 1);
  cs_close(&handle);
  return count;
}
#endif

#ifdef X86DEC_BENCH_DISTORM
// With Format, every decoded instruction is also formatted (distorm_format); without, the sweep is
// distorm_decompose alone.
template <bool Format>
size_t DistormSweep(const Corpus& c) {
  constexpr unsigned kBatch = 1024;
  static _DInst instructions[kBatch];
  _DecodedInst text{};
  size_t count = 0;
  for (const Range& range : c.ranges) {
    _CodeInfo ci;
    std::memset(&ci, 0, sizeof ci);
    ci.codeOffset = range.address;
    ci.code = range.code;
    ci.codeLen = static_cast<int>(range.size);
    ci.dt = c.mode == 64 ? Decode64Bits : Decode32Bits;
    ci.features = DF_NONE;
    while (ci.codeLen > 0) {
      unsigned used = 0;
      const _DecodeResult result = distorm_decompose(&ci, instructions, kBatch, &used);
      for (unsigned i = 0; Format && i < used; ++i) {
        if (instructions[i].flags != FLAG_NOT_DECODABLE) distorm_format(&ci, &instructions[i], &text);
      }
      count += used;
      if (result != DECRES_MEMORYERR || used == 0) break;
      const _OffsetType next = ci.nextOffset;
      const _OffsetType step = next - ci.codeOffset;
      ci.code += step;
      ci.codeLen -= static_cast<int>(step);
      ci.codeOffset = next;
    }
  }
  benchmark::DoNotOptimize(text.mnemonic.p[0]);
  benchmark::DoNotOptimize(instructions[0].opcode);
  return count;
}

size_t SweepDistorm(const Corpus& c) { return DistormSweep<true>(c); }
size_t SweepDistormDecompose(const Corpus& c) { return DistormSweep<false>(c); }
#endif

using Sweep = size_t (*)(const Corpus&);

void Run(benchmark::State& state, Sweep sweep, const Corpus* corpus) {
  size_t instructions = 0;
  for (auto _ : state) instructions = sweep(*corpus);
  state.SetItemsProcessed(static_cast<int64_t>(instructions) * state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(corpus->bytes) * state.iterations());
  state.counters["instructions"] = static_cast<double>(instructions);
}

// The console report, then the ratio of x86dec to each peer per corpus.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const auto it = run.counters.find("items_per_second");
      if (it == run.counters.end()) continue;
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate) {
        // Only when the single runs are not reported (--benchmark_report_aggregates_only).
        if (run.aggregate_name == "median") medians_[name] = it->second.value;
        continue;
      }
      // The best of the repetitions: on a shared machine the fastest run is the one least disturbed.
      rates_[name] = std::max(rates_[name], it->second.value);
      const auto count = run.counters.find("instructions");
      if (count != run.counters.end()) counts_[name] = count->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, rate] : medians_) rates_.try_emplace(name, rate);
    std::printf("\nInstructions per sweep:\n");
    for (const auto& [name, count] : counts_) std::printf("  %-18s %.0f\n", name.c_str(), count);
    std::printf("\nDecodeLength instructions per second relative to the full decode (same corpus):\n");
    for (const Corpus& c : Corpora()) {
      const auto own = rates_.find("x86dec/" + c.name);
      const auto length = rates_.find("length/" + c.name);
      if (own == rates_.end() || length == rates_.end() || own->second <= 0) continue;
      std::printf("  %-8s %6.2fx  (%.2f M/s vs %.2f M/s)\n", c.name.c_str(), length->second / own->second,
                  length->second / 1e6, own->second / 1e6);
    }
    std::printf(
        "\nx86dec instructions per second relative to each peer (same corpus, same run, best of the\n"
        "repetitions; run with --benchmark_repetitions=N --benchmark_enable_random_interleaving=true):\n");
    PrintRatios("x86dec", {"zydis", "capstone", "distorm3"});
    std::printf(
        "\nWithout text (TEXT_NONE) instructions per second relative to the full decode and to the peers'\n"
        "decode-only sweeps (same corpus):\n");
    PrintRatios("textnone", {"x86dec", "zydis-decode", "distorm3-decompose"});
    std::fflush(stdout);
  }

 private:
  // For each corpus: the rate of `own` relative to each of `others` measured on it.
  void PrintRatios(const std::string& own, std::initializer_list<const char*> others) const {
    for (const Corpus& c : Corpora()) {
      const auto mine = rates_.find(own + "/" + c.name);
      if (mine == rates_.end()) continue;
      for (const char* other : others) {
        const auto it = rates_.find(std::string(other) + "/" + c.name);
        if (it == rates_.end() || it->second <= 0) continue;
        std::printf("  %-8s %-18s %6.2fx  (%.2f M/s vs %.2f M/s)\n", c.name.c_str(), other,
                    mine->second / it->second, mine->second / 1e6, it->second / 1e6);
      }
    }
  }

  std::map<std::string, double> rates_;
  std::map<std::string, double> medians_;
  std::map<std::string, double> counts_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  Corpus corpus;
  if (LoadCorpus("self64", X86DEC_BENCH_SELF, &corpus) || LoadCorpus("self64", "/proc/self/exe", &corpus)) {
    Corpora().push_back(std::move(corpus));
  }
  // The library corpora: the first path found of each. dav1d is VEX-heavy (about a fifth of its
  // instructions), x265 EVEX-heavy: both are decoded by x86dec under DECODE_MODERN.
  struct Library {
    const char* name;
    std::initializer_list<const char*> paths;
    uint64_t options;
  };
  const Library libraries[] = {
      {"libc64", {"/lib/x86_64-linux-gnu/libc.so.6", "/usr/lib/x86_64-linux-gnu/libc.so.6"}, 0},
      {"libc32",
       {"/usr/lib32/libc.so.6", "/lib32/libc.so.6", "/lib/i386-linux-gnu/libc.so.6",
        "/usr/lib/i386-linux-gnu/libc.so.6"},
       0},
      {"dav1d",
       {"/usr/lib/x86_64-linux-gnu/libdav1d.so.6", "/lib/x86_64-linux-gnu/libdav1d.so.6"},
       DECODE_MODERN},
      {"x265",
       {"/usr/lib/x86_64-linux-gnu/libx265.so.199", "/lib/x86_64-linux-gnu/libx265.so.199"},
       DECODE_MODERN},
  };
  for (const Library& library : libraries) {
    for (const char* path : library.paths) {
      Corpus c;
      if (LoadCorpus(library.name, path, &c)) {
        c.options = library.options;
        Corpora().push_back(std::move(c));
        break;
      }
    }
  }
  if (const char* extra = std::getenv("X86DEC_BENCH_ELF")) {
    Corpus c;
    if (LoadCorpus("extra", extra, &c)) Corpora().push_back(std::move(c));
  }
  if (Corpora().empty()) {
    std::fprintf(stderr, "x86dec_bench: no corpus could be read\n");
    return 1;
  }

  for (const Corpus& c : Corpora()) {
    std::fprintf(stderr, "corpus %-7s %2u-bit, %9zu bytes of code: %s\n", c.name.c_str(), c.mode, c.bytes,
                 c.path.c_str());
    const std::pair<const char*, Sweep> engines[] = {
        {"x86dec", SweepX86dec},     {"textnone", SweepTextNone},
        {"length", SweepLength},
#ifdef X86DEC_BENCH_ZYDIS
        {"zydis", SweepZydis},       {"zydis-decode", SweepZydisDecode},
#endif
#ifdef X86DEC_BENCH_CAPSTONE
        {"capstone", SweepCapstone},
#endif
#ifdef X86DEC_BENCH_DISTORM
        {"distorm3", SweepDistorm},  {"distorm3-decompose", SweepDistormDecompose},
#endif
    };
    for (const auto& [engine, sweep] : engines) {
      benchmark::RegisterBenchmark((std::string(engine) + "/" + c.name).c_str(), Run, sweep, &c)
          ->Unit(benchmark::kMillisecond);
    }
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
