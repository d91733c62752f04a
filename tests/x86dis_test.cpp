// The command-line disassembler: argument parsing, hex input, files and standard input, ELF sections,
// the listing, and the JSON output checked field by field against the record.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <csignal>
#include <thread>

#include <unistd.h>

#include "harness.h"
#include "x86dis_lib.h"

using namespace x86dec_test;

namespace {

// ---- Running the command ------------------------------------------------------------------------------

struct RunResult {
  // Exit status that Run returns: 0 when the listing was written, 1 for bad hex, unreadable input
  // or a failed write, and 2 for a bad command line, as the tests below expect.
  int status;
  // Everything Run wrote to its Output, taken once the Output has been flushed.
  std::string out;
  // Error text that Run fills in: one line, already prefixed with "x86dis: ", with no trailing
  // newline.
  std::string err;
};

// Runs the tool in-process with a capturing Output, so each test sees stdout, stderr and the
// status together. Pass `in` only for "-f -"; with the default of null, no standard input is
// available.
RunResult RunCommand(std::vector<std::string> args, std::FILE* in = nullptr) {
  // Puts back argv[0] so the tool's parser sees the arguments at the same indices as on a real
  // command line.
  args.insert(args.begin(), "x86dis");
  std::vector<const char*> argv;
  // The pointers point into `args`, which stays alive until Run returns, so argv is valid for the
  // whole call.
  for (const std::string& a : args) argv.push_back(a.c_str());
  x86dis::Output out;
  RunResult r;
  r.status = x86dis::Run(static_cast<int>(argv.size()), argv.data(), in, &out, &r.err);
  // Output buffers its lines; without this Flush, Captured could miss the last, partly filled
  // buffer.
  out.Flush();
  r.out = out.Captured();
  return r;
}

// Splits on '\n' without keeping the separators. A trailing newline adds no empty last line, so
// "a\nb\n" gives {"a","b"}; an empty middle line is kept, and an empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // Steps past the newline; after the last line this makes start equal to size + 1 or size,
    // which ends the loop either way.
    start = end + 1;
  }
  return lines;
}

// A file removed at the end of the test.
struct TempFile {
  std::string path;
  // Writes `bytes` to a new, uniquely named file under /tmp and keeps its path for the tool to
  // open by name.
  explicit TempFile(const std::vector<uint8_t>& bytes) {
    char name[] = "/tmp/x86dis_test_XXXXXX";
    // mkstemp replaces the six X characters in `name` and creates the file, so two tests never
    // share a path.
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    // Only the name is needed: the descriptor is closed and the file is written again through an
    // ofstream in binary mode, which truncates it.
    close(fd);
    path = name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Removes the file when the test's scope ends, including when an ASSERT returns early.
  ~TempFile() { std::remove(path.c_str()); }
};

// A pipe fed by a thread: an input whose length is not known in advance, read as it comes.
struct Pipe {
  std::FILE* read = nullptr;
  std::thread writer;
  // Starts a thread that writes `bytes` into a pipe; `read` is the other end, handed to RunCommand
  // as standard input so the tool cannot know the length or seek.
  explicit Pipe(std::vector<uint8_t> bytes) {
    // Ignoring SIGPIPE process-wide turns a write after the reader has closed into an error return
    // instead of killing the test binary.
    std::signal(SIGPIPE, SIG_IGN);  // a reader that stops early ends the writer with EPIPE
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    // Wraps the read end in a FILE so it can be passed where the tool takes a std::FILE*.
    read = fdopen(fds[0], "rb");
    // The lambda owns the bytes it moved in and the write end; nothing else writes to that
    // descriptor.
    writer = std::thread([fd = fds[1], bytes = std::move(bytes)] {
      for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // Zero or a negative count, such as EPIPE after the reader has closed, ends the writing; a
        // partial write loops to send the rest.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      // Closing the write end is what gives the reader end-of-file once all bytes are through.
      close(fd);
    });
  }
  // The reader is closed before the join: a writer blocked on a full pipe because the tool stopped
  // reading early is woken by EPIPE and can finish, so the join cannot hang.
  ~Pipe() {
    std::fclose(read);
    writer.join();
  }
};

// The listing of a buffer decoded whole, in memory.
std::string Listing(const std::vector<uint8_t>& bytes, uint32_t mode) {
  // The reference listing: the same bytes decoded whole at address 0 with default options and no
  // symbols, to compare against what the tool prints for a stream.
  x86dis::Output out;
  x86dis::Options o;
  o.mode = mode;
  x86dis::Disassemble(bytes.data(), bytes.size(), 0, o, nullptr, &out);
  out.Flush();
  return out.Captured();
}

// A small JSON reader for checking the output.
struct Json {
  // A parsed value; only the fields that belong to its type are filled, and a default Json is
  // null.
  enum Type { kNull, kBool, kNumber, kString, kArray, kObject } type = kNull;
  bool boolean = false;
  // For a number this holds the digits as written, so Int parses them only when asked.
  std::string text;  // a string's value, or a number's digits
  std::vector<Json> items;
  // Kept in source order as a list, so a duplicate key is kept and lookups find its first
  // occurrence.
  std::vector<std::pair<std::string, Json>> members;

  // Looks up a key by linear scan. A missing key records a test failure and returns a shared null
  // value, so chained lookups such as j["a"]["b"] go on without crashing and report every missing
  // level.
  const Json& operator[](const std::string& key) const {
    for (const auto& [k, v] : members) {
      if (k == key) return v;
    }
    ADD_FAILURE() << "no member " << key;
    // One static null value, shared by every failed lookup and never changed.
    static const Json none;
    return none;
  }
  // Parses the digits as a signed decimal; if they do not parse, v keeps 0, and a non-number fails
  // the type check first.
  int64_t Int() const {
    int64_t v = 0;
    EXPECT_EQ(type, kNumber);
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
  }
  // Reads a "0x"-prefixed hex string as unsigned; the prefix is checked and then skipped, so
  // "0x1F" gives 31.
  uint64_t Hex() const {  // "0x..." strings
    uint64_t v = 0;
    EXPECT_EQ(type, kString);
    EXPECT_EQ(text.substr(0, 2), "0x");
    std::from_chars(text.data() + 2, text.data() + text.size(), v, 16);
    return v;
  }
  // Handles a leading minus sign by parsing the magnitude as Hex on a copy, so this value is left
  // as it is.
  int64_t SignedHex() const {  // "0x..." or "-0x..." strings
    const bool negative = !text.empty() && text[0] == '-';
    Json magnitude = *this;
    if (negative) magnitude.text.erase(0, 1);
    const uint64_t v = magnitude.Hex();
    // Negates in unsigned arithmetic, which wraps, before converting: "-0x80000000" gives
    // 0x80000000, then 2^64 - 0x80000000, which as int64 is -2147483648, and the most negative
    // values need no signed negation.
    return static_cast<int64_t>(negative ? uint64_t{0} - v : v);
  }
  bool Has(const std::string& key) const {
    for (const auto& member : members) {
      if (member.first == key) return true;
    }
    return false;
  }
};

// A recursive-descent reader over one line of text. `i_` is the read position and `ok_` a sticky
// success flag; parsing continues after an error, but Read then reports failure.
class JsonReader {
 public:
  explicit JsonReader(std::string_view s) : s_(s) {}
  // Succeeds only when the whole input is exactly one value with nothing after it except blanks.
  bool Read(Json* out) {
    ok_ = true;
    *out = Value();
    Blank();
    // i_ must reach the end: "{} x" fails even though the value itself parsed.
    return ok_ && i_ == s_.size();
  }

 private:
  void Blank() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
  }
  // Skips blanks first, so every structural character may be preceded by whitespace; consumes c
  // only on a match.
  bool Take(char c) {
    Blank();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  // Reads a quoted string and decodes its escapes; a missing opening quote marks failure and
  // returns an empty string.
  std::string String() {
    std::string out;
    if (!Take('"')) {
      ok_ = false;
      return out;
    }
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      // A raw control character inside a string is not valid JSON, so it marks failure; escaped
      // forms such as \n are accepted through the switch below.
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
          // Any other escape letter is not valid JSON; the following push_back still adds a
          // character, but Read will fail.
          default:
            ok_ = false;
        }
      }
      out.push_back(c);
    }
    // A string that runs to the end of the input without a closing quote fails here.
    if (!Take('"')) ok_ = false;
    return out;
  }
  // Chooses the kind of value by its first character; "null", "true" and "false" must match
  // literally, and anything else is read as a number.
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
      // An empty object is accepted directly; otherwise at least one key-value pair must follow.
      if (Take('}')) return v;
      do {
        std::string key = String();
        if (!Take(':')) ok_ = false;
        // The key is read by String, which requires quotes; the value may be of any kind, objects
        // and arrays nested recursively.
        v.members.emplace_back(std::move(key), Value());
      } while (ok_ && Take(','));
      // Without a closing brace, for example after a missing comma, the object fails.
      if (!Take('}')) ok_ = false;
    } else if (c == '[') {
      ++i_;
      v.type = Json::kArray;
      if (Take(']')) return v;
      // Reads elements separated by commas; a trailing comma makes the next Value fail.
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
      // Takes only minus signs and decimal digits, so a fraction or exponent leaves characters
      // behind that make Read fail.
      v.type = Json::kNumber;
      while (i_ < s_.size() && (s_[i_] == '-' || (s_[i_] >= '0' && s_[i_] <= '9')))
        v.text.push_back(s_[i_++]);
      // A character that starts no value reads as a number with no digits, which fails.
      if (v.text.empty()) ok_ = false;
    }
    return v;
  }

  // The input is viewed, not copied: the string passed in must outlive the reader.
  std::string_view s_;
  // The position of the next unread character; every step checks it against s_.size() before
  // indexing.
  size_t i_ = 0;
  // Reset by each Read; cleared by the first error and never set back within that Read.
  bool ok_ = true;
};

// ---- Arguments ----------------------------------------------------------------------------------------

bool Parse(std::vector<std::string> args, x86dis::Options* o, std::string* error) {
  // Gives ParseArguments an argv laid out as on a real command line, program name first.
  args.insert(args.begin(), "x86dis");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return x86dis::ParseArguments(static_cast<int>(argv.size()), argv.data(), o, error);
}

