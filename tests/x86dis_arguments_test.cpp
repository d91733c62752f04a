// x86dis: the command line (options, their errors, help and version) and the hex input forms.
#include "x86dis_harness.h"

using namespace x86dis_test;

namespace {

// ---- Arguments ----------------------------------------------------------------------------------------

bool Parse(std::vector<std::string> args, x86dis::Options* o, std::string* error) {
  // Puts the program name in argv[0], where a real command line has it, so each test lists only
  // the options and operands.
  args.insert(args.begin(), "x86dis");
  std::vector<const char*> argv;
  // The pointers point into `args`, which is not changed after this loop and outlives the call, so
  // they stay valid while ParseArguments reads them.
  for (const std::string& a : args) argv.push_back(a.c_str());
  // The count includes the inserted name, so for {"90"} argc is 2.
  return x86dis::ParseArguments(static_cast<int>(argv.size()), argv.data(), o, error);
}

// One full command line sets every field; the cases after it check the defaults, the --no-
// switches, value forms and file sources.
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
  // Bare operands are joined with one space into the hex text, so "90" and "c3" become "90 c3".
  EXPECT_EQ(o.hex, "90 c3");
  EXPECT_TRUE(o.modern && o.symbols);  // DECODE_MODERN and the symbol tables unless turned off
  x86dis::Options off;
  ASSERT_TRUE(Parse({"--no-modern", "--no-symbols", "90"}, &off, &error)) << error;
  // layout is expected off here only because it defaults to off; neither --no- switch touches it.
  EXPECT_FALSE(off.modern || off.symbols || off.layout);
  x86dis::Options laid;
  ASSERT_TRUE(Parse({"--layout", "90"}, &laid, &error)) << error;
  EXPECT_TRUE(laid.layout);

  struct Row {
    std::vector<std::string> args;
    uint32_t mode;
    uint64_t options;
  };
  // Each row lists the expected mode and format flags; with no options they are 64 and 0, and the
  // --numbers row shows that h, given last, clears the 0x flag back to 0.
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
  // The offset is given in decimal and the length in hex, so both number forms are taken.
  ASSERT_TRUE(Parse({"-f", "-", "--offset", "16", "--length", "0x20", "--json"}, &f, &error)) << error;
  EXPECT_EQ(f.source, x86dis::Source::kFile);
  EXPECT_EQ(f.path, "-");
  EXPECT_TRUE(f.offsetGiven && f.lengthGiven && f.json);
  EXPECT_EQ(f.offset, 16u);
  EXPECT_EQ(f.length, 0x20u);

  x86dis::Options e;
  // -m may follow the file; modeGiven lets it override the mode that the file itself implies.
  ASSERT_TRUE(Parse({"--elf", "a.out", "-m", "32"}, &e, &error)) << error;
  EXPECT_EQ(e.source, x86dis::Source::kElf);
  EXPECT_TRUE(e.modeGiven);
}

TEST(X86disArguments, BadArgumentsAreOneLineErrors) {
  // 0x10000000000000000 is 2^64, one past the largest 64-bit value, so an overflowing address is
  // refused rather than wrapped; "0x" alone has no digits and is refused the same way.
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
      // An option where a file was expected is said as such, not as a second input.
      {{"--elf", "--json", "a.out"},
       "--elf took '--json' as its file: an option where a file was expected (a file of that name: "
       "./--json)"},
      {{"-f", "-m", "32", "a.bin"},
       "-f took '-m' as its file: an option where a file was expected (a file of that name: ./-m)"},
      {{"--offset", "4", "90"}, "--offset and --length apply to -f only"},
      {{"--elf", "a", "--address", "0"},
       "--address does not apply to --elf: sections keep their own addresses"},
      {{"--json=yes", "90"}, "option --json takes no value"},
      {{"--no-modern=1", "90"}, "option --no-modern takes no value"},
      {{"--layout=yes", "90"}, "option --layout takes no value"},
  };
  // Each bad command line fails twice over: ParseArguments returns false with the message, and the
  // whole command exits with status 2, writes the message after "x86dis: " to the error stream,
  // and writes nothing to the output.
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
  // No arguments at all is also an argument error with status 2, unlike an empty hex operand
  // further down, which gives status 1.
  const RunResult none = RunCommand({});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "x86dis: no input: give hex bytes, -f FILE or --elf FILE (see --help)");
}

