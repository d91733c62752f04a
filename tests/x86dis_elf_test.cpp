// x86dis: ELF files: sections, addresses and mode, unusable and damaged files, program headers, symbols,
// PLT stubs and GOT slots, a real executable.
#include "x86dis_harness.h"

using namespace x86dis_test;

namespace {

// ---- ELF ----------------------------------------------------------------------------------------------

void Put(std::vector<uint8_t>* b, size_t offset, int width, uint64_t value) {
  if (b->size() < offset + static_cast<size_t>(width)) b->resize(offset + static_cast<size_t>(width));
  for (int i = 0; i < width; ++i)
    (*b)[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A section of a test ELF file: its header fields and its contents, placed at `offset` in the file.
struct TestSection {
  std::string name;
  uint32_t type;
  uint64_t flags, address;
  std::vector<uint8_t> contents;
  uint64_t offset;
  uint32_t link = 0;
  uint64_t entsize = 0;
};

// An ELF file of the class `bits`: the null section, `sections`, and .shstrtab (their names) at
// `namesOffset`; the section headers at `headersOffset`.
std::vector<uint8_t> BuildElf(int bits, uint16_t machine, const std::vector<TestSection>& sections,
                              uint64_t namesOffset, uint64_t headersOffset) {
  const bool wide = bits == 64;
  const int w = wide ? 8 : 4;
  std::vector<uint8_t> b(headersOffset, 0);
  const uint8_t ident[] = {0x7F, 'E', 'L', 'F', static_cast<uint8_t>(wide ? 2 : 1), 1, 1};
  std::memcpy(b.data(), ident, sizeof ident);
  const uint64_t shentsize = wide ? 64 : 40;
  const uint64_t count = sections.size() + 2;
  Put(&b, 16, 2, 2);  // ET_EXEC
  Put(&b, 18, 2, machine);
  Put(&b, 20, 4, 1);
  Put(&b, wide ? 0x28 : 0x20, w, headersOffset);
  Put(&b, wide ? 0x34 : 0x28, 2, wide ? 64 : 52);
  Put(&b, wide ? 0x3A : 0x2E, 2, shentsize);
  Put(&b, wide ? 0x3C : 0x30, 2, count);
  Put(&b, wide ? 0x3E : 0x32, 2, count - 1);
  std::vector<TestSection> all = {{"", 0, 0, 0, {}, 0}};
  all.insert(all.end(), sections.begin(), sections.end());
  all.push_back({".shstrtab", 3, 0, 0, {}, namesOffset});
  std::vector<uint8_t> names = {0};
  std::vector<uint64_t> nameOffsets;
  for (const TestSection& s : all) {
    nameOffsets.push_back(s.name.empty() ? 0 : names.size());
    if (!s.name.empty()) names.insert(names.end(), s.name.begin(), s.name.end() + 1);
  }
  all.back().contents = names;
  b.resize(headersOffset + count * shentsize);
  for (size_t i = 0; i < all.size(); ++i) {
    const TestSection& s = all[i];
    if (!s.contents.empty()) std::memcpy(b.data() + s.offset, s.contents.data(), s.contents.size());
    const size_t h = headersOffset + i * shentsize;
    Put(&b, h, 4, nameOffsets[i]);
    Put(&b, h + 4, 4, s.type);
    Put(&b, h + 8, w, s.flags);
    Put(&b, h + (wide ? 16 : 12), w, s.address);
    Put(&b, h + (wide ? 24 : 16), w, s.offset);
    Put(&b, h + (wide ? 32 : 20), w, s.contents.size());
    Put(&b, h + (wide ? 40 : 24), 4, s.link);
    Put(&b, h + (wide ? 56 : 36), w, s.entsize);
  }
  return b;
}

// A small ELF file: .text (executable) at 0x100, .data at 0x180, .shstrtab at 0x200, section headers at
// 0x300.
std::vector<uint8_t> MakeElf(int bits, uint16_t machine, uint64_t textAddress,
                             const std::vector<uint8_t>& code) {
  return BuildElf(
      bits, machine,
      {{".text", 1, 6, textAddress, code, 0x100}, {".data", 1, 3, 0x9000, Bytes("78 56 34 12"), 0x180}},
      0x200, 0x300);
}

// Symbol table entries (entry 0 first) and their string table.
struct TestSymbol {
  const char* name;
  uint64_t value, size;
  uint8_t info;  // binding << 4 | type
  uint16_t section;
};
constexpr uint8_t kLocal = 0x00, kGlobal = 0x10, kNoType = 0, kObject = 1, kFunc = 2, kFile = 4, kIfunc = 10;

void SymbolTable(int bits, const std::vector<TestSymbol>& symbols, std::vector<uint8_t>* entries,
                 std::vector<uint8_t>* strings) {
  const bool wide = bits == 64;
  const size_t size = wide ? 24 : 16;
  *strings = {0};
  entries->assign(size * (symbols.size() + 1), 0);
  for (size_t i = 0; i < symbols.size(); ++i) {
    const TestSymbol& s = symbols[i];
    const size_t e = size * (i + 1);
    Put(entries, e, 4, strings->size());
    strings->insert(strings->end(), s.name, s.name + std::strlen(s.name) + 1);
    Put(entries, e + (wide ? 4 : 12), 1, s.info);
    Put(entries, e + (wide ? 6 : 14), 2, s.section);
    Put(entries, e + (wide ? 8 : 4), wide ? 8 : 4, s.value);
    Put(entries, e + (wide ? 16 : 8), wide ? 8 : 4, s.size);
  }
}

// A file with functions, labels and a data object in .symtab: main calls helper, reads counter+4 and
// jumps into helper; a label (inner) starts inside the mov of helper.
std::vector<uint8_t> MakeElfWithSymbols(int bits) {
  const std::vector<uint8_t> code = Bytes(
      "E8 0B 00 00 00 48 8B 05 F8 0F 00 00 EB 03 EB F0"  // main
      "90 B8 90 C3"                                      // helper
      "E8 E7 EF 0F 00");                                 // inner at 90 C3
  std::vector<uint8_t> symbols, strings;
  SymbolTable(bits,
              {{"main", 0x401000, 0x10, kGlobal | kFunc, 1},
               {"_main_alias", 0x401000, 0, kLocal | kNoType, 1},
               {"helper", 0x401010, 0x10, kLocal | kFunc, 1},
               {"inner", 0x401012, 0, kLocal | kNoType, 1},
               {"counter", 0x402000, 8, kGlobal | kObject, 2},
               {"file.c", 0, 0, kLocal | kFile, 0xFFF1},
               {"external", 0, 0, kGlobal | kFunc, 0}},
              &symbols, &strings);
  return BuildElf(bits, bits == 64 ? 62 : 3,
                  {{".text", 1, 6, 0x401000, code, 0x100},
                   {".data", 1, 3, 0x402000, Bytes("00 00 00 00 00 00 00 00"), 0x180},
                   {".symtab", 2, 0, 0, symbols, 0x200, 4, bits == 64 ? 24u : 16u},
                   {".strtab", 3, 0, 0, strings, 0x300}},
                  0x380, 0x400);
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

TEST(X86disElf, SymbolsLabelAndNameTargets) {
  TempFile file(MakeElfWithSymbols(64));
  RunResult r = RunCommand({"--elf", file.path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Disassembly of section .text:\n"
            "\n"
            "00401000 <main>:\n"
            "00401000: E8 0B 00 00 00                call 00401010h <helper>\n"
            "00401005: 48 8B 05 F8 0F 00 00          mov rax, qword ptr [0000000000402004h] <counter+0x4>\n"
            "0040100C: EB 03                         jmp 00401011h <helper+0x1>\n"
            "0040100E: EB F0                         jmp 00401000h <main>\n"
            "\n"
            "00401010 <helper>:\n"
            "00401010: 90                            nop \n"
            "00401011: B8 90 C3 E8 E7                mov eax, E7E8C390h\n"
            "\n"
            "00401012 <inner>:\n"  // the sweep starts again at a symbol inside an instruction
            "00401012: 90                            nop \n"
            "00401013: C3                            ret \n"
            "00401014: E8 E7 EF 0F 00                call 00500000h\n");  // in no section: no name

  // Without symbols: the plain sweep.
  r = RunCommand({"--elf", file.path, "--no-symbols"});
  EXPECT_EQ(r.out.find('<'), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("00401011: B8 90 C3 E8 E7                mov eax, E7E8C390h\n"
                       "00401016: EF                            out dx, eax\n"),
            std::string::npos)
      << r.out;

  // JSON: the symbol that starts at the instruction, and the one that holds its target.
  r = RunCommand({"--elf", file.path, "--json"});
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 9u);
  Json j;
  ASSERT_TRUE(JsonReader(lines[0]).Read(&j)) << lines[0];
  EXPECT_EQ(j["Symbol"].text, "main");
  EXPECT_EQ(j["Instruction"]["TargetSymbol"]["Name"].text, "helper");
  EXPECT_EQ(j["Instruction"]["TargetSymbol"]["Offset"].Hex(), 0u);
  ASSERT_TRUE(JsonReader(lines[1]).Read(&j)) << lines[1];
  EXPECT_FALSE(j.Has("Symbol"));
  EXPECT_EQ(j["Instruction"]["TargetSymbol"]["Name"].text, "counter");
  EXPECT_EQ(j["Instruction"]["TargetSymbol"]["Offset"].Hex(), 4u);
  ASSERT_TRUE(JsonReader(lines[8]).Read(&j)) << lines[8];
  EXPECT_FALSE(j["Instruction"].Has("TargetSymbol"));

  // The 32-bit layout of the table: the same names.
  TempFile file32(MakeElfWithSymbols(32));
  r = RunCommand({"--elf", file32.path});
  EXPECT_NE(
      r.out.find("\n00401000 <main>:\n00401000: E8 0B 00 00 00                call 00401010h <helper>\n"),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n00401012 <inner>:\n"), std::string::npos) << r.out;
}

// A file whose code calls through PLT stubs: puts and printf (JUMP_SLOT relocations) and memcpy (an
// IRELATIVE one, named by the indirect function its resolver belongs to). 64-bit: .plt.sec stubs with
// endbr64 and a RIP-relative jump, RELA; 32-bit: lazy .plt stubs that jump through [ebx+n], REL.
std::vector<uint8_t> MakeElfWithPlt(int bits) {
  const bool wide = bits == 64;
  const std::vector<uint8_t> plt = Bytes(wide ? "F3 0F 1E FA F2 FF 25 F5 2F 00 00 0F 1F 44 00 00"
                                                "F3 0F 1E FA F2 FF 25 ED 2F 00 00 0F 1F 44 00 00"
                                                "F3 0F 1E FA F2 FF 25 E5 2F 00 00 0F 1F 44 00 00"
                                              : "FF A3 0C 00 00 00 68 00 00 00 00 E9 00 00 00 00"
                                                "FF A3 10 00 00 00 68 08 00 00 00 E9 00 00 00 00"
                                                "FF A3 14 00 00 00 68 10 00 00 00 E9 00 00 00 00");
  const std::vector<uint8_t> text =
      Bytes("E8 0B FF FF FF E8 16 FF FF FF FF 15 F0 2E 00 00 E8 EB FE FF FF C3 C3");
  std::vector<uint8_t> got(0x18, 0);
  std::vector<uint8_t> symbols, strings, relocations;
  SymbolTable(bits,
              {{"puts", 0, 0, kGlobal | kFunc, 0},
               {"printf", 0, 0, kGlobal | kFunc, 0},
               {"memcpy", 0x1116, 0, kGlobal | kIfunc, 2}},
              &symbols, &strings);
  const uint64_t slots[] = {wide ? 0x4000u : 0x400Cu, wide ? 0x4008u : 0x4010u, wide ? 0x4010u : 0x4014u};
  const uint64_t infos[] = {wide ? (uint64_t{1} << 32 | 7) : (1 << 8 | 7),
                            wide ? (uint64_t{2} << 32 | 7) : (2 << 8 | 7), wide ? 37u : 42u};
  const size_t entry = wide ? 24 : 8;
  for (size_t i = 0; i < 3; ++i) {
    Put(&relocations, i * entry, wide ? 8 : 4, slots[i]);
    Put(&relocations, i * entry + (wide ? 8 : 4), wide ? 8 : 4, infos[i]);
    if (wide) Put(&relocations, i * entry + 16, 8, i == 2 ? 0x1116 : 0);  // the resolver: the addend
  }
  if (!wide) Put(&got, 0x14, 4, 0x1116);  // or the slot's contents
  return BuildElf(bits, wide ? 62 : 3,
                  {{wide ? ".plt.sec" : ".plt", 1, 6, 0x1000, plt, 0x100},
                   {".text", 1, 6, 0x1100, text, 0x140},
                   {".got.plt", 1, 3, 0x4000, got, 0x180},
                   {".dynsym", 11, 2, 0, symbols, 0x1A0, 5, wide ? 24u : 16u},
                   {".dynstr", 3, 2, 0, strings, 0x220},
                   {wide ? ".rela.plt" : ".rel.plt", wide ? 4u : 9u, 2, 0, relocations, 0x260, 4, entry}},
                  0x300, 0x380);
}

TEST(X86disElf, PltStubsAndGotSlotsAreNamed) {
  for (const int bits : {64, 32}) {
    SCOPED_TRACE(bits);
    TempFile file(MakeElfWithPlt(bits));
    const RunResult r = RunCommand({"--elf", file.path});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* wanted :
         {"\n00001000 <puts@plt>:\n", "\n00001010 <printf@plt>:\n", "\n00001020 <memcpy@plt>:\n",
          "\n00001116 <memcpy>:\n", "E8 0B FF FF FF                call 00001010h <printf@plt>\n",
          "E8 16 FF FF FF                call 00001020h <memcpy@plt>\n",
          "E8 EB FE FF FF                call 00001000h <puts@plt>\n"}) {
      EXPECT_NE(r.out.find(wanted), std::string::npos) << wanted << " in\n" << r.out;
    }
    if (bits == 64) {
      EXPECT_NE(r.out.find("call qword ptr [0000000000004000h] <puts@got>\n"), std::string::npos) << r.out;
    }
  }
}

TEST(X86disElf, DamagedSymbolTablesGiveNoNames) {
  // Each damage leaves the listing as it is without symbols, with the names that can still be read.
  const std::vector<uint8_t> good = MakeElfWithSymbols(64);
  const size_t symtab = 0x400 + 3 * 64, strtab = 0x400 + 4 * 64;  // their section headers
  const std::string plain = [&] {
    TempFile f(good);
    return RunCommand({"--elf", f.path, "--no-symbols"}).out;
  }();
  const struct {
    const char* damage;
    size_t offset;
    int width;
    uint64_t value;
    const char* label;  // a label that is still there, or null for none
  } rows[] = {
      {"entries smaller than a symbol", symtab + 56, 8, 8, nullptr},
      {"string table link to .data", symtab + 40, 4, 2, nullptr},
      {"string table link past the headers", symtab + 40, 4, 0xFFFF, nullptr},
      {"table beyond the end of the file", symtab + 24, 8, 0x10000000, nullptr},
      {"table cut by the end of the file", symtab + 32, 8, 0xFFFFFFFFFFFF0000, "\n00401000 <main>:\n"},
      {"string table beyond the end of the file", strtab + 32, 8, 0x100000, nullptr},
      {"string table of another type", strtab + 4, 4, 1, nullptr},
      {"name of main outside the string table", 0x200 + 24, 4, 0x7FFFFFFF, "\n00401000 <_main_alias>:\n"},
      {"section of main out of range", 0x200 + 24 + 6, 2, 0xFF00, "\n00401000 <_main_alias>:\n"},
      {"entry size zero: the standard size", symtab + 56, 8, 0, "\n00401000 <main>:\n"},
  };
  for (const auto& row : rows) {
    std::vector<uint8_t> bad = good;
    Put(&bad, row.offset, row.width, row.value);
    TempFile f(bad);
    const RunResult r = RunCommand({"--elf", f.path});
    EXPECT_EQ(r.status, 0) << row.damage << ": " << r.err;
    EXPECT_EQ(r.err, "") << row.damage;
    if (row.label == nullptr) {
      EXPECT_EQ(r.out, plain) << row.damage;
    } else {
      EXPECT_NE(r.out.find(row.label), std::string::npos) << row.damage << ":\n" << r.out;
    }
  }
}

TEST(X86disElf, DamagedFilesNeverReadOutside) {
  // Every cut, and every byte of the headers, symbol, string and relocation tables set to 00, FF or 80:
  // the parser fails or gives ranges that lie within the file, and the symbols and the sweep with them
  // read nothing outside it.
  x86dis::Output out;  // one for all: the listings are not looked at
  auto check = [&out](const std::vector<uint8_t>& file) {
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
    x86dis::SymbolIndex symbols;
    symbols.Build(copy.get(), file.size(), image, image.mode == 0 ? 64 : image.mode);
    x86dis::Options o;
    x86dis::Sweeper sweeper(o, &out, &symbols);
    for (const x86dis::CodeRange& range : image.ranges) {
      sweeper.Begin(range.address, range.name.c_str(), range.section, range.size);
      sweeper.Feed(copy.get() + range.offset, static_cast<size_t>(range.size), true);
    }
  };
  const struct {
    std::vector<uint8_t> file;
    std::pair<size_t, size_t> code;  // left alone: the bytes of the executable sections
  } files[] = {
      {MakeElf(32, 3, 0x1000, Bytes("01 C8 90")), {0x100, 0x180}},
      {MakeElf(64, 62, 0x1000, Bytes("01 C8 90")), {0x100, 0x180}},
      {MakeElfWithSymbols(32), {0x100, 0x180}},
      {MakeElfWithSymbols(64), {0x100, 0x180}},
      {MakeElfWithPlt(32), {0x100, 0x180}},
      {MakeElfWithPlt(64), {0x100, 0x180}},
  };
  for (const auto& [good, code] : files) {
    for (size_t n = 0; n <= good.size(); ++n) check(std::vector<uint8_t>(good.begin(), good.begin() + n));
    for (size_t i = 0; i < good.size(); ++i) {
      if (i >= code.first && i < code.second) continue;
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

}  // namespace
