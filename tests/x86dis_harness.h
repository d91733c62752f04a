// The command-line disassembler's tests: running the command, temporary files and pipes, and a small
// JSON reader for its output. Shared by the x86dis_*_test.cpp files, one per suite.
#pragma once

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

namespace x86dis_test {

using namespace x86dec_test;

// ---- Running the command ------------------------------------------------------------------------------

struct RunResult {
  // status is what x86dis::Run returned; out is the text the Output captured and err the error
  // message.
  int status;
  std::string out;
  std::string err;
};

// in may stay null where nothing reads standard input; the tests pass a stream for "-f -". Flush
// must come before Captured so that buffered lines are included. The argv pointers point into
// args, which lives until the function returns.
inline RunResult RunCommand(std::vector<std::string> args, std::FILE* in = nullptr) {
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

// Splits at newlines and drops them. Both "a\nb" and "a\nb\n" give {a, b}, and an empty text gives
// no lines. Two newlines in a row give an empty line between them.
inline std::vector<std::string> Lines(const std::string& text) {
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
  // mkstemp replaces the X's with a unique name and creates the file. Its descriptor is closed and
  // the bytes are then written through ofstream by path. A failed mkstemp is reported as a test
  // failure, but the constructor goes on.
  explicit TempFile(const std::vector<uint8_t>& bytes) {
    char name[] = "/tmp/x86dis_test_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    close(fd);
    path = name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Deletes the file when the owning scope ends, whether the test passed or failed.
  ~TempFile() { std::remove(path.c_str()); }
};

// A pipe fed by a thread: an input whose length is not known in advance, read as it comes.
struct Pipe {
  std::FILE* read = nullptr;
  std::thread writer;
  // The writer thread issues as many writes as the pipe accepts, then closes its end so the reader
  // sees end of file. A write that returns 0 or fails stops it early.
  explicit Pipe(std::vector<uint8_t> bytes) {
    std::signal(SIGPIPE, SIG_IGN);  // a reader that stops early ends the writer with EPIPE
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read = fdopen(fds[0], "rb");
    writer = std::thread([fd = fds[1], bytes = std::move(bytes)] {
      for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      close(fd);
    });
  }
  // The read end must be closed before join. A writer blocked on a full pipe, because the reader
  // stopped early, then fails with EPIPE instead of waiting forever.
  ~Pipe() {
    std::fclose(read);
    writer.join();
  }
};

// The listing of a buffer decoded whole, in memory.
inline std::string Listing(const std::vector<uint8_t>& bytes, uint32_t mode) {
  // Uses address 0 and default options apart from the mode, so the result matches a "-f -" run
  // without --address.
  x86dis::Output out;
  x86dis::Options o;
  o.mode = mode;
  x86dis::Disassemble(bytes.data(), bytes.size(), 0, o, nullptr, &out);
  out.Flush();
  return out.Captured();
}

// A small JSON reader for checking the output.
struct Json {
  // Only the fields matching type are meaningful. Members keep input order, so a duplicate key is
  // kept and lookup finds the first one.
  enum Type { kNull, kBool, kNumber, kString, kArray, kObject } type = kNull;
  bool boolean = false;
  std::string text;  // a string's value, or a number's digits
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  // Linear search. A missing key records a failure and returns a shared null value, so chained
  // lookups can go on.
  const Json& operator[](const std::string& key) const {
    for (const auto& [k, v] : members) {
      if (k == key) return v;
    }
    ADD_FAILURE() << "no member " << key;
    static const Json none;
    return none;
  }
  // from_chars stops at the first non-digit; text that does not parse leaves 0.
  int64_t Int() const {
    int64_t v = 0;
    EXPECT_EQ(type, kNumber);
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
  }
  // The value must be a string beginning with "0x"; the rest is read as base 16, so "0x401000"
  // gives 4198400.
  uint64_t Hex() const {  // "0x..." strings
    uint64_t v = 0;
    EXPECT_EQ(type, kString);
    EXPECT_EQ(text.substr(0, 2), "0x");
    std::from_chars(text.data() + 2, text.data() + text.size(), v, 16);
    return v;
  }
  // Parses the magnitude and negates it in unsigned arithmetic. "-0x10" gives 16, then 2^64 - 16,
  // which casts to -16; "-0x80000000" gives -2147483648.
  int64_t SignedHex() const {  // "0x..." or "-0x..." strings
    const bool negative = !text.empty() && text[0] == '-';
    Json magnitude = *this;
    if (negative) magnitude.text.erase(0, 1);
    const uint64_t v = magnitude.Hex();
    return static_cast<int64_t>(negative ? uint64_t{0} - v : v);
  }
  bool Has(const std::string& key) const {
    for (const auto& member : members) {
      if (member.first == key) return true;
    }
    return false;
  }
};

// Recursive-descent reader over a string_view that must outlive it. The position is never reset,
// so each reader parses one text once.
class JsonReader {
 public:
  explicit JsonReader(std::string_view s) : s_(s) {}
  // Succeeds only if the value parsed and nothing but whitespace follows it.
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
  // Skips whitespace first, so callers never need to.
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
      // An unescaped control character is invalid JSON and marks the read as failed, though the
      // character is still kept.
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
    // Objects and arrays keep reading items while they parse and a comma follows, and then the
    // closing bracket is required.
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
      // A number is only a run of minus signs and digits, enough for the integers the output
      // writes; fractions and exponents are not read.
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

}  // namespace x86dis_test