// Each option lands in its Options field; the format flags are ORed into formatOptions, the way
// the record's FormatOptions field takes them.
TEST(X86disArguments, OptionsMapToTheRecord) {
  x86dis::Options o;
  std::string error;
  // Separate hex arguments are joined with a single space into one hex input.
  ASSERT_TRUE(Parse({"-m", "32", "--syntax", "att", "--numbers", "0x", "--segments", "--tab", "--address",
                     "0x401000", "90", "c3"},
                    &o, &error))
      << error;
  EXPECT_EQ(o.mode, 32u);
  // Both format-option values are bit flags, so order on the command line does not change the
  // result.
  EXPECT_EQ(o.formatOptions, SYNTAX_ATT | NUMBER_PREFIX_0X | SEGMENTS_SHOWN | TAB_ON);
  EXPECT_EQ(o.address, 0x401000u);
  EXPECT_EQ(o.source, x86dis::Source::kHex);
  EXPECT_EQ(o.hex, "90 c3");
  // Both modern decoding and symbol lookup are on by default; layout is off.
  EXPECT_TRUE(o.modern && o.symbols);  // DECODE_MODERN and the symbol tables unless turned off
  x86dis::Options off;
  ASSERT_TRUE(Parse({"--no-modern", "--no-symbols", "90"}, &off, &error)) << error;
  // Each --no- option clears its own flag; layout stays off unless asked for.
  EXPECT_FALSE(off.modern || off.symbols || off.layout);
  x86dis::Options laid;
  ASSERT_TRUE(Parse({"--layout", "90"}, &laid, &error)) << error;
  EXPECT_TRUE(laid.layout);

  struct Row {
    std::vector<std::string> args;
    uint32_t mode;
    uint64_t options;
  };
  // Defaults, both attached value forms ("-m16" and "--mode=32"), and repeated options where the
  // last one counts. "--numbers h" chooses the default suffix form, which is formatOptions 0.
  const Row rows[] = {
      {{"90"}, 64, 0},
      {{"-m16", "90"}, 16, 0},
      {{"--mode=32", "90"}, 32, 0},
      {{"--syntax=short", "90"}, 64, SYNTAX_INTEL_SHORT},
      {{"--syntax", "bare", "90"}, 64, SYNTAX_INTEL_BARE},
      {{"--syntax", "att", "--syntax", "intel", "90"}, 64, SYNTAX_INTEL},  // the last one counts
      {{"--numbers", "0x", "--numbers", "h", "90"}, 64, 0},
  };
  // row.args[0] names the row in a failure message, since no row repeats its first argument.
  for (const Row& row : rows) {
    x86dis::Options p;
    ASSERT_TRUE(Parse(row.args, &p, &error)) << error;
    EXPECT_EQ(p.mode, row.mode) << row.args[0];
    EXPECT_EQ(p.formatOptions, row.options) << row.args[0];
  }

  x86dis::Options f;
  // "-" as the file means standard input; --offset takes decimal and --length takes hex, both
  // recorded with a flag saying they were given.
  ASSERT_TRUE(Parse({"-f", "-", "--offset", "16", "--length", "0x20", "--json"}, &f, &error)) << error;
  EXPECT_EQ(f.source, x86dis::Source::kFile);
  EXPECT_EQ(f.path, "-");
  // The *Given flags tell an explicit 0 from an option that was not given.
  EXPECT_TRUE(f.offsetGiven && f.lengthGiven && f.json);
  EXPECT_EQ(f.offset, 16u);
  EXPECT_EQ(f.length, 0x20u);

  x86dis::Options e;
  // Parsing the mode for an ELF file records that it was given, so it can override the mode read
  // from the file.
  ASSERT_TRUE(Parse({"--elf", "a.out", "-m", "32"}, &e, &error)) << error;
  EXPECT_EQ(e.source, x86dis::Source::kElf);
  // modeGiven is what the ELF path uses to decode a non-x86 file anyway, as a later test shows.
  EXPECT_TRUE(e.modeGiven);
}

// Every bad command line gives exactly one message, the same from ParseArguments and from Run,
// with status 2 and nothing on standard output.
TEST(X86disArguments, BadArgumentsAreOneLineErrors) {
  // Among the rows, an address one past 64 bits overflows and is rejected, and "0x" with no digits
  // is rejected too.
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
       "--elf took '--json' as its file: an option where a file was expected (a file of that name: ./--json)"},
      {{"-f", "-m", "32", "a.bin"},
       "-f took '-m' as its file: an option where a file was expected (a file of that name: ./-m)"},
      {{"--offset", "4", "90"}, "--offset and --length apply to -f only"},
      {{"--elf", "a", "--address", "0"},
       "--address does not apply to --elf: sections keep their own addresses"},
      {{"--json=yes", "90"}, "option --json takes no value"},
      {{"--no-modern=1", "90"}, "option --no-modern takes no value"},
      {{"--layout=yes", "90"}, "option --layout takes no value"},
  };
  // ParseArguments gives the bare message; Run adds the program name in front of it.
  for (const auto& [args, message] : rows) {
    x86dis::Options o;
    std::string error;
    EXPECT_FALSE(Parse(args, &o, &error)) << args[0];
    EXPECT_EQ(error, message);
    // The same arguments through Run: the parse failure has to stop it before any output.
    const RunResult r = RunCommand(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.err, std::string("x86dis: ") + message);
    EXPECT_EQ(r.out, "");
  }
  // With no arguments at all, Run reports the missing input, not a usage text, and exits 2.
  const RunResult none = RunCommand({});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "x86dis: no input: give hex bytes, -f FILE or --elf FILE (see --help)");
}

// Both options succeed with status 0 and print to standard output, not to the error stream.
TEST(X86disArguments, HelpAndVersion) {
  const RunResult help = RunCommand({"--help"});
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can only match at the start, so this checks that the help begins with
  // the usage line.
  EXPECT_EQ(help.out.rfind("Usage: x86dis", 0), 0u);
  const RunResult version = RunCommand({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version line is compared exactly, the trailing newline included.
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
  // Reused across rows: ParseHex is expected to replace the contents, not append, since each row
  // compares the whole vector.
  std::vector<uint8_t> bytes;
  std::string error;
  // Each accepted form gives the same bytes as plain pairs of digits; separators alone give an
  // empty list, not an error.
  for (const auto& [text, expected] : accepted) {
    EXPECT_TRUE(x86dis::ParseHex(text, &bytes, &error)) << text << ": " << error;
    EXPECT_EQ(bytes, expected) << text;
  }
  // Positions are 1-based character indexes into the text: in "48 8g" the 'g' is the fifth
  // character. Unprintable characters are shown escaped, as '\x01'.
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
  // On failure only the message is checked; the contents of `bytes` are not.
  for (const auto& [text, message] : refused) {
    EXPECT_FALSE(x86dis::ParseHex(text, &bytes, &error)) << text;
    EXPECT_EQ(error, message) << text;
  }

  // Through the command: the exit status is nonzero and nothing is written to the output.
  RunResult r = RunCommand({"-m", "32", "8b45f8", "zz"});
  // A hex error is an input error, status 1, unlike the argument errors' 2.
  EXPECT_EQ(r.status, 1);
  // The two hex arguments are joined with a space, so 'z' is the eighth character of "8b45f8 zz".
  EXPECT_EQ(r.err, "x86dis: invalid hex digit 'z' at position 8");
  EXPECT_EQ(r.out, "");
  // Three digits with no separator form one group of odd length, reported with the group and its
  // start.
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

// Each decode consumes its own length, and an undefined opcode consumes one byte; the sweep stops
// at a cut-off instruction after printing the bytes that are left.
TEST(X86disListing, LinesUnknownBytesAndTruncation) {
  // One line per instruction; an undefined opcode takes one byte and the sweep goes on; the last
  // instruction, cut off by the end of the input, shows the bytes left and ends the sweep.
  RunResult r = RunCommand({"-m", "32", "--address", "0x401000", "66 8B 45 F8 0F 04 F0 01 18 8B 45"});
  // A truncated last instruction is not an error: the status stays 0 and nothing goes to the error
  // stream.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The byte column is 30 characters wide, ten bytes of "XX ", so the text starts after the
  // address, ": " and that column.
  EXPECT_EQ(r.out,
            "00401000: 66 8B 45 F8                   mov ax, word ptr [ebp-08h]\n"
            "00401004: 0F                            ??? \n"
            "00401005: 04 F0                         add al, F0h\n"
            "00401007: 01 18                         add dword ptr [eax], ebx\n"
            "00401009: 8B 45                         (truncated)\n");

  // Addresses above 4 GiB take 16 digits; the bytes of an instruction longer than the byte column go on
  // below its text, ten to a line.
  r = RunCommand({"--address", "0x7FFFFFFFFFF0", "48 69 84 88 78 56 34 12 10 00 00 00"});
  // Above 4 GiB the address has 16 digits; bytes past the tenth go on a line of their own, at the
  // address of the first byte on it (0x7FFFFFFFFFF0 + 10 = 0x7FFFFFFFFFFA).
  EXPECT_EQ(
      r.out,
      "00007FFFFFFFFFF0: 48 69 84 88 78 56 34 12 10 00 imul rax, qword ptr [rax+rcx*4+12345678h], 00000010h\n"
      "00007FFFFFFFFFFA: 00 00\n");
  // A 21-byte instruction takes three byte lines: ten at 0, ten at 0x0A and one at 0x14.
  r = RunCommand({"F0 2E 36 3E 26 64 65 66 67 48 81 84 88 78 56 34 12 10 00 00 00"});
  // With no mode option the decoding is 64-bit, and the text follows the first ten bytes.
  EXPECT_EQ(r.out,
            "00000000: F0 2E 36 3E 26 64 65 66 67 48 lock add qword ptr fs:[eax+ecx*4+12345678h], "
            "0000000000000010h\n"
            "0000000A: 81 84 88 78 56 34 12 10 00 00\n"
            "00000014: 00\n");

  // Format options reach the record.
  r = RunCommand({"-m", "32", "--syntax", "att", "--numbers", "0x", "--segments", "8B 45 F8"});
  // AT&T syntax, the 0x form and shown segments reach the decoder, which supplies the implied SS
  // of an EBP-based address.
  EXPECT_EQ(r.out, "00000000: 8B 45 F8                      movl %ss:-0x08(%ebp), %eax\n");
  r = RunCommand({"-m", "32", "--tab", "8B 45 F8"});
  // With --tab the mnemonic is padded to a fixed width before the operands.
  EXPECT_EQ(r.out, "00000000: 8B 45 F8                      mov        eax, dword ptr [ebp-08h]\n");
  r = RunCommand({"-m", "16", "8B 46 F8"});
  // -m 16 decodes with 16-bit addressing, so the same ModRM form names bp instead of ebp.
  EXPECT_EQ(r.out, "00000000: 8B 46 F8                      mov ax, word ptr [bp-08h]\n");
}

// The tool adds back to the AT&T text the lock and repeat prefixes that the Intel text shows; a
// prefix the instruction does not use, or a mandatory one, stays out.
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
  // row.options holds the syntax and optionally "tab"; the first word becomes --syntax and "tab"
  // adds --tab in front.
  for (const auto& row : rows) {
    // substr up to the first space gives the syntax word; with no space, find gives npos and the
    // whole string is kept.
    std::vector<std::string> args = {
        "--syntax", std::string(row.options).substr(0, std::string(row.options).find(' ')), row.hex};
    // strstr only tests whether "tab" appears, wherever it is in the string.
    if (std::strstr(row.options, "tab") != nullptr) args.insert(args.begin(), "--tab");
    const RunResult r = RunCommand(args);
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u) << row.hex;
    // For an 8-digit address, the address, ": " and the 30-character byte column take 40
    // characters, so substr(40) is exactly the instruction text.
    EXPECT_EQ(lines[0].substr(40), row.text) << row.options << ": " << row.hex;
  }
  // The JSON Text field is the record's own AT&T text, without the prefix the listing adds.
  const RunResult json = RunCommand({"--json", "--syntax", "att", "F0 01 08"});
  EXPECT_NE(json.out.find("\"Text\":\"addl %ecx, (%rax)\""), std::string::npos) << json.out;
}

// DECODE_MODERN is set in FormatOptions by default and --no-modern leaves it out; the two decoders
// read the same endbr64 bytes differently.
TEST(X86disListing, ModernDecoderUnlessTurnedOff) {
  // x86dis decodes with DECODE_MODERN; --no-modern gives the default decoder (which reads endbr64 as a
  // hint_nop with a register operand).
  RunResult r = RunCommand({"--json", "90"});
  // FormatOptions is written as a 0x hex string, so the flag is matched by its text.
  EXPECT_NE(r.out.find("\"FormatOptions\":\"0x100000000\""), std::string::npos) << r.out;
  r = RunCommand({"--json", "--no-modern", "--syntax", "att", "90"});
  // Without DECODE_MODERN, only the AT&T syntax bit is left in the options.
  EXPECT_NE(r.out.find("\"FormatOptions\":\"0x400\""), std::string::npos) << r.out;
  r = RunCommand({"--no-modern", "F3 0F 1E FA"});
  // The default decoder names this form hint_nop with a register operand.
  EXPECT_EQ(r.out, "00000000: F3 0F 1E FA                   hint_nop edx\n");
}

// With --layout, the byte column shows " | " between the instruction's parts, and a note after the
// text gives the prefix count and each part's offset. A part that does not fit on the first line
// goes below, whole.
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
  // Every row must succeed and match its whole output exactly, the byte-column padding included.
  for (const auto& row : rows) {
    const RunResult r = RunCommand({"--layout", "-m", row.mode, row.hex});
    EXPECT_EQ(r.status, 0) << row.hex;
    EXPECT_EQ(r.out, row.out) << row.mode << "-bit " << row.hex;
  }

  // A run of prefixes past 255 bytes has a length but no layout; twelve prefixes are a part of their own,
  // split over two lines.
  std::string hex;
  // 256 prefixes and a nop make 257 bytes, more than the layout's byte offsets can hold, so the
  // note says there is no layout.
  for (int i = 0; i < 256; ++i) hex += "66 ";
  // Only the first line is compared; the remaining prefixes go on in lines of ten below.
  RunResult r = RunCommand({"--layout", hex + "90"});
  EXPECT_EQ(Lines(r.out).at(0),
            "00000000: 66 66 66 66 66 66 66 66 66 66 nop   # no layout: longer than 255 bytes");
  // Eleven 66 prefixes and one REX make a prefix part of 12 bytes, too wide for the first line.
  // The RIP-relative target is the length plus the displacement: 18 + 0x10 = 0x22.
  r = RunCommand({"--layout", "66 66 66 66 66 66 66 66 66 66 66 48 8B 05 10 00 00 00"});
  EXPECT_EQ(
      r.out,
      "00000000: 66 66 66 66 66 66 66 66 66 66 mov rax, qword ptr [0000000000000022h]  # pfx 12, op@12, "
      "modrm@13, disp32@14 rip\n"
      "0000000A: 66 48 | 8B | 05 | 10 00 00 00\n");

  // The AT&T prefixes come before the note.
  r = RunCommand({"--layout", "--syntax", "att", "F0 01 08"});
  // The prefix that the AT&T text gets back is inserted before the note, so the note still comes
  // last.
  EXPECT_EQ(r.out,
            "00000000: F0 | 01 | 08                  lock addl %ecx, (%rax)  # pfx 1, op@1, modrm@2\n");
}

