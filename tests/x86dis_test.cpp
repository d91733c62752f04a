// The command-line disassembler: argument parsing, hex input, files and standard input, ELF sections,
// the listing, and the JSON output checked field by field against the record.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "harness.h"
#include "x86dis_lib.h"

using namespace x86dec_test;

namespace {

// ---- Running the command ------------------------------------------------------------------------------

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

RunResult RunCommand(std::vector<std::string> args, std::FILE* in = nullptr) {
  args.insert(args.begin(), "x86dis");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  x86dis::Output out;
  RunResult r;
  r.status = x86dis::Run(static_cast<int>(argv.size()), argv.data(), in, &out, &r.err);
  out.Flush();
  r.out = out.Captured();
  return r;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A file removed at the end of the test.
struct TempFile {
  std::string path;
  explicit TempFile(const std::vector<uint8_t>& bytes) {
    char name[] = "/tmp/x86dis_test_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    close(fd);
    path = name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~TempFile() { std::remove(path.c_str()); }
};

// ---- Arguments ----------------------------------------------------------------------------------------

bool Parse(std::vector<std::string> args, x86dis::Options* o, std::string* error) {
  args.insert(args.begin(), "x86dis");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return x86dis::ParseArguments(static_cast<int>(argv.size()), argv.data(), o, error);
}

TEST(X86disArguments, OptionsMapToTheRecord) {
  x86dis::Options o;
  std::string error;
  ASSERT_TRUE(Parse({"-m", "32", "--syntax", "att", "--numbers", "0x", "--segments", "--tab", "--address",
                     "0x401000", "90", "c3"},
                    &o, &error))
      << error;
  EXPECT_EQ(o.mode, 32u);
  EXPECT_EQ(o.formatOptions, SYNTAX_ATT | NUMBER_PREFIX_0X | SEGMENTS_SHOWN | TAB_ON);
  EXPECT_EQ(o.address, 0x401000u);
  EXPECT_EQ(o.source, x86dis::Source::kHex);
  EXPECT_EQ(o.hex, "90 c3");

  struct Row {
    std::vector<std::string> args;
    uint32_t mode;
    uint64_t options;
  };
  const Row rows[] = {
      {{"90"}, 64, 0},
      {{"-m16", "90"}, 16, 0},
      {{"--mode=32", "90"}, 32, 0},
      {{"--syntax=short", "90"}, 64, SYNTAX_INTEL_SHORT},
      {{"--syntax", "bare", "90"}, 64, SYNTAX_INTEL_BARE},
      {{"--syntax", "att", "--syntax", "intel", "90"}, 64, SYNTAX_INTEL},  // the last one counts
      {{"--numbers", "0x", "--numbers", "h", "90"}, 64, 0},
  };
  for (const Row& row : rows) {
    x86dis::Options p;
    ASSERT_TRUE(Parse(row.args, &p, &error)) << error;
    EXPECT_EQ(p.mode, row.mode) << row.args[0];
    EXPECT_EQ(p.formatOptions, row.options) << row.args[0];
  }

  x86dis::Options f;
  ASSERT_TRUE(Parse({"-f", "-", "--offset", "16", "--length", "0x20", "--json"}, &f, &error)) << error;
  EXPECT_EQ(f.source, x86dis::Source::kFile);
  EXPECT_EQ(f.path, "-");
  EXPECT_TRUE(f.offsetGiven && f.lengthGiven && f.json);
  EXPECT_EQ(f.offset, 16u);
  EXPECT_EQ(f.length, 0x20u);

  x86dis::Options e;
  ASSERT_TRUE(Parse({"--elf", "a.out", "-m", "32"}, &e, &error)) << error;
  EXPECT_EQ(e.source, x86dis::Source::kElf);
  EXPECT_TRUE(e.modeGiven);
}

TEST(X86disArguments, BadArgumentsAreOneLineErrors) {
  const std::pair<std::vector<std::string>, const char*> rows[] = {
      {{"--frobnicate", "90"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-m"}, "option -m needs a value"},
      {{"-m", "8", "90"}, "mode must be 16, 32 or 64, not '8'"},
      {{"--syntax", "gas", "90"}, "syntax must be intel, short, bare or att, not 'gas'"},
      {{"--numbers", "dec", "90"}, "numbers must be h or 0x, not 'dec'"},
      {{"--address", "12k", "90"}, "invalid number '12k' for --address"},
      {{"--address", "0x", "90"}, "invalid number '0x' for --address"},
      {{"--address", "0x10000000000000000", "90"}, "invalid number '0x10000000000000000' for --address"},
      {{"-f", "a", "--elf", "b"}, "give one input only: hex bytes, -f FILE or --elf FILE"},
      {{"-f", "a", "90"}, "give one input only: hex bytes, -f FILE or --elf FILE"},
      {{"--offset", "4", "90"}, "--offset and --length apply to -f only"},
      {{"--elf", "a", "--address", "0"},
       "--address does not apply to --elf: sections keep their own addresses"},
      {{"--json=yes", "90"}, "option --json takes no value"},
  };
  for (const auto& [args, message] : rows) {
    x86dis::Options o;
    std::string error;
    EXPECT_FALSE(Parse(args, &o, &error)) << args[0];
    EXPECT_EQ(error, message);
    const RunResult r = RunCommand(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.err, std::string("x86dis: ") + message);
    EXPECT_EQ(r.out, "");
  }
  const RunResult none = RunCommand({});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "x86dis: no input: give hex bytes, -f FILE or --elf FILE (see --help)");
}

TEST(X86disArguments, HelpAndVersion) {
  const RunResult help = RunCommand({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: x86dis", 0), 0u);
  const RunResult version = RunCommand({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "x86dis (x86dec 4.1, revision 172)\n");
}

// ---- Hex input ----------------------------------------------------------------------------------------

TEST(X86disHex, DigitsAndErrors) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(x86dis::ParseHex("48 89 c8\tC3\n0f", &bytes, &error));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x48, 0x89, 0xC8, 0xC3, 0x0F}));
  ASSERT_TRUE(x86dis::ParseHex("4889C8", &bytes, &error));
  EXPECT_EQ(bytes.size(), 3u);

  EXPECT_FALSE(x86dis::ParseHex("48 8g", &bytes, &error));
  EXPECT_EQ(error, "invalid hex digit 'g' at position 5");
  EXPECT_FALSE(x86dis::ParseHex("0x48", &bytes, &error));
  EXPECT_EQ(error, "invalid hex digit 'x' at position 2");
  EXPECT_FALSE(x86dis::ParseHex("48,89", &bytes, &error));
  EXPECT_EQ(error, "invalid hex digit ',' at position 3");
  EXPECT_FALSE(x86dis::ParseHex("48 \x01", &bytes, &error));
  EXPECT_EQ(error, "invalid hex digit '\\x01' at position 4");
  EXPECT_FALSE(x86dis::ParseHex("48 8", &bytes, &error));
  EXPECT_EQ(error, "odd number of hex digits (3)");

  // Through the command: the exit status is nonzero and nothing is written to the output.
  RunResult r = RunCommand({"-m", "32", "8b45f8", "zz"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "x86dis: invalid hex digit 'z' at position 8");
  EXPECT_EQ(r.out, "");
  r = RunCommand({"489"});
  EXPECT_EQ(r.err, "x86dis: odd number of hex digits (3)");
  r = RunCommand({" "});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "x86dis: no hex bytes given");
}

TEST(X86disListing, LinesUnknownBytesAndTruncation) {
  // One line per instruction; an undefined opcode takes one byte and the sweep goes on; the last
  // instruction, cut off by the end of the input, shows the bytes left and ends the sweep.
  RunResult r = RunCommand({"-m", "32", "--address", "0x401000", "66 8B 45 F8 0F 04 F0 01 18 8B 45"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "00401000: 66 8B 45 F8                   mov ax, word ptr [ebp-08h]\n"
            "00401004: 0F                            ??? \n"
            "00401005: 04 F0                         add al, F0h\n"
            "00401007: 01 18                         add dword ptr [eax], ebx\n"
            "00401009: 8B 45                         (truncated)\n");

  // Addresses above 4 GiB take 16 digits; instructions longer than the byte column push the text.
  r = RunCommand({"--address", "0x7FFFFFFFFFF0", "48 69 84 88 78 56 34 12 10 00 00 00"});
  EXPECT_EQ(r.out,
            "00007FFFFFFFFFF0: 48 69 84 88 78 56 34 12 10 00 00 00 "
            "imul rax, qword ptr [rax+rcx*4+12345678h], 00000010h\n");

  // Format options reach the record.
  r = RunCommand({"-m", "32", "--syntax", "att", "--numbers", "0x", "--segments", "8B 45 F8"});
  EXPECT_EQ(r.out, "00000000: 8B 45 F8                      movl %ss:-0x08(%ebp), %eax\n");
  r = RunCommand({"-m", "32", "--tab", "8B 45 F8"});
  EXPECT_EQ(r.out, "00000000: 8B 45 F8                      mov        eax, dword ptr [ebp-08h]\n");
  r = RunCommand({"-m", "16", "8B 46 F8"});
  EXPECT_EQ(r.out, "00000000: 8B 46 F8                      mov ax, word ptr [bp-08h]\n");
}

TEST(X86disListing, TargetsAtAddressZeroAreComputedFromZero) {
  // RuntimeAddress 0 would make the decoder use the host address: the tool keeps the listing's own.
  const char* rip = "48 8B 05 10 00 00 00";
  RunResult r = RunCommand({rip});
  EXPECT_EQ(r.out, "00000000: 48 8B 05 10 00 00 00          mov rax, qword ptr [0000000000000017h]\n");
  r = RunCommand({"--address", "0x1000", rip});
  EXPECT_EQ(r.out, "00001000: 48 8B 05 10 00 00 00          mov rax, qword ptr [0000000000001017h]\n");
  r = RunCommand({"--numbers", "0x", "48 8B 05 F0 FF FF FF"});
  EXPECT_EQ(r.out, "00000000: 48 8B 05 F0 FF FF FF          mov rax, qword ptr [0xFFFFFFFFFFFFFFF7]\n");
  // Relative branches keep the width the decoder gives their target (eight digits below 4 GiB), also
  // where one byte decides it (a target of -1), and in 16-bit code, whose targets wrap at 64 KiB.
  const struct {
    const char* mode;
    const char* hex;
    const char* text;
  } branches[] = {
      {"64", "E8 10 00 00 00", "call 00000015h"}, {"64", "EB FE", "jmp 00000000h"},
      {"64", "EB FD", "jmp FFFFFFFFFFFFFFFFh"},   {"32", "E9 FA FF FF FF", "jmp FFFFFFFFFFFFFFFFh"},
      {"16", "EB FD", "jmp 0000FFFFh"},           {"16", "E8 10 00", "call 00000013h"},
  };
  for (const auto& b : branches) {
    r = RunCommand({"-m", b.mode, b.hex});
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_FALSE(lines.empty()) << b.hex;
    EXPECT_EQ(lines[0].substr(40), b.text) << b.mode << "-bit " << b.hex;
    // The same target as 0x1000 bytes further on, less 0x1000.
    DecodeRecord at0{}, at1{};
    at0.Architecture = at1.Architecture = static_cast<uint32_t>(std::stoi(b.mode));
    const std::vector<uint8_t> code = Bytes(b.hex);
    const int32_t n = x86dis::DecodeAt(&at0, code.data(), code.size(), 0);
    EXPECT_EQ(x86dis::DecodeAt(&at1, code.data(), code.size(), 0x1000), n);
    const uint64_t mask = std::string(b.mode) == "16" ? 0xFFFF : ~uint64_t{0};  // 16-bit targets wrap
    EXPECT_EQ((at0.Instruction.TargetAddress + 0x1000) & mask, at1.Instruction.TargetAddress & mask) << b.hex;
  }

  DecodeRecord record;
  std::memset(&record, 0, sizeof record);
  record.Architecture = 64;
  const std::vector<uint8_t> code = Bytes(rip);
  ASSERT_EQ(x86dis::DecodeAt(&record, code.data(), code.size(), 0), 7);
  EXPECT_EQ(record.Instruction.TargetAddress, 0x17u);
  EXPECT_EQ(record.RuntimeAddress, 0u);
  EXPECT_STREQ(record.Operand2.Text, "0000000000000017h");
  // Numbers that do not depend on the address stay as they are.
  const std::vector<uint8_t> imm = Bytes("69 C0 00 00 00 80");
  record.Architecture = 32;
  ASSERT_EQ(x86dis::DecodeAt(&record, imm.data(), imm.size(), 0), 6);
  EXPECT_STREQ(record.Text, "imul eax, eax, 80000000h");
}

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

  std::FILE* in = std::tmpfile();
  ASSERT_NE(in, nullptr);
  std::fwrite(bytes.data() + 10, 1, 2, in);
  std::rewind(in);
  r = RunCommand({"-m", "32", "-f", "-"}, in);
  std::fclose(in);
  EXPECT_EQ(r.out, "00000000: 01 C8                         add eax, ecx\n");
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

// ---- ELF ----------------------------------------------------------------------------------------------

void Put(std::vector<uint8_t>* b, size_t offset, int width, uint64_t value) {
  if (b->size() < offset + static_cast<size_t>(width)) b->resize(offset + static_cast<size_t>(width));
  for (int i = 0; i < width; ++i)
    (*b)[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A small ELF file: .text (executable) at 0x100, .data at 0x180, .shstrtab at 0x200, section headers at
// 0x300.
std::vector<uint8_t> MakeElf(int bits, uint16_t machine, uint64_t textAddress,
                             const std::vector<uint8_t>& code) {
  const bool wide = bits == 64;
  const int w = wide ? 8 : 4;
  std::vector<uint8_t> b(0x300, 0);
  const uint8_t ident[] = {0x7F, 'E', 'L', 'F', static_cast<uint8_t>(wide ? 2 : 1), 1, 1};
  std::memcpy(b.data(), ident, sizeof ident);
  Put(&b, 16, 2, 2);  // ET_EXEC
  Put(&b, 18, 2, machine);
  Put(&b, 20, 4, 1);
  const size_t shoff = 0x300, shentsize = wide ? 64 : 40;
  Put(&b, wide ? 0x28 : 0x20, w, shoff);
  Put(&b, wide ? 0x34 : 0x28, 2, wide ? 64 : 52);
  Put(&b, wide ? 0x3A : 0x2E, 2, shentsize);
  Put(&b, wide ? 0x3C : 0x30, 2, 4);
  Put(&b, wide ? 0x3E : 0x32, 2, 3);
  std::memcpy(b.data() + 0x100, code.data(), code.size());
  Put(&b, 0x180, 4, 0x12345678);
  const char names[] = "\0.text\0.data\0.shstrtab";
  std::memcpy(b.data() + 0x200, names, sizeof names);
  struct Section {
    uint32_t name, type;
    uint64_t flags, addr, offset, size;
  };
  const Section sections[4] = {{0, 0, 0, 0, 0, 0},
                               {1, 1, 6, textAddress, 0x100, code.size()},
                               {7, 1, 3, 0x9000, 0x180, 4},
                               {13, 3, 0, 0, 0x200, sizeof names}};
  for (size_t i = 0; i < 4; ++i) {
    const size_t h = shoff + i * shentsize;
    const Section& s = sections[i];
    Put(&b, h, 4, s.name);
    Put(&b, h + 4, 4, s.type);
    Put(&b, h + 8, w, s.flags);
    Put(&b, h + (wide ? 16 : 12), w, s.addr);
    Put(&b, h + (wide ? 24 : 16), w, s.offset);
    Put(&b, h + (wide ? 32 : 20), w, s.size);
  }
  b.resize(shoff + 4 * shentsize);
  return b;
}

TEST(X86disElf, SectionsAddressesAndMode) {
  const std::vector<uint8_t> code = Bytes("66 8B 45 F8 01 C8");
  x86dis::ElfImage image;
  std::string error;
  const std::vector<uint8_t> elf64 = MakeElf(64, 62, 0x401000, code);
  ASSERT_TRUE(x86dis::ParseElf(elf64.data(), elf64.size(), &image, &error)) << error;
  EXPECT_EQ(image.mode, 64u);
  ASSERT_EQ(image.ranges.size(), 1u);
  EXPECT_EQ(image.ranges[0].name, ".text");
  EXPECT_EQ(image.ranges[0].address, 0x401000u);
  EXPECT_EQ(image.ranges[0].offset, 0x100u);
  EXPECT_EQ(image.ranges[0].size, code.size());

  TempFile f64(elf64);
  RunResult r = RunCommand({"--elf", f64.path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Disassembly of section .text:\n"
            "00401000: 66 8B 45 F8                   mov ax, word ptr [rbp-08h]\n"
            "00401004: 01 C8                         add eax, ecx\n");

  // A 32-bit file decodes in 32-bit mode unless -m says otherwise; x32 (class 32, x86-64) in 64-bit.
  TempFile f32(MakeElf(32, 3, 0x8048000, code));
  r = RunCommand({"--elf", f32.path});
  EXPECT_EQ(Lines(r.out).at(1), "08048000: 66 8B 45 F8                   mov ax, word ptr [ebp-08h]");
  r = RunCommand({"--elf", f32.path, "-m", "16"});
  EXPECT_EQ(Lines(r.out).at(1), "08048000: 66 8B 45 F8                   mov eax, dword ptr [di-08h]");
  const std::vector<uint8_t> x32 = MakeElf(32, 62, 0x400000, code);
  ASSERT_TRUE(x86dis::ParseElf(x32.data(), x32.size(), &image, &error));
  EXPECT_EQ(image.mode, 64u);

  // JSON lines name their section.
  r = RunCommand({"--elf", f64.path, "--json"});
  EXPECT_EQ(Lines(r.out).size(), 2u);
  EXPECT_EQ(
      r.out.rfind("{\"Address\":\"0x401000\",\"Section\":\".text\",\"Bytes\":\"668B45F8\",\"Result\":4,", 0),
      0u);
}

TEST(X86disElf, FilesThatAreNotUsableElf) {
  const std::vector<uint8_t> code = Bytes("01 C8");
  std::vector<uint8_t> arm = MakeElf(64, 183, 0x1000, code);
  TempFile armFile(arm);
  RunResult r = RunCommand({"--elf", armFile.path});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "x86dis: '" + armFile.path +
                       "': ELF machine 183 is not x86; give -m 16|32|64 to decode it anyway");
  r = RunCommand({"--elf", armFile.path, "-m", "32"});
  EXPECT_EQ(r.status, 0);

  struct Row {
    std::vector<uint8_t> file;
    const char* error;
  };
  std::vector<uint8_t> noExec = MakeElf(64, 62, 0x1000, code);
  Put(&noExec, 0x300 + 64 + 8, 8, 2);  // .text loses SHF_EXECINSTR
  std::vector<uint8_t> beyond = MakeElf(64, 62, 0x1000, code);
  Put(&beyond, 0x300 + 64 + 32, 8, 0x10000);  // .text size past the end
  std::vector<uint8_t> headersBeyond = MakeElf(32, 3, 0x1000, code);
  Put(&headersBeyond, 0x30, 2, 200);  // 200 section headers
  std::vector<uint8_t> bigEndian = MakeElf(64, 62, 0x1000, code);
  bigEndian[5] = 2;
  std::vector<uint8_t> badClass = MakeElf(64, 62, 0x1000, code);
  badClass[4] = 3;
  std::vector<uint8_t> cut = MakeElf(64, 62, 0x1000, code);
  cut.resize(40);
  const Row rows[] = {
      {Bytes("7F 45 4C"), "not an ELF file"},
      {Bytes("4D 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00 00"), "not an ELF file"},
      {cut, "ELF header cut short"},
      {badClass, "unknown ELF class 3"},
      {bigEndian, "not a little-endian ELF file"},
      {noExec, "no executable section"},
      {beyond, "section .text extends beyond the end of the file"},
      {headersBeyond, "section headers extend beyond the end of the file"},
  };
  for (const Row& row : rows) {
    x86dis::ElfImage image;
    std::string error;
    EXPECT_FALSE(x86dis::ParseElf(row.file.data(), row.file.size(), &image, &error)) << row.error;
    EXPECT_EQ(error, row.error);
    TempFile f(row.file);
    r = RunCommand({"--elf", f.path});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "x86dis: '" + f.path + "': " + row.error);
    EXPECT_EQ(r.out, "");
  }
}

TEST(X86disElf, ProgramHeadersWhenThereAreNoSections) {
  std::vector<uint8_t> b = MakeElf(64, 62, 0, Bytes("01 C8"));
  Put(&b, 0x28, 8, 0);     // no section headers
  Put(&b, 0x20, 8, 0x40);  // program headers at 0x40
  Put(&b, 0x36, 2, 56);
  Put(&b, 0x38, 2, 2);
  // A non-executable load segment, then an executable one.
  Put(&b, 0x40, 4, 1);
  Put(&b, 0x44, 4, 4);
  Put(&b, 0x48, 8, 0x180);
  Put(&b, 0x60, 8, 4);
  Put(&b, 0x78, 4, 1);
  Put(&b, 0x7C, 4, 5);
  Put(&b, 0x80, 8, 0x100);
  Put(&b, 0x88, 8, 0x400000);
  Put(&b, 0x98, 8, 2);
  x86dis::ElfImage image;
  std::string error;
  ASSERT_TRUE(x86dis::ParseElf(b.data(), b.size(), &image, &error)) << error;
  ASSERT_EQ(image.ranges.size(), 1u);
  EXPECT_EQ(image.ranges[0].name, "segment 1");
  EXPECT_EQ(image.ranges[0].address, 0x400000u);
  EXPECT_EQ(image.ranges[0].size, 2u);
}

TEST(X86disElf, DamagedFilesNeverReadOutside) {
  // Every cut and every byte of the headers set to 00 or FF: the parser fails or gives ranges that lie
  // within the file.
  for (const int bits : {32, 64}) {
    const std::vector<uint8_t> good = MakeElf(bits, bits == 64 ? 62 : 3, 0x1000, Bytes("01 C8 90"));
    auto check = [](const std::vector<uint8_t>& file) {
      // A copy of exactly the file's size, so that a read past it is caught by sanitizers too.
      std::unique_ptr<uint8_t[]> copy(new uint8_t[file.size()]);
      if (!file.empty()) std::memcpy(copy.get(), file.data(), file.size());
      x86dis::ElfImage image;
      std::string error;
      if (!x86dis::ParseElf(copy.get(), file.size(), &image, &error)) {
        EXPECT_FALSE(error.empty());
        return;
      }
      for (const x86dis::CodeRange& range : image.ranges) {
        EXPECT_LE(range.offset, file.size());
        EXPECT_LE(range.size, file.size() - range.offset);
      }
    };
    for (size_t n = 0; n <= good.size(); ++n) check(std::vector<uint8_t>(good.begin(), good.begin() + n));
    for (size_t i = 0; i < good.size(); ++i) {
      if (i >= 0x100 && i < 0x300) continue;  // contents, not headers
      for (const uint8_t v : {0x00, 0xFF, 0x80}) {
        std::vector<uint8_t> bad = good;
        bad[i] = v;
        check(bad);
      }
    }
  }
}

TEST(X86disElf, ReadsARealExecutable) {
  std::ifstream in("/proc/self/exe", std::ios::binary);
  const std::vector<uint8_t> self((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(self.empty());
  x86dis::ElfImage image;
  std::string error;
  ASSERT_TRUE(x86dis::ParseElf(self.data(), self.size(), &image, &error)) << error;
  bool text = false;
  for (const x86dis::CodeRange& range : image.ranges) text |= range.name == ".text" && range.size > 0;
  EXPECT_TRUE(text);
  EXPECT_EQ(image.mode, sizeof(void*) == 8 ? 64u : 32u);
}

// ---- JSON ---------------------------------------------------------------------------------------------

// A small JSON reader for checking the output.
struct Json {
  enum Type { kNull, kBool, kNumber, kString, kArray, kObject } type = kNull;
  bool boolean = false;
  std::string text;  // a string's value, or a number's digits
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  const Json& operator[](const std::string& key) const {
    for (const auto& [k, v] : members) {
      if (k == key) return v;
    }
    ADD_FAILURE() << "no member " << key;
    static const Json none;
    return none;
  }
  int64_t Int() const {
    int64_t v = 0;
    EXPECT_EQ(type, kNumber);
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
  }
  uint64_t Hex() const {  // "0x..." strings
    uint64_t v = 0;
    EXPECT_EQ(type, kString);
    EXPECT_EQ(text.substr(0, 2), "0x");
    std::from_chars(text.data() + 2, text.data() + text.size(), v, 16);
    return v;
  }
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view s) : s_(s) {}
  bool Read(Json* out) {
    ok_ = true;
    *out = Value();
    Blank();
    return ok_ && i_ == s_.size();
  }

 private:
  void Blank() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
  }
  bool Take(char c) {
    Blank();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  std::string String() {
    std::string out;
    if (!Take('"')) {
      ok_ = false;
      return out;
    }
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      if (static_cast<unsigned char>(c) < 0x20) ok_ = false;
      if (c == '\\' && i_ < s_.size()) {
        const char e = s_[i_++];
        switch (e) {
          case 'n':
            c = '\n';
            break;
          case 't':
            c = '\t';
            break;
          case 'r':
            c = '\r';
            break;
          case 'b':
            c = '\b';
            break;
          case 'f':
            c = '\f';
            break;
          case 'u': {
            unsigned v = 0;
            if (i_ + 4 > s_.size()) {
              ok_ = false;
              return out;
            }
            std::from_chars(s_.data() + i_, s_.data() + i_ + 4, v, 16);
            i_ += 4;
            c = static_cast<char>(v);
            break;
          }
          case '"':
          case '\\':
          case '/':
            c = e;
            break;
          default:
            ok_ = false;
        }
      }
      out.push_back(c);
    }
    if (!Take('"')) ok_ = false;
    return out;
  }
  Json Value() {
    Json v;
    Blank();
    if (i_ >= s_.size()) {
      ok_ = false;
      return v;
    }
    const char c = s_[i_];
    if (c == '{') {
      ++i_;
      v.type = Json::kObject;
      if (Take('}')) return v;
      do {
        std::string key = String();
        if (!Take(':')) ok_ = false;
        v.members.emplace_back(std::move(key), Value());
      } while (ok_ && Take(','));
      if (!Take('}')) ok_ = false;
    } else if (c == '[') {
      ++i_;
      v.type = Json::kArray;
      if (Take(']')) return v;
      do v.items.push_back(Value());
      while (ok_ && Take(','));
      if (!Take(']')) ok_ = false;
    } else if (c == '"') {
      v.type = Json::kString;
      v.text = String();
    } else if (s_.substr(i_, 4) == "null") {
      i_ += 4;
    } else if (s_.substr(i_, 4) == "true") {
      i_ += 4;
      v.type = Json::kBool;
      v.boolean = true;
    } else if (s_.substr(i_, 5) == "false") {
      i_ += 5;
      v.type = Json::kBool;
    } else {
      v.type = Json::kNumber;
      while (i_ < s_.size() && (s_[i_] == '-' || (s_[i_] >= '0' && s_[i_] <= '9')))
        v.text.push_back(s_[i_++]);
      if (v.text.empty()) ok_ = false;
    }
    return v;
  }

  std::string_view s_;
  size_t i_ = 0;
  bool ok_ = true;
};

// The values of the constants, from the header, to check every name the output gives.
const std::map<std::string, int64_t>& Constants() {
  static const std::map<std::string, int64_t> k = {
#define X(name) {#name, static_cast<int64_t>(name)}
      X(SET_GENERAL),      X(SET_X87),
      X(SET_MMX),          X(SET_SSE),
      X(SET_SSE2),         X(SET_SSE3),
      X(SET_SSSE3),        X(SET_SSE41),
      X(SET_SSE42),        X(SET_SYSTEM),
      X(SET_VMX),          X(SET_UNDOCUMENTED),
      X(SET_AMD),          X(SET_AES),
      X(SET_CLMUL),        X(KIND_TRANSFER),
      X(KIND_ARITH),       X(KIND_LOGIC),
      X(KIND_SHIFT),       X(KIND_BITBYTE),
      X(KIND_CONTROL),     X(KIND_STRING),
      X(KIND_IO),          X(KIND_FLAGCTL),
      X(KIND_SEGREG),      X(KIND_MISC),
      X(KIND_COMPARE),     X(KIND_LOGEXP),
      X(KIND_TRIG),        X(KIND_LEGACYFPU),
      X(KIND_LOADCONST),   X(KIND_FPUCTL),
      X(KIND_STATE),       X(KIND_CONVERT),
      X(KIND_SHUFFLE),     X(KIND_INT128),
      X(KIND_SIMDINT),     X(KIND_CACHE),
      X(KIND_SPECIALLOAD), X(KIND_ADDSUB),
      X(KIND_HORIZONTAL),  X(KIND_SYNC),
      X(KIND_SIGN),        X(KIND_BLEND),
      X(KIND_PTEST),       X(KIND_MINMAX),
      X(KIND_HSEARCH),     X(KIND_QWORDEQ),
      X(KIND_STREAMLOAD),  X(KIND_INSERTEXTRACT),
      X(KIND_DOTPRODUCT),  X(KIND_SAD),
      X(KIND_CRC),         X(KIND_ROUNDING),
      X(ARG_NONE),         X(ARG_REGISTER),
      X(ARG_MEMORY),       X(ARG_CONSTANT),
      X(ARG_RELATIVE),     X(ARG_ABSOLUTE),
      X(REGCLASS_MMX),     X(REGCLASS_GENERAL),
      X(REGCLASS_X87),     X(REGCLASS_SSE),
      X(REGCLASS_CR),      X(REGCLASS_DR),
      X(REGCLASS_SPECIAL), X(REGCLASS_DESCRIPTOR),
      X(REGCLASS_SEGMENT), X(REG_BIT0),
      X(REG_BIT1),         X(REG_BIT2),
      X(REG_BIT3),         X(REG_BIT4),
      X(REG_BIT5),         X(REG_BIT6),
      X(REG_BIT7),         X(REG_BIT8),
      X(REG_BIT9),         X(REG_BIT10),
      X(REG_BIT11),        X(REG_BIT12),
      X(REG_BIT13),        X(REG_BIT14),
      X(REG_BIT15),        X(ACCESS_READ),
      X(ACCESS_WRITE),     X(SEG_UNKNOWN),
      X(SEG_ES),           X(SEG_DS),
      X(SEG_FS),           X(SEG_GS),
      X(SEG_CS),           X(SEG_SS),
      X(BRANCH_NONE),      X(BRANCH_JO),
      X(BRANCH_JNO),       X(BRANCH_JC),
      X(BRANCH_JNC),       X(BRANCH_JE),
      X(BRANCH_JNE),       X(BRANCH_JA),
      X(BRANCH_JNA),       X(BRANCH_JS),
      X(BRANCH_JNS),       X(BRANCH_JP),
      X(BRANCH_JNP),       X(BRANCH_JL),
      X(BRANCH_JNL),       X(BRANCH_JG),
      X(BRANCH_JNG),       X(BRANCH_JECXZ),
      X(BRANCH_JMP),       X(BRANCH_CALL),
      X(BRANCH_RET),       X(PFX_ABSENT),
      X(PFX_USED),         X(PFX_SEEN),
      X(PFX_IGNORED),      X(PFX_MANDATORY),
      X(FX_TESTED),        X(FX_MODIFIED),
      X(FX_RESET),         X(FX_SET),
      X(FX_UNDEFINED),     X(FX_RESTORED),
#undef X
  };
  return k;
}

// A constant given by name (with its family prefix), or a number where no name exists.
int64_t Named(const Json& v, const char* prefix) {
  if (v.type == Json::kNumber) return v.Int();
  EXPECT_EQ(v.type, Json::kString);
  EXPECT_EQ(v.text.rfind(prefix, 0), 0u) << v.text;
  const auto it = Constants().find(v.text);
  if (it == Constants().end()) {
    ADD_FAILURE() << "unknown name " << v.text;
    return 0;
  }
  return it->second;
}

// A bit set given as names, each from the family, plus one hex string for unnamed bits; the names must
// not overlap.
uint64_t Bits(const Json& v, const char* prefix) {
  EXPECT_EQ(v.type, Json::kArray);
  uint64_t value = 0;
  for (const Json& item : v.items) {
    const uint64_t bit =
        item.text.rfind("0x", 0) == 0 ? item.Hex() : static_cast<uint64_t>(Named(item, prefix));
    EXPECT_EQ(value & bit, 0u) << item.text;
    value |= bit;
  }
  return value;
}

void CheckOperand(const Json& j, const OperandInfo& op, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(j["Text"].text, op.Text);
  const Json& kind = j["Kind"];
  EXPECT_EQ(kind["Value"].Hex(), op.Kind);
  EXPECT_EQ(
      Bits(kind["Types"], "ARG_") | Bits(kind["Classes"], "REGCLASS_") | Bits(kind["Registers"], "REG_BIT"),
      op.Kind);
  EXPECT_EQ(static_cast<uint64_t>(j["Size"].Int()), op.Size);
  EXPECT_EQ(static_cast<uint64_t>(j["Position"].Int()), op.Position);
  EXPECT_EQ(Bits(j["Access"], "ACCESS_"), op.Access);
  const Json& m = j["Memory"];
  EXPECT_EQ(Bits(m["Base"], "REG_BIT"), op.Memory.Base);
  EXPECT_EQ(Bits(m["Index"], "REG_BIT"), op.Memory.Index);
  EXPECT_EQ(static_cast<uint64_t>(m["Scale"].Int()), op.Memory.Scale);
  EXPECT_EQ(m["Displacement"].Int(), op.Memory.Displacement);
  EXPECT_EQ(Named(j["Segment"], "SEG_"), op.Segment);
}

// Checks every field of one JSON line against the record it came from.
void CheckJson(const std::string& line, const DecodeRecord& r, int32_t result, const std::string& bytes) {
  Json j;
  ASSERT_TRUE(JsonReader(line).Read(&j)) << line;
  EXPECT_EQ(j["Bytes"].text, bytes);
  EXPECT_EQ(j["Result"].Int(), result);
  EXPECT_EQ(j["RuntimeAddress"].Hex(), r.RuntimeAddress);
  EXPECT_EQ(static_cast<uint64_t>(j["BufferLimit"].Int()), r.BufferLimit);
  EXPECT_EQ(static_cast<uint64_t>(j["Architecture"].Int()), r.Architecture);
  EXPECT_EQ(j["FormatOptions"].Hex(), r.FormatOptions);
  EXPECT_EQ(j["Text"].text, r.Text);

  const Json& in = j["Instruction"];
  const InstructionInfo& info = r.Instruction;
  EXPECT_EQ(in["CategoryCode"]["Value"].Hex(), info.CategoryCode);
  const Json& kind = in["CategoryCode"]["Kind"];
  const uint64_t kindValue = kind.type == Json::kNull ? 0 : static_cast<uint64_t>(Named(kind, "KIND_"));
  EXPECT_EQ(Bits(in["CategoryCode"]["Sets"], "SET_") + kindValue, info.CategoryCode);
  EXPECT_EQ(in["OpcodeValue"].Hex(), info.OpcodeValue);
  EXPECT_EQ(in["MnemonicText"].text, info.MnemonicText);
  EXPECT_EQ(Named(in["BranchKind"], "BRANCH_"), info.BranchKind);
  const uint8_t flags[] = {info.Flags.OF, info.Flags.SF, info.Flags.ZF, info.Flags.AF,
                           info.Flags.PF, info.Flags.CF, info.Flags.TF, info.Flags.IF,
                           info.Flags.DF, info.Flags.NT, info.Flags.RF};
  const char* flagNames[] = {"OF", "SF", "ZF", "AF", "PF", "CF", "TF", "IF", "DF", "NT", "RF"};
  for (size_t i = 0; i < std::size(flags); ++i) {
    EXPECT_EQ(Bits(in["Flags"][flagNames[i]], "FX_"), flags[i]) << flagNames[i];
  }
  EXPECT_EQ(in["Flags"]["Reserved"].Int(), info.Flags.Reserved);
  EXPECT_EQ(in["TargetAddress"].Hex(), info.TargetAddress);
  EXPECT_EQ(in["ImmediateValue"].Hex(), info.ImmediateValue);
  EXPECT_EQ(in["ImplicitRegs"]["Value"].Hex(), info.ImplicitRegs);
  EXPECT_EQ(
      Bits(in["ImplicitRegs"]["Classes"], "REGCLASS_") | Bits(in["ImplicitRegs"]["Registers"], "REG_BIT"),
      info.ImplicitRegs);

  CheckOperand(j["Operand1"], r.Operand1, "Operand1");
  CheckOperand(j["Operand2"], r.Operand2, "Operand2");
  CheckOperand(j["Operand3"], r.Operand3, "Operand3");

  const Json& p = j["Prefixes"];
  const PrefixInfo& pi = r.Prefixes;
  EXPECT_EQ(static_cast<uint64_t>(p["Count"].Int()), pi.Count);
  EXPECT_EQ(static_cast<uint64_t>(p["Reserved"].Int()), pi.Reserved);
  const std::pair<const char*, uint8_t> states[] = {{"Lock", pi.Lock},
                                                    {"OperandSizePrefix", pi.OperandSizePrefix},
                                                    {"AddressSizePrefix", pi.AddressSizePrefix},
                                                    {"Repne", pi.Repne},
                                                    {"Rep", pi.Rep},
                                                    {"FS", pi.FS},
                                                    {"SS", pi.SS},
                                                    {"GS", pi.GS},
                                                    {"ES", pi.ES},
                                                    {"CS", pi.CS},
                                                    {"DS", pi.DS}};
  for (const auto& [name, value] : states) EXPECT_EQ(Named(p[name], "PFX_"), value) << name;
  EXPECT_EQ(p["BranchTaken"].Int(), pi.BranchTaken);
  EXPECT_EQ(p["BranchNotTaken"].Int(), pi.BranchNotTaken);
  EXPECT_EQ(p["Rex"]["W"].Int(), pi.Rex.W);
  EXPECT_EQ(p["Rex"]["R"].Int(), pi.Rex.R);
  EXPECT_EQ(p["Rex"]["X"].Int(), pi.Rex.X);
  EXPECT_EQ(p["Rex"]["B"].Int(), pi.Rex.B);
  EXPECT_EQ(p["Rex"]["State"].Int(), pi.Rex.State);
}

TEST(X86disJson, EveryFieldMatchesTheRecord) {
  // Registers, memory with base, index and scale, prefixes of every state, REX, flags, immediates,
  // RIP-relative targets, undefined opcodes, and the other syntaxes.
  const struct {
    uint32_t mode;
    uint64_t options;
    const char* hex;
  } rows[] = {
      {32, 0, "66 8B 45 F8"},
      {32, SEGMENTS_SHOWN, "F0 01 18"},
      {32, 0, "F0 01 C8"},
      {32, SYNTAX_ATT, "64 A1 78 56 34 12"},
      {32, 0, "36 8B 04 8D 10 00 00 00"},
      {64, NUMBER_PREFIX_0X, "4C 8B 84 C8 F0 FF FF FF"},
      {64, 0, "48 8B 05 10 00 00 00"},
      {64, TAB_ON | SYNTAX_INTEL_BARE, "F3 48 69 C0 10 00 00 80"},
      {64, SYNTAX_INTEL_SHORT, "40 88 F0"},
      {32, 0, "88 E0"},
      {16, 0, "8C D8"},
      {32, 0, "0F 04"},
      {64, 0, "0F 0B"},
      {64, 0, "E8 10 00 00 00"},
      {64, 0, "74 F0"},
      {64, 0, "C3"},
      {64, 0, "9C"},
      {64, 0, "F3 A4"},
      {32, 0, "DC 0C 24"},
      {64, 0, "66 0F 38 00 C1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.hex);
    const Decoded d =
        Decode(row.mode, row.hex, row.options, 0x401000, static_cast<uint32_t>(Bytes(row.hex).size()));
    if (d.result == DECODE_OUT_OF_BLOCK) continue;  // not every map is in this build
    const std::vector<uint8_t> bytes = Bytes(row.hex);
    const size_t count = d.result > 0 ? static_cast<size_t>(d.result) : 1;
    std::string line;
    x86dis::AppendJson(&line, d.record, d.result, bytes.data(), count, 0x401000, nullptr);
    std::string hex;
    for (size_t i = 0; i < count; ++i) {
      char b[3];
      std::snprintf(b, sizeof b, "%02X", bytes[i]);
      hex += b;
    }
    CheckJson(line, d.record, d.result, hex);
  }
}

TEST(X86disJson, LinesOfTheCommand) {
  RunResult r = RunCommand({"--json", "--address", "0x1000", "F0 01 18 06 8B 45"});
  ASSERT_EQ(r.status, 0);
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u);
  Json j;
  ASSERT_TRUE(JsonReader(lines[0]).Read(&j)) << lines[0];
  EXPECT_EQ(j["Address"].Hex(), 0x1000u);
  EXPECT_EQ(j["Text"].text, "lock add dword ptr [rax], ebx");
  EXPECT_EQ(j["Prefixes"]["Lock"].text, "PFX_USED");
  EXPECT_EQ(j["Instruction"]["Flags"]["CF"].items.at(0).text, "FX_MODIFIED");
  ASSERT_TRUE(JsonReader(lines[1]).Read(&j)) << lines[1];
  EXPECT_EQ(j["Result"].Int(), -1);
  EXPECT_EQ(j["Bytes"].text, "06");
  EXPECT_EQ(j["Instruction"]["MnemonicText"].text, "??? ");
  // A cut-off instruction: its address, the bytes left and the result 0, and nothing of a stale record.
  EXPECT_EQ(lines[2], "{\"Address\":\"0x1004\",\"Bytes\":\"8B45\",\"Result\":0,\"Truncated\":true}");
}

TEST(X86disJson, StringsAreEscaped) {
  std::string out;
  x86dis::AppendJsonString(&out, std::string_view("a\"b\\c\n\t\x01\x7F\xE9/", 11));
  EXPECT_EQ(out, "\"a\\\"b\\\\c\\n\\t\\u0001\\u007F\\u00E9/\"");
  Json j;
  ASSERT_TRUE(JsonReader(out).Read(&j));
  EXPECT_EQ(j.text, std::string("a\"b\\c\n\t\x01\x7F\xE9/", 11));
}

}  // namespace
