// The decode entry: reset, dispatch, fix-ups, text, result.
#include <utility>

#include "core/decoding.h"
#include "core/prefixes.h"
#include "core/vector_state.h"
#include "text/builders.h"

namespace x86dec {

void RejectOpcode(DecodeRecord* r) {
  SetMnemonic(r, "??? ");
  r->State.OpcodeError = 1;
}

namespace {

// The results (Instruction to Prefixes) and the working area, zero-filled as two blocks.
constexpr size_t kResultsSize = offsetof(DecodeRecord, State) - offsetof(DecodeRecord, Instruction);
constexpr size_t kStateSize = sizeof(DecoderState);

// Whether a field SIZE bytes long at OFFSET from the start of its block lies within one 16-byte store.
constexpr bool WithinOneStore(size_t offset, size_t size) { return offset % 16 + size <= 16; }
constexpr size_t kOperandDisplacement = offsetof(OperandInfo, Memory) + offsetof(MemoryInfo, Displacement);
constexpr size_t ResultOffset(size_t recordOffset) {
  return recordOffset - offsetof(DecodeRecord, Instruction);
}
static_assert(WithinOneStore(ResultOffset(offsetof(DecodeRecord, Operand1)) + kOperandDisplacement, 8) &&
              WithinOneStore(ResultOffset(offsetof(DecodeRecord, Operand2)) + kOperandDisplacement, 8) &&
              WithinOneStore(ResultOffset(offsetof(DecodeRecord, Operand3)) + kOperandDisplacement, 8) &&
              ResultOffset(offsetof(DecodeRecord, Operand1)) % 4 == 0 && sizeof(OperandInfo) % 4 == 0);
// The working area: pointers and 64-bit values, then 32-bit fields from a multiple of 4. Cursor and
// StartAddress, both stored from CodeAddress, are not neighbours (see ResetRecord).
static_assert(offsetof(DecoderState, SavedOperandSize) % 4 == 0 &&
              WithinOneStore(offsetof(DecoderState, EndAddress), 8) &&
              WithinOneStore(offsetof(DecoderState, RuntimeBase), 8) &&
              offsetof(DecoderState, StartAddress) != offsetof(DecoderState, Cursor) + sizeof(uintptr_t) &&
              offsetof(DecoderState, Cursor) != offsetof(DecoderState, StartAddress) + sizeof(uintptr_t));

// Zero-fills N bytes with straight-line 16-byte stores. For a block this size compilers pick a string
// store instruction, whose start-up takes longer than the whole fill done this way.
template <size_t N>
inline void ZeroFill(void* at) {
  static_assert(N >= 16);
  uint64_t zero = 0;
#if defined(__GNUC__)
  // Hides that the value is zero, or the compiler turns the stores back into a string instruction.
  __asm__("" : "+r"(zero));
#endif
  const uint64_t chunk[2] = {zero, zero};
  char* const p = static_cast<char*>(at);
  auto fill = [&]<size_t... I>(std::index_sequence<I...>) { (std::memcpy(p + I * 16, chunk, 16), ...); };
  fill(std::make_index_sequence<N / 16>());
  if constexpr (N % 16 != 0) std::memcpy(p + N - 16, chunk, 16);  // the tail, overlapping
}

// Start values of the working area and the results (everything else is zero). RuntimeBase, the address
// targets count from, is RuntimeAddress, or CodeAddress when RuntimeAddress is 0, unless the runtime
// address is taken as given (DecodeSweep).
template <bool RuntimeAsGiven>
void ResetRecord(DecodeRecord* r) {
  // Each block is filled from its own start, so that no field of either straddles two of the 16-byte
  // stores (checked above): a field read before anything else writes it (PrefixBytes, EndAddress without a
  // limit, MemSizeCode of a register form) is then forwarded from one store, instead of waiting until the
  // fill has reached the cache.
  ZeroFill<kResultsSize>(&r->Instruction);
  ZeroFill<kStateSize>(&r->State);

  // The caller has just stored the inputs one by one: each is read with a load of its own width. (Read
  // as one wide load, as a compiler may merge neighbouring copies, they could not be forwarded from those
  // stores and the load would wait for them to reach the cache: GCC's vectoriser once read CodeAddress
  // and RuntimeAddress as one 16-byte load to store Cursor and StartAddress together, and every call
  // waited on it, 12 % of the whole decode.) Cursor and StartAddress are apart in the working area for
  // the same reason (checked above).
  uintptr_t code = r->CodeAddress;
  uint64_t runtime = r->RuntimeAddress;
#if defined(__GNUC__)
  __asm__("" : "+r"(code), "+r"(runtime));
#endif
  DecoderState& s = r->State;
  s.Cursor = code;
  s.StartAddress = code;
  s.RuntimeBase = (RuntimeAsGiven || runtime != 0) ? runtime : static_cast<uint64_t>(code);
  if (r->BufferLimit != 0) s.EndAddress = static_cast<uint64_t>(code) + r->BufferLimit;
  s.ArchMode = static_cast<int32_t>(r->Architecture);
  s.OperandSize = s.SavedOperandSize = s.AddressSize = 32;
  if (s.ArchMode == 64) s.AddressSize = 64;
  if (s.ArchMode == 16) s.OperandSize = s.SavedOperandSize = s.AddressSize = 16;

  r->Operand1.Kind = r->Operand2.Kind = r->Operand3.Kind = ARG_NONE;
  r->Operand1.Access = ACCESS_WRITE;
  r->Operand2.Access = r->Operand3.Access = ACCESS_READ;

  const uint32_t options = static_cast<uint32_t>(r->FormatOptions);
  s.TabOption = static_cast<int32_t>(options & 0xFFu);
  s.SyntaxCode = static_cast<int32_t>(options & 0xFF00u);
  s.NumberFormat = static_cast<int32_t>(options & 0xFF0000u);
  s.SegmentDisplay = static_cast<int32_t>(options & 0xFF000000u);
}

// The three operand texts, all zero (TEXT_NONE); then Text as well. Out of the default path.
void ClearOperandTexts(DecodeRecord* r) {
  ZeroFill<sizeof r->Operand1.Text>(r->Operand1.Text);
  ZeroFill<sizeof r->Operand2.Text>(r->Operand2.Text);
  ZeroFill<sizeof r->Operand3.Text>(r->Operand3.Text);
}
void ClearTexts(DecodeRecord* r) {
  ZeroFill<sizeof r->Text>(r->Text);
  ClearOperandTexts(r);
}

}  // namespace

template <bool RuntimeAsGiven>
[[gnu::always_inline]] inline int32_t Decode(DecodeRecord* r) {
  ResetRecord<RuntimeAsGiven>(r);
  DecoderState& s = r->State;

  // Prefix handlers consume their byte and ask for the next one to be dispatched here, so that a chain
  // of any length runs in a loop instead of nesting one call per prefix.
  // A chain longer than kLongestPrefixChain (core/encoding.h) is rejected.
  // A REX byte of 64-bit code, the commonest prefix, is taken here without a call of its handler, and the
  // 0F escape, the commonest first byte after it, with a direct call.
  do {
    s.PrefixPending = 0;
    if (s.PrefixBytes > kLongestPrefixChain) {
      RejectOpcode(r);
      break;
    }
    const uint8_t opcode = ReadU8(r, 0);
    r->Instruction.OpcodeValue = opcode;
    if ((opcode & 0xF0) == 0x40 && s.ArchMode == 64) {
      if (!ApplyRex(r, opcode)) break;
      s.PrefixPending = 1;
      continue;
    }
    if (opcode == 0x0F) {
      Escape0F(r);
      break;
    }
    OpcodeMap1[opcode](r);
  } while (s.PrefixPending);

  // The handler has returned: the Cursor stands past the instruction, or where a cut-off instruction ends
  // (whose partial record shows the operand all the same).
  if (s.RipOperand != 0) ResolveRipRelative(r);
  // TEXT_NONE: no text is built, and the operand texts some writers still fill (register names, for one)
  // are cleared once, which costs less than a test in each writer.
  if (s.OutOfBlock) [[unlikely]] {
    if (!TextWanted(r)) ClearOperandTexts(r);
    return DECODE_OUT_OF_BLOCK;  // Text keeps what it held
  }

  if (IsVectorForm(r)) {  // DECODE_MODERN
    FinishVectorForm(r);
    if (!TextWanted(r)) ClearTexts(r);
  } else {
    ApplyFixups(r);
    if (!TextWanted(r)) [[unlikely]] {
      ClearTexts(r);
    } else if (s.SyntaxCode == static_cast<int32_t>(SYNTAX_ATT)) {
      BuildAttText(r);
    } else {
      BuildIntelText(r);
    }
  }
  if (s.OpcodeError) return DECODE_UNKNOWN_OPCODE;
  return static_cast<int32_t>(s.Cursor - r->CodeAddress);
}

int32_t DecodeAtRuntimeAddress(DecodeRecord* r) { return Decode<true>(r); }

}  // namespace x86dec

extern "C" int32_t DecodeInstruction(DecodeRecord* r) { return x86dec::Decode<false>(r); }

extern "C" const char* EngineVersion(void) { return "4.1"; }
extern "C" const char* EngineRevision(void) { return "172"; }