// The note compares DecodeLength's result and layout length with the decoder's result; on any
// disagreement it reports both numbers instead of a layout.
TEST(X86disListing, LayoutNoteSaysWhenDecodeLengthDisagrees) {
  // It never does; if it ever did, the line would say so instead of showing a wrong layout.
  x86dis::LayoutResult l;
  // Result and Length agree with each other but not with the decoder's 7, so the note reports it.
  l.result = 6;
  l.layout.Length = 6;
  std::string note;
  x86dis::AppendLayoutNote(&note, 7, l);
  EXPECT_EQ(note, "  # LENGTH MISMATCH: DecodeLength gives 6 (Length 6)");
  // Now the result matches and only the layout's Length disagrees: still a mismatch, with the same
  // wording.
  l.result = 7;  // the right result with a layout of another length
  note.clear();
  x86dis::AppendLayoutNote(&note, 7, l);
  EXPECT_EQ(note, "  # LENGTH MISMATCH: DecodeLength gives 7 (Length 6)");
  // Resets l to all zeros so the earlier Length of 6 does not carry into these rows.
  l = {};
  l.result = DECODE_UNKNOWN_OPCODE;
  note.clear();
  // An unknown-opcode result against an out-of-block result is a mismatch too, printed as a signed
  // number.
  x86dis::AppendLayoutNote(&note, DECODE_OUT_OF_BLOCK, l);
  EXPECT_EQ(note, "  # LENGTH MISMATCH: DecodeLength gives -1 (Length 0)");
  l.result = DECODE_OUT_OF_BLOCK;
  note.clear();
  // Two equal out-of-block results with no layout give no note at all.
  x86dis::AppendLayoutNote(&note, DECODE_OUT_OF_BLOCK, l);
  EXPECT_EQ(note, "");

  // In JSON, DecodeLength's result beside the decoder's.
  const uint8_t bytes[] = {0x8B, 0x45};
  // A zeroed record and result 0: the line takes the short truncated form, with the layout's
  // result added.
  DecodeRecord record{};
  std::string line;
  l.result = 2;
  // The layout pointer, the last argument, is what adds DecodeLengthResult to the truncated line.
  x86dis::AppendJson(&line, record, 0, bytes, 2, 0, nullptr, {}, &l);
  EXPECT_EQ(line, R"({"Address":"0x0","Bytes":"8B45","Result":0,"DecodeLengthResult":2,"Truncated":true})");
}

// The tool computes relative and RIP-relative targets from the listing address even when it is 0,
// not from where the bytes happen to be in memory.
TEST(X86disListing, TargetsAtAddressZeroAreComputedFromZero) {
  // RuntimeAddress 0 would make the decoder use the host address: the tool keeps the listing's own.
  const char* rip = "48 8B 05 10 00 00 00";
  // A 7-byte RIP-relative load at address 0 with displacement 0x10 points at 7 + 0x10 = 0x17.
  RunResult r = RunCommand({rip});
  EXPECT_EQ(r.out, "00000000: 48 8B 05 10 00 00 00          mov rax, qword ptr [0000000000000017h]\n");
  // At 0x1000 the same bytes point at 0x1017: the target moves with the address.
  r = RunCommand({"--address", "0x1000", rip});
  EXPECT_EQ(r.out, "00001000: 48 8B 05 10 00 00 00          mov rax, qword ptr [0000000000001017h]\n");
  // A displacement of -0x10 from 7 wraps to 0xFFFFFFFFFFFFFFF7 in 64 bits, shown here in 0x form.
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
  // Each branch is checked twice: its listing text, and that decoding at 0x1000 moves its target
  // by 0x1000.
  for (const auto& b : branches) {
    r = RunCommand({"-m", b.mode, b.hex});
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_FALSE(lines.empty()) << b.hex;
    EXPECT_EQ(lines[0].substr(40), b.text) << b.mode << "-bit " << b.hex;
    // The same target as 0x1000 bytes further on, less 0x1000.
    DecodeRecord at0{}, at1{};
    at0.Architecture = at1.Architecture = static_cast<uint32_t>(std::stoi(b.mode));
    const std::vector<uint8_t> code = Bytes(b.hex);
    // The lengths at both addresses must agree; only the target may change.
    const int32_t n = x86dis::DecodeAt(&at0, code.data(), code.size(), 0);
    EXPECT_EQ(x86dis::DecodeAt(&at1, code.data(), code.size(), 0x1000), n);
    // In 16-bit code the comparison is modulo 64 KiB: "EB FD" gives 0xFFFF at 0 and 0x0FFF at
    // 0x1000, and (0xFFFF + 0x1000) & 0xFFFF = 0x0FFF.
    const uint64_t mask = std::string(b.mode) == "16" ? 0xFFFF : ~uint64_t{0};  // 16-bit targets wrap
    EXPECT_EQ((at0.Instruction.TargetAddress + 0x1000) & mask, at1.Instruction.TargetAddress & mask) << b.hex;
  }

  // The whole record is zeroed, so the RuntimeAddress checked below can only come from DecodeAt.
  DecodeRecord record;
  std::memset(&record, 0, sizeof record);
  record.Architecture = 64;
  const std::vector<uint8_t> code = Bytes(rip);
  ASSERT_EQ(x86dis::DecodeAt(&record, code.data(), code.size(), 0), 7);
  EXPECT_EQ(record.Instruction.TargetAddress, 0x17u);
  // DecodeAt leaves RuntimeAddress at 0 in the record it returns, while the target is still
  // computed from the listing address 0.
  EXPECT_EQ(record.RuntimeAddress, 0u);
  EXPECT_STREQ(record.Operand2.Text, "0000000000000017h");
  // Numbers that do not depend on the address stay as they are.
  const std::vector<uint8_t> imm = Bytes("69 C0 00 00 00 80");
  record.Architecture = 32;
  // The same record is reused in 32-bit mode: an immediate whose top bit is set is printed as the
  // decoder gives it, not adjusted like an address.
  ASSERT_EQ(x86dis::DecodeAt(&record, imm.data(), imm.size(), 0), 6);
  EXPECT_STREQ(record.Text, "imul eax, eax, 80000000h");
}

// ---- Files and standard input ------------------------------------------------------------------------

