// x86dis: the listing: lines, unknown bytes, truncation, AT&T prefixes, the modern decoder, layouts, and
// targets at address 0.
#include "x86dis_harness.h"

using namespace x86dis_test;

namespace {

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

  // Addresses above 4 GiB take 16 digits; the bytes of an instruction longer than the byte column go on
  // below its text, ten to a line.
  r = RunCommand({"--address", "0x7FFFFFFFFFF0", "48 69 84 88 78 56 34 12 10 00 00 00"});
  EXPECT_EQ(
      r.out,
      "00007FFFFFFFFFF0: 48 69 84 88 78 56 34 12 10 00 imul rax, qword ptr [rax+rcx*4+12345678h], 00000010h\n"
      "00007FFFFFFFFFFA: 00 00\n");
  r = RunCommand({"F0 2E 36 3E 26 64 65 66 67 48 81 84 88 78 56 34 12 10 00 00 00"});
  EXPECT_EQ(r.out,
            "00000000: F0 2E 36 3E 26 64 65 66 67 48 lock add qword ptr fs:[eax+ecx*4+12345678h], "
            "0000000000000010h\n"
            "0000000A: 81 84 88 78 56 34 12 10 00 00\n"
            "00000014: 00\n");

  // Format options reach the record.
  r = RunCommand({"-m", "32", "--syntax", "att", "--numbers", "0x", "--segments", "8B 45 F8"});
  EXPECT_EQ(r.out, "00000000: 8B 45 F8                      movl %ss:-0x08(%ebp), %eax\n");
  r = RunCommand({"-m", "32", "--tab", "8B 45 F8"});
  EXPECT_EQ(r.out, "00000000: 8B 45 F8                      mov        eax, dword ptr [ebp-08h]\n");
  r = RunCommand({"-m", "16", "8B 46 F8"});
  EXPECT_EQ(r.out, "00000000: 8B 46 F8                      mov ax, word ptr [bp-08h]\n");
}

TEST(X86disListing, AttShowsTheLockAndRepeatPrefixes) {
  // The record's AT&T text leaves out lock, rep and repne; the listing puts back those the instruction
  // takes up, where the Intel text has them, and pads them with the mnemonic. JSON keeps the record's text.
  const struct {
    const char* options;
    const char* hex;
    const char* text;
  } rows[] = {
      {"att", "F0 01 08", "lock addl %ecx, (%rax)"},
      {"att", "F0 01 C8", "addl %ecx, %eax"},  // lock before a register destination is not taken up
      {"att", "F3 A4", "rep movsbb "},
      {"att", "F2 AE", "repne scasbb "},
      {"att", "F3 C3", "rep ret "},
      {"att", "F3 0F 10 00", "movssl (%rax), %xmm0"},  // a mandatory prefix is no repeat prefix
      {"att tab", "F0 01 08", "lock addl  %ecx, (%rax)"},
      {"att tab", "F3 A4", "rep movsbb  "},
      {"att tab", "F0 48 0F C7 0F", "lock cmpxchg16b  (%rdi)"},
      {"att tab", "01 08", "addl       %ecx, (%rax)"},
      {"intel", "F0 01 08", "lock add dword ptr [rax], ecx"},
      {"intel tab", "F3 A4", "rep movsb  "},
      {"intel tab", "F0 48 0F C7 0F", "lock cmpxchg16b  dqword ptr [rdi]"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> args = {
        "--syntax", std::string(row.options).substr(0, std::string(row.options).find(' ')), row.hex};
    if (std::strstr(row.options, "tab") != nullptr) args.insert(args.begin(), "--tab");
    const RunResult r = RunCommand(args);
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u) << row.hex;
    EXPECT_EQ(lines[0].substr(40), row.text) << row.options << ": " << row.hex;
  }
  const RunResult json = RunCommand({"--json", "--syntax", "att", "F0 01 08"});
  EXPECT_NE(json.out.find("\"Text\":\"addl %ecx, (%rax)\""), std::string::npos) << json.out;
}

TEST(X86disListing, ModernDecoderUnlessTurnedOff) {
  // x86dis decodes with DECODE_MODERN; --no-modern gives the default decoder (which reads endbr64 as a
  // hint_nop with a register operand).
  RunResult r = RunCommand({"--json", "90"});
  EXPECT_NE(r.out.find("\"FormatOptions\":\"0x100000000\""), std::string::npos) << r.out;
  r = RunCommand({"--json", "--no-modern", "--syntax", "att", "90"});
  EXPECT_NE(r.out.find("\"FormatOptions\":\"0x400\""), std::string::npos) << r.out;
  r = RunCommand({"--no-modern", "F3 0F 1E FA"});
  EXPECT_EQ(r.out, "00000000: F3 0F 1E FA                   hint_nop edx\n");
}

