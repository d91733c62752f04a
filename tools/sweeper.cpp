// x86dis: the sweep of a range: decoding, labels and target names, and the lines it writes.
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "format.h"
#include "listing.h"
#include "x86dis_lib.h"

namespace x86dis {

namespace {

uint32_t LimitOf(size_t available) {
  return available > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(available);
}

}  // namespace

int32_t DecodeAt(DecodeRecord* r, const uint8_t* code, size_t available, uint64_t runtimeAddress) {
  r->CodeAddress = reinterpret_cast<uintptr_t>(code);
  r->BufferLimit = LimitOf(available);
  if (runtimeAddress != 0) {
    r->RuntimeAddress = runtimeAddress;
    return DecodeInstruction(r);
  }
  // RuntimeAddress 0 would make the decoder compute targets from the host address of the bytes; a sweep
  // of one instruction computes them from 0.
  int32_t result = DECODE_OUT_OF_BLOCK;
  DecodeSweep(code, available, 0, r->Architecture, r->FormatOptions, r, &result, nullptr, 1, nullptr);
  return result;
}

LayoutResult LayoutAt(const uint8_t* code, size_t available, uint32_t mode, uint64_t formatOptions) {
  LayoutResult l;
  l.result = DecodeLength(code, LimitOf(available), mode, formatOptions & DECODE_MODERN, &l.layout);
  return l;
}

// ---- The sweep ----------------------------------------------------------------------------------------

Sweeper::Sweeper(const Options& options, Output* out, const SymbolIndex* symbols)
    : options_(options), out_(out), symbols_(symbols != nullptr && !symbols->empty() ? symbols : nullptr) {
  std::memset(&record_, 0, sizeof record_);
  record_.Architecture = options.mode;
  record_.FormatOptions = options.formatOptions | (options.modern ? DECODE_MODERN : 0);
}

void Sweeper::Begin(uint64_t address, const char* name, uint32_t section, std::optional<uint64_t> size) {
  name_ = name;
  section_ = section;
  next_ = address;
  const uint64_t last = address + (size.value_or(1) != 0 ? size.value_or(1) - 1 : 0);
  width_ = last < address || last > 0xFFFFFFFFu ? 16 : 8;
  label_ = labelsEnd_ = nullptr;
  if (symbols_ != nullptr && section != kNoSection) {
    label_ = symbols_->From(section, address);
    labelsEnd_ = symbols_->From(section + 1, 0);
  }
}

void Sweeper::Line(uint64_t address, const uint8_t* bytes, size_t count, std::string_view text,
                   const PartStarts* parts) {
  if (address > 0xFFFFFFFFu) width_ = 16;  // an input of unknown length that passes 4 GiB
  WriteLine(out_, address, width_, bytes, count, text, parts);
}

void Sweeper::Label(const Symbol& symbol) {
  text_.clear();
  text_.push_back('\n');
  char address[16];
  text_.append(address, PutHex(address, symbol.address, width_));
  text_.append(" <");
  text_.append(symbol.name);
  text_.append(">:\n");
  out_->Write(text_);
}

// The text of a decoded instruction as the listing shows it. In AT&T syntax, where the record's text
// leaves them out, the lock and repeat prefixes that apply come first ("lock addl %ecx, (%rax)"), in the
// order and the padding of the Intel text.
std::string_view Sweeper::ListingText(const DecodeRecord& r) {
  const std::string_view text = FieldText(r.Text);
  if ((options_.formatOptions & 0xFF00) != SYNTAX_ATT ||
      (r.Prefixes.Repne != PFX_USED && r.Prefixes.Rep != PFX_USED && r.Prefixes.Lock != PFX_USED)) {
    return text;
  }
  text_.clear();
  if (r.Prefixes.Repne == PFX_USED) text_.append("repne ");
  if (r.Prefixes.Rep == PFX_USED) text_.append("rep ");
  if (r.Prefixes.Lock == PFX_USED) text_.append("lock ");
  const size_t blank = std::min(text.find(' '), text.size());
  std::string_view rest = blank < text.size() ? text.substr(blank + 1) : std::string_view();
  const bool tab = (options_.formatOptions & 0xFF) == TAB_ON;
  // With TAB_ON the mnemonic and its blank are padded to 11 characters, or followed by one more blank
  // when they are longer than 10.
  auto tabulated = [](size_t n) { return n > 10 ? n + 1 : 11; };
  if (tab) rest = text.size() > tabulated(blank + 1) ? text.substr(tabulated(blank + 1)) : std::string_view();
  text_.append(text.substr(0, blank));
  text_.push_back(' ');
  if (tab) text_.append(tabulated(text_.size()) - text_.size(), ' ');
  text_.append(rest);
  return text_;
}

// The text followed by the symbol that holds the instruction's target: "call 00001030h <puts@plt>".
std::string_view Sweeper::Annotated(std::string_view text, const JsonNames& names) {
  if (text.data() != text_.data()) text_.assign(text);
  text_.append(" <");
  text_.append(names.target->name);
  if (names.targetOffset != 0) {
    text_.push_back('+');
    AppendHexNumber(&text_, names.targetOffset, "0123456789abcdef");
  }
  text_.push_back('>');
  return text_;
}

// The line of an instruction with its layout, from DecodeLength on the same `available` bytes.
void Sweeper::LaidOutLine(uint64_t address, const uint8_t* bytes, size_t count, size_t available,
                          int32_t result, std::string_view text) {
  const LayoutResult layout = LayoutAt(bytes, available, record_.Architecture, record_.FormatOptions);
  if (text.data() != text_.data()) text_.assign(text);
  AppendLayoutNote(&text_, result, layout);
  // The parts show only where the layout is the instruction's.
  const bool parted = layout.layout.Length != 0 && layout.layout.Length == count;
  const PartStarts parts = parted ? PartsOf(layout.layout) : PartStarts();
  Line(address, bytes, count, text_, parted ? &parts : nullptr);
}

size_t Sweeper::Feed(const uint8_t* data, size_t size, bool last) {
  std::string json;
  size_t pos = 0;
  while (pos < size && !out_->Failed()) {
    const size_t remaining = size - pos;
    const uint64_t here = next_;
    const int32_t result = DecodeAt(&record_, data + pos, remaining, here);
    if (result == DECODE_OUT_OF_BLOCK && !last) break;  // the next Feed brings the rest
    size_t count = remaining;
    if (result > 0 && static_cast<size_t>(result) < remaining) count = static_cast<size_t>(result);
    if (result < 0) count = 1;

    // The symbol that starts here, and the one after it: the sweep starts again there when this
    // instruction runs into it.
    JsonNames names;
    while (label_ != labelsEnd_ && label_->address < here) ++label_;
    if (label_ != labelsEnd_ && label_->address == here) names.label = label_++;
    size_t step = count;
    if (result > 0 && label_ != labelsEnd_ && label_->address - here < count) {
      step = static_cast<size_t>(label_->address - here);
    }
    if (symbols_ != nullptr && result > 0 &&
        ((record_.Operand1.Kind | record_.Operand2.Kind | record_.Operand3.Kind) & ARG_RELATIVE)) {
      names.target = symbols_->Find(record_.Instruction.TargetAddress, section_, &names.targetOffset);
    }

    if (options_.features) {
      if (result > 0) features_.Add(record_, here);
    } else if (options_.json) {
      LayoutResult layout;
      if (options_.layout)
        layout = LayoutAt(data + pos, remaining, record_.Architecture, record_.FormatOptions);
      json.clear();
      AppendJson(&json, record_, result, data + pos, count, here, name_, names,
                 options_.layout ? &layout : nullptr);
      json.push_back('\n');
      out_->Write(json);
    } else {
      if (names.label != nullptr) Label(*names.label);
      std::string_view text;
      if (result == DECODE_OUT_OF_BLOCK) {
        text = "(truncated)";
      } else if (result == DECODE_UNKNOWN_OPCODE) {
        text = "??? ";
      } else {
        text = ListingText(record_);
        if (names.target != nullptr) text = Annotated(text, names);
      }
      if (options_.layout) {
        LaidOutLine(here, data + pos, count, remaining, result, text);
      } else {
        Line(here, data + pos, count, text, nullptr);
      }
    }
    pos += result == DECODE_OUT_OF_BLOCK ? remaining : step;
    next_ = here + step;
  }
  return last ? size : pos;
}

void Disassemble(const uint8_t* data, size_t size, uint64_t address, const Options& options,
                 const char* section, Output* out) {
  Sweeper sweeper(options, out);
  sweeper.Begin(address, section, kNoSection, size);
  sweeper.Feed(data, size, true);
  if (options.features) WriteFeatures(options, sweeper.Features(), out);
}

void WriteFeatures(const Options& options, const FeatureSummary& summary, Output* out) {
  std::set<std::string> flags;
  if (options.thisCpu) {
    std::string cpuinfo;
    if (std::FILE* f = std::fopen("/proc/cpuinfo", "r")) {
      char chunk[4096];
      size_t n;
      while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) cpuinfo.append(chunk, n);
      std::fclose(f);
    }
    flags = CpuFlags(cpuinfo);
  }
  out->Write(summary.Report(options.thisCpu ? &flags : nullptr));
}

}  // namespace x86dis
