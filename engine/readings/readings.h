// The record of a legacy-encoded instruction as the processor manuals read it (DECODE_MODERN): the access
// of each operand, the flags each instruction tests and changes, memory sizes, stack slots at the stack
// width and the general registers changed without being named. The default decoder keeps its own
// readings; under DECODE_MODERN ApplyRecordReadings runs once the fix-ups have run and before the text is
// built, so that a size keyword the reading changes ("dword ptr") reaches the text.
//
// One row per instruction form: the opcode (map and byte, or a range of bytes that share a reading), the
// mandatory prefix, the ModRM fields that select the form, then what the form changes. The first row that
// matches an instruction applies; an instruction without a row keeps the default reading.
#pragma once

#include <array>
#include <cstdint>

#include "core/flags.h"
#include "core/memory_sizes.h"
#include "core/x86dec.h"

namespace x86dec::readings {

// The opcode maps of the legacy encoding.
enum Map : uint8_t { kOneByte = 0, k0F = 1, k0F38 = 2, k0F3A = 3 };
inline constexpr size_t kMapCount = 4;

// The mandatory prefix a form is selected by (a prefix taken as part of the opcode).
enum Prefix : uint8_t { kAnyPrefix, kNoPrefix, k66, kF3, kF2 };

// The ModRM forms: any, the memory form (mod 0-2), the register form (mod 3).
enum Form : uint8_t { kAnyForm, kMemoryForm, kRegisterForm };

inline constexpr uint8_t kAnyField = 0xFF;
inline constexpr uint8_t kKeep = 0xFF;  // an access left as the decoder gives it
inline constexpr uint8_t R = ACCESS_READ;
inline constexpr uint8_t W = ACCESS_WRITE;
inline constexpr uint8_t RW = ACCESS_READ | ACCESS_WRITE;

// Readings that take more than a constant: each names the rule its handler in readings.cpp follows.
enum Rule : uint8_t {
  kNoRule,
  kCondition,      // jcc, setcc, cmovcc: the flags the condition (low four bits of the opcode) tests
  kShift,          // rotates and shifts: the flags depend on the count (one bit, more, or none)
  kStackSlot,      // push, pop, ret: the stack slot at the stack width
  kCallSlot,       // call: the return address written to a stack slot at the stack width (Operand2)
  kReturnSlot,     // ret imm16: the slot of the return address (Operand2)
  kFarReturnSlot,  // retf: the offset and the selector, two slots at the operand size
  kMovsxd,         // movsxd with REX.W: the source is r/m32
  kConvertDouble,  // cwd, cdq, cqo: rDX written (Operand1), rAX read (Operand2)
  kByteMultiply,   // mul, imul, div, idiv r/m8: the accumulator (al, ah), read and written; rdx takes no part
  kLeave,          // leave: rsp and rbp at the stack width, both read and written
  kRepeat,         // string instructions: rcx counts a rep or repne prefix; cmps and scas test ZF under one
  kFpuState,       // x87 environment and state areas: 14 bytes less at the 16-bit operand size
  kWideGeneral,    // mov to and from control and debug registers: the general register is 64 bits in
                   // 64-bit code whatever the operand size
  kSegmentStore,   // mov r, Sreg with a register destination: the register at the operand size
  kExchange,       // xchg with the accumulator (90-97): both registers at the operand size
};

struct Reading {
  uint8_t map = kOneByte;
  uint8_t first = 0, last = 0;  // the opcode byte, or a range of opcode bytes
  uint8_t prefix = kAnyPrefix;
  uint8_t form = kAnyForm;
  uint8_t reg = kAnyField, rm = kAnyField;  // ModRM fields (reg without REX.R)
  std::array<uint8_t, 3> access = {kKeep, kKeep, kKeep};
  bool setsFlags = false;
  FlagEffects flags = {};
  MemSize keyword = kNoMemSize;  // the memory operand's size keyword and size (kNoMemSize: kept)
  uint16_t bits = 0;             // the memory operand's size without a keyword change (0: kept)
  uint32_t implicit = 0;         // ImplicitRegs added: REGCLASS_* and register bits
  Rule rule = kNoRule;

