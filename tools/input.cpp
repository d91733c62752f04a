// x86dis: a mapped ELF file and a raw input read in pieces.
#include "input.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "format.h"

namespace x86dis {

namespace {

// 'path' as the messages quote it, or "standard input".
std::string Name(const std::string& path) { return path == "-" ? "standard input" : Quoted(path); }

}  // namespace

// ---- MappedFile ---------------------------------------------------------------------------------------

MappedFile::~MappedFile() {
  // Only a non-empty file that mapped is unmapped; an empty one never calls mmap and leaves
  // mapping_ null.
  if (mapping_ != nullptr) munmap(mapping_, size_);
}

bool MappedFile::Open(const std::string& path, std::FILE* in, std::string* error) {
  int fd = -1;
  if (path == "-") {
    if (in == nullptr || (fd = fileno(in)) < 0) {
      *error = "cannot read standard input";
      return false;
    }
  } else if ((fd = open(path.c_str(), O_RDONLY | O_CLOEXEC)) < 0) {
    *error = "cannot open " + Name(path) + ": " + std::strerror(errno);
    return false;
  }
  // Only a descriptor opened here is closed; the descriptor of standard input stays with the
  // caller's stream.
  const bool own = path != "-";
  auto fail = [&](std::string message) {
    if (own) close(fd);
    *error = std::move(message);
    return false;
  };
  struct stat st;
  if (fstat(fd, &st) != 0) return fail("cannot read " + Name(path) + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail(Name(path) + ": not a regular file");
  // Sizes above SIZE_MAX / 2 are refused before the cast to size_t below.
  if (static_cast<uint64_t>(st.st_size) > SIZE_MAX / 2) {
    return fail(Name(path) + ": too large to map (" + std::to_string(st.st_size) + " bytes)");
  }
  size_ = static_cast<size_t>(st.st_size);
  // An empty file is left unmapped, with data_ null and size_ 0, since mmap refuses a length of
  // zero.
  if (size_ != 0) {
    void* p = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      size_ = 0;
      return fail("cannot map " + Name(path) + ": " + std::strerror(errno));
    }
    mapping_ = p;
    data_ = static_cast<const uint8_t*>(p);
  }
  if (own) close(fd);
  return true;
}

// ---- RawInput -----------------------------------------------------------------------------------------

RawInput::~RawInput() {
  // Standard input is never owned, so only a stream that fopen opened here is closed.
  if (owned_) std::fclose(file_);
}

std::string RawInput::ReadError() const {
  if (name_ == "-") return "cannot read standard input";
  return "cannot read " + Name(name_) + ": " + std::strerror(errno != 0 ? errno : EIO);
}

bool RawInput::Open(const std::string& path, std::FILE* in, uint64_t offset, uint64_t limit,
                    std::string* error) {
  name_ = path;
  if (path == "-") {
    file_ = in;
  } else {
    file_ = std::fopen(path.c_str(), "rb");
    owned_ = file_ != nullptr;
  }
  if (file_ == nullptr) {
    *error = path == "-" ? "cannot read standard input"
                         : "cannot open " + Name(path) + ": " + std::strerror(errno);
    return false;
  }
  auto beyond = [&](uint64_t size) {
    *error = "offset " + std::to_string(offset) + " is beyond the end of the input (" + std::to_string(size) +
             " bytes)";
    return false;
  };
  struct stat st;
  const int fd = fileno(file_);
  // The size path needs the stream at byte 0, since the size check and the seek both count from
  // the start of the file; any other input is handled as a stream.
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::ftell(file_) == 0) {
    // A regular file: its size is known and the offset is sought.
    const auto size = static_cast<uint64_t>(st.st_size);
    // With size 10, offsets 10 and up fail; offset 0 of an empty file passes and gives left_ 0, so
    // Read returns nothing.
    if (offset >= size && !(offset == 0 && size == 0)) return beyond(size);
    if (offset != 0 && fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
      *error = ReadError();
      return false;
    }
    // The check above keeps size - offset from wrapping: size 100, offset 40 and limit 1000 give
    // left_ and known_ 60.
    left_ = std::min(limit, size - offset);
    known_ = left_;
    return true;
  }
  // A stream: the offset is sought where the device allows it (a pipe does not), else read and dropped;
  // then one byte must follow it.
  const bool sought =
      offset != 0 && offset <= INT64_MAX && fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
  // Offsets above INT64_MAX are read and dropped, not sought; the 64 KiB scratch buffer exists
  // only when bytes must be dropped.
  std::vector<uint8_t> scratch(offset != 0 && !sought ? 1 << 16 : 0);
  // errno is cleared so that ReadError reports the error of these reads or falls back to EIO.
  errno = 0;
  for (uint64_t skipped = 0; skipped < offset && !sought;) {
    const size_t n = std::fread(
        scratch.data(), 1, static_cast<size_t>(std::min<uint64_t>(scratch.size(), offset - skipped)), file_);
    skipped += n;
    if (n == 0) {
      if (std::ferror(file_)) {
        *error = ReadError();
        return false;
      }
      return beyond(skipped);
    }
  }
  // One byte is read and pushed back so that an offset exactly at the end of a stream fails, as it
  // does for a regular file.
  if (offset != 0) {
    const int c = std::fgetc(file_);
    if (c == EOF) {
      if (std::ferror(file_)) {
        *error = ReadError();
        return false;
      }
      return beyond(offset);
    }
    std::ungetc(c, file_);
  }
  left_ = limit;
  return true;
}

size_t RawInput::Read(uint8_t* buffer, size_t n) {
  const size_t want = static_cast<size_t>(std::min<uint64_t>(n, left_));
  if (want == 0) return 0;
  errno = 0;
  const size_t got = std::fread(buffer, 1, want, file_);
  left_ -= got;
  // A short read ends the input: the error is kept if the stream reports one, and left_ is zeroed
  // so later calls return 0 without reading.
  if (got < want) {
    if (std::ferror(file_)) error_ = ReadError();
    left_ = 0;
  }
  return got;
}

}  // namespace x86dis
