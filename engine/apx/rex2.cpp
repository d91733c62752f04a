// The REX2 prefix (D5 in 64-bit code under DECODE_MODERN): D5, a payload byte M0 R4 X4 B4 W R3 X3 B3, then
// an opcode of the one-byte map (M0 clear) or of the 0F map (M0 set, without the 0F byte). The payload
// extends the ModRM reg, r/m, SIB base and index and the register in the opcode to five bits (r16..r31);
// the instruction is then decoded by the handler of its opcode, as after a REX prefix.
//
// Order of the decisions, which the length decoder follows too:
//  1. D5, the payload and the opcode byte must lie within the limit (else DECODE_OUT_OF_BLOCK).
//  2. A REX prefix before D5, or an opcode REX2 does not allow, is undefined (-1): in the one-byte map the
//     rows 4 (REX), 7 (jcc rel8) and E (loop, jrcxz, in, out, call, jmp), A0-A3 (moffs; A1 with REX2.W
//     clear is jmpabs), the prefix bytes (legacy prefixes, 0F, C4, C5, 62, D5) and 8F with a ModRM reg
//     field other than 0 (XOP space); in the 0F map the rows 3 (the 0F 38 / 0F 3A escapes, wrmsr, sysenter,
//     ...) and 8 (jcc rel32).
//  3. Otherwise the opcode's own handler decides.
#include "apx/apx.h"
#include "core/decoding.h"
#include "core/prefixes.h"

namespace x86dec {

namespace {

// jmpabs: REX2 (M0 and W clear) A1 and a 64-bit absolute target.
void JumpAbsolute(DecodeRecord* r) {
  SetCategory(r, SET_GENERAL + KIND_CONTROL);
  SetMnemonic(r, "jmpabs ");
  Immediate target;
  if (!ReadField(r, 1, 8, &target)) return;
  Advance(r, 9);
  r->Instruction.BranchKind = BRANCH_JMP;
  r->Instruction.TargetAddress = target.value;
  r->Instruction.ImmediateValue = target.value;
  r->State.ImmediateSize = 64;
  SetImmediateOperand(r, &r->Operand1, kHex16, target.value, 64);
  SetFlagEffects(r, kNoFlags);
}

}  // namespace

void DecodeRex2(DecodeRecord* r) {
  DecoderState& s = r->State;
  if (!WithinBuffer(3, r)) return;
  if (s.Rex.State) {  // a REX prefix before REX2
    RejectOpcode(r);
    return;
  }
  const uint8_t payload = ReadU8(r, 1);
  const uint8_t opcode = ReadU8(r, 2);
  const int m0 = payload >> 7;
  s.Rex.W = (payload >> 3) & 1;
  s.Rex.R = static_cast<uint8_t>(((payload >> 2) & 1) | ((payload >> 5) & 2));
  s.Rex.X = static_cast<uint8_t>(((payload >> 1) & 1) | ((payload >> 4) & 2));
  s.Rex.B = static_cast<uint8_t>((payload & 1) | ((payload >> 3) & 2));
  s.Rex.State = REX_STATE_REX2;
  if (s.Rex.W) s.OperandSize = 64;
  Advance(r, 2);
  r->Prefixes.Count += 2;
  s.PrefixBytes += 2;
  r->Prefixes.Reserved = ApxBit(APX_REX2_SHIFT) | static_cast<uint32_t>(m0) << VECTOR_MAP_SHIFT;
  r->Instruction.OpcodeValue = m0 ? 0x0F00u + opcode : opcode;
  if (m0 == 0 && opcode == 0xA1 && !s.Rex.W) {
    JumpAbsolute(r);
    return;
  }
  // DECODE_AMD's extrq / insertq (0F 78, 79) take no REX2 prefix here.
  if (kRex2Rejected[m0][opcode] || (m0 != 0 && (opcode | 1) == 0x79 && (r->FormatOptions & DECODE_AMD))) {
    RejectOpcode(r);
    return;
  }
  if (m0 != 0) {
    OpcodeMap0F[opcode](r);
    return;
  }
  if (opcode == 0x8F) {  // pop r/m; the other reg values are the XOP space
    uint8_t modrm;
    if (!ReadModRmByte(r, &modrm)) return;
    if ((modrm & 0x38) != 0) {
      RejectOpcode(r);
      return;
    }
  }
  OpcodeMap1[opcode](r);
  // push / pop of a register with REX2.W: pushp / popp, the balanced push/pop hint.
  if ((opcode & 0xF0) == 0x50 && s.Rex.W && !s.OpcodeError) {
    SetMnemonic(r, opcode < 0x58 ? Mnemonic("pushp ") : Mnemonic("popp "));
    r->Prefixes.Reserved |= ApxBit(APX_PPX_SHIFT);
  }
}

}  // namespace x86dec