TEST(X86disListing, LayoutPartsTheBytesAndNotesTheOffsets) {
  // " | " between prefixes, escape, opcode, ModRM with SIB, displacement and immediates, in the byte
  // column of the plain listing; a part that does not fit goes on below, whole. No note where the text
  // already says that there is no layout.
  const struct {
    const char* mode;
    const char* hex;
    const char* out;
  } rows[] = {
      {"64", "48 8B 05 10 00 00 00",
       "00000000: 48 | 8B | 05 | 10 00 00 00    mov rax, qword ptr [0000000000000017h]  # pfx 1, op@1, "
       "modrm@2, "
       "disp32@3 rip\n"},
      {"32", "67 8B 06 10 00",  // in 32-bit code a 67 prefix makes a 16-bit absolute displacement
       "00000000: 67 | 8B | 06 | 10 00          mov eax, dword ptr [0010h]  # pfx 1, op@1, modrm@2, "
       "disp16@3\n"},
      {"64", "E8 10 00 00 00", "00000000: E8 | 10 00 00 00              call 00000015h  # op@0, rel32@1\n"},
      {"64", "C8 10 00 01",
       "00000000: C8 | 10 00 | 01               enter 0010h, 01h  # op@0, imm16@1, imm8@3\n"},
      {"32", "EA 78 56 34 12 10 00",
       "00000000: EA | 78 56 34 12 | 10 00      jmp far 0010h : 12345678h  # op@0, imm32@1, imm16@5\n"},
      {"64", "A0 01 02 03 04 05 06 07 08",
       "00000000: A0 | 01 02 03 04 05 06 07 08  mov al, byte ptr [0807060504030201h]  # op@0, disp64@1\n"},
      {"16", "C7 06 34 12 78 56",
       "00000000: C7 | 06 | 34 12 | 78 56       mov word ptr [1234h], 5678h  # op@0, modrm@1, disp16@2, "
       "imm16@4\n"},
      {"64", "66 0F 3A 0F C1 08",
       "00000000: 66 | 0F 3A | 0F | C1 | 08     palignr xmm0, xmm1, 08h  # pfx 1, op@3, modrm@4, imm8@5\n"},
      {"64", "66 41 0F 38 00 44 88 10",
       "00000000: 66 41 | 0F 38 | 00 | 44 88    pshufb xmm0, dqword ptr [r8+rcx*4+10h]  # pfx 2, op@4, "
       "modrm@5, "
       "disp8@7\n"
       "00000007: | 10\n"},
      {"64", "0F 01 D0", "00000000: 0F | 01 | D0                  xgetbv   # op@1, modrm@2\n"},
      {"64", "48 C7 84 88 78 56 34 12 10 00 00 00",
       "00000000: 48 | C7 | 84 88 | 78 56 34 12 mov qword ptr [rax+rcx*4+12345678h], 0000000000000010h  # "
       "pfx 1, "
       "op@1, modrm@2, disp32@4, imm32@8\n"
       "00000008: | 10 00 00 00\n"},
      {"64", "0F 04 C3",
       "00000000: 0F                            ??? \n"
       "00000001: 04 | C3                       add al, C3h  # op@0, imm8@1\n"},
      {"64", "48 8B 05 10", "00000000: 48 8B 05 10                   (truncated)\n"},
  };
  for (const auto& row : rows) {
    const RunResult r = RunCommand({"--layout", "-m", row.mode, row.hex});
    EXPECT_EQ(r.status, 0) << row.hex;
    EXPECT_EQ(r.out, row.out) << row.mode << "-bit " << row.hex;
  }

  // A run of prefixes past 255 bytes has a length but no layout; twelve prefixes are a part of their own,
  // split over two lines.
  std::string hex;
  for (int i = 0; i < 256; ++i) hex += "66 ";
  RunResult r = RunCommand({"--layout", hex + "90"});
  EXPECT_EQ(Lines(r.out).at(0),
            "00000000: 66 66 66 66 66 66 66 66 66 66 nop   # no layout: longer than 255 bytes");
  r = RunCommand({"--layout", "66 66 66 66 66 66 66 66 66 66 66 48 8B 05 10 00 00 00"});
  EXPECT_EQ(
      r.out,
      "00000000: 66 66 66 66 66 66 66 66 66 66 mov rax, qword ptr [0000000000000022h]  # pfx 12, op@12, "
      "modrm@13, disp32@14 rip\n"
      "0000000A: 66 48 | 8B | 05 | 10 00 00 00\n");

  // The AT&T prefixes come before the note.
  r = RunCommand({"--layout", "--syntax", "att", "F0 01 08"});
  EXPECT_EQ(r.out,
            "00000000: F0 | 01 | 08                  lock addl %ecx, (%rax)  # pfx 1, op@1, modrm@2\n");
}

TEST(X86disListing, LayoutNoteSaysWhenDecodeLengthDisagrees) {
  // It never does; if it ever did, the line would say so instead of showing a wrong layout.
  x86dis::LayoutResult l;
  l.result = 6;
  l.layout.Length = 6;
  std::string note;
  x86dis::AppendLayoutNote(&note, 7, l);
  EXPECT_EQ(note, "  # LENGTH MISMATCH: DecodeLength gives 6 (Length 6)");
  l.result = 7;  // the right result with a layout of another length
  note.clear();
  x86dis::AppendLayoutNote(&note, 7, l);
  EXPECT_EQ(note, "  # LENGTH MISMATCH: DecodeLength gives 7 (Length 6)");
  l = {};
  l.result = DECODE_UNKNOWN_OPCODE;
  note.clear();
  x86dis::AppendLayoutNote(&note, DECODE_OUT_OF_BLOCK, l);
  EXPECT_EQ(note, "  # LENGTH MISMATCH: DecodeLength gives -1 (Length 0)");
  l.result = DECODE_OUT_OF_BLOCK;
  note.clear();
  x86dis::AppendLayoutNote(&note, DECODE_OUT_OF_BLOCK, l);
  EXPECT_EQ(note, "");

  // In JSON, DecodeLength's result beside the decoder's.
  const uint8_t bytes[] = {0x8B, 0x45};
  DecodeRecord record{};
  std::string line;
  l.result = 2;
  x86dis::AppendJson(&line, record, 0, bytes, 2, 0, nullptr, {}, &l);
  EXPECT_EQ(line, R"({"Address":"0x0","Bytes":"8B45","Result":0,"DecodeLengthResult":2,"Truncated":true})");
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

}  // namespace
