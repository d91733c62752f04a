// x86dis: its inputs. An ELF file is mapped whole, and only a regular file is; a raw input is read in
// pieces, so that a pipe or a device of any length takes bounded memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace x86dis {

// A regular file mapped read-only ("-": standard input, when it is a regular file).
class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Fails, with a one-line message, on a file that cannot be opened, is not a regular file (a pipe, a
  // device, a directory) or cannot be mapped whole.
  bool Open(const std::string& path, std::FILE* in, std::string* error);
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  void* mapping_ = nullptr;
};

// A raw input read in pieces: `offset` bytes passed over (sought in a regular file, read and dropped
// from a stream), then at most `limit` bytes.
class RawInput {
 public:
  RawInput() = default;
  ~RawInput();
  RawInput(const RawInput&) = delete;
  RawInput& operator=(const RawInput&) = delete;

  // Fails on a file that cannot be opened and on an offset at or past the end of the input (an offset 0
  // of an empty input excepted).
  bool Open(const std::string& path, std::FILE* in, uint64_t offset, uint64_t limit, std::string* error);
  // The bytes that Read will give in all, when that is known in advance (a regular file).
  std::optional<uint64_t> Known() const { return known_; }
  // Reads up to `n` bytes; fewer only at the end of the input or on a read error (then Failed()).
  size_t Read(uint8_t* buffer, size_t n);
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  std::string ReadError() const;  // after a failed read, with its errno
  std::FILE* file_ = nullptr;
  bool owned_ = false;
  std::string name_;
  uint64_t left_ = 0;
  std::optional<uint64_t> known_;
  std::string error_;
};

}  // namespace x86dis