TEST(X86disArguments, HelpAndVersion) {
  const RunResult help = RunCommand({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 returns 0 only when the output starts with the usage line, so this is a
  // prefix check.
  EXPECT_EQ(help.out.rfind("Usage: x86dis", 0), 0u);
  const RunResult version = RunCommand({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "x86dis (x86dec 4.1, revision 172)\n");
}

// ---- Hex input ----------------------------------------------------------------------------------------

TEST(X86disHex, DigitsAndErrors) {
  // The forms the playground takes: blanks, commas and semicolons between groups, "0x" at the start of a
  // group, "\x" anywhere; a prefixed group of one digit is one byte.
  const std::pair<const char*, std::vector<uint8_t>> accepted[] = {
      {"48 89 c8\tC3\n0f", {0x48, 0x89, 0xC8, 0xC3, 0x0F}},
      {"4889C8", {0x48, 0x89, 0xC8}},
      {"0x48 0x89,0xc8;c3", {0x48, 0x89, 0xC8, 0xC3}},
      {"0x48, 0x89; 0X4889 ,,;", {0x48, 0x89, 0x48, 0x89}},
      {"\\x48\\x89\\xC8", {0x48, 0x89, 0xC8}},
      {"48\\x89\\Xc8c3", {0x48, 0x89, 0xC8, 0xC3}},
      {"0x5 \\x0 \\xf", {0x05, 0x00, 0x0F}},
      {" ,; ", {}},
  };
  // bytes is reused across cases, and the last accepted case expects it empty, so ParseHex has to
  // replace the vector's contents, not append to them.
  std::vector<uint8_t> bytes;
  std::string error;
  for (const auto& [text, expected] : accepted) {
    EXPECT_TRUE(x86dis::ParseHex(text, &bytes, &error)) << text << ": " << error;
    EXPECT_EQ(bytes, expected) << text;
  }
  // Positions count from 1: in "48 8g" the 'g' sits at index 4 and is reported as position 5; a
  // group error reports the group's first character, so "0x489" is at position 1.
  const std::pair<const char*, const char*> refused[] = {
      {"48 8g", "invalid hex digit 'g' at position 5"},
      {"48 \x01", "invalid hex digit '\\x01' at position 4"},
      {"0x480x89", "invalid hex digit 'x' at position 6"},  // "0x" begins a group only after a separator
      {"48:89", "invalid hex digit ':' at position 3"},
      {"48 8", "odd number of hex digits (1) in '8' at position 4"},
      {"0x489", "odd number of hex digits (3) in '0x489' at position 1"},
      {"48 0x", "no hex digits in '0x' at position 4"},
      {"\\x48\\x", "no hex digits in '\\x' at position 5"},
  };
  for (const auto& [text, message] : refused) {
    EXPECT_FALSE(x86dis::ParseHex(text, &bytes, &error)) << text;
    EXPECT_EQ(error, message) << text;
  }

  // Through the command: the exit status is nonzero and nothing is written to the output.
  RunResult r = RunCommand({"-m", "32", "8b45f8", "zz"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "x86dis: invalid hex digit 'z' at position 8");
  EXPECT_EQ(r.out, "");
  r = RunCommand({"489"});
  EXPECT_EQ(r.err, "x86dis: odd number of hex digits (3) in '489' at position 1");
  // An argument without digits is hex input without bytes, empty or not.
  for (const char* empty : {"", " ", "\t\n"}) {
    r = RunCommand({empty});
    EXPECT_EQ(r.status, 1) << "'" << empty << "'";
    EXPECT_EQ(r.err, "x86dis: no hex bytes given");
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
