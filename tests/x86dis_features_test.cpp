// x86dis --features: the summary of the CPU features of an input, by x86-64 level; --this-cpu; the
// "Features" array of --json.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <set>
#include <string>
#include <vector>

#include "cpu_features.h"
#include "x86dis_lib.h"

namespace {

// Exit status and both captured streams of one in-process run; the tests here expect 0 on success
// and 2 on a usage error.
struct Ran {
  int status;
  std::string out;
  std::string err;
};

// Prepends the program name so the arguments become argv[1] onward, and runs with no standard
// input. The Output is flushed before Captured is read so that no buffered text is lost. The c_str
// pointers stay valid because args outlives the call.
Ran RunX86dis(std::vector<std::string> args) {
  args.insert(args.begin(), "x86dis");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  x86dis::Output out;
  Ran r;
  r.status = x86dis::Run(static_cast<int>(argv.size()), argv.data(), nullptr, &out, &r.err);
  out.Flush();
  r.out = out.Captured();
  return r;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// cmove; vpaddd ymm (VEX) twice; vpaddb ymm (EVEX); sha1nexte; endbr64; an undefined opcode; nop.
const char* const kCode = "0f44c1 c5fdfec1 c5fdfec1 62f17d28fcc1 0f38c8c1 f30f1efa 0f04 90";

TEST(X86disFeatures, SummaryByLevel) {
  // The hex byte counts of kCode fix the addresses checked below. The 3-byte cmove is at 0x1000
  // and the first 4-byte VEX add at 0x1003. The second VEX add is at 0x1007 and the 6-byte EVEX
  // add at 0x100b.
  const Ran r = RunX86dis({"--features", "--address", "0x1000", kCode});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string& out = r.out;
  EXPECT_TRUE(Contains(out, "runtime dispatch")) << out;  // what the summary counts
  EXPECT_TRUE(Contains(out, "x86-64:\n  cmov                          1  first at 00001000\n")) << out;
  // lm is counted 7 times: once for every instruction of kCode except the undefined opcode.
  EXPECT_TRUE(Contains(out, "  lm                            7  first at 00001000\n")) << out;
  EXPECT_TRUE(Contains(out, "x86-64-v3:\n  avx2                          2  first at 00001003\n")) << out;
  EXPECT_TRUE(Contains(out, "x86-64-v4:\n  avx512vl                      1  first at 0000100b\n")) << out;
  EXPECT_TRUE(Contains(out, "  avx512bw                      1  first at 0000100b\n")) << out;
  EXPECT_TRUE(Contains(out, "Outside the levels:\n  sha_ni ")) << out;
  // Nothing in kCode falls in v2, so that heading is left out rather than printed empty.
  EXPECT_FALSE(Contains(out, "x86-64-v2:")) << out;
  // endbr64 is named but runs as a nop where the processor lacks ibt.
  EXPECT_TRUE(Contains(out, "  ibt ")) << out;
  // The closing line names the highest level reached plus the features that lie outside the
  // levels.
  EXPECT_TRUE(Contains(out, "\nneeds x86-64-v4 and sha_ni\n")) << out;
  // No listing.
  EXPECT_FALSE(Contains(out, "cmove")) << out;
}

TEST(X86disFeatures, LevelsOfSmallInputs) {
  // In 32-bit mode a lone nop needs nothing; the same byte in the default 64-bit mode needs
  // x86-64.
  EXPECT_TRUE(Contains(RunX86dis({"--features", "-m", "32", "90"}).out, "\nneeds no CPU feature\n"));
  EXPECT_TRUE(Contains(RunX86dis({"--features", "90"}).out, "\nneeds x86-64\n"));
  EXPECT_TRUE(Contains(RunX86dis({"--features", "f30fb8c1"}).out, "\nneeds x86-64-v2\n"));
  // Without DECODE_MODERN the VEX bytes are no vector instruction.
  EXPECT_FALSE(Contains(RunX86dis({"--features", "--no-modern", "c5fdfec1"}).out, "avx2"));
}

TEST(X86disFeatures, ThisCpu) {
  x86dis::FeatureSummary summary;
  const std::vector<uint8_t> code = {0x62, 0xF1, 0x7D, 0x28, 0xFC, 0xC1, 0xF3, 0x0F, 0x1E, 0xFA};
  DecodeRecord r{};
  size_t at = 0;
  // Decodes the buffer one instruction at a time and feeds each record with its offset into the
  // summary. BufferLimit shrinks to the bytes that remain, so a decode never reaches past the end.
  while (at < code.size()) {
    r = DecodeRecord{};
    r.CodeAddress = reinterpret_cast<uintptr_t>(code.data() + at);
    r.BufferLimit = static_cast<uint32_t>(code.size() - at);
    r.Architecture = 64;
    r.FormatOptions = DECODE_MODERN;
    const int32_t n = DecodeInstruction(&r);
    ASSERT_GT(n, 0);
    summary.Add(r, at);
    at += static_cast<size_t>(n);
  }
  // Only the first processor's flags line is taken from this text, as the expectation on the next
  // line shows.
  const std::set<std::string> old = x86dis::CpuFlags(
      "processor\t: 0\nflags\t\t: fpu lm sse2 avx2 avx512f\n"
      "processor\t: 1\nflags\t\t: fpu lm avx512bw avx512vl\n");
  EXPECT_EQ(old, (std::set<std::string>{"fpu", "lm", "sse2", "avx2", "avx512f"}));  // the first processor's
  // ibt is left out: endbr64 runs as a nop without it.
  EXPECT_TRUE(Contains(summary.Report(&old), "\nthis CPU lacks: avx512vl avx512bw\n"))
      << summary.Report(&old);
  // This set has every needed feature except ibt, which is ignored, so it gives the "has every
  // one" line.
  const std::set<std::string> recent = {"lm", "avx512bw", "avx512vl"};
  EXPECT_TRUE(Contains(summary.Report(&recent), "\nthis CPU has every one of them\n"));
  // With no flag set, Report writes no line about this CPU.
  EXPECT_FALSE(Contains(summary.Report(nullptr), "this CPU"));
  // Two instructions were added to the summary, so two are counted.
  EXPECT_EQ(summary.Instructions(), 2u);
  // The running machine: some answer, and no error.
  const Ran r2 = RunX86dis({"--features", "--this-cpu", "90"});
  // The running machine's flags are unknown, so only a status of 0 and some "this CPU" line are
  // checked.
  EXPECT_EQ(r2.status, 0);
  EXPECT_TRUE(Contains(r2.out, "this CPU ")) << r2.out;
}

TEST(X86disFeatures, Usage) {
  // Status 2 marks a usage error: --this-cpu needs --features, and --features cannot be combined
  // with --json or --layout.
  EXPECT_EQ(RunX86dis({"--this-cpu", "90"}).status, 2);
  EXPECT_EQ(RunX86dis({"--features", "--json", "90"}).status, 2);
  EXPECT_EQ(RunX86dis({"--features", "--layout", "90"}).status, 2);
  EXPECT_TRUE(Contains(RunX86dis({"--help"}).out, "--features"));
}

TEST(X86disFeatures, JsonFeaturesArray) {
  // Three instructions give one JSON line each; the undefined opcode's array is empty.
  const Ran r = RunX86dis({"--json", "62f17d28fcc1", "0f04", "90"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> expected = {"\"Features\":[\"lm\",\"avx512vl\",\"avx512bw\"]",
                                             "\"Features\":[]", "\"Features\":[\"lm\"]"};
  size_t line = 0, start = 0;
  // Splits the output at newlines and checks each line against its expected array. The final count
  // must match too, so an extra or a missing line fails.
  for (size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1, ++line) {
    ASSERT_LT(line, expected.size());
    EXPECT_TRUE(Contains(r.out.substr(start, end - start), expected[line]))
        << r.out.substr(start, end - start);
  }
  EXPECT_EQ(line, expected.size());
}

// A library with AVX-512 code: x86-64-v4 and avx512f (skipped where the library is not installed).
TEST(X86disFeatures, RealLibrary) {
  const char* path = "/usr/lib/x86_64-linux-gnu/libdav1d.so.6";
  struct stat st;
  // Skips rather than fails on machines without this library.
  if (stat(path, &st) != 0) GTEST_SKIP() << path << " is not installed";
  const Ran r = RunX86dis({"--features", "--elf", path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(r.out, "\nx86-64-v4:\n  avx512f ")) << r.out;
  EXPECT_TRUE(Contains(r.out, "\nneeds x86-64-v4")) << r.out;
  EXPECT_TRUE(Contains(r.out, "\n  avx2 ")) << r.out;
  EXPECT_TRUE(Contains(r.out, "\n  avx512_vnni ")) << r.out;
}

}  // namespace