  // The row's selectors and readings, one call each, in the order a row reads.
  constexpr Reading To(uint8_t lastByte) const {
    Reading c = *this;
    c.last = lastByte;
    return c;
  }
  constexpr Reading With(Prefix p) const {
    Reading c = *this;
    c.prefix = p;
    return c;
  }
  constexpr Reading Memory() const {
    Reading c = *this;
    c.form = kMemoryForm;
    return c;
  }
  constexpr Reading Registers() const {
    Reading c = *this;
    c.form = kRegisterForm;
    return c;
  }
  constexpr Reading Reg(uint8_t field) const {
    Reading c = *this;
    c.reg = field;
    return c;
  }
  // A register form selected by the whole ModRM byte (x87, 0F 01).
  constexpr Reading ModRm(uint8_t byte) const {
    Reading c = *this;
    c.form = kRegisterForm;
    c.reg = static_cast<uint8_t>((byte >> 3) & 7);
    c.rm = static_cast<uint8_t>(byte & 7);
    return c;
  }
  constexpr Reading Access(uint8_t a1, uint8_t a2 = kKeep, uint8_t a3 = kKeep) const {
    Reading c = *this;
    c.access = {a1, a2, a3};
    return c;
  }
  constexpr Reading Sets(FlagEffects f) const {
    Reading c = *this;
    c.setsFlags = true;
    c.flags = f;
    return c;
  }
  constexpr Reading Size(MemSize k) const {
    Reading c = *this;
    c.keyword = k;
    return c;
  }
  constexpr Reading Bits(uint16_t b) const {
    Reading c = *this;
    c.bits = b;
    return c;
  }
  constexpr Reading Implicit(uint32_t regs) const {
    Reading c = *this;
    c.implicit = regs;
    return c;
  }
  constexpr Reading By(Rule r) const {
    Reading c = *this;
    c.rule = r;
    return c;
  }
};

constexpr Reading Op(uint8_t byte) { return Reading{kOneByte, byte, byte}; }
constexpr Reading Op0F(uint8_t byte) { return Reading{k0F, byte, byte}; }
constexpr Reading Op38(uint8_t byte) { return Reading{k0F38, byte, byte}; }
constexpr Reading Op3A(uint8_t byte) { return Reading{k0F3A, byte, byte}; }

// General registers for ImplicitRegs.
constexpr uint32_t Gpr(uint32_t bits) { return REGCLASS_GENERAL | bits; }
inline constexpr uint32_t kRax = REG_BIT0, kRcx = REG_BIT1, kRdx = REG_BIT2, kRbx = REG_BIT3, kRsp = REG_BIT4,
                          kRbp = REG_BIT5, kR11 = REG_BIT11;

// Flag rows used by several forms.
inline constexpr FlagEffects kAdcFlags = Flags("MMMMMX-----");        // adc, sbb: CF is an input
inline constexpr FlagEffects kBitTestFlags = Flags("UU-UUM-----");    // bt, bts, btr, btc: ZF not affected
inline constexpr FlagEffects kOrderedCompare = Flags("RRMRMM-----");  // comiss, ucomiss, fcomi: ZF PF CF
inline constexpr FlagEffects kPtestFlags = Flags("RRMRRM-----");
inline constexpr FlagEffects kStringCompare = Flags("MMMRRM-----");  // pcmpestri and the rest
inline constexpr FlagEffects kInterruptFlags = Flags("------RM-RR");
inline constexpr FlagEffects kVmxFlags = Flags("RRMRRM-----");  // VMfailInvalid sets CF, VMfailValid ZF

// clang-format off
inline constexpr Reading kReadings[] = {
    // ---- The one-byte map ------------------------------------------------------------------------------
    // add, or, adc, sbb, and, sub, xor: the destination is a source too.
    Op(0x00).To(0x05).Access(RW),
    Op(0x08).To(0x0D).Access(RW),
    Op(0x10).To(0x15).Access(RW).Sets(kAdcFlags),
    Op(0x18).To(0x1D).Access(RW).Sets(kAdcFlags),
    Op(0x20).To(0x25).Access(RW),
    Op(0x28).To(0x2D).Access(RW),
    Op(0x30).To(0x35).Access(RW),
    // push and pop of a segment register: the slot at the operand size.
    Op(0x06).To(0x07).By(kStackSlot),
    Op(0x0E).By(kStackSlot),
    Op(0x16).To(0x17).By(kStackSlot),
    Op(0x1E).To(0x1F).By(kStackSlot),
    Op(0x27).Access(RW).Sets(Flags("UMMXMX-----")),  // daa: AF and CF are inputs
    Op(0x2F).Access(RW).Sets(Flags("UMMXMX-----")),  // das
    Op(0x37).Access(RW).Sets(Flags("UUUXUM-----")),  // aaa: AF is an input
    Op(0x3F).Access(RW).Sets(Flags("UUUXUM-----")),  // aas
    Op(0x40).To(0x4F).Access(RW),         // inc, dec (outside 64-bit code)
    Op(0x63).By(kMovsxd),
    Op(0x68).By(kStackSlot),
    Op(0x6A).By(kStackSlot),
    Op(0x6C).To(0x6F).By(kRepeat),        // ins, outs
    Op(0x70).To(0x7F).By(kCondition),     // jcc
    Op(0x80).To(0x83).Reg(2).Access(RW).Sets(kAdcFlags),
    Op(0x80).To(0x83).Reg(3).Access(RW).Sets(kAdcFlags),
    Op(0x80).To(0x83).Reg(7).Access(R),   // cmp
    Op(0x80).To(0x83).Access(RW),
    Op(0x86).To(0x87).Access(RW, RW),     // xchg
    Op(0x8C).Registers().By(kSegmentStore),
    Op(0x90).To(0x97).Access(RW, RW).By(kExchange),  // xchg with the accumulator (90 alone has no operand)
    Op(0x98).Implicit(Gpr(kRax)),         // cbw, cwde, cdqe
    Op(0x99).Implicit(Gpr(kRdx)).By(kConvertDouble),
    Op(0x9C).Sets(Flags("TTTTTTTTTT-")),  // pushf reads every flag but RF
    Op(0x9F).Sets(Flags("-TTTTT-----")),  // lahf
    Op(0xA4).To(0xA5).By(kRepeat),        // movs
    Op(0xA6).To(0xA7).Access(R, R).By(kRepeat),  // cmps
    Op(0xAA).To(0xAD).By(kRepeat),        // stos, lods
    Op(0xAE).To(0xAF).By(kRepeat),        // scas
    Op(0xC0).To(0xC1).Access(RW).By(kShift),
    Op(0xC2).By(kReturnSlot),
    Op(0xC3).By(kStackSlot),
    Op(0xC6).ModRm(0xF8).Implicit(Gpr(kRax)),  // xabort
    Op(0xC7).ModRm(0xF8).Implicit(Gpr(kRax)),  // xbegin
    Op(0xC8).Access(R, R),                // enter: the frame size and the level are constants
    Op(0xC9).Implicit(Gpr(kRsp | kRbp)).By(kLeave),
    Op(0xCA).To(0xCB).By(kFarReturnSlot),
    Op(0xCC).Sets(kInterruptFlags),       // int3
    Op(0xCD).Access(R).Sets(kInterruptFlags),
    Op(0xCE).Sets(Flags("T-----RM-RR")),  // into
    Op(0xD0).To(0xD3).Access(RW).By(kShift),
    Op(0xD4).To(0xD5).Access(RW),         // aam, aad
    Op(0xD6).Sets(Flags("-----T-----")),  // salc
    // x87: the destination of the arithmetic is a source too; st(0) of fpatan, fyl2x, fyl2xp1 is read.
    Op(0xD8).Memory().Reg(0).Access(RW),
    Op(0xD8).Memory().Reg(1).Access(RW),
    Op(0xD8).Memory().Reg(4).Access(RW),
    Op(0xD8).Memory().Reg(5).Access(RW),
    Op(0xD8).Memory().Reg(6).Access(RW),
    Op(0xD8).Memory().Reg(7).Access(RW),
    Op(0xD8).Registers().Reg(0).Access(RW),
    Op(0xD8).Registers().Reg(1).Access(RW),
    Op(0xD8).Registers().Reg(4).Access(RW),
    Op(0xD8).Registers().Reg(5).Access(RW),
    Op(0xD8).Registers().Reg(6).Access(RW),
    Op(0xD8).Registers().Reg(7).Access(RW),
    Op(0xD9).Memory().Reg(4).Bits(224).By(kFpuState),  // fldenv
    Op(0xD9).Memory().Reg(6).Bits(224).By(kFpuState),  // fnstenv
    Op(0xD9).Registers().Reg(1).Access(RW, RW),        // fxch
    Op(0xD9).ModRm(0xE0).Access(RW),                   // fchs
    Op(0xD9).ModRm(0xE1).Access(RW),                   // fabs
    Op(0xD9).ModRm(0xF0).Access(RW),                   // f2xm1
    Op(0xD9).ModRm(0xF1).Access(R),                    // fyl2x
    Op(0xD9).ModRm(0xF3).Access(R),                    // fpatan
    Op(0xD9).ModRm(0xF4).Access(RW),                   // fxtract
    Op(0xD9).ModRm(0xF5).Access(RW),                   // fprem1
    Op(0xD9).ModRm(0xF8).Access(RW),                   // fprem
    Op(0xD9).ModRm(0xF9).Access(R),                    // fyl2xp1
    Op(0xD9).ModRm(0xFA).Access(RW),                   // fsqrt
    Op(0xD9).ModRm(0xFC).Access(RW),                   // frndint
    Op(0xD9).ModRm(0xFD).Access(RW),                   // fscale
    Op(0xDA).Memory().Reg(0).Access(RW),               // fiadd m32 ...
    Op(0xDA).Memory().Reg(1).Access(RW),
    Op(0xDA).Memory().Reg(4).Access(RW),
    Op(0xDA).Memory().Reg(5).Access(RW),
    Op(0xDA).Memory().Reg(6).Access(RW),
    Op(0xDA).Memory().Reg(7).Access(RW),
    Op(0xDA).Registers().Reg(0).Sets(Flags("-----T-----")),  // fcmovb
    Op(0xDA).Registers().Reg(1).Sets(Flags("--T--------")),  // fcmove
    Op(0xDA).Registers().Reg(2).Sets(Flags("--T--T-----")),  // fcmovbe
    Op(0xDA).Registers().Reg(3).Sets(Flags("----T------")),  // fcmovu
    Op(0xDB).Registers().Reg(0).Sets(Flags("-----T-----")),  // fcmovnb
    Op(0xDB).Registers().Reg(1).Sets(Flags("--T--------")),  // fcmovne
    Op(0xDB).Registers().Reg(2).Sets(Flags("--T--T-----")),  // fcmovnbe
    Op(0xDB).Registers().Reg(3).Sets(Flags("----T------")),  // fcmovnu
    Op(0xDB).Registers().Reg(5).Sets(kOrderedCompare),       // fucomi
    Op(0xDB).Registers().Reg(6).Sets(kOrderedCompare),       // fcomi
    Op(0xDC).Reg(0).Access(RW),
    Op(0xDC).Reg(1).Access(RW),
    Op(0xDC).Reg(4).Access(RW),
    Op(0xDC).Reg(5).Access(RW),
    Op(0xDC).Reg(6).Access(RW),
    Op(0xDC).Reg(7).Access(RW),
    Op(0xDD).Registers().Reg(1).Access(RW, RW),        // fxch (DD C8-CF)
    Op(0xDD).Memory().Reg(4).Bits(864).By(kFpuState),  // frstor
    Op(0xDD).Memory().Reg(6).Bits(864).By(kFpuState),  // fnsave
    Op(0xDE).Reg(0).Access(RW),                        // fiadd m16, faddp ...
    Op(0xDE).Reg(1).Access(RW),
    Op(0xDE).Reg(4).Access(RW),
    Op(0xDE).Reg(5).Access(RW),
    Op(0xDE).Reg(6).Access(RW),
    Op(0xDE).Reg(7).Access(RW),
    Op(0xDF).Registers().Reg(1).Access(RW, RW),        // fxch (DF C8-CF)
    Op(0xDF).Registers().Reg(5).Sets(kOrderedCompare), // fucomip
    Op(0xDF).Registers().Reg(6).Sets(kOrderedCompare), // fcomip
    Op(0xE8).By(kCallSlot),
    Op(0xF1).Sets(kInterruptFlags),                    // int1
    Op(0xF5).Sets(Flags("-----X-----")),               // cmc
    Op(0xF6).Reg(2).Access(RW),                        // not
    Op(0xF6).Reg(3).Access(RW),                        // neg
    Op(0xF6).Reg(4).By(kByteMultiply),
    Op(0xF6).Reg(5).By(kByteMultiply),
    Op(0xF6).Reg(6).By(kByteMultiply),
    Op(0xF6).Reg(7).By(kByteMultiply),
    Op(0xF7).Reg(2).Access(RW),
    Op(0xF7).Reg(3).Access(RW),
    Op(0xF7).Reg(4).Access(RW),                        // mul, imul, div, idiv: rAX is read and written
    Op(0xF7).Reg(5).Access(RW),
    Op(0xF7).Reg(6).Access(RW),
    Op(0xF7).Reg(7).Access(RW),
    Op(0xFE).Reg(0).Access(RW),                        // inc
    Op(0xFE).Reg(1).Access(RW),                        // dec
    Op(0xFF).Reg(0).Access(RW),
    Op(0xFF).Reg(1).Access(RW),
    Op(0xFF).Reg(2).By(kCallSlot),
    Op(0xFF).Reg(6).By(kStackSlot),                    // push r/m

    // ---- 0F --------------------------------------------------------------------------------------------
    Op0F(0x00).Reg(4).Access(R).Sets(Flags("--M--------")),  // verr
    Op0F(0x00).Reg(5).Access(R).Sets(Flags("--M--------")),  // verw
    Op0F(0x01).ModRm(0xD0).Implicit(Gpr(kRax | kRdx)), // xgetbv
    Op0F(0x01).ModRm(0xEE).Implicit(Gpr(kRax | kRdx)), // rdpkru
    Op0F(0x01).ModRm(0xF9).Implicit(Gpr(kRax | kRcx | kRdx)),  // rdtscp
    Op0F(0x01).ModRm(0xC2).Sets(kVmxFlags),            // vmlaunch
    Op0F(0x01).ModRm(0xC3).Sets(kVmxFlags),            // vmresume
    Op0F(0x01).Reg(4).Access(R, W),                    // smsw: cr0 read, the r/m written
    Op0F(0x01).With(kF3).Memory().Reg(5).Access(kKeep, RW),  // rstorssp
    Op0F(0x01).Reg(6).Access(R, W),                    // lmsw: the r/m read, cr0 written
    Op0F(0x02).To(0x03).Access(RW),                    // lar, lsl: the destination is kept on failure
    Op0F(0x05).Sets(Flags("MMMMMMMMMMR")).Implicit(Gpr(kRcx | kR11)),  // syscall
    Op0F(0x07).Sets(Flags("PPPPPPPPPPR")),             // sysret
    // SSE and MMX: the destination register is a source too, except where noted. A write of part of a
    // register merges with its old value, which the processor reads (movss, sqrtsd, cvtsd2ss, movhps).
    Op0F(0x10).With(kF3).Registers().Access(RW),       // movss xmm, xmm
    Op0F(0x10).With(kF2).Registers().Access(RW),       // movsd xmm, xmm
    Op0F(0x12).With(kNoPrefix).Access(RW),             // movlps load, movhlps
    Op0F(0x12).With(k66).Access(RW),                   // movlpd load
    Op0F(0x12).With(kF3).Size(kDqword),                // movsldup reads m128
    Op0F(0x14).To(0x15).Access(RW),                    // unpcklps, unpckhps (pd)
    Op0F(0x16).With(kNoPrefix).Access(RW),             // movhps load, movlhps
    Op0F(0x16).With(k66).Access(RW),                   // movhpd load
    Op0F(0x16).With(kF3).Size(kDqword),                // movshdup reads m128
    Op0F(0x2A).With(kNoPrefix).Access(RW),             // cvtpi2ps: the high half is kept
    Op0F(0x2A).With(kF3).Access(RW),                   // cvtsi2ss
    Op0F(0x2A).With(kF2).Access(RW),                   // cvtsi2sd
    Op0F(0x2E).To(0x2F).With(kNoPrefix).Access(R).Sets(kOrderedCompare).Size(kDword),  // ucomiss, comiss
    Op0F(0x2E).To(0x2F).With(k66).Access(R).Sets(kOrderedCompare).Size(kQword),        // ucomisd, comisd
    Op0F(0x20).To(0x23).By(kWideGeneral),              // mov to and from cr and dr
    Op0F(0x31).Implicit(Gpr(kRax | kRdx)),             // rdtsc
    Op0F(0x32).Implicit(Gpr(kRax | kRdx)),             // rdmsr
    Op0F(0x34).Sets(Flags("-------R--R")),             // sysenter
    Op0F(0x40).To(0x4F).By(kCondition),                // cmovcc
    Op0F(0x51).To(0x53).With(kF3).Access(RW),          // sqrtss, rsqrtss, rcpss
    Op0F(0x51).With(kF2).Access(RW),                   // sqrtsd
    Op0F(0x54).To(0x59).Access(RW),                    // and, andn, or, xor, add, mul
    Op0F(0x5A).With(kF3).Access(RW),                   // cvtss2sd
    Op0F(0x5A).With(kF2).Access(RW),                   // cvtsd2ss
    Op0F(0x5C).To(0x5F).Access(RW),                    // sub, min, div, max
    Op0F(0x60).To(0x62).With(kNoPrefix).Access(RW).Size(kDword),  // MMX punpckl*: m32
    Op0F(0x60).To(0x6D).Access(RW),                    // punpck*, pcmpgt*, pack*
    Op0F(0x71).To(0x73).Access(RW),                    // shifts by an immediate
    Op0F(0x74).To(0x76).Access(RW),                    // pcmpeq*
    Op0F(0x7C).To(0x7D).Access(RW),                    // haddpd, hsubpd (ps)
    Op0F(0x78).With(kNoPrefix).Sets(kVmxFlags),        // vmread
    Op0F(0x79).With(kNoPrefix).Access(R).Sets(kVmxFlags),  // vmwrite: the field number is read
    Op0F(0x80).To(0x8F).By(kCondition),                // jcc
    Op0F(0x90).To(0x9F).Access(kKeep, W).By(kCondition),  // setcc: the destination is Operand2
    Op0F(0xA0).To(0xA1).By(kStackSlot),                // push fs, pop fs
    Op0F(0xA2).Access(RW).Implicit(Gpr(kRax | kRcx | kRdx | kRbx)),  // cpuid
    Op0F(0xA3).Sets(kBitTestFlags),                    // bt
    Op0F(0xA4).To(0xA5).Access(RW),                    // shld
    Op0F(0xA8).To(0xA9).By(kStackSlot),                // push gs, pop gs
    Op0F(0xAB).Access(RW).Sets(kBitTestFlags),         // bts
    Op0F(0xAC).To(0xAD).Access(RW),                    // shrd
    Op0F(0xAE).Memory().Reg(0).Bits(4096),             // fxsave
    Op0F(0xAE).Memory().Reg(1).Bits(4096),             // fxrstor
    Op0F(0xAE).With(kNoPrefix).Memory().Reg(4).Access(RW),  // xsave: the header is read and written
    Op0F(0xAE).With(kNoPrefix).Memory().Reg(6).Access(RW),  // xsaveopt
    Op0F(0xAE).With(kF3).Memory().Reg(6).Access(RW),   // clrssbsy
    Op0F(0xAF).Access(RW),                             // imul r, r/m
    Op0F(0xB0).To(0xB1).Access(RW).Implicit(Gpr(kRax)),  // cmpxchg
    Op0F(0xB3).Access(RW).Sets(kBitTestFlags),         // btr
    Op0F(0xBA).Reg(4).Sets(kBitTestFlags),             // bt imm8
    Op0F(0xBA).Reg(5).Access(RW).Sets(kBitTestFlags),  // bts imm8
    Op0F(0xBA).Reg(6).Access(RW).Sets(kBitTestFlags),  // btr imm8
    Op0F(0xBA).Reg(7).Access(RW).Sets(kBitTestFlags),  // btc imm8
    Op0F(0xBB).Access(RW).Sets(kBitTestFlags),         // btc
    Op0F(0xC0).To(0xC1).Access(RW, RW),                // xadd
    Op0F(0xC2).Access(RW),                             // cmpps, cmpss ...
    Op0F(0xC4).Access(RW),                             // pinsrw
    Op0F(0xC6).Access(RW),                             // shufps, shufpd
    Op0F(0xC7).Memory().Reg(1).Access(RW, RW).Implicit(Gpr(kRax | kRdx)),  // cmpxchg8b, cmpxchg16b
    Op0F(0xC7).With(kNoPrefix).Memory().Reg(6).Sets(kVmxFlags),  // vmptrld
    Op0F(0xC7).With(k66).Memory().Reg(6).Sets(kVmxFlags),        // vmclear
    Op0F(0xC7).With(kF3).Memory().Reg(6).Sets(kVmxFlags),        // vmxon
    Op0F(0xC7).With(kNoPrefix).Memory().Reg(7).Sets(kVmxFlags),  // vmptrst
    Op0F(0xC8).To(0xCF).Access(RW),                    // bswap
    Op0F(0xD0).To(0xD5).Access(RW),                    // addsubp*, psrl*, paddq, pmullw
    Op0F(0xD8).To(0xE5).Access(RW),
    Op0F(0xE8).To(0xEF).Access(RW),
    Op0F(0xF1).To(0xF6).Access(RW),
    Op0F(0xF7).Access(R),                              // maskmovq, maskmovdqu: both registers read
    Op0F(0xF8).To(0xFE).Access(RW),

    // ---- 0F 38 -----------------------------------------------------------------------------------------
    Op38(0x00).To(0x0B).Access(RW),                    // pshufb ... pmulhrsw
    Op38(0x10).Access(RW),                             // pblendvb
    Op38(0x14).To(0x15).Access(RW),                    // blendvps, blendvpd
    Op38(0x17).Access(R).Sets(kPtestFlags),            // ptest
    Op38(0x20).Size(kQword),                           // pmovsxbw
    Op38(0x21).Size(kDword),                           // pmovsxbd
    Op38(0x22).Size(kWord),                            // pmovsxbq
    Op38(0x23).Size(kQword),                           // pmovsxwd
    Op38(0x24).Size(kDword),                           // pmovsxwq
    Op38(0x25).Size(kQword),                           // pmovsxdq
    Op38(0x28).To(0x29).Access(RW),                    // pmuldq, pcmpeqq
    Op38(0x2B).Access(RW),                             // packusdw
    Op38(0x30).Size(kQword),                           // pmovzxbw
    Op38(0x31).Size(kDword),                           // pmovzxbd
    Op38(0x32).Size(kWord),                            // pmovzxbq
    Op38(0x33).Size(kQword),                           // pmovzxwd
    Op38(0x34).Size(kDword),                           // pmovzxwq
    Op38(0x35).Size(kQword),                           // pmovzxdq
    Op38(0x37).To(0x40).Access(RW),                    // pcmpgtq, pmin*, pmax*, pmulld
    Op38(0x80).To(0x81).With(k66).Access(R).Sets(kVmxFlags),  // invept, invvpid
    Op38(0x82).With(k66).Access(R),                    // invpcid
    Op38(0xC8).To(0xCD).Access(RW),                    // sha*
    Op38(0xCF).Access(RW),                             // gf2p8mulb
    Op38(0xDC).To(0xDF).Access(RW),                    // aesenc ...
    Op38(0xF0).To(0xF1).With(kF2).Access(RW),          // crc32
    Op38(0xF8).Access(R),                              // movdir64b, enqcmd, enqcmds: the address register
    Op38(0xF6).With(k66).Access(RW).Sets(Flags("-----X-----")),  // adcx
    Op38(0xF6).With(kF3).Access(RW).Sets(Flags("X----------")),  // adox

    // ---- 0F 3A -----------------------------------------------------------------------------------------
    Op3A(0x0A).To(0x0F).Access(RW),                    // roundss, roundsd, blendps, blendpd, pblendw, palignr
    Op3A(0x20).To(0x22).Access(RW),                    // pinsrb, insertps, pinsrd
    Op3A(0x40).To(0x42).Access(RW),                    // dpps, dppd, mpsadbw
    Op3A(0x44).Access(RW),                             // pclmulqdq
    Op3A(0x60).Access(R).Sets(kStringCompare).Implicit(REGCLASS_SSE | REG_BIT0),  // pcmpestrm
    Op3A(0x61).Access(R).Sets(kStringCompare).Implicit(Gpr(kRcx)),               // pcmpestri
    Op3A(0x62).Access(R).Sets(kStringCompare).Implicit(REGCLASS_SSE | REG_BIT0),  // pcmpistrm
    Op3A(0x63).Access(R).Sets(kStringCompare).Implicit(Gpr(kRcx)),               // pcmpistri
    Op3A(0xCC).Access(RW),                             // sha1rnds4
    Op3A(0xCE).To(0xCF).Access(RW),                    // gf2p8affineqb, gf2p8affineinvqb
};
// clang-format on

}  // namespace x86dec::readings
