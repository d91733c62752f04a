// x86dis: the listing: its lines (address, bytes column, text, the parts of a laid-out instruction), the
// note on a layout, and the output buffer.
#include "listing.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "format.h"

namespace x86dis {

namespace {

constexpr size_t kColumnBytes = 10;  // bytes on a line; a longer instruction goes on below its text
constexpr size_t kByteColumn = kColumnBytes * 3;
constexpr size_t kByteField = kByteColumn - 1;  // the widest run of bytes: one blank before the text

// "8B ": a byte of the byte column.
char* PutByte(char* p, uint8_t byte) {
  *p++ = kHexDigits[byte >> 4];
  *p++ = kHexDigits[byte & 0xF];
  *p++ = ' ';
  return p;
}

// The bytes from `done` on that one line of a parted instruction holds: as many as fit, with a part that
// begins on the line whole (only a part longer than a line is split).
size_t PartedLineBytes(const PartStarts& parts, size_t done, size_t count) {
  size_t width = parts[done] ? 4 : 2;  // "| " and the first byte
  size_t i = done + 1;
  for (; i < count; ++i) {
    const bool part = parts[i];
    size_t end = i + 1;
    while (part && end < count && !parts[end]) ++end;
    if (width + (part ? 2 : 0) + 3 * (end - i) > kByteField) break;
    width += part ? 5 : 3;
  }
  return i - done;
}

// The note after the text of a line, built in place: at most a few dozen characters.
class Note {
 public:
  template <size_t N>
  void Put(const char (&text)[N]) {
    std::memcpy(end_, text, N - 1);
    end_ += N - 1;
  }
  void Put(int32_t value) { end_ = std::to_chars(end_, buffer_ + sizeof buffer_, value).ptr; }
  // "disp32@3": a part's size in bits and its offset.
  template <size_t N>
  void Part(const char (&name)[N], unsigned size, unsigned offset) {
    Put(", ");
    Put(name);
    Put(static_cast<int32_t>(size * 8));
    Put("@");
    Put(static_cast<int32_t>(offset));
  }
  std::string_view Text() const { return std::string_view(buffer_, static_cast<size_t>(end_ - buffer_)); }

 private:
  char buffer_[160];
  char* end_ = buffer_;
};
}  // namespace

PartStarts PartsOf(const InstructionLayout& l) {
  PartStarts parts;
  const unsigned begins[] = {l.PrefixCount,        l.OpcodeOffset,
                             l.OpcodeOffset + 1u,  l.ModRmOffset,
                             l.DisplacementOffset, unsigned{l.DisplacementOffset} + l.DisplacementSize,
                             l.ImmediateOffset,    unsigned{l.ImmediateOffset} + l.ImmediateSize,
                             l.Immediate2Offset,   unsigned{l.Immediate2Offset} + l.Immediate2Size};
  for (const unsigned b : begins) {
    if (b > 0 && b < l.Length) parts[b] = true;
  }
  return parts;
}

// "ADDRESS: BYTES  TEXT", and the bytes that do not fit in the byte column on lines of their own below
// it, as objdump does: ten to a line. With a layout of the instruction, " | " goes between its parts, a
// part that does not fit whole on a line goes on the next one (which begins with "| "), and only a part
// longer than a line is split.
void WriteLine(Output* out, uint64_t address, int width, const uint8_t* bytes, size_t count,
               std::string_view text, const PartStarts* parts) {
  size_t done = 0;
  do {
    const size_t n = parts != nullptr              ? PartedLineBytes(*parts, done, count)
                     : count - done < kColumnBytes ? count - done
                                                   : kColumnBytes;
    const size_t textSize = done == 0 ? text.size() : 0;
    char* const start = out->Reserve(16 + 2 + kByteColumn + textSize + 1);
    char* p = PutHex(start, address + done, width);
    *p++ = ':';
    *p++ = ' ';
    char* const field = p;
    if (parts != nullptr) {
      for (size_t i = done; i < done + n; ++i) {
        if ((*parts)[i]) {
          *p++ = '|';
          *p++ = ' ';
        }
        p = PutByte(p, bytes[i]);
      }
    } else {
      for (size_t i = done; i < done + n; ++i) p = PutByte(p, bytes[i]);
    }
    if (done == 0) {
      while (p < field + kByteColumn) *p++ = ' ';
      std::memcpy(p, text.data(), text.size());
      p += text.size();
    } else {
      --p;  // a continuation line ends with its last byte
    }
    *p++ = '\n';
    out->Commit(static_cast<size_t>(p - start));
    done += n;
  } while (done < count);
}

bool Output::Flush() {
  if (used_ == 0) return !failed_;
  if (file_ == nullptr) {
    captured_.append(buffer_.data(), used_);
  } else if (!failed_) {
    // Flushed at once: a write error shows here, not when the program closes its streams.
    errno = 0;
    if (std::fwrite(buffer_.data(), 1, used_, file_) != used_ || std::fflush(file_) != 0) {
      failed_ = true;
      errorNumber_ = errno != 0 ? errno : EIO;
    }
  }
  used_ = 0;
  return !failed_;
}

void AppendLayoutNote(std::string* out, int32_t result, const LayoutResult& l) {
  const InstructionLayout& y = l.layout;
  const unsigned length = result > 0 && result <= 255 ? static_cast<unsigned>(result) : 0;
  Note note;
  if (l.result != result || y.Length != length) {
    note.Put("  # LENGTH MISMATCH: DecodeLength gives ");
    note.Put(l.result);
    note.Put(" (Length ");
    note.Put(y.Length);
    note.Put(")");
  } else if (result <= 0) {
    return;  // the text says it: "??? " or "(truncated)"
  } else if (length == 0) {
    note.Put("  # no layout: longer than 255 bytes");
  } else {
    note.Put("  # ");
    if (y.PrefixCount != 0) {
      note.Put("pfx ");
      note.Put(y.PrefixCount);
      note.Put(", ");
    }
    note.Put("op@");
    note.Put(y.OpcodeOffset);
    if (y.ModRmOffset != 0) {
      note.Put(", modrm@");
      note.Put(y.ModRmOffset);
    }
    if (y.DisplacementOffset != 0) {
      note.Part("disp", y.DisplacementSize, y.DisplacementOffset);
      if (y.Flags & LAYOUT_RIP_RELATIVE) note.Put(" rip");
    }
    if (y.ImmediateOffset != 0) {
      if (y.Flags & LAYOUT_RELATIVE_BRANCH) {
        note.Part("rel", y.ImmediateSize, y.ImmediateOffset);
      } else {
        note.Part("imm", y.ImmediateSize, y.ImmediateOffset);
      }
    }
    if (y.Immediate2Offset != 0) note.Part("imm", y.Immediate2Size, y.Immediate2Offset);
  }
  out->append(note.Text());
}

}  // namespace x86dis
