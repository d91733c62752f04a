// Register operands: the name tables, the reg-field decoder and the r/m register decoders (mod 3).
#include "core/decoding.h"

namespace x86dec {

// Two spellings of the x87 stack registers; entry n is st(n).
constexpr const char* kX87Names[8] = {"st(0)", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)"};
constexpr const char* kX87BareNames[8] = {"st0", "st1", "st2", "st3", "st4", "st5", "st6", "st7"};

namespace {

// Register name tables (entry n = register number n).
// Numbers 16..31 are the registers REX2 and the APX encodings add (r16..r31).
constexpr const char* kGeneral64Names[32] = {"rax", "rcx", "rdx", "rbx", "rsp", "rbp", "rsi", "rdi",
                                             "r8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15",
                                             "r16", "r17", "r18", "r19", "r20", "r21", "r22", "r23",
                                             "r24", "r25", "r26", "r27", "r28", "r29", "r30", "r31"};
// Entries 8..15 are reached when a REX bit adds 8 to a three-bit field, as DecodeRegOperand does
// with REX.R.
constexpr const char* kGeneral32Names[32] = {"eax",  "ecx",  "edx",  "ebx",  "esp",  "ebp",  "esi",  "edi",
                                             "r8d",  "r9d",  "r10d", "r11d", "r12d", "r13d", "r14d", "r15d",
                                             "r16d", "r17d", "r18d", "r19d", "r20d", "r21d", "r22d", "r23d",
                                             "r24d", "r25d", "r26d", "r27d", "r28d", "r29d", "r30d", "r31d"};
constexpr const char* kGeneral16Names[32] = {"ax",   "cx",   "dx",   "bx",   "sp",   "bp",   "si",   "di",
                                             "r8w",  "r9w",  "r10w", "r11w", "r12w", "r13w", "r14w", "r15w",
                                             "r16w", "r17w", "r18w", "r19w", "r20w", "r21w", "r22w", "r23w",
                                             "r24w", "r25w", "r26w", "r27w", "r28w", "r29w", "r30w", "r31w"};
constexpr const char* kGeneral8Names[8] = {"al", "cl", "dl", "bl", "ah", "ch", "dh", "bh"};
// The spellings of entries 8..15 and 16..31 differ ("r8L" against "r16b") and are kept as they
// stand.
constexpr const char* kGeneral8RexNames[32] = {
    "al",   "cl",   "dl",   "bl",   "spl",  "bpl",  "sil",  "dil",  "r8L",  "r9L",  "r10L",
    "r11L", "r12L", "r13L", "r14L", "r15L", "r16b", "r17b", "r18b", "r19b", "r20b", "r21b",
    "r22b", "r23b", "r24b", "r25b", "r26b", "r27b", "r28b", "r29b", "r30b", "r31b"};
constexpr const char* kMmxNames[8] = {"mm0", "mm1", "mm2", "mm3", "mm4", "mm5", "mm6", "mm7"};
constexpr const char* kSseNames[16] = {"xmm0", "xmm1", "xmm2",  "xmm3",  "xmm4",  "xmm5",  "xmm6",  "xmm7",
                                       "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15"};
constexpr const char* kControlNames[16] = {"cr0", "cr1", "cr2",  "cr3",  "cr4",  "cr5",  "cr6",  "cr7",
                                           "cr8", "cr9", "cr10", "cr11", "cr12", "cr13", "cr14", "cr15"};
constexpr const char* kDebugNames[16] = {"dr0", "dr1", "dr2",  "dr3",  "dr4",  "dr5",  "dr6",  "dr7",
                                         "dr8", "dr9", "dr10", "dr11", "dr12", "dr13", "dr14", "dr15"};
constexpr const char* kDebugAttNames[16] = {"db0", "db1", "db2",  "db3",  "db4",  "db5",  "db6",  "db7",
                                            "db8", "db9", "db10", "db11", "db12", "db13", "db14", "db15"};
// Only 0..5 name segment registers; 6..15 give "seg?", so any reg value, REX.R included, still
// finds a name, matching the row count 16.
constexpr const char* kSegmentNames[16] = {"es",   "cs",   "ss",   "ds",   "fs",   "gs",   "seg?", "seg?",
                                           "seg?", "seg?", "seg?", "seg?", "seg?", "seg?", "seg?", "seg?"};

// Vector registers 0..31 of each width, the opmask and the tile registers.
template <char Letter>
constexpr std::array<PaddedName, 32> VectorNames() {
  // out{} zero-fills every entry, so each name ends in a NUL after its last digit: i = 7 gives
  // "xmm7", and i = 17 writes '1' and '7' for "xmm17". The text needs at least six bytes.
  std::array<PaddedName, 32> out{};
  for (int i = 0; i < 32; ++i) {
    char* t = out[static_cast<size_t>(i)].text;
    t[0] = Letter;
    t[1] = 'm';
    t[2] = 'm';
    if (i >= 10) {
      t[3] = static_cast<char>('0' + i / 10);
      t[4] = static_cast<char>('0' + i % 10);
    } else {
      t[3] = static_cast<char>('0' + i);
    }
  }
  return out;
}
// These 32-entry vector names are separate from kSseNames, which has 16 entries and feeds the
// REGCLASS_SSE row.
constexpr std::array<PaddedName, 32> kXmmNames = VectorNames<'x'>();
constexpr std::array<PaddedName, 32> kYmmNames = VectorNames<'y'>();
constexpr std::array<PaddedName, 32> kZmmNames = VectorNames<'z'>();
constexpr PaddedName kMaskNames[8] = {{"k0"}, {"k1"}, {"k2"}, {"k3"}, {"k4"}, {"k5"}, {"k6"}, {"k7"}};
constexpr PaddedName kTileNames[8] = {{"tmm0"}, {"tmm1"}, {"tmm2"}, {"tmm3"},
                                      {"tmm4"}, {"tmm5"}, {"tmm6"}, {"tmm7"}};

// The register names again, each padded with NULs to eight bytes and copied whole into an operand text
// (which the reset left zero): the same text as a character copy, without a loop.
inline void RegisterNameTooLong() {}  // not constexpr: reaching it stops the build

// Each entry starts zeroed and receives its name's characters; the length check keeps at least one
// NUL at the end of every entry.
template <size_t N>
constexpr std::array<PaddedName, N> Padded(const char* const (&names)[N]) {
  std::array<PaddedName, N> out{};
  for (size_t i = 0; i < N; ++i) {
    for (size_t k = 0; names[i][k] != 0; ++k) {
      // During constant evaluation a call to a non-constexpr function is an error, so an over-long
      // name stops the build instead of being cut. With 8-byte text, an 8-character name reaches k
      // = 7, and 7 + 1 >= 8 fails.
      if (k + 1 >= sizeof out[i].text) RegisterNameTooLong();
      out[i].text[k] = names[i][k];
    }
  }
  return out;
}

constexpr auto kMmxPadded = Padded(kMmxNames);
constexpr auto kSsePadded = Padded(kSseNames);
constexpr auto kControlPadded = Padded(kControlNames);
constexpr auto kDebugPadded = Padded(kDebugNames);
constexpr auto kDebugAttPadded = Padded(kDebugAttNames);
constexpr auto kSegmentPadded = Padded(kSegmentNames);

}  // namespace

// These five width tables lie outside the anonymous namespace, unlike the padded tables above.
constexpr std::array<PaddedName, 32> kGeneral64Padded = Padded(kGeneral64Names);
constexpr std::array<PaddedName, 32> kGeneral32Padded = Padded(kGeneral32Names);
constexpr std::array<PaddedName, 32> kGeneral16Padded = Padded(kGeneral16Names);
constexpr std::array<PaddedName, 8> kGeneral8Padded = Padded(kGeneral8Names);
constexpr std::array<PaddedName, 32> kGeneral8RexPadded = Padded(kGeneral8RexNames);

// clang-format off
constexpr RegisterClassRow kRegisterClasses[kRegisterClassCount] = {
    // class             REGCLASS_*          size  count  first bit  names                    AT&T names
    {RegClass::kGeneral, REGCLASS_GENERAL,   0,    16,    0,         nullptr,                 nullptr},
    {RegClass::kMmx,     REGCLASS_MMX,       64,   8,     0,         kMmxPadded.data(),       nullptr},
    {RegClass::kXmm,     REGCLASS_SSE,       128,  16,    0,         kSsePadded.data(),       nullptr},
    {RegClass::kControl, REGCLASS_CR,        32,   16,    0,         kControlPadded.data(),   nullptr},
    {RegClass::kDebug,   REGCLASS_DR,        32,   16,    0,         kDebugPadded.data(),     kDebugAttPadded.data()},
    {RegClass::kSegment, REGCLASS_SEGMENT,   16,   16,    0,         kSegmentPadded.data(),   nullptr},
};
// clang-format on

constexpr bool RowsFollowTheClasses() {
  // Checked at compile time through the static_assert: row i belongs to RegClass i, so indexing by
  // a class value finds its own row; count is 8, 16 or 32; and the bits from firstBit fit in 32.
  for (size_t i = 0; i < std::size(kRegisterClasses); ++i) {
    const RegisterClassRow& row = kRegisterClasses[i];
    if (static_cast<size_t>(row.cls) != i) return false;
    if (row.count != 8 && row.count != 16 && row.count != 32) return false;
    if (row.firstBit + row.count > 32) return false;
  }
  return true;
}
static_assert(RowsFollowTheClasses(), "kRegisterClasses needs one row per RegClass, in order");

// Address registers use the same padded text as the 32- and 64-bit general registers.
constexpr std::array<PaddedName, 32> kAddress32Names = kGeneral32Padded;
constexpr std::array<PaddedName, 32> kAddress64Names = kGeneral64Padded;

// CopyText fills op->Text; Kind and Size replace whatever the operand held.
void SetOperand(OperandInfo* op, const char* text, uint32_t kind, uint32_t size) {
  CopyText(op->Text, text);
  op->Kind = kind;
  op->Size = size;
}

// The text comes from FormatNumber with the given digit count; Size is in bits as the callers pass
// it (8, 16 or 32).
void SetImmediateOperand(const DecodeRecord* r, OperandInfo* op, int digits, uint64_t value, uint32_t size) {
  FormatNumber(r, op->Text, digits, value);
  op->Kind = ARG_CONSTANT + ARG_ABSOLUTE;
  op->Size = size;
}

// Only Kind, Size and the base bit are set; Text is left as it was.
void SetStackSlot(OperandInfo* op, uint32_t size) {
  op->Kind = ARG_MEMORY;
  op->Size = size;
  op->Memory.Base = REG_BIT4;
}

// Width 512 picks zmm, 256 picks ymm, and any other width picks xmm. number & 31 keeps the index
// in range, so 32 wraps to 0.
const PaddedName& VectorName(int number, uint32_t width) {
  const std::array<PaddedName, 32>& names = width == 512 ? kZmmNames : width == 256 ? kYmmNames : kXmmNames;
  return names[static_cast<size_t>(number & 31)];
}

// The low four bits give the register bit, and bit 4 adds REG_HIGH16. For 20 this is RegBit(4) |
// REG_HIGH16, so xmm4 and xmm20 differ only in that flag.
uint32_t VectorBits(int number) { return RegBit(number & 15) | ((number & 16) ? REG_HIGH16 : 0u); }

void SetVectorRegister(OperandInfo* op, int number, uint32_t width) {
  CopyRegister(op, VectorName(number, width), ARG_REGISTER + REGCLASS_SSE + VectorBits(number), width);
}

// number & 7 keeps the index in k0..k7, and each mask gets its own bit, REG_K0 << number; k3, for
// example, is REG_K0 << 3.
void SetMaskRegister(OperandInfo* op, int number) {
  number &= 7;
  CopyRegister(op, kMaskNames[number], ARG_REGISTER + REGCLASS_SPECIAL + (REG_K0 << number), 64);
}

// Tiles reuse RegBit plus REG_HIGH16, but under REGCLASS_SPECIAL; the size is 8192 bits.
void SetTileRegister(OperandInfo* op, int number) {
  number &= 7;
  CopyRegister(op, kTileNames[number], ARG_REGISTER + REGCLASS_SPECIAL + REG_HIGH16 + RegBit(number), 8192);
}

// Reads the ModRM byte at Cursor + 1, so the Cursor must still be on the opcode; if that byte lies
// past the limit, op is left untouched and OutOfBlock is set. RegField gets the reg field plus
// REX.R times 8: ModRM D8 has reg 3, or 11 with REX.R. ReadGroupModRm writes the same field
// without REX.R.
void DecodeRegOperand(OperandInfo* op, DecodeRecord* r, RegClass cls) {
  uint8_t modrm;
  if (!ReadModRmByte(r, &modrm)) return;
  DecoderState& s = r->State;
  s.RegField = ((modrm >> 3) & 7) + s.Rex.R * 8;
  SetRegister(r, op, cls, s.RegField);
}

}  // namespace x86dec
