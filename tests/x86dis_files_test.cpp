// x86dis: raw files and standard input, streams read in pieces, write errors, output in chunks.
#include "x86dis_harness.h"

using namespace x86dis_test;

namespace {

// ---- Files and standard input ------------------------------------------------------------------------

TEST(X86disFiles, RawFileOffsetLengthAndStandardInput) {
  const std::vector<uint8_t> bytes = Bytes("00 00 00 00 01 18 66 8B 45 F8 01 C8");
  TempFile file(bytes);
  RunResult r = RunCommand({"-m", "32", "-f", file.path, "--offset", "4", "--length", "6"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Without --address the addresses are the file offsets.
  EXPECT_EQ(r.out,
            "00000004: 01 18                         add dword ptr [eax], ebx\n"
            "00000006: 66 8B 45 F8                   mov ax, word ptr [ebp-08h]\n");
  r = RunCommand({"-m", "32", "-f", file.path, "--offset", "10", "--address", "0x2000", "--length", "100"});
  EXPECT_EQ(r.out, "00002000: 01 C8                         add eax, ecx\n");

  r = RunCommand({"-f", file.path, "--offset", "12"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "x86dis: offset 12 is beyond the end of the input (12 bytes)");
  EXPECT_EQ(r.out, "");

  r = RunCommand({"-f", "/nonexistent/x86dis/input"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "x86dis: cannot open '/nonexistent/x86dis/input': No such file or directory");
  r = RunCommand({"-f", "/tmp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "x86dis: cannot read '/tmp': Is a directory");
  r = RunCommand(
      {"-f", "/dev/zero", "--length", "4", "--offset", "0x100000000"});  // offsets of a device are read
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out).size(), 2u);

  std::FILE* in = std::tmpfile();
  ASSERT_NE(in, nullptr);
  std::fwrite(bytes.data() + 10, 1, 2, in);
  std::rewind(in);
  r = RunCommand({"-m", "32", "-f", "-"}, in);
  std::fclose(in);
  EXPECT_EQ(r.out, "00000000: 01 C8                         add eax, ecx\n");
}

TEST(X86disFiles, StreamsAreReadInPieces) {
  // Instructions that straddle the pieces a stream is read in, and one longer than a piece (a run of
  // prefixes): the listing is the one of the whole buffer.
  std::vector<uint8_t> straddling = {0x90};
  for (int i = 0; i < 600000; ++i) straddling.insert(straddling.end(), {0x01, 0xC8});
  std::vector<uint8_t> chain(1500003, 0x66);  // prefixes, then nop and add eax, ecx
  std::memcpy(chain.data() + 1500000, "\x90\x01\xC8", 3);
  for (const std::vector<uint8_t>* bytes : {&straddling, &chain}) {
    Pipe pipe(*bytes);
    const RunResult r = RunCommand({"-m", "32", "-f", "-"}, pipe.read);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == Listing(*bytes, 32)) << r.out.substr(0, 200);
  }

  // Offsets are read and dropped; one byte must follow them.
  const std::vector<uint8_t> three = Bytes("01 C8 01 C8 01 C8");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out;
    const char* err;
  } rows[] = {
      {{"--offset", "2", "--length", "2"}, 0, "00000002: 01 C8                         add eax, ecx\n", ""},
      {{"--offset", "4", "--address", "0x10"},
       0,
       "00000010: 01 C8                         add eax, ecx\n",
       ""},
      {{"--length", "3"},
       0,
       "00000000: 01 C8                         add eax, ecx\n00000002: 01                            "
       "(truncated)\n",
       ""},
      {{"--offset", "6"}, 1, "", "x86dis: offset 6 is beyond the end of the input (6 bytes)"},
      {{"--offset", "1000000"}, 1, "", "x86dis: offset 1000000 is beyond the end of the input (6 bytes)"},
  };
  for (const auto& row : rows) {
    Pipe pipe(three);
    std::vector<std::string> args = {"-m", "32", "-f", "-"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const RunResult r = RunCommand(args, pipe.read);
    EXPECT_EQ(r.status, row.status) << row.args[0];
    EXPECT_EQ(r.out, row.out) << row.args[0];
    EXPECT_EQ(r.err, row.err) << row.args[0];
  }
}

TEST(X86disFiles, WriteErrorsAreReported) {
  std::FILE* full = std::fopen("/dev/full", "w");
  if (full == nullptr) GTEST_SKIP() << "this system has no /dev/full to write to";
  const char* argv[] = {"x86dis", "90"};
  std::string err;
  int status;
  {
    x86dis::Output out(full);
    status = x86dis::Run(2, argv, nullptr, &out, &err);
  }
  std::fclose(full);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "x86dis: cannot write the output: No space left on device");
}

TEST(X86disFiles, OutputGoesOutInChunks) {
  // More than one buffer's worth of lines, written through a FILE.
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 100000; ++i) bytes.insert(bytes.end(), {0x01, 0xC8});
  TempFile file(bytes);
  std::FILE* sink = std::tmpfile();
  ASSERT_NE(sink, nullptr);
  {
    x86dis::Output out(sink);
    x86dis::Options o;
    o.mode = 32;
    x86dis::Disassemble(bytes.data(), bytes.size(), 0, o, nullptr, &out);
    EXPECT_TRUE(out.Flush());
  }
  const long size = std::ftell(sink);
  std::fclose(sink);
  EXPECT_EQ(size, 100000L * static_cast<long>(
                                std::strlen("00000000: 01 C8                         add eax, ecx\n")));
}

}  // namespace