TEST(X86disFiles, RawFileOffsetLengthAndStandardInput) {
  // Twelve bytes: four zero bytes at offset 0, then three instructions at offsets 4, 6 and 10.
  const std::vector<uint8_t> bytes = Bytes("00 00 00 00 01 18 66 8B 45 F8 01 C8");
  TempFile file(bytes);
  // --length 6 stops the sweep at offset 10, so the instruction there is not decoded.
  RunResult r = RunCommand({"-m", "32", "-f", file.path, "--offset", "4", "--length", "6"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Without --address the addresses are the file offsets.
  EXPECT_EQ(r.out,
            "00000004: 01 18                         add dword ptr [eax], ebx\n"
            "00000006: 66 8B 45 F8                   mov ax, word ptr [ebp-08h]\n");
  // A length past the end is clipped to the 2 bytes that are left, and --address replaces the file
  // offset as the first address.
  r = RunCommand({"-m", "32", "-f", file.path, "--offset", "10", "--address", "0x2000", "--length", "100"});
  EXPECT_EQ(r.out, "00002000: 01 C8                         add eax, ecx\n");

  // An offset equal to the file size leaves nothing to decode and is an error, not an empty
  // listing.
  r = RunCommand({"-f", file.path, "--offset", "12"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "x86dis: offset 12 is beyond the end of the input (12 bytes)");
  EXPECT_EQ(r.out, "");

  // Errors to open or read a file carry the system's message for errno.
  r = RunCommand({"-f", "/nonexistent/x86dis/input"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "x86dis: cannot open '/nonexistent/x86dis/input': No such file or directory");
  // A directory can be opened but not read, and the message says which step failed.
  r = RunCommand({"-f", "/tmp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "x86dis: cannot read '/tmp': Is a directory");
  // A device has no size, so an offset past 4 GiB is accepted and the length stops the read; 4
  // zero bytes give two lines.
  r = RunCommand(
      {"-f", "/dev/zero", "--length", "4", "--offset", "0x100000000"});  // offsets of a device are read
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out).size(), 2u);

  // A seekable temporary FILE standing in for standard input, holding the last two bytes of
  // `bytes`.
  std::FILE* in = std::tmpfile();
  ASSERT_NE(in, nullptr);
  std::fwrite(bytes.data() + 10, 1, 2, in);
  std::rewind(in);
  // With "-f -", the addresses start at 0, since no offset was given.
  r = RunCommand({"-m", "32", "-f", "-"}, in);
  std::fclose(in);
  EXPECT_EQ(r.out, "00000000: 01 C8                         add eax, ecx\n");
}

// Standard input is read in pieces, and the listing must not depend on where the piece boundaries
// fall.
TEST(X86disFiles, StreamsAreReadInPieces) {
  // Instructions that straddle the pieces a stream is read in, and one longer than a piece (a run of
  // prefixes): the listing is the one of the whole buffer.
  std::vector<uint8_t> straddling = {0x90};
  // A leading 1-byte nop puts every 2-byte instruction at an odd offset, so any even-sized piece
  // boundary falls inside one of them; 1,200,001 bytes in all.
  for (int i = 0; i < 600000; ++i) straddling.insert(straddling.end(), {0x01, 0xC8});
  // 1,500,000 prefixes make one instruction longer than any single piece, ended by a nop, then the
  // add.
  std::vector<uint8_t> chain(1500003, 0x66);  // prefixes, then nop and add eax, ecx
  std::memcpy(chain.data() + 1500000, "\x90\x01\xC8", 3);
  // Each buffer goes through a fresh Pipe, so the tool reads it in pieces as it arrives.
  for (const std::vector<uint8_t>* bytes : {&straddling, &chain}) {
    Pipe pipe(*bytes);
    const RunResult r = RunCommand({"-m", "32", "-f", "-"}, pipe.read);
    EXPECT_EQ(r.status, 0) << r.err;
    // EXPECT_TRUE with == avoids printing megabytes on a mismatch; only the start of the output is
    // shown.
    EXPECT_TRUE(r.out == Listing(*bytes, 32)) << r.out.substr(0, 200);
  }

  // Offsets are read and dropped; one byte must follow them.
  const std::vector<uint8_t> three = Bytes("01 C8 01 C8 01 C8");
  // Each row runs on a new pipe of three 2-byte instructions, where an offset can only be skipped
  // by reading.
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
  // The pipe gives the tool no size, so an offset at or past the end is found only by reading to
  // the end; the message then gives the size it found.
  for (const auto& row : rows) {
    // A new Pipe for every row: each tool run consumes its input.
    Pipe pipe(three);
    std::vector<std::string> args = {"-m", "32", "-f", "-"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const RunResult r = RunCommand(args, pipe.read);
    EXPECT_EQ(r.status, row.status) << row.args[0];
    EXPECT_EQ(r.out, row.out) << row.args[0];
    EXPECT_EQ(r.err, row.err) << row.args[0];
  }
}

// Writing to /dev/full fails with ENOSPC; Run must turn that into status 1 and an error message
// instead of finishing silently.
TEST(X86disFiles, WriteErrorsAreReported) {
  std::FILE* full = std::fopen("/dev/full", "w");
  // GTEST_SKIP ends the test here on systems without the device.
  if (full == nullptr) GTEST_SKIP() << "this system has no /dev/full to write to";
  const char* argv[] = {"x86dis", "90"};
  std::string err;
  int status;
  {
    // Scoped so the Output is destroyed, with any final flush, before the FILE is closed below.
    x86dis::Output out(full);
    status = x86dis::Run(2, argv, nullptr, &out, &err);
  }
  std::fclose(full);
  EXPECT_EQ(status, 1);
  // The message carries strerror of the failed write.
  EXPECT_EQ(err, "x86dis: cannot write the output: No space left on device");
}

// 100,000 identical lines are more than one output buffer, so the Output has to write repeatedly
// and keep nothing back.
TEST(X86disFiles, OutputGoesOutInChunks) {
  // More than one buffer's worth of lines, written through a FILE.
  std::vector<uint8_t> bytes;
  // 200,000 bytes of one 2-byte instruction; every address stays below 4 GiB, so every line has
  // the same length.
  for (int i = 0; i < 100000; ++i) bytes.insert(bytes.end(), {0x01, 0xC8});
  TempFile file(bytes);
  // A temporary FILE as the destination, so the byte count can be read back with ftell.
  std::FILE* sink = std::tmpfile();
  ASSERT_NE(sink, nullptr);
  {
    // Output given a FILE writes to it instead of capturing; Flush reports whether every write
    // succeeded.
    x86dis::Output out(sink);
    x86dis::Options o;
    o.mode = 32;
    x86dis::Disassemble(bytes.data(), bytes.size(), 0, o, nullptr, &out);
    EXPECT_TRUE(out.Flush());
  }
  // Nothing has been read from sink, so the position equals the number of bytes written.
  const long size = std::ftell(sink);
  std::fclose(sink);
  // Each line is 10 characters of address, a 30-character byte column, 12 characters of text and a
  // newline: 53 bytes, times 100,000.
  EXPECT_EQ(size, 100000L * static_cast<long>(
                                std::strlen("00000000: 01 C8                         add eax, ecx\n")));
}

// ---- ELF ----------------------------------------------------------------------------------------------

void Put(std::vector<uint8_t>* b, size_t offset, int width, uint64_t value) {
  // Grows the buffer with zero bytes when the field ends past it, so headers can be written at any
  // offset.
  if (b->size() < offset + static_cast<size_t>(width)) b->resize(offset + static_cast<size_t>(width));
  // Writes `value` little-endian in `width` bytes, its low byte first: Put(b, 16, 2, 2) stores 02
  // 00.
  for (int i = 0; i < width; ++i)
    (*b)[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A section of a test ELF file: its header fields and its contents, placed at `offset` in the file.
struct TestSection {
  // The section's name, which goes into the generated .shstrtab.
  std::string name;
  // An ELF section type such as SHT_PROGBITS (1), SHT_SYMTAB (2) or SHT_STRTAB (3).
  uint32_t type;
  // sh_flags and sh_addr; flags 6 is SHF_ALLOC | SHF_EXECINSTR, which marks code.
  uint64_t flags, address;
  // Copied into the file at `offset`; its size becomes sh_size.
  std::vector<uint8_t> contents;
  uint64_t offset;
  // sh_link: for a symbol table, the header index of its string table.
  uint32_t link = 0;
  // sh_entsize, the size of one table entry; 0 for sections that are not tables.
  uint64_t entsize = 0;
};

// An ELF file of the class `bits`: the null section, `sections`, and .shstrtab (their names) at
// `namesOffset`; the section headers at `headersOffset`.
std::vector<uint8_t> BuildElf(int bits, uint16_t machine, const std::vector<TestSection>& sections,
                              uint64_t namesOffset, uint64_t headersOffset) {
  // The ELF class picks the width of addresses and offsets, 8 bytes for ELF64 and 4 for ELF32, and
  // with it every header offset below.
  const bool wide = bits == 64;
  const int w = wide ? 8 : 4;
  // The file starts as headersOffset zero bytes; the caller's section offsets and namesOffset must
  // lie below headersOffset and not overlap.
  std::vector<uint8_t> b(headersOffset, 0);
  // e_ident: the magic, the class (1 for 32-bit, 2 for 64-bit), ELFDATA2LSB (1) and EV_CURRENT
  // (1).
  const uint8_t ident[] = {0x7F, 'E', 'L', 'F', static_cast<uint8_t>(wide ? 2 : 1), 1, 1};
  std::memcpy(b.data(), ident, sizeof ident);
  // Section header sizes from the ELF standard: 64 bytes in ELF64, 40 in ELF32.
  const uint64_t shentsize = wide ? 64 : 40;
  // The null section at index 0 and .shstrtab at the end come in addition to the caller's
  // sections.
  const uint64_t count = sections.size() + 2;
  // e_type at offset 16, then e_machine at 18 and e_version at 20, in both classes.
  Put(&b, 16, 2, 2);  // ET_EXEC
  Put(&b, 18, 2, machine);
  Put(&b, 20, 4, 1);
  // e_shoff, where the section headers start.
  Put(&b, wide ? 0x28 : 0x20, w, headersOffset);
  // e_ehsize: the ELF header is 64 bytes in ELF64 and 52 in ELF32.
  Put(&b, wide ? 0x34 : 0x28, 2, wide ? 64 : 52);
  Put(&b, wide ? 0x3A : 0x2E, 2, shentsize);
  // e_shnum, followed by e_shstrndx, which names the last header, .shstrtab, as the section-name
  // table.
  Put(&b, wide ? 0x3C : 0x30, 2, count);
  Put(&b, wide ? 0x3E : 0x32, 2, count - 1);
  // Index 0 is the null section the ELF standard requires: all fields zero, no contents.
  std::vector<TestSection> all = {{"", 0, 0, 0, {}, 0}};
  all.insert(all.end(), sections.begin(), sections.end());
  // Type 3 (SHT_STRTAB); its contents are filled once all the names are known.
  all.push_back({".shstrtab", 3, 0, 0, {}, namesOffset});
  // The leading NUL makes offset 0 the empty name, used by the null section.
  std::vector<uint8_t> names = {0};
  std::vector<uint64_t> nameOffsets;
  for (const TestSection& s : all) {
    // Each name's sh_name is its offset in the table: ".text" after the leading NUL gets 1, and
    // the next name starts after its terminating NUL.
    nameOffsets.push_back(s.name.empty() ? 0 : names.size());
    // end() + 1 copies the name with its terminating NUL.
    if (!s.name.empty()) names.insert(names.end(), s.name.begin(), s.name.end() + 1);
  }
  // .shstrtab's contents are the table just built, written at namesOffset in the loop below.
  all.back().contents = names;
  // Makes room for every section header after headersOffset; the section contents below go into
  // the space before it.
  b.resize(headersOffset + count * shentsize);
  for (size_t i = 0; i < all.size(); ++i) {
    const TestSection& s = all[i];
    // Empty contents are skipped, so the null section writes nothing.
    if (!s.contents.empty()) std::memcpy(b.data() + s.offset, s.contents.data(), s.contents.size());
    const size_t h = headersOffset + i * shentsize;
    // Fields of one section header at their ELF offsets, which differ between classes from
    // sh_flags on.
    Put(&b, h, 4, nameOffsets[i]);
    Put(&b, h + 4, 4, s.type);
    Put(&b, h + 8, w, s.flags);
    Put(&b, h + (wide ? 16 : 12), w, s.address);
    Put(&b, h + (wide ? 24 : 16), w, s.offset);
    Put(&b, h + (wide ? 32 : 20), w, s.contents.size());
    Put(&b, h + (wide ? 40 : 24), 4, s.link);
    // sh_entsize sits at offset 56 in ELF64 and 36 in ELF32, after sh_info and sh_addralign, which
    // stay zero.
    Put(&b, h + (wide ? 56 : 36), w, s.entsize);
  }
  return b;
}

// A small ELF file: .text (executable) at 0x100, .data at 0x180, .shstrtab at 0x200, section headers at
// 0x300.
std::vector<uint8_t> MakeElf(int bits, uint16_t machine, uint64_t textAddress,
                             const std::vector<uint8_t>& code) {
  // Machine 62 is EM_X86_64 and 3 is EM_386 in the ELF standard; callers choose the class and
  // machine separately.
  return BuildElf(
      bits, machine,
      {{".text", 1, 6, textAddress, code, 0x100}, {".data", 1, 3, 0x9000, Bytes("78 56 34 12"), 0x180}},
      0x200, 0x300);
}

// Symbol table entries (entry 0 first) and their string table.
struct TestSymbol {
  // Copied into the string table, and its offset there becomes st_name.
  const char* name;
  // st_value, the address, and st_size; size 0 marks a label with no extent.
  uint64_t value, size;
  // In ELF, st_info holds the binding in its high four bits and the type in its low four.
  uint8_t info;  // binding << 4 | type
  // st_shndx: the header index of the symbol's section; 0 is SHN_UNDEF and 0xFFF1 is SHN_ABS.
  uint16_t section;
};
// ELF symbol bindings (STB_LOCAL, STB_GLOBAL) shifted into place, and types, among them
// STT_GNU_IFUNC (10), used for the indirect function.
constexpr uint8_t kLocal = 0x00, kGlobal = 0x10, kNoType = 0, kObject = 1, kFunc = 2, kFile = 4, kIfunc = 10;

// Builds the bytes of a symbol table and its string table; the callers supply the section headers
// and the link between the two.
void SymbolTable(int bits, const std::vector<TestSymbol>& symbols, std::vector<uint8_t>* entries,
                 std::vector<uint8_t>* strings) {
  const bool wide = bits == 64;
  // An ELF64 symbol is 24 bytes, an ELF32 one 16.
  const size_t size = wide ? 24 : 16;
  *strings = {0};
  // Entry 0 stays all zeros, as the ELF standard reserves it; the given symbols follow from entry
  // 1.
  entries->assign(size * (symbols.size() + 1), 0);
  for (size_t i = 0; i < symbols.size(); ++i) {
    const TestSymbol& s = symbols[i];
    const size_t e = size * (i + 1);
    // st_name is the current end of the string table, just before the name is appended.
    Put(entries, e, 4, strings->size());
    strings->insert(strings->end(), s.name, s.name + std::strlen(s.name) + 1);
    // ELF64 puts st_info and st_shndx before the value and size; ELF32 puts them after, so every
    // field offset depends on the class.
    Put(entries, e + (wide ? 4 : 12), 1, s.info);
    Put(entries, e + (wide ? 6 : 14), 2, s.section);
    Put(entries, e + (wide ? 8 : 4), wide ? 8 : 4, s.value);
    Put(entries, e + (wide ? 16 : 8), wide ? 8 : 4, s.size);
  }
}

// A file with functions, labels and a data object in .symtab: main calls helper, reads counter+4 and
// jumps into helper; a label (inner) starts inside the mov of helper.
std::vector<uint8_t> MakeElfWithSymbols(int bits) {
  // From its start address 0x401000, main is 16 bytes and helper 4 more; the final call targets an
  // address outside every section, as the listing test shows.
  const std::vector<uint8_t> code = Bytes(
      "E8 0B 00 00 00 48 8B 05 F8 0F 00 00 EB 03 EB F0"  // main
      "90 B8 90 C3"                                      // helper
      "E8 E7 EF 0F 00");                                 // inner at 90 C3
  std::vector<uint8_t> symbols, strings;
  // Seven symbols: main and a local alias at the same address, helper, a label inside helper, the
  // data object, a file symbol, and an undefined external function.
  SymbolTable(bits,
              {{"main", 0x401000, 0x10, kGlobal | kFunc, 1},
               {"_main_alias", 0x401000, 0, kLocal | kNoType, 1},
               {"helper", 0x401010, 0x10, kLocal | kFunc, 1},
               {"inner", 0x401012, 0, kLocal | kNoType, 1},
               {"counter", 0x402000, 8, kGlobal | kObject, 2},
               {"file.c", 0, 0, kLocal | kFile, 0xFFF1},
               {"external", 0, 0, kGlobal | kFunc, 0}},
              &symbols, &strings);
  // Sections 1 to 4 are .text, .data, .symtab and .strtab; .symtab's link of 4 points at .strtab,
  // and its entry size matches the class.
  return BuildElf(bits, bits == 64 ? 62 : 3,
                  {{".text", 1, 6, 0x401000, code, 0x100},
                   {".data", 1, 3, 0x402000, Bytes("00 00 00 00 00 00 00 00"), 0x180},
                   {".symtab", 2, 0, 0, symbols, 0x200, 4, bits == 64 ? 24u : 16u},
                   {".strtab", 3, 0, 0, strings, 0x300}},
                  0x380, 0x400);
}

// ParseElf finds the executable sections with their address, file offset and size, and takes the
// mode from the file unless -m was given.
TEST(X86disElf, SectionsAddressesAndMode) {
  const std::vector<uint8_t> code = Bytes("66 8B 45 F8 01 C8");
  x86dis::ElfImage image;
  std::string error;
  // A 64-bit x86-64 file with an executable .text and a .data that is not executable.
  const std::vector<uint8_t> elf64 = MakeElf(64, 62, 0x401000, code);
  ASSERT_TRUE(x86dis::ParseElf(elf64.data(), elf64.size(), &image, &error)) << error;
  EXPECT_EQ(image.mode, 64u);
  // .data is not executable, so .text is the only range.
  ASSERT_EQ(image.ranges.size(), 1u);
  EXPECT_EQ(image.ranges[0].name, ".text");
  EXPECT_EQ(image.ranges[0].address, 0x401000u);
  EXPECT_EQ(image.ranges[0].offset, 0x100u);
  EXPECT_EQ(image.ranges[0].size, code.size());

  TempFile f64(elf64);
  // --elf needs no mode option: the file gives 64.
  RunResult r = RunCommand({"--elf", f64.path});
  EXPECT_EQ(r.status, 0) << r.err;
  // A header line names the section; addresses are the section's own, not file offsets.
  EXPECT_EQ(r.out,
            "Disassembly of section .text:\n"
            "00401000: 66 8B 45 F8                   mov ax, word ptr [rbp-08h]\n"
            "00401004: 01 C8                         add eax, ecx\n");

  // A 32-bit file decodes in 32-bit mode unless -m says otherwise; x32 (class 32, x86-64) in 64-bit.
  TempFile f32(MakeElf(32, 3, 0x8048000, code));
  r = RunCommand({"--elf", f32.path});
  EXPECT_EQ(Lines(r.out).at(1), "08048000: 66 8B 45 F8                   mov ax, word ptr [ebp-08h]");
  // -m overrides the file's class; in 16-bit mode the 66 prefix selects 32-bit operands and 16-bit
  // addressing reads the ModRM as [di].
  r = RunCommand({"--elf", f32.path, "-m", "16"});
  // The same bytes read in 16-bit mode: the 66 prefix now gives 32-bit operands.
  EXPECT_EQ(Lines(r.out).at(1), "08048000: 66 8B 45 F8                   mov eax, dword ptr [di-08h]");
  // x32: an ELF32 file for x86-64, which the parser decodes in 64-bit mode.
  const std::vector<uint8_t> x32 = MakeElf(32, 62, 0x400000, code);
  ASSERT_TRUE(x86dis::ParseElf(x32.data(), x32.size(), &image, &error));
  EXPECT_EQ(image.mode, 64u);

  // JSON lines name their section.
  r = RunCommand({"--elf", f64.path, "--json"});
  // One JSON line per instruction, with no section header line.
  EXPECT_EQ(Lines(r.out).size(), 2u);
  // The Section field comes right after Address; rfind at position 0 checks the line starts with
  // these fields.
  EXPECT_EQ(
      r.out.rfind("{\"Address\":\"0x401000\",\"Section\":\".text\",\"Bytes\":\"668B45F8\",\"Result\":4,", 0),
      0u);
}

// Each unusable file gives one message naming the file, status 1 and no output; a non-x86 file can
// still be decoded when -m gives the mode.
TEST(X86disElf, FilesThatAreNotUsableElf) {
  const std::vector<uint8_t> code = Bytes("01 C8");
  // Machine 183 is not x86, so the parser refuses to guess the mode.
  std::vector<uint8_t> arm = MakeElf(64, 183, 0x1000, code);
  TempFile armFile(arm);
  RunResult r = RunCommand({"--elf", armFile.path});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "x86dis: '" + armFile.path +
                       "': ELF machine 183 is not x86; give -m 16|32|64 to decode it anyway");
  // With an explicit mode, the same file is accepted.
  r = RunCommand({"--elf", armFile.path, "-m", "32"});
  EXPECT_EQ(r.status, 0);

  struct Row {
    std::vector<uint8_t> file;
    const char* error;
  };
  // Each copy is damaged in one header field, written at its ELF offset; .text's header is the one
  // at 0x300 + 64, index 1.
  std::vector<uint8_t> noExec = MakeElf(64, 62, 0x1000, code);
  // sh_flags becomes 2, SHF_ALLOC alone, leaving no executable section.
  Put(&noExec, 0x300 + 64 + 8, 8, 2);  // .text loses SHF_EXECINSTR
  std::vector<uint8_t> beyond = MakeElf(64, 62, 0x1000, code);
  // sh_size of .text now reaches past the end of the file.
  Put(&beyond, 0x300 + 64 + 32, 8, 0x10000);  // .text size past the end
  std::vector<uint8_t> headersBeyond = MakeElf(32, 3, 0x1000, code);
  // e_shnum of the ELF32 header at 0x30 becomes 200, far more headers than the file holds.
  Put(&headersBeyond, 0x30, 2, 200);  // 200 section headers
  std::vector<uint8_t> bigEndian = MakeElf(64, 62, 0x1000, code);
  // e_ident[EI_DATA] = 2 declares big-endian data.
  bigEndian[5] = 2;
  std::vector<uint8_t> badClass = MakeElf(64, 62, 0x1000, code);
  // e_ident[EI_CLASS] = 3 is neither 32- nor 64-bit.
  badClass[4] = 3;
  std::vector<uint8_t> cut = MakeElf(64, 62, 0x1000, code);
  // 40 bytes are fewer than an ELF header needs.
  cut.resize(40);
  // The first two files are too short for the magic or have other magic bytes; both give the same
  // message.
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
  // Each damaged file is checked twice: ParseElf's bare message, then the tool's message with the
  // path.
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

// A file with no section headers falls back to the program headers, taking only executable load
// segments and naming them by their index.
TEST(X86disElf, ProgramHeadersWhenThereAreNoSections) {
  std::vector<uint8_t> b = MakeElf(64, 62, 0, Bytes("01 C8"));
  // e_shoff of 0 means no section headers.
  Put(&b, 0x28, 8, 0);     // no section headers
  // e_phoff, with e_phentsize of 56 and e_phnum of 2 written next.
  Put(&b, 0x20, 8, 0x40);  // program headers at 0x40
  Put(&b, 0x36, 2, 56);
  Put(&b, 0x38, 2, 2);
  // A non-executable load segment, then an executable one.
  Put(&b, 0x40, 4, 1);
  Put(&b, 0x44, 4, 4);
  Put(&b, 0x48, 8, 0x180);
  Put(&b, 0x60, 8, 4);
  // Header 1 at 0x78: PT_LOAD, PF_R | PF_X (5), file offset 0x100, vaddr 0x400000 and file size 2.
  Put(&b, 0x78, 4, 1);
  Put(&b, 0x7C, 4, 5);
  Put(&b, 0x80, 8, 0x100);
  Put(&b, 0x88, 8, 0x400000);
  Put(&b, 0x98, 8, 2);
  x86dis::ElfImage image;
  std::string error;
  ASSERT_TRUE(x86dis::ParseElf(b.data(), b.size(), &image, &error)) << error;
  ASSERT_EQ(image.ranges.size(), 1u);
  // The name is "segment" with the program header's index; index 1 here because index 0 was
  // skipped.
  EXPECT_EQ(image.ranges[0].name, "segment 1");
  EXPECT_EQ(image.ranges[0].address, 0x400000u);
  // The size is the segment's file size.
  EXPECT_EQ(image.ranges[0].size, 2u);
}

// With symbols, each symbol start opens a labeled block, and targets that land in a known symbol
// are named with their offset from it.
TEST(X86disElf, SymbolsLabelAndNameTargets) {
  TempFile file(MakeElfWithSymbols(64));
  RunResult r = RunCommand({"--elf", file.path});
  EXPECT_EQ(r.status, 0) << r.err;
  // The alias at main's address is not shown; main is. A sweep that runs past a symbol start
  // starts again at it, so the bytes at 0x401012 are decoded twice.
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
  // With --no-symbols there are no labels and no names, and the sweep does not restart: the mov
  // covers bytes through 0x401015.
  EXPECT_EQ(r.out.find('<'), std::string::npos) << r.out;
  // Without the restart the next decode starts at 0x401016, in the middle of the last call.
  EXPECT_NE(r.out.find("00401011: B8 90 C3 E8 E7                mov eax, E7E8C390h\n"
                       "00401016: EF                            out dx, eax\n"),
            std::string::npos)
      << r.out;

  // JSON: the symbol that starts at the instruction, and the one that holds its target.
  r = RunCommand({"--elf", file.path, "--json"});
  // Nine lines, one per instruction of the symbol listing: four in main, two in helper, three
  // after inner.
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 9u);
  Json j;
  // The first instruction starts at main, and its call target is helper at offset 0.
  ASSERT_TRUE(JsonReader(lines[0]).Read(&j)) << lines[0];
  EXPECT_EQ(j["Symbol"].text, "main");
  EXPECT_EQ(j["Instruction"]["TargetSymbol"]["Name"].text, "helper");
  EXPECT_EQ(j["Instruction"]["TargetSymbol"]["Offset"].Hex(), 0u);
  ASSERT_TRUE(JsonReader(lines[1]).Read(&j)) << lines[1];
  // The second instruction starts at no symbol, so it has no Symbol field; its target is 4 bytes
  // into counter.
  EXPECT_FALSE(j.Has("Symbol"));
  EXPECT_EQ(j["Instruction"]["TargetSymbol"]["Name"].text, "counter");
  EXPECT_EQ(j["Instruction"]["TargetSymbol"]["Offset"].Hex(), 4u);
  // The last call's target lies outside every section, so it has no TargetSymbol field.
  ASSERT_TRUE(JsonReader(lines[8]).Read(&j)) << lines[8];
  EXPECT_FALSE(j["Instruction"].Has("TargetSymbol"));

  // The 32-bit layout of the table: the same names.
  TempFile file32(MakeElfWithSymbols(32));
  // The ELF32 symbol layout orders its fields differently but must give the same labels and names.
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
  // Three 16-byte stubs at 0x1000 and code at 0x1100 in both classes; the classes differ in stub
  // form, relocation type and where the IRELATIVE resolver's address is kept.
  const bool wide = bits == 64;
  // In the 64-bit stubs, each jump reads its GOT slot RIP-relative: stub 0's jump ends at 0x100B,
  // and 0x100B + 0x2FF5 = 0x4000, puts's slot.
  const std::vector<uint8_t> plt = Bytes(wide ? "F3 0F 1E FA F2 FF 25 F5 2F 00 00 0F 1F 44 00 00"
                                                "F3 0F 1E FA F2 FF 25 ED 2F 00 00 0F 1F 44 00 00"
                                                "F3 0F 1E FA F2 FF 25 E5 2F 00 00 0F 1F 44 00 00"
                                              : "FF A3 0C 00 00 00 68 00 00 00 00 E9 00 00 00 00"
                                                "FF A3 10 00 00 00 68 08 00 00 00 E9 00 00 00 00"
                                                "FF A3 14 00 00 00 68 10 00 00 00 E9 00 00 00 00");
  // The first call ends at 0x1105 with displacement -0xF5, reaching 0x1010, the second stub; the
  // indirect call through memory ends at 0x1110 and reads 0x1110 + 0x2EF0 = 0x4000.
  const std::vector<uint8_t> text =
      Bytes("E8 0B FF FF FF E8 16 FF FF FF FF 15 F0 2E 00 00 E8 EB FE FF FF C3 C3");
  // .got.plt at 0x4000; the 32-bit stubs jump through [ebx+0x0C] and on, which with EBX at the GOT
  // are the slots listed below.
  std::vector<uint8_t> got(0x18, 0);
  std::vector<uint8_t> symbols, strings, relocations;
  // puts and printf are undefined; memcpy is an indirect function at 0x1116, inside .text (section
  // index 2).
  SymbolTable(bits,
              {{"puts", 0, 0, kGlobal | kFunc, 0},
               {"printf", 0, 0, kGlobal | kFunc, 0},
               {"memcpy", 0x1116, 0, kGlobal | kIfunc, 2}},
              &symbols, &strings);
  // One GOT slot per stub, in stub order; these are the relocations' offsets.
  const uint64_t slots[] = {wide ? 0x4000u : 0x400Cu, wide ? 0x4008u : 0x4010u, wide ? 0x4010u : 0x4014u};
  // r_info holds the symbol index above the type: shifted by 32 in ELF64 and by 8 in ELF32. Type 7
  // is JUMP_SLOT in both; 37 and 42 are IRELATIVE for x86-64 and i386, with symbol 0.
  const uint64_t infos[] = {wide ? (uint64_t{1} << 32 | 7) : (1 << 8 | 7),
                            wide ? (uint64_t{2} << 32 | 7) : (2 << 8 | 7), wide ? 37u : 42u};
  // An Elf64_Rela entry is 24 bytes (offset, info, addend); an Elf32_Rel entry is 8, with no
  // addend.
  const size_t entry = wide ? 24 : 8;
  for (size_t i = 0; i < 3; ++i) {
    Put(&relocations, i * entry, wide ? 8 : 4, slots[i]);
    Put(&relocations, i * entry + (wide ? 8 : 4), wide ? 8 : 4, infos[i]);
    // In RELA form the resolver's address is the IRELATIVE relocation's addend.
    if (wide) Put(&relocations, i * entry + 16, 8, i == 2 ? 0x1116 : 0);  // the resolver: the addend
  }
  // REL has no addend, so the resolver's address is stored in the GOT slot itself, at 0x4014.
  if (!wide) Put(&got, 0x14, 4, 0x1116);  // or the slot's contents
  // Section indexes: .dynsym is 4 and links to .dynstr at 5; the relocation section links to
  // .dynsym (4). Type 11 is SHT_DYNSYM, 9 SHT_REL and 4 SHT_RELA.
  return BuildElf(bits, wide ? 62 : 3,
                  {{wide ? ".plt.sec" : ".plt", 1, 6, 0x1000, plt, 0x100},
                   {".text", 1, 6, 0x1100, text, 0x140},
                   {".got.plt", 1, 3, 0x4000, got, 0x180},
                   {".dynsym", 11, 2, 0, symbols, 0x1A0, 5, wide ? 24u : 16u},
                   {".dynstr", 3, 2, 0, strings, 0x220},
                   {wide ? ".rela.plt" : ".rel.plt", wide ? 4u : 9u, 2, 0, relocations, 0x260, 4, entry}},
                  0x300, 0x380);
}

// Both classes must name each stub after its relocation's symbol, the IRELATIVE stub after the
// indirect function its resolver belongs to, and calls after the stubs they reach.
TEST(X86disElf, PltStubsAndGotSlotsAreNamed) {
  // SCOPED_TRACE adds the class to every failure inside the loop.
  for (const int bits : {64, 32}) {
    SCOPED_TRACE(bits);
    TempFile file(MakeElfWithPlt(bits));
    const RunResult r = RunCommand({"--elf", file.path});
    EXPECT_EQ(r.status, 0) << r.err;
    // The expected labels include memcpy at its own address, 0x1116, from its IFUNC symbol.
    for (const char* wanted :
         {"\n00001000 <puts@plt>:\n", "\n00001010 <printf@plt>:\n", "\n00001020 <memcpy@plt>:\n",
          "\n00001116 <memcpy>:\n", "E8 0B FF FF FF                call 00001010h <printf@plt>\n",
          "E8 16 FF FF FF                call 00001020h <memcpy@plt>\n",
          "E8 EB FE FF FF                call 00001000h <puts@plt>\n"}) {
      EXPECT_NE(r.out.find(wanted), std::string::npos) << wanted << " in\n" << r.out;
    }
    // Only the 64-bit code's indirect call reads a GOT slot by address; it is named after the
    // slot's symbol with "@got".
    if (bits == 64) {
      EXPECT_NE(r.out.find("call qword ptr [0000000000004000h] <puts@got>\n"), std::string::npos) << r.out;
    }
  }
}

// Damage to the symbol tables never turns into an error: the listing falls back to the unnamed
// sweep, or keeps the names that still read correctly.
TEST(X86disElf, DamagedSymbolTablesGiveNoNames) {
  // Each damage leaves the listing as it is without symbols, with the names that can still be read.
  const std::vector<uint8_t> good = MakeElfWithSymbols(64);
  // Section header indexes 3 and 4 in the file built by MakeElfWithSymbols, whose headers are at
  // 0x400 with 64 bytes each.
  const size_t symtab = 0x400 + 3 * 64, strtab = 0x400 + 4 * 64;  // their section headers
  // The reference listing without symbols, built once from the undamaged file.
  const std::string plain = [&] {
    TempFile f(good);
    return RunCommand({"--elf", f.path, "--no-symbols"}).out;
  }();
  // Offsets within .symtab's header: +24 sh_offset, +32 sh_size, +40 sh_link and +56 sh_entsize;
  // 0x200 + 24 is main's entry, the first after the null entry, with st_shndx at +6.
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
  // Each row damages one field of a fresh copy and runs the whole tool on it.
  for (const auto& row : rows) {
    std::vector<uint8_t> bad = good;
    // Width and value come from the row, so one Put writes fields of any size.
    Put(&bad, row.offset, row.width, row.value);
    TempFile f(bad);
    const RunResult r = RunCommand({"--elf", f.path});
    EXPECT_EQ(r.status, 0) << row.damage << ": " << r.err;
    EXPECT_EQ(r.err, "") << row.damage;
    // A null label expects exactly the unnamed listing; otherwise the named label must still be
    // there.
    if (row.label == nullptr) {
      EXPECT_EQ(r.out, plain) << row.damage;
    } else {
      EXPECT_NE(r.out.find(row.label), std::string::npos) << row.damage << ":\n" << r.out;
    }
  }
}

// Every prefix cut of each test file, and every byte outside the code set to 00, FF and 80, must
// either fail to parse or decode without reading past the file's end.
TEST(X86disElf, DamagedFilesNeverReadOutside) {
  // Every cut, and every byte of the headers, symbol, string and relocation tables set to 00, FF or 80:
  // the parser fails or gives ranges that lie within the file, and the symbols and the sweep with them
  // read nothing outside it.
  x86dis::Output out;  // one for all: the listings are not looked at
  // Runs the same steps as the tool on one file: parse, check the ranges, build the symbol index,
  // then sweep every range.
  auto check = [&out](const std::vector<uint8_t>& file) {
    // A copy of exactly the file's size, so that a read past it is caught by sanitizers too.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[file.size()]);
    if (!file.empty()) std::memcpy(copy.get(), file.data(), file.size());
    x86dis::ElfImage image;
    std::string error;
    // A file that fails to parse must say why, and nothing more is done with it.
    if (!x86dis::ParseElf(copy.get(), file.size(), &image, &error)) {
      EXPECT_FALSE(error.empty());
      return;
    }
    // Each range must lie inside the file; the second check is written as a subtraction so that
    // offset + size cannot overflow.
    for (const x86dis::CodeRange& range : image.ranges) {
      EXPECT_LE(range.offset, file.size());
      EXPECT_LE(range.size, file.size() - range.offset);
    }
    x86dis::SymbolIndex symbols;
    // The symbol index needs a class: an image mode of 0 is replaced by 64.
    symbols.Build(copy.get(), file.size(), image, image.mode == 0 ? 64 : image.mode);
    x86dis::Options o;
    // Options at their defaults; every range is swept through one Sweeper and the shared Output.
    x86dis::Sweeper sweeper(o, &out, &symbols);
    for (const x86dis::CodeRange& range : image.ranges) {
      // Begin before each range's bytes; Feed with true marks them as the range's last, so the
      // sweep finishes inside the range.
      sweeper.Begin(range.address, range.name.c_str(), range.section, range.size);
      // Feeds straight from the exact-size copy, so a read past the range's end is one past the
      // allocation when the range ends the file.
      sweeper.Feed(copy.get() + range.offset, static_cast<size_t>(range.size), true);
    }
  };
  // `code` is the file-offset span where the executable sections' contents lie; those bytes are
  // left alone.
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
  // A cut of n bytes keeps bytes [0, n), from the empty file up to the whole one.
  for (const auto& [good, code] : files) {
    for (size_t n = 0; n <= good.size(); ++n) check(std::vector<uint8_t>(good.begin(), good.begin() + n));
    for (size_t i = 0; i < good.size(); ++i) {
      // Changing the instructions themselves would test the decoder, not the ELF reading.
      if (i >= code.first && i < code.second) continue;
      // Three values per byte: all bits clear, all bits set, and only the top bit set.
      for (const uint8_t v : {0x00, 0xFF, 0x80}) {
        std::vector<uint8_t> bad = good;
        bad[i] = v;
        check(bad);
      }
    }
  }
}

// The test binary itself, read through /proc/self/exe, is a real ELF file with a .text of nonzero
// size.
TEST(X86disElf, ReadsARealExecutable) {
  // The whole file read into memory; a system without /proc gives an empty vector and fails the
  // ASSERT.
  std::ifstream in("/proc/self/exe", std::ios::binary);
  const std::vector<uint8_t> self((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(self.empty());
  x86dis::ElfImage image;
  std::string error;
  ASSERT_TRUE(x86dis::ParseElf(self.data(), self.size(), &image, &error)) << error;
  bool text = false;
  // Other executable ranges may exist; the test only needs a non-empty .text among them.
  for (const x86dis::CodeRange& range : image.ranges) text |= range.name == ".text" && range.size > 0;
  EXPECT_TRUE(text);
  // The file's class matches the pointer width of the running binary.
  EXPECT_EQ(image.mode, sizeof(void*) == 8 ? 64u : 32u);
}

// ---- JSON ---------------------------------------------------------------------------------------------

// The values of the constants, from the header, to check every name the output gives.
const std::map<std::string, int64_t>& Constants() {
  // Built once; each entry maps a constant's name, as spelled by the stringizing macro, to its
  // value from the header.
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
      X(REG_BIT15),        X(REG_HIGH16),
      X(ENCODING_LEGACY),  X(ENCODING_VEX),
      X(ENCODING_EVEX),    X(ROUNDING_NONE),
      X(ROUNDING_RN_SAE),  X(ROUNDING_RD_SAE),
      X(ROUNDING_RU_SAE),  X(ROUNDING_RZ_SAE),
      X(ROUNDING_SAE),     X(ACCESS_READ),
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
  // A function-local static, built on first use and shared by every call.
  return k;
}

// A constant given by name (with its family prefix), or a number where no name exists.
int64_t Named(const Json& v, const char* prefix) {
  // A number is accepted where the output has no name for a value.
  if (v.type == Json::kNumber) return v.Int();
  EXPECT_EQ(v.type, Json::kString);
  // A name must start with the family's prefix, so a SEG_ value in a place where a PFX_ is
  // expected fails.
  EXPECT_EQ(v.text.rfind(prefix, 0), 0u) << v.text;
  // Names not in the map fail the test instead of being read as 0 without notice.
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
  // Each item is either a named constant or a "0x" string for bits that have no name; e.g.
  // ["REG_BIT1","REG_HIGH16"] gives REG_BIT1 | REG_HIGH16.
  EXPECT_EQ(v.type, Json::kArray);
  uint64_t value = 0;
  for (const Json& item : v.items) {
    const uint64_t bit =
        item.text.rfind("0x", 0) == 0 ? item.Hex() : static_cast<uint64_t>(Named(item, prefix));
    // No two items may share a bit, so the sum of the items is the same as their OR.
    EXPECT_EQ(value & bit, 0u) << item.text;
    value |= bit;
  }
  return value;
}

// Compares one operand object with the record's OperandInfo: every field, and each named bit set
// checked against the raw value given beside it.
void CheckOperand(const Json& j, const OperandInfo& op, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(j["Text"].text, op.Text);
  const Json& kind = j["Kind"];
  // The raw Kind value is given as hex alongside its decomposition.
  EXPECT_EQ(kind["Value"].Hex(), op.Kind);
  // The Types, Classes and Registers names together must rebuild the whole Kind value.
  EXPECT_EQ(
      Bits(kind["Types"], "ARG_") | Bits(kind["Classes"], "REGCLASS_") | Bits(kind["Registers"], "REG_"),
      op.Kind);
  EXPECT_EQ(static_cast<uint64_t>(j["Size"].Int()), op.Size);
  EXPECT_EQ(static_cast<uint64_t>(j["Position"].Int()), op.Position);
  EXPECT_EQ(Bits(j["Access"], "ACCESS_"), op.Access);
  const Json& m = j["Memory"];
  EXPECT_EQ(Bits(m["Base"], "REG_"), op.Memory.Base);
  EXPECT_EQ(Bits(m["Index"], "REG_"), op.Memory.Index);
  EXPECT_EQ(static_cast<uint64_t>(m["Scale"].Int()), op.Memory.Scale);
  // Displacement is signed and may exceed the range a JSON number holds exactly, so it is a hex
  // string with an optional minus sign.
  EXPECT_EQ(m["Displacement"].SignedHex(), op.Memory.Displacement);
  // A segment without a name comes out as a plain number, which Named accepts.
  EXPECT_EQ(Named(j["Segment"], "SEG_"), op.Segment);
}

// Checks the "Layout" object against DecodeLength's layout, field by field.
void CheckLayout(const Json& j, const InstructionLayout& l) {
  // The fields of the Layout object in order, each compared as a number with DecodeLength's value.
  const std::pair<const char*, uint8_t> fields[] = {{"Length", l.Length},
                                                    {"PrefixCount", l.PrefixCount},
                                                    {"OpcodeOffset", l.OpcodeOffset},
                                                    {"ModRmOffset", l.ModRmOffset},
                                                    {"DisplacementOffset", l.DisplacementOffset},
                                                    {"DisplacementSize", l.DisplacementSize},
                                                    {"ImmediateOffset", l.ImmediateOffset},
                                                    {"ImmediateSize", l.ImmediateSize},
                                                    {"Immediate2Offset", l.Immediate2Offset},
                                                    {"Immediate2Size", l.Immediate2Size},
                                                    {"Reserved", l.Reserved}};
  // Int returns int64_t and each value is a uint8_t, so the comparison is made on their numeric
  // values.
  for (const auto& [name, value] : fields) EXPECT_EQ(j[name].Int(), value) << name;
  uint32_t flags = 0;
  // Only the two known layout flags have names; any other name fails, and no name may appear
  // twice.
  for (const Json& name : j["Flags"].items) {
    const uint32_t flag = name.text == "LAYOUT_RELATIVE_BRANCH" ? LAYOUT_RELATIVE_BRANCH
                          : name.text == "LAYOUT_RIP_RELATIVE"  ? LAYOUT_RIP_RELATIVE
                                                                : 0;
    // An unknown flag maps to 0; this check names it in the failure.
    EXPECT_NE(flag, 0u) << "unknown layout flag " << name.text;
    EXPECT_EQ(flags & flag, 0u) << name.text;
    flags |= flag;
  }
  // The collected flags must equal the layout's, so a set flag left out of the output fails too.
  EXPECT_EQ(flags, l.Flags);
  // The object may hold nothing more than these fields and Flags.
  EXPECT_EQ(j.members.size(), std::size(fields) + 1);
}

// Checks every field of one JSON line against the record it came from (and the layout, when given).
void CheckJson(const std::string& line, const DecodeRecord& r, int32_t result, const std::string& bytes,
               const x86dis::LayoutResult* layout = nullptr) {
  // Checks the whole JSON line of a decoded instruction against its record; used for complete
  // records, not the short truncated form.
  Json j;
  ASSERT_TRUE(JsonReader(line).Read(&j)) << line;
  // Layout is present exactly when the line was written with a layout.
  EXPECT_EQ(j.Has("Layout"), layout != nullptr);
  // DecodeLengthResult belongs only to the short form of a truncated instruction.
  EXPECT_FALSE(j.Has("DecodeLengthResult"));
  if (layout != nullptr) CheckLayout(j["Layout"], layout->layout);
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
  // Sets and Kind sit in separate bits of CategoryCode, so adding the sets to the kind value
  // rebuilds it; a null Kind counts as 0.
  EXPECT_EQ(Bits(in["CategoryCode"]["Sets"], "SET_") + kindValue, info.CategoryCode);
  EXPECT_EQ(in["OpcodeValue"].Hex(), info.OpcodeValue);
  EXPECT_EQ(in["MnemonicText"].text, info.MnemonicText);
  EXPECT_EQ(Named(in["BranchKind"], "BRANCH_"), info.BranchKind);
  // The eleven flag states in the same order as flagNames below, so the two arrays are walked by
  // one index.
  const uint8_t flags[] = {info.Flags.OF, info.Flags.SF, info.Flags.ZF, info.Flags.AF,
                           info.Flags.PF, info.Flags.CF, info.Flags.TF, info.Flags.IF,
                           info.Flags.DF, info.Flags.NT, info.Flags.RF};
  const char* flagNames[] = {"OF", "SF", "ZF", "AF", "PF", "CF", "TF", "IF", "DF", "NT", "RF"};
  for (size_t i = 0; i < std::size(flags); ++i) {
    // Each flag is an array of FX_ names; an untouched flag is an empty array, giving 0.
    EXPECT_EQ(Bits(in["Flags"][flagNames[i]], "FX_"), flags[i]) << flagNames[i];
  }
  EXPECT_EQ(in["Flags"]["Reserved"].Int(), info.Flags.Reserved);
  EXPECT_EQ(in["TargetAddress"].Hex(), info.TargetAddress);
  EXPECT_EQ(in["ImmediateValue"].Hex(), info.ImmediateValue);
  EXPECT_EQ(in["ImplicitRegs"]["Value"].Hex(), info.ImplicitRegs);
  // The implicit registers must be rebuilt exactly from their class and register names.
  EXPECT_EQ(Bits(in["ImplicitRegs"]["Classes"], "REGCLASS_") | Bits(in["ImplicitRegs"]["Registers"], "REG_"),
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
  // Every prefix state is given by a PFX_ name.
  for (const auto& [name, value] : states) EXPECT_EQ(Named(p[name], "PFX_"), value) << name;
  EXPECT_EQ(p["BranchTaken"].Int(), pi.BranchTaken);
  EXPECT_EQ(p["BranchNotTaken"].Int(), pi.BranchNotTaken);
  EXPECT_EQ(p["Rex"]["W"].Int(), pi.Rex.W);
  EXPECT_EQ(p["Rex"]["R"].Int(), pi.Rex.R);
  EXPECT_EQ(p["Rex"]["X"].Int(), pi.Rex.X);
  EXPECT_EQ(p["Rex"]["B"].Int(), pi.Rex.B);
  EXPECT_EQ(p["Rex"]["State"].Int(), pi.Rex.State);
  // A Vector object appears only for VEX or EVEX encodings, which Prefixes.Reserved records.
  EXPECT_EQ(p.Has("Vector"), VECTOR_ENCODING(pi.Reserved) != ENCODING_LEGACY);
}

// For each row, the tool's JSON for a decoded record must match every field of that record, with
// and without the layout of the same bytes.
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
      {64, 0, "48 A1 01 00 00 00 00 00 00 80"},  // a displacement beyond what a JSON number holds exactly
      {64, 0, "48 8B 80 00 00 00 80"},           // the most negative 32-bit displacement
      {64, 0, "C8 10 00 01"},                    // two immediates
      {64, 0, "E9 00 01 00 00"},                 // a relative branch
  };
  // The rows cover the three modes, every syntax and format option, and the edge values noted
  // beside them.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.hex);
    // The limit is the byte count, so nothing past the row's bytes is read.
    const Decoded d =
        Decode(row.mode, row.hex, row.options, 0x401000, static_cast<uint32_t>(Bytes(row.hex).size()));
    // A result of DECODE_OUT_OF_BLOCK skips the row; the rest of the checks assume a result of -1
    // or a length.
    if (d.result == DECODE_OUT_OF_BLOCK) continue;  // not every map is in this build
    const std::vector<uint8_t> bytes = Bytes(row.hex);
    // An undefined opcode has result -1 and consumes one byte, so its Bytes field holds one byte.
    const size_t count = d.result > 0 ? static_cast<size_t>(d.result) : 1;
    std::string hex;
    // Builds the expected Bytes field: two uppercase hex digits per byte, with no separator.
    for (size_t i = 0; i < count; ++i) {
      char b[3];
      std::snprintf(b, sizeof b, "%02X", bytes[i]);
      hex += b;
    }
    std::string line;
    // No symbol index; the address is the same 0x401000 the record was decoded at.
    x86dis::AppendJson(&line, d.record, d.result, bytes.data(), count, 0x401000, nullptr);
    CheckJson(line, d.record, d.result, hex);
    // With the layout of the same bytes, limit and mode.
    const x86dis::LayoutResult layout = x86dis::LayoutAt(bytes.data(), bytes.size(), row.mode, row.options);
    EXPECT_EQ(layout.result, d.result);
    line.clear();
    // The same line with the layout added; the braces give a default for the argument before it.
    x86dis::AppendJson(&line, d.record, d.result, bytes.data(), count, 0x401000, nullptr, {}, &layout);
    CheckJson(line, d.record, d.result, hex, &layout);
  }
}

// The Vector object is built from Prefixes.Reserved alone; each row packs fields that the decoder
// would set, and the expected text names them.
TEST(X86disJson, VectorPrefixFieldsByName) {
  // Records filled by hand as the modern decoder fills them: an EVEX form with a register 16-31, a mask,
  // zeroing and a broadcast; a VEX form; an EVEX register form with embedded rounding.
  const struct {
    uint32_t reserved;
    const char* vector;
  } rows[] = {
      {ENCODING_EVEX | 2u << 2 | 17u << 5 | 1u << 10 | 3u << 11 | 1u << 14 | 1u << 15 | 4u << 19 | 1u << 22,
       R"({"Encoding":"ENCODING_EVEX","Map":1,"Length":512,"W":0,"Vvvv":17,"Mask":"k3","Zeroing":true,)"
       R"("Broadcast":"1to16","Rounding":"ROUNDING_NONE"})"},
      {ENCODING_VEX | 1u << 2 | 1u << 4 | 2u << 22,
       R"({"Encoding":"ENCODING_VEX","Map":2,"Length":256,"W":1,"Vvvv":null,"Mask":null,"Zeroing":false,)"
       R"("Broadcast":null,"Rounding":"ROUNDING_NONE"})"},
      {ENCODING_EVEX | 2u << 2 | 1u << 4 | 2u << 5 | 1u << 10 | ROUNDING_RZ_SAE << 16 | 5u << 22,
       R"({"Encoding":"ENCODING_EVEX","Map":5,"Length":512,"W":1,"Vvvv":2,"Mask":null,"Zeroing":false,)"
       R"("Broadcast":null,"Rounding":"ROUNDING_RZ_SAE"})"},
  };
  // The operands stay the same for every row; only the Reserved bits change.
  for (const auto& row : rows) {
    DecodeRecord r;
    // Zeroed first so that every field not set below is 0 in both the record and the JSON.
    std::memset(&r, 0, sizeof r);
    r.Architecture = 64;
    // Without the modern flag, the vector fields would not come from this decoder.
    r.FormatOptions = DECODE_MODERN;
    std::strcpy(r.Text, "vaddps zmm1 {k3}{z}, zmm17, dword ptr [rax]{1to16}");
    std::strcpy(r.Instruction.MnemonicText, "vaddps ");
    r.Operand1.Kind = ARG_REGISTER | REGCLASS_SSE | REG_BIT1;
    r.Operand1.Size = 512;
    // REG_HIGH16 marks a register of 16 to 31; with REG_BIT1 this is zmm17, written as two
    // register names.
    r.Operand2.Kind = ARG_REGISTER | REGCLASS_SSE | REG_HIGH16 | REG_BIT1;  // zmm17
    r.Operand2.Size = 512;
    r.Operand3.Kind = ARG_MEMORY;
    r.Operand3.Memory.Index = REG_HIGH16 | REG_BIT4;  // a VSIB index register 20
    r.Instruction.ImplicitRegs = REGCLASS_SPECIAL | REG_BIT11 | REG_HIGH16 | REG_BIT0;  // k3, tmm0
    // With the shift by 22 giving the Map (1, 2 and 5 in the rows), the shift by 5 the Vvvv value
    // (17, 2) and the shift by 11 the mask number printed as k3.
    r.Prefixes.Reserved = row.reserved;
    const uint8_t bytes[] = {0x62, 0xE1, 0x74, 0xDB, 0x58, 0x08};
    std::string line;
    // A result of 6 is a full decode, so the whole record is written.
    x86dis::AppendJson(&line, r, 6, bytes, sizeof bytes, 0, nullptr);
    CheckJson(line, r, 6, "62E174DB5808");
    // The Vector object is compared as text, so its field order and each null are checked too.
    EXPECT_NE(line.find(std::string("\"Vector\":") + row.vector), std::string::npos) << line;
    // The second operand's registers come out as names, without the bit value beside them.
    EXPECT_NE(line.find(R"("Registers":["REG_BIT1","REG_HIGH16"])"), std::string::npos) << line;
  }
}

// The command writes one JSON line per instruction, with the same sweep rules as the listing: an
// undefined byte, then a short line for the cut-off bytes.
TEST(X86disJson, LinesOfTheCommand) {
  // 64-bit by default: a 3-byte lock add at 0x1000, a byte that is undefined there at 0x1003, and
  // two bytes that are cut off at 0x1004.
  RunResult r = RunCommand({"--json", "--address", "0x1000", "F0 01 18 06 8B 45"});
  ASSERT_EQ(r.status, 0);
  const std::vector<std::string> lines = Lines(r.out);
  // Three lines for three stops of the sweep, with no header line.
  ASSERT_EQ(lines.size(), 3u);
  Json j;
  ASSERT_TRUE(JsonReader(lines[0]).Read(&j)) << lines[0];
  EXPECT_EQ(j["Address"].Hex(), 0x1000u);
  EXPECT_EQ(j["Text"].text, "lock add dword ptr [rax], ebx");
  EXPECT_EQ(j["Prefixes"]["Lock"].text, "PFX_USED");
  EXPECT_EQ(j["Instruction"]["Flags"]["CF"].items.at(0).text, "FX_MODIFIED");
  ASSERT_TRUE(JsonReader(lines[1]).Read(&j)) << lines[1];
  // An undefined opcode still gives a full record with result -1.
  EXPECT_EQ(j["Result"].Int(), -1);
  EXPECT_EQ(j["Bytes"].text, "06");
  EXPECT_EQ(j["Instruction"]["MnemonicText"].text, "??? ");
  // A cut-off instruction: its address, the bytes left and the result 0, and nothing of a stale record.
  EXPECT_EQ(lines[2], "{\"Address\":\"0x1004\",\"Bytes\":\"8B45\",\"Result\":0,\"Truncated\":true}");

  // With --layout, every decoded instruction has its layout (all zero where the opcode is undefined), and
  // the flags go by name; the cut-off one is written as before.
  r = RunCommand({"--json", "--layout", "48 8B 05 10 00 00 00 06 E8 00"});
  // A 7-byte instruction at 0, an undefined byte at 7 and a cut-off call at 8.
  const std::vector<std::string> laid = Lines(r.out);
  ASSERT_EQ(laid.size(), 3u);
  ASSERT_TRUE(JsonReader(laid[0]).Read(&j)) << laid[0];
  // The displacement's place within the instruction: from byte 3, 4 bytes long.
  EXPECT_EQ(j["Layout"]["DisplacementOffset"].Int(), 3);
  EXPECT_EQ(j["Layout"]["DisplacementSize"].Int(), 4);
  EXPECT_EQ(j["Layout"]["Flags"].items.at(0).text, "LAYOUT_RIP_RELATIVE");
  ASSERT_TRUE(JsonReader(laid[1]).Read(&j)) << laid[1];
  EXPECT_EQ(j["Result"].Int(), -1);
  // An undefined opcode gets a layout with every field 0 and no flags.
  CheckLayout(j["Layout"], InstructionLayout{});
  // The truncated line is the same as without --layout.
  EXPECT_EQ(laid[2], "{\"Address\":\"0x8\",\"Bytes\":\"E800\",\"Result\":0,\"Truncated\":true}");
}

TEST(X86disJson, StringsAreEscaped) {
  std::string out;
  // The explicit length takes all eleven bytes, the high byte 0xE9 included.
  x86dis::AppendJsonString(&out, std::string_view("a\"b\\c\n\t\x01\x7F\xE9/", 11));
  EXPECT_EQ(out, "\"a\\\"b\\\\c\\n\\t\\u0001\\u007F\\u00E9/\"");
  Json j;
  // The escaped string must be valid JSON for the reader.
  ASSERT_TRUE(JsonReader(out).Read(&j));
  EXPECT_EQ(j.text, std::string("a\"b\\c\n\t\x01\x7F\xE9/", 11));
}

}  // namespace
