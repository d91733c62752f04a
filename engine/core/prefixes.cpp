// Legacy prefixes, REX and the escape bytes 0F / 0F 38 / 0F 3A.
//
// A legacy or REX prefix handler records its byte, moves the Cursor onto the next byte and sets
// PrefixPending: the entry then dispatches that byte through OpcodeMap1. A prefix chain therefore never
// nests calls, however long it is. Settings that last "while the next handler runs" (RepActive,
// RepneActive, the sizes of 66 and 67, REX.W) stay in force until the decode ends, which is the same for
// every handler, fix-up and text builder since none of them runs after the instruction handler but the
// fix-ups and builders, which do not read them.
#include "core/prefixes.h"

namespace x86dec {

namespace {

// Common steps: the prefix byte and the one after it must lie within the limit; count the byte.
inline bool ConsumePrefix(DecodeRecord* r) {
  if (!WithinBuffer(2, r)) return false;
  if (r->State.Rex.State && IsModern(r)) DropRex(r);
  Advance(r, 1);
  r->Prefixes.Count += 1;
  r->State.PrefixBytes += 1;
  r->State.PrefixPending = 1;
  return true;
}

template <uint8_t PrefixInfo::*State>
void PrefixSegment(DecodeRecord* r) {
  if (!WithinBuffer(2, r)) return;
  r->Prefixes.*State = PFX_USED;
  ConsumePrefix(r);
}

// Escapes: Cursor onto the next opcode byte, which is dispatched through the next map.
template <uint32_t Base, const HandlerMap& Map>
void Escape(DecodeRecord* r) {
  if (!WithinBuffer(2, r)) return;
  Advance(r, 1);
  const uint8_t opcode = ReadU8(r, 0);
  r->Instruction.OpcodeValue = Base + opcode;
  Map[opcode](r);
}

}  // namespace

void ReplaceRex(DecodeRecord* r) {
  r->State.OperandSize = r->Prefixes.OperandSizePrefix != PFX_ABSENT ? 16 : 32;
}

void DropRex(DecodeRecord* r) {
  DecoderState& s = r->State;
  s.Rex = RexInfo{};
  s.SavedOperandSize = 32;
  s.OperandSize = r->Prefixes.OperandSizePrefix != PFX_ABSENT ? 16 : 32;
}

void PrefixLock(DecodeRecord* r) {
  if (!WithinBuffer(2, r)) return;
  r->Prefixes.Lock = PFX_IGNORED;
  ConsumePrefix(r);
}

void PrefixRepne(DecodeRecord* r) {
  if (!WithinBuffer(2, r)) return;
  r->Prefixes.Repne = PFX_SEEN;
  r->State.RepneActive = 1;
  ConsumePrefix(r);
}

void PrefixRep(DecodeRecord* r) {
  if (!WithinBuffer(2, r)) return;
  r->Prefixes.Rep = PFX_SEEN;
  r->State.RepActive = 1;
  ConsumePrefix(r);
}

void PrefixFs(DecodeRecord* r) {
  if (!WithinBuffer(2, r)) return;
  r->Prefixes.FS = PFX_USED;
  r->State.FsOverride = 1;
  ConsumePrefix(r);
}

void PrefixOperandSize(DecodeRecord* r) {
  if (!WithinBuffer(2, r)) return;
  DecoderState& s = r->State;
  r->Prefixes.OperandSizePrefix = PFX_USED;
  s.SavedOperandSize = s.OperandSize;
  if (s.ArchMode == 16) {
    s.OperandSize = 32;
  } else if (s.OperandSize != 64) {
    s.OperandSize = 16;
  }
  ConsumePrefix(r);
}

void PrefixAddressSize(DecodeRecord* r) {
  if (!WithinBuffer(2, r)) return;
  DecoderState& s = r->State;
  r->Prefixes.AddressSizePrefix = PFX_USED;
  s.AddressSize = s.ArchMode == 16 ? 32 : s.ArchMode == 64 ? 32 : 16;
  ConsumePrefix(r);
}

void Escape0F(DecodeRecord* r) { Escape<0x0F00, OpcodeMap0F>(r); }
void Escape0F38(DecodeRecord* r) { Escape<0x0F3800, OpcodeMap0F38>(r); }
void Escape0F3A(DecodeRecord* r) { Escape<0x0F3A00, OpcodeMap0F3A>(r); }

void PrefixCs(DecodeRecord* r) { PrefixSegment<&PrefixInfo::CS>(r); }
void PrefixDs(DecodeRecord* r) { PrefixSegment<&PrefixInfo::DS>(r); }
void PrefixEs(DecodeRecord* r) { PrefixSegment<&PrefixInfo::ES>(r); }
void PrefixSs(DecodeRecord* r) { PrefixSegment<&PrefixInfo::SS>(r); }
void PrefixGs(DecodeRecord* r) { PrefixSegment<&PrefixInfo::GS>(r); }

}  // namespace x86dec
