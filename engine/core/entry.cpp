// The decode entry: reset, dispatch, fix-ups, text, result.
#include "core/decoding.h"

namespace x86dec {

void RejectOpcode(DecodeRecord* r) {
  SetMnemonic(r, "??? ");
  r->State.OpcodeError = 1;
}

namespace {

// Start values of the working area and the results (everything else is zero).
void ResetRecord(DecodeRecord* r) {
  std::memset(&r->Instruction, 0, sizeof r->Instruction);
  std::memset(&r->Operand1, 0, sizeof r->Operand1 * 3 + sizeof r->Prefixes + sizeof r->State);

  DecoderState& s = r->State;
  s.Cursor = r->CodeAddress;
  s.StartAddress = r->CodeAddress;
  s.RuntimeBase = r->RuntimeAddress;
  if (r->BufferLimit != 0) s.EndAddress = static_cast<uint64_t>(r->CodeAddress) + r->BufferLimit;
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

}  // namespace

}  // namespace x86dec

using namespace x86dec;

extern "C" int32_t DecodeInstruction(DecodeRecord* r) {
  ResetRecord(r);
  DecoderState& s = r->State;

  // Prefix handlers consume their byte and ask for the next one to be dispatched here, so that a chain
  // of any length runs in a loop instead of nesting one call per prefix.
  // A chain stops being decoded when the instruction's length would no longer fit the 32-bit result and
  // PrefixBytes (the instruction after the prefixes takes at most 15 bytes): it is rejected, as the
  // processor rejects any instruction longer than it can fetch.
  constexpr int32_t kLongestPrefixChain = INT32_MAX - 64;
  do {
    s.PrefixPending = 0;
    if (s.PrefixBytes > kLongestPrefixChain) {
      RejectOpcode(r);
      break;
    }
    const uint8_t opcode = ReadU8(r, 0);
    r->Instruction.OpcodeValue = opcode;
    OpcodeMap1[opcode](r);
  } while (s.PrefixPending);

  if (s.OutOfBlock) return DECODE_OUT_OF_BLOCK;

  ApplyFixups(r);
  if (s.SyntaxCode == static_cast<int32_t>(SYNTAX_ATT)) {
    BuildAttText(r);
  } else {
    BuildIntelText(r);
  }
  if (s.OpcodeError) return DECODE_UNKNOWN_OPCODE;
  return static_cast<int32_t>(s.Cursor - r->CodeAddress);
}

extern "C" const char* EngineVersion(void) { return "4.1"; }
extern "C" const char* EngineRevision(void) { return "172"; }
