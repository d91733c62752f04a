// Compares the record fields of x86dec under DECODE_MODERN with Zydis 4's on the executable sections of
// ELF files: memory operand sizes, register operands (class and width), operand access and flag effects.
// Each instruction of a linear sweep is decoded by both; where both decode it with the same length, each
// field is compared and the differences are grouped by mnemonic (and operand position) with a count and
// one example. It also measures the texts that reach 63 characters (any syntax, 0x numbers, segments
// shown) and the mnemonics that MnemonicText cuts.
//
// Not part of the CMake build (it needs Zydis). Build by hand from the repository root, after building
// the shared library in build/:
//   c++ -std=c++20 -O2 -Iengine/core -Itools tools/oracle/fields_compare.cpp tools/elf.cpp
//       -o build/fields_compare -Lbuild -lx86dec -lZydis -Wl,-rpath,$PWD/build
// Run:
//   build/fields_compare [--top N] FILE...        the table and the top N causes per field (default 25)
//   build/fields_compare [--top N] --space 64|32  the same over the legacy-encoded opcode space (every opcode
//                                                 of the four maps with the usual prefixes and ModRM forms)
//   build/fields_compare --probe 64|32 HEX...     both readings of single instructions
#include <Zydis/Zydis.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "elf.h"
#include "x86dec.h"

namespace {

// ---- x86dec's side ---------------------------------------------------------------------------------------
const OperandInfo* Operand(const DecodeRecord& r, int i) {
  return i == 0 ? &r.Operand1 : i == 1 ? &r.Operand2 : &r.Operand3;
}

std::string Trim(const char* s, size_t n) {
  std::string t(s, strnlen(s, n));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

std::string OurMnemonic(const DecodeRecord& r) {
  return Trim(r.Instruction.MnemonicText, sizeof r.Instruction.MnemonicText);
}

// A register operand as "class:width", the class named as Zydis's classes are (gpr, mmx, x87, vec, ...).
std::string OurRegister(const OperandInfo& o) {
  uint32_t k = o.Kind;
  const char* c = (k & REGCLASS_GENERAL)      ? "gpr"
                  : (k & REGCLASS_MMX)        ? "mmx"
                  : (k & REGCLASS_X87)        ? "x87"
                  : (k & REGCLASS_SSE)        ? "vec"
                  : (k & REGCLASS_CR)         ? "cr"
                  : (k & REGCLASS_DR)         ? "dr"
                  : (k & REGCLASS_DESCRIPTOR) ? "table"
                  : (k & REGCLASS_SEGMENT)    ? "seg"
                  : (k & REGCLASS_SPECIAL)    ? ((k & 0xFF00u) && !(k & REG_HIGH16) ? "mask"
                                                 : (k & REG_HIGH16)                 ? "tmm"
                                                                                    : "flags")
                                              : "?";
  return std::string(c) + ":" + std::to_string(o.Size);
}

std::string AccessName(uint32_t a) {
  return a == 0 ? "-" : a == ACCESS_READ ? "r" : a == ACCESS_WRITE ? "w" : "rw";
}

// ---- Zydis's side -----------------------------------------------------------------------------------------
struct Zydis {
  ZydisDecodedInstruction info;
  ZydisDecodedOperand ops[ZYDIS_MAX_OPERAND_COUNT];
  bool ok = false;
};

std::string ZRegister(ZydisMachineMode mode, ZydisRegister reg) {
  const char* c = "?";
  switch (ZydisRegisterGetClass(reg)) {
    case ZYDIS_REGCLASS_GPR8:
    case ZYDIS_REGCLASS_GPR16:
    case ZYDIS_REGCLASS_GPR32:
    case ZYDIS_REGCLASS_GPR64:
      c = "gpr";
      break;
    case ZYDIS_REGCLASS_X87:
      c = "x87";
      break;
    case ZYDIS_REGCLASS_MMX:
      c = "mmx";
      break;
    case ZYDIS_REGCLASS_XMM:
    case ZYDIS_REGCLASS_YMM:
    case ZYDIS_REGCLASS_ZMM:
      c = "vec";
      break;
    case ZYDIS_REGCLASS_TMM:
      c = "tmm";
      break;
    case ZYDIS_REGCLASS_FLAGS:
      c = "flags";
      break;
    case ZYDIS_REGCLASS_IP:
      c = "ip";
      break;
    case ZYDIS_REGCLASS_SEGMENT:
      c = "seg";
      break;
    case ZYDIS_REGCLASS_TABLE:
      c = "table";
      break;
    case ZYDIS_REGCLASS_CONTROL:
      c = "cr";
      break;
    case ZYDIS_REGCLASS_DEBUG:
      c = "dr";
      break;
    case ZYDIS_REGCLASS_MASK:
      c = "mask";
      break;
    case ZYDIS_REGCLASS_BOUND:
      c = "bnd";
      break;
    default:
      break;
  }
  return std::string(c) + ":" + std::to_string(ZydisRegisterGetWidth(mode, reg));
}

// A register's number as x86dec counts it: the number of the largest enclosing register (spl is 4, r8b 8),
// and 100 more for the high bytes ah, ch, dh, bh.
int ZId(ZydisMachineMode mode, ZydisRegister reg) {
  if (reg >= ZYDIS_REGISTER_AH && reg <= ZYDIS_REGISTER_BH) return 100 + (reg - ZYDIS_REGISTER_AH);
  ZydisRegisterClass c = ZydisRegisterGetClass(reg);
  if (c == ZYDIS_REGCLASS_GPR8 || c == ZYDIS_REGCLASS_GPR16 || c == ZYDIS_REGCLASS_GPR32)
    reg = ZydisRegisterGetLargestEnclosing(mode, reg);
  return ZydisRegisterGetId(reg);
}

uint32_t ZAccess(ZydisOperandActions a) {
  return ((a & (ZYDIS_OPERAND_ACTION_READ | ZYDIS_OPERAND_ACTION_CONDREAD)) ? ACCESS_READ : 0) |
         ((a & (ZYDIS_OPERAND_ACTION_WRITE | ZYDIS_OPERAND_ACTION_CONDWRITE)) ? ACCESS_WRITE : 0);
}

bool IsMemory(const ZydisDecodedOperand& o) {
  return o.type == ZYDIS_OPERAND_TYPE_MEMORY && o.mem.type != ZYDIS_MEMOP_TYPE_AGEN &&
         o.mem.type != ZYDIS_MEMOP_TYPE_MIB;
}

// ---- Flags
// --------------------------------------------------------------------------------------------------
struct FlagSlot {
  const char* name;
  size_t offset;  // in FlagEffects
  uint32_t zydis;
};
const FlagSlot kFlags[] = {
    {"OF", offsetof(FlagEffects, OF), ZYDIS_CPUFLAG_OF}, {"SF", offsetof(FlagEffects, SF), ZYDIS_CPUFLAG_SF},
    {"ZF", offsetof(FlagEffects, ZF), ZYDIS_CPUFLAG_ZF}, {"AF", offsetof(FlagEffects, AF), ZYDIS_CPUFLAG_AF},
    {"PF", offsetof(FlagEffects, PF), ZYDIS_CPUFLAG_PF}, {"CF", offsetof(FlagEffects, CF), ZYDIS_CPUFLAG_CF},
    {"TF", offsetof(FlagEffects, TF), ZYDIS_CPUFLAG_TF}, {"IF", offsetof(FlagEffects, IF), ZYDIS_CPUFLAG_IF},
    {"DF", offsetof(FlagEffects, DF), ZYDIS_CPUFLAG_DF}, {"NT", offsetof(FlagEffects, NT), ZYDIS_CPUFLAG_NT},
    {"RF", offsetof(FlagEffects, RF), ZYDIS_CPUFLAG_RF},
};

// One flag's effect as the FX_* bits; x86dec's "restored" (popf, iret) counts as modified, which is what
// Zydis records for them.
uint8_t OurFlag(const DecodeRecord& r, const FlagSlot& f) {
  uint8_t v = reinterpret_cast<const uint8_t*>(&r.Instruction.Flags)[f.offset];
  if (v & FX_RESTORED) v = static_cast<uint8_t>((v & ~FX_RESTORED) | FX_MODIFIED);
  return v;
}

uint8_t ZFlag(const Zydis& z, const FlagSlot& f) {
  const ZydisAccessedFlags* a = z.info.cpu_flags;
  if (!a) return 0;
  uint8_t v = (a->tested & f.zydis) ? FX_TESTED : 0;
  if (a->set_0 & f.zydis)
    v |= FX_RESET;
  else if (a->set_1 & f.zydis)
    v |= FX_SET;
  else if (a->undefined & f.zydis)
    v |= FX_UNDEFINED;
  else if (a->modified & f.zydis)
    v |= FX_MODIFIED;
  return v;
}

std::string FlagCode(uint8_t v) {
  if (!v) return "-";
  std::string s;
  if (v & FX_TESTED) s += "t";
  if (v & FX_MODIFIED) s += "m";
  if (v & FX_RESET) s += "0";
  if (v & FX_SET) s += "1";
  if (v & FX_UNDEFINED) s += "u";
  return s;
}

// ---- Tallies
// ------------------------------------------------------------------------------------------------
struct Cause {
  uint64_t count = 0;
  std::string example;
};

struct Field {
  explicit Field(const char* n) : name(n) {}
  const char* name;
  uint64_t compared = 0, agreed = 0;
  std::map<std::string, Cause> causes;
  void Add(bool agree) {
    ++compared;
    agreed += agree;
  }
  void Note(const std::string& key, const std::string& example) {
    Cause& c = causes[key];
    if (!c.count++) c.example = example;
  }
};

struct Totals {
  uint64_t instructions = 0, same_length = 0, ours_only = 0, zydis_only = 0, other_length = 0;
  Field memory{"memory operand size"}, registers{"register"}, access{"operand access"},
      flags{"flag effects (exact)"}, mnemonic{"mnemonic (informative)"},
      immediate{"immediate value (informative)"},
      implicit{"ImplicitRegs, general registers written (informative)"};
  uint64_t text_at_limit = 0;  // instructions whose Text reaches 63 characters in some syntax
  std::map<std::string, Cause> long_texts;
  std::map<std::string, Cause> cut_mnemonics;
  std::map<std::string, Cause> length_causes;
};

std::string Hex(const uint8_t* p, size_t n) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    snprintf(b, sizeof b, i ? " %02x" : "%02x", p[i]);
    s += b;
  }
  return s;
}

struct Context {
  ZydisDecoder decoder;
  ZydisFormatter formatter;
  ZydisMachineMode mode;
  uint32_t arch;
};

std::string ZText(const Context& c, const Zydis& z, uint64_t address) {
  char buf[256];
  if (!ZYAN_SUCCESS(ZydisFormatterFormatInstruction(
          &c.formatter, &z.info, z.ops, z.info.operand_count_visible, buf, sizeof buf, address, nullptr)))
    return "?";
  return buf;
}

bool DecodeOurs(DecodeRecord* r, const uint8_t* p, size_t left, uint64_t address, uint32_t arch,
                uint64_t options, int32_t* result) {
  memset(r, 0, sizeof *r);
  r->CodeAddress = reinterpret_cast<uintptr_t>(p);
  r->RuntimeAddress = address;
  r->BufferLimit = static_cast<uint32_t>(std::min<size_t>(left, 0xFFFFFFFFu));
  r->Architecture = arch;
  r->FormatOptions = options;
  *result = DecodeInstruction(r);
  return *result > 0;
}

// Compares one instruction decoded by both with the same length.
void Compare(Totals& t, const Context& c, const uint8_t* p, int len, uint64_t address, const DecodeRecord& r,
             const Zydis& z) {
  std::string mn = OurMnemonic(r);
  auto example = [&](const std::string& ours, const std::string& theirs) {
    return Hex(p, len) + "  | " + r.Text + " | " + ZText(c, z, address) + " | ours " + ours + ", zydis " +
           theirs;
  };

  // Operands are paired first.
  //  1. Each register operand of x86dec (with or without a text) pairs with a Zydis register operand of the
  //     same class and number, of any visibility; of several candidates (fld st(0), st(0)) the first with
  //     the same access, else the first with the same visibility (text shown / operand visible).
  //  2. x86dec's memory operands with a text pair in order with Zydis's visible memory operands, those
  //     without a text (stack slots) with Zydis's hidden memory operands.
  //  3. The rest of x86dec's operands with a text pair in order with the rest of Zydis's visible register
  //     and memory operands among its first three (the record has three operand slots; the fourth operand
  //     of the four-operand forms lies in the text only).
  // Operands of one side without a partner are compared with "none" where that side shows them (x86dec: a
  // text; Zydis: a visible operand among the first three) and left out otherwise. Known departures of
  // Zydis from the manual are left out: the register Zydis gives the hint nop (0F 18-1F with a ModRM byte;
  // the processor reads no register there).
  struct Pair {
    int ours, theirs;  // -1: none
  };
  std::vector<Pair> pairs;
  {
    int n = z.info.operand_count, nv = z.info.operand_count_visible;
    std::vector<int> used(n, 0);
    bool hint_nop = z.info.mnemonic == ZYDIS_MNEMONIC_NOP && z.info.opcode_map == ZYDIS_OPCODE_MAP_0F;
    // The EVEX write-mask is an operand of Zydis's; x86dec gives it in PrefixInfo.Reserved (VECTOR_MASK):
    // it takes no operand slot. rank[k]: the place of Zydis's visible operand k among the operand slots.
    std::vector<int> rank(n, 99);
    for (int k = 0, slot = 0; k < nv; ++k)
      if (z.ops[k].encoding != ZYDIS_OPERAND_ENCODING_MASK) rank[k] = slot++;
    for (int k = 0; k < n; ++k)
      if ((hint_nop && z.ops[k].type == ZYDIS_OPERAND_TYPE_REGISTER) ||
          z.ops[k].encoding == ZYDIS_OPERAND_ENCODING_MASK)
        used[k] = 1;
    std::vector<int> left_ours;
    // 1. Registers by identity.
    for (int i = 0; i < 3; ++i) {
      const OperandInfo& o = *Operand(r, i);
      if (!(o.Kind & ARG_REGISTER)) continue;
      std::string oc = OurRegister(o);
      oc = oc.substr(0, oc.find(':'));
      uint32_t bits = o.Kind & 0xFFFFu;
      int id =
          (bits ? __builtin_ctz(bits) + ((o.Kind & REG_HIGH16) ? 16 : 0) : 0) + (o.Position == 1 ? 100 : 0);
      int same_access = -1, same_vis = -1, any = -1, visible_ones = 0, hidden_ones = 0;
      for (int k = 0; k < n; ++k) {
        const ZydisDecodedOperand& zo = z.ops[k];
        if (used[k] || zo.type != ZYDIS_OPERAND_TYPE_REGISTER) continue;
        std::string zc = ZRegister(c.mode, zo.reg.value);
        if (zc.substr(0, zc.find(':')) != oc || ZId(c.mode, zo.reg.value) != id) continue;
        if (any < 0) any = k;
        (k < nv ? visible_ones : hidden_ones)++;
        if (same_access < 0 && ZAccess(zo.actions) == o.Access) same_access = k;
        if (same_vis < 0 && (k < nv) == (o.Text[0] != 0)) same_vis = k;
      }
      // The access decides only between a visible and a hidden candidate (x87: st0 named and implied).
      if (!visible_ones || !hidden_ones) same_access = -1;
      int k = same_access >= 0 ? same_access : same_vis >= 0 ? same_vis : any;
      if (k >= 0) {
        used[k] = 1;
        pairs.push_back({i, k});
      } else {
        left_ours.push_back(i);
      }
    }
    // 2. Memory operands.
    for (int i = 0; i < 3; ++i) {
      const OperandInfo& o = *Operand(r, i);
      if (!(o.Kind & ARG_MEMORY)) continue;
      bool shown = o.Text[0] != 0;
      int found = -1;
      for (int k = shown ? 0 : nv; k < (shown ? nv : n) && found < 0; ++k)
        if (!used[k] && z.ops[k].type == ZYDIS_OPERAND_TYPE_MEMORY) found = k;
      if (found >= 0) {
        used[found] = 1;
        pairs.push_back({i, found});
      } else {
        left_ours.push_back(i);
      }
    }
    std::sort(left_ours.begin(), left_ours.end());
    // 3. The rest in order.
    std::vector<int> left_theirs;
    for (int k = 0; k < nv; ++k)
      if (!used[k] && rank[k] < 3 &&
          (z.ops[k].type == ZYDIS_OPERAND_TYPE_REGISTER || z.ops[k].type == ZYDIS_OPERAND_TYPE_MEMORY))
        left_theirs.push_back(k);
    size_t j = 0;
    for (int i : left_ours) {
      if (!Operand(r, i)->Text[0]) {
        pairs.push_back({i, -1});
        continue;
      }
      pairs.push_back({i, j < left_theirs.size() ? left_theirs[j] : -1});
      ++j;
    }
    for (; j < left_theirs.size(); ++j) pairs.push_back({-1, left_theirs[j]});
  }
  // The hint nop's register operand is left out on both sides (see above).
  if (z.info.mnemonic == ZYDIS_MNEMONIC_NOP && z.info.opcode_map == ZYDIS_OPCODE_MAP_0F) {
    std::vector<Pair> kept;
    for (const Pair& p : pairs)
      if (!(p.ours >= 0 && (Operand(r, p.ours)->Kind & ARG_REGISTER))) kept.push_back(p);
    pairs.swap(kept);
  }
  auto visible = [&](const Pair& p) {
    if (p.ours >= 0 && Operand(r, p.ours)->Text[0]) return true;
    if (p.theirs < 0 || p.theirs >= z.info.operand_count_visible) return false;
    int slot = 0;
    for (int k = 0; k < p.theirs; ++k) slot += z.ops[k].encoding != ZYDIS_OPERAND_ENCODING_MASK;
    return slot < 3;
  };
  auto position = [&](const Pair& p) {
    return p.ours >= 0 ? "op" + std::to_string(p.ours + 1) : "zydis op" + std::to_string(p.theirs + 1);
  };

  // Memory operand sizes (Zydis's address-generation operands of lea and the like left out).
  {
    bool any = false, agree = true;
    for (const Pair& p : pairs) {
      bool om = p.ours >= 0 && (Operand(r, p.ours)->Kind & ARG_MEMORY);
      bool zm = p.theirs >= 0 && IsMemory(z.ops[p.theirs]);
      bool zagen = p.theirs >= 0 && z.ops[p.theirs].type == ZYDIS_OPERAND_TYPE_MEMORY && !zm;
      if ((!om && !zm) || zagen || (!visible(p) && (p.ours < 0 || p.theirs < 0))) continue;
      any = true;
      std::string a = om ? std::to_string(Operand(r, p.ours)->Size) : p.ours >= 0 ? "register" : "none";
      std::string b = zm ? std::to_string(z.ops[p.theirs].size) : p.theirs >= 0 ? "register" : "none";
      if (a != b) {
        agree = false;
        t.memory.Note(mn + " " + position(p) + ": " + a + " vs " + b, example(a, b));
      }
    }
    if (any) t.memory.Add(agree);
  }

  // Register operands: class and width.
  {
    bool any = false, agree = true;
    for (const Pair& p : pairs) {
      bool orr = p.ours >= 0 && (Operand(r, p.ours)->Kind & ARG_REGISTER);
      bool zr = p.theirs >= 0 && z.ops[p.theirs].type == ZYDIS_OPERAND_TYPE_REGISTER;
      if ((!orr && !zr) || (!visible(p) && (p.ours < 0 || p.theirs < 0))) continue;
      any = true;
      std::string a = orr ? OurRegister(*Operand(r, p.ours)) : p.ours >= 0 ? "memory" : "none";
      std::string b = zr ? ZRegister(c.mode, z.ops[p.theirs].reg.value) : p.theirs >= 0 ? "memory" : "none";
      if (a != b) {
        agree = false;
        t.registers.Note(mn + " " + position(p) + ": " + a + " vs " + b, example(a, b));
      }
    }
    if (any) t.registers.Add(agree);
  }

  // Access of the paired register and memory operands.
  {
    bool any = false, agree = true;
    for (const Pair& p : pairs) {
      if (p.ours < 0 || p.theirs < 0) continue;
      const ZydisDecodedOperand& zo = z.ops[p.theirs];
      if (zo.type == ZYDIS_OPERAND_TYPE_MEMORY && zo.mem.type == ZYDIS_MEMOP_TYPE_AGEN) continue;
      // Zydis marks the memory operand of the hint nop read; the processor reads nothing there.
      if (zo.type == ZYDIS_OPERAND_TYPE_MEMORY && z.info.mnemonic == ZYDIS_MNEMONIC_NOP) continue;
      any = true;
      std::string a = AccessName(Operand(r, p.ours)->Access), b = AccessName(ZAccess(zo.actions));
      if (a != b) {
        agree = false;
        t.access.Note(mn + " " + position(p) + ": " + a + " vs " + b, example(a, b));
      }
    }
    if (any) t.access.Add(agree);
  }

  // Flags: every flag's effect exactly.
  {
    bool agree = true;
    for (const FlagSlot& f : kFlags) {
      uint8_t a = OurFlag(r, f), b = ZFlag(z, f);
      if (a != b) {
        agree = false;
        std::string d = std::string(f.name) + " " + FlagCode(a) + " vs " + FlagCode(b);
        t.flags.Note(mn + " " + d, example(d, ""));
      }
    }
    t.flags.Add(agree);
  }

  // Mnemonic (informative: the two decoders name many instructions differently on purpose).
  {
    std::string b = ZydisMnemonicGetString(z.info.mnemonic);
    bool agree = mn == b;
    if (!agree) t.mnemonic.Note(mn + " vs " + b, example(mn, b));
    t.mnemonic.Add(agree);
  }

  // ImplicitRegs (informative): the general registers it names against the general registers Zydis gives
  // as hidden operands that the instruction writes (the stack pointer, rcx and r11 of syscall, rdx of cdq).
  {
    auto names = [](uint32_t bits) {
      static const char* kNames[] = {"ax", "cx", "dx",  "bx",  "sp",  "bp",  "si",  "di",
                                     "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15"};
      std::string s;
      for (int i = 0; i < 16; ++i)
        if (bits & (1u << i)) s += (s.empty() ? "" : ",") + std::string(kNames[i]);
      return s.empty() ? std::string("-") : s;
    };
    uint32_t ours =
        (r.Instruction.ImplicitRegs & REGCLASS_GENERAL) ? r.Instruction.ImplicitRegs & 0xFFFFu : 0;
    uint32_t theirs = 0;
    for (int k = z.info.operand_count_visible; k < z.info.operand_count; ++k) {
      const ZydisDecodedOperand& zo = z.ops[k];
      if (zo.type != ZYDIS_OPERAND_TYPE_REGISTER || !(ZAccess(zo.actions) & ACCESS_WRITE)) continue;
      ZydisRegisterClass rc = ZydisRegisterGetClass(zo.reg.value);
      if (rc == ZYDIS_REGCLASS_GPR8 || rc == ZYDIS_REGCLASS_GPR16 || rc == ZYDIS_REGCLASS_GPR32 ||
          rc == ZYDIS_REGCLASS_GPR64) {
        int id = ZId(c.mode, zo.reg.value);
        theirs |= 1u << (id >= 100 ? id - 100 : id);
      }
    }
    if (ours || theirs) {
      bool agree = ours == theirs;
      if (!agree)
        t.implicit.Note(mn + ": " + names(ours) + " vs " + names(theirs),
                        example(names(ours), names(theirs)));
      t.implicit.Add(agree);
    }
  }

  // Immediate value (informative): the first immediate as Zydis extends it, cut to the operand size (Zydis
  // extends a signed immediate to 64 bits whatever the operand size), against ImmediateValue. Relative
  // branch offsets are left out (x86dec gives the target in TargetAddress).
  for (int i = 0; i < z.info.operand_count_visible; ++i)
    if (z.ops[i].type == ZYDIS_OPERAND_TYPE_IMMEDIATE) {
      if (z.ops[i].imm.is_relative) break;
      uint64_t b = z.ops[i].imm.value.u;
      unsigned width = z.info.operand_width;
      if (width && width < 64) b &= (1ull << width) - 1;
      uint64_t a = r.Instruction.ImmediateValue;
      bool agree = a == b;
      if (!agree) {
        char d[96];
        snprintf(d, sizeof d, "%s%s", z.ops[i].imm.is_signed ? "signed " : "unsigned ",
                 (a & 0xFF) == (b & 0xFF) ? "extended differently" : "other value");
        char ea[24], eb[24];
        snprintf(ea, sizeof ea, "%llx", static_cast<unsigned long long>(a));
        snprintf(eb, sizeof eb, "%llx", static_cast<unsigned long long>(b));
        char op[16];
        snprintf(op, sizeof op, " (%X)", r.Instruction.OpcodeValue);
        t.immediate.Note(mn + op + " imm: " + d, example(ea, eb));
      }
      t.immediate.Add(agree);
      break;
    }
}

// Texts at the 63-character limit in any syntax (0x numbers, segments shown), and cut mnemonics.
void MeasureTexts(Totals& t, const uint8_t* p, size_t left, uint64_t address, uint32_t arch, int len) {
  static const uint64_t kSyntaxes[] = {SYNTAX_INTEL, SYNTAX_INTEL_SHORT, SYNTAX_INTEL_BARE, SYNTAX_ATT};
  static const char* kNames[] = {"intel", "short", "bare", "att"};
  DecodeRecord r;
  int32_t res;
  bool at_limit = false;
  for (int s = 0; s < 4; ++s) {
    if (!DecodeOurs(&r, p, left, address, arch,
                    DECODE_MODERN | kSyntaxes[s] | NUMBER_PREFIX_0X | SEGMENTS_SHOWN, &res) ||
        res != len)
      continue;
    if (strnlen(r.Text, sizeof r.Text) >= 63) {
      at_limit = true;
      Cause& c = t.long_texts[OurMnemonic(r) + " (" + kNames[s] + ")"];
      if (!c.count++) c.example = Hex(p, len) + "  | " + r.Text;
    }
    if (s == 0) {
      const char* m = r.Instruction.MnemonicText;
      size_t n = strnlen(m, sizeof r.Instruction.MnemonicText);
      if (n >= 15 && m[n - 1] != ' ') {
        Cause& c = t.cut_mnemonics[std::string(m, n)];
        if (!c.count++) c.example = Hex(p, len) + "  | " + r.Text;
      }
    }
  }
  t.text_at_limit += at_limit;
}

void Sweep(Totals& t, Context& c, const uint8_t* code, size_t size, uint64_t address) {
  size_t off = 0;
  DecodeRecord r;
  Zydis z;
  while (off < size) {
    const uint8_t* p = code + off;
    size_t left = size - off;
    int32_t res;
    bool ours = DecodeOurs(&r, p, left, address + off, c.arch, DECODE_MODERN, &res);
    if (!ours && res == DECODE_OUT_OF_BLOCK) break;
    z.ok = ZYAN_SUCCESS(ZydisDecoderDecodeFull(&c.decoder, p, left, &z.info, z.ops));
    ++t.instructions;
    if (ours && z.ok && static_cast<int>(z.info.length) == res) {
      ++t.same_length;
      Compare(t, c, p, res, address + off, r, z);
      MeasureTexts(t, p, left, address + off, c.arch, res);
    } else if (ours && z.ok) {
      ++t.other_length;
      Cause& k = t.length_causes[OurMnemonic(r) + " " + std::to_string(res) + " vs " +
                                 std::to_string(z.info.length)];
      if (!k.count++)
        k.example = Hex(p, std::max<size_t>(res, z.info.length)) + "  | " + r.Text + " | " +
                    ZText(c, z, address + off);
    } else if (ours) {
      ++t.ours_only;
      Cause& k = t.length_causes[OurMnemonic(r) + " (zydis rejects)"];
      if (!k.count++) k.example = Hex(p, res) + "  | " + r.Text;
    } else if (z.ok) {
      ++t.zydis_only;
      Cause& k = t.length_causes[std::string("??? vs ") + ZydisMnemonicGetString(z.info.mnemonic)];
      if (!k.count++) k.example = Hex(p, z.info.length) + "  | " + ZText(c, z, address + off);
    }
    off += ours ? static_cast<size_t>(res) : 1;
  }
}

void InitContext(Context& c, uint32_t arch) {
  c.arch = arch;
  c.mode = arch == 64 ? ZYDIS_MACHINE_MODE_LONG_64 : ZYDIS_MACHINE_MODE_LEGACY_32;
  ZydisDecoderInit(&c.decoder, c.mode, arch == 64 ? ZYDIS_STACK_WIDTH_64 : ZYDIS_STACK_WIDTH_32);
  ZydisFormatterInit(&c.formatter, ZYDIS_FORMATTER_STYLE_INTEL);
}

void PrintCauses(const std::map<std::string, Cause>& causes, size_t top) {
  std::vector<std::pair<std::string, Cause>> v(causes.begin(), causes.end());
  std::stable_sort(v.begin(), v.end(),
                   [](const auto& a, const auto& b) { return a.second.count > b.second.count; });
  for (size_t i = 0; i < v.size() && i < top; ++i)
    printf("  %8llu  %-44s  %s\n", static_cast<unsigned long long>(v[i].second.count), v[i].first.c_str(),
           v[i].second.example.c_str());
}

void PrintField(const Field& f, size_t top) {
  printf("\n== %s: %.2f %% of %llu instructions agree; %zu distinct causes\n", f.name,
         f.compared ? 100.0 * f.agreed / f.compared : 100.0, static_cast<unsigned long long>(f.compared),
         f.causes.size());
  PrintCauses(f.causes, top);
}

void PrintRow(const char* name, const Field& f) {
  printf("| %-30s | %7.2f %% | %9llu | %9llu |\n", name, f.compared ? 100.0 * f.agreed / f.compared : 100.0,
         static_cast<unsigned long long>(f.compared), static_cast<unsigned long long>(f.compared - f.agreed));
}

int Probe(uint32_t arch, int argc, char** argv) {
  Context c;
  InitContext(c, arch);
  for (int i = 0; i < argc; ++i) {
    std::vector<uint8_t> b;
    for (const char* h = argv[i]; h[0] && h[1]; h += 2)
      b.push_back(static_cast<uint8_t>(strtoul(std::string(h, 2).c_str(), nullptr, 16)));
    DecodeRecord r;
    int32_t res;
    DecodeOurs(&r, b.data(), b.size(), 0, arch, DECODE_MODERN, &res);
    Zydis z;
    z.ok = ZYAN_SUCCESS(ZydisDecoderDecodeFull(&c.decoder, b.data(), b.size(), &z.info, z.ops));
    printf("%s\n  x86dec %d \"%s\" mnemonic \"%.16s\" imm %llx implicit %08x\n", argv[i], res, r.Text,
           r.Instruction.MnemonicText, static_cast<unsigned long long>(r.Instruction.ImmediateValue),
           r.Instruction.ImplicitRegs);
    for (int k = 0; k < 3; ++k) {
      const OperandInfo& o = *Operand(r, k);
      if (o.Kind & ARG_NONE) continue;
      printf("    op%d %-20s kind %08x size %u access %s\n", k + 1, o.Text, o.Kind, o.Size,
             AccessName(o.Access).c_str());
    }
    printf("    flags");
    for (const FlagSlot& f : kFlags) printf(" %s:%s", f.name, FlagCode(OurFlag(r, f)).c_str());
    if (!z.ok) {
      printf("\n  zydis rejects\n");
      continue;
    }
    printf("\n  zydis %u \"%s\"\n", z.info.length, ZText(c, z, 0).c_str());
    for (int k = 0; k < z.info.operand_count; ++k) {
      const ZydisDecodedOperand& o = z.ops[k];
      printf("    op%d type %d vis %d size %u access %s", k + 1, o.type, o.visibility, o.size,
             AccessName(ZAccess(o.actions)).c_str());
      if (o.type == ZYDIS_OPERAND_TYPE_REGISTER) printf(" %s", ZydisRegisterGetString(o.reg.value));
      if (o.type == ZYDIS_OPERAND_TYPE_IMMEDIATE)
        printf(" imm %llx", static_cast<unsigned long long>(o.imm.value.u));
      printf("\n");
    }
    printf("    flags");
    for (const FlagSlot& f : kFlags) printf(" %s:%s", f.name, FlagCode(ZFlag(z, f)).c_str());
    printf("\n");
  }
  return 0;
}

// Decodes one encoding of the space sweep: both decoders, compared where they agree on the length; each
// distinct instruction (its bytes) once.
void DecodeOne(Totals& t, Context& c, const uint8_t* p, size_t n, std::map<std::string, int>* seen) {
  DecodeRecord r;
  int32_t res;
  if (!DecodeOurs(&r, p, n, 0x1000, c.arch, DECODE_MODERN, &res)) return;
  std::string key(reinterpret_cast<const char*>(p), static_cast<size_t>(res));
  if (!seen->emplace(key, 1).second) return;
  Zydis z;
  z.ok = ZYAN_SUCCESS(ZydisDecoderDecodeFull(&c.decoder, p, n, &z.info, z.ops));
  ++t.instructions;
  if (!z.ok) {
    ++t.ours_only;
    Cause& k = t.length_causes[OurMnemonic(r) + " (zydis rejects)"];
    if (!k.count++) k.example = Hex(p, res) + "  | " + r.Text;
    return;
  }
  if (static_cast<int>(z.info.length) != res) {
    ++t.other_length;
    Cause& k =
        t.length_causes[OurMnemonic(r) + " " + std::to_string(res) + " vs " + std::to_string(z.info.length)];
    if (!k.count++)
      k.example =
          Hex(p, std::max<size_t>(res, z.info.length)) + "  | " + r.Text + " | " + ZText(c, z, 0x1000);
    return;
  }
  ++t.same_length;
  Compare(t, c, p, res, 0x1000, r, z);
}

// The legacy-encoded space: the one-byte map and the maps 0F, 0F 38 and 0F 3A, each opcode with no prefix,
// 66, F2, F3 and REX.W (64-bit mode), with a memory operand ([rax], mod 0) and a register operand (mod 3)
// for every reg field, followed by bytes 01 02 03 ... for the immediates. Each distinct instruction once.
void Space(Totals& t, Context& c) {
  static const uint8_t kPrefixes[][2] = {{0, 0}, {1, 0x66}, {1, 0xF2}, {1, 0xF3}, {1, 0x48}};
  static const uint8_t kEscapes[][3] = {{0, 0, 0}, {1, 0x0F, 0}, {2, 0x0F, 0x38}, {2, 0x0F, 0x3A}};
  std::map<std::string, int> seen;
  for (const auto& px : kPrefixes) {
    if (px[1] == 0x48 && c.arch != 64) continue;
    for (const auto& esc : kEscapes)
      for (int op = 0; op < 256; ++op)
        for (int modrm = 0; modrm < 16; ++modrm) {
          uint8_t b[16];
          size_t n = 0;
          if (px[0]) b[n++] = px[1];
          for (int k = 0; k < esc[0]; ++k) b[n++] = esc[1 + k];
          b[n++] = static_cast<uint8_t>(op);
          b[n++] = static_cast<uint8_t>((modrm & 8 ? 0xC1 : 0x00) | (modrm & 7) << 3);
          for (uint8_t v = 1; n < sizeof b; ++v) b[n++] = v;
          DecodeOne(t, c, b, sizeof b, &seen);
        }
  }
}

}  // namespace

int main(int argc, char** argv) {
  size_t top = 25;
  uint32_t space = 0;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--probe" && i + 1 < argc)
      return Probe(static_cast<uint32_t>(atoi(argv[i + 1])), argc - i - 2, argv + i + 2);
    if (a == "--space" && i + 1 < argc) {
      space = static_cast<uint32_t>(atoi(argv[++i]));
      continue;
    }
    if (a == "--top" && i + 1 < argc)
      top = static_cast<size_t>(atoi(argv[++i]));
    else
      files.push_back(a);
  }
  if (files.empty() && !space) {
    fprintf(stderr, "usage: fields_compare [--top N] FILE... | --space 64|32 | --probe 64|32 HEX...\n");
    return 2;
  }
  Totals t;
  if (space) {
    Context c;
    InitContext(c, space == 64 ? 64 : 32);
    Space(t, c);
    printf("legacy-encoded space, %u-bit: %llu distinct instructions\n", c.arch,
           static_cast<unsigned long long>(t.instructions));
  }
  for (const std::string& name : files) {
    std::ifstream in(name, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    x86dis::ElfImage image;
    std::string error;
    if (!x86dis::ParseElf(data.data(), data.size(), &image, &error)) {
      fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
      return 1;
    }
    Context c;
    InitContext(c, image.mode == 64 ? 64 : 32);
    uint64_t before = t.instructions;
    for (const x86dis::CodeRange& range : image.ranges)
      Sweep(t, c, data.data() + range.offset, range.size, range.address);
    printf("%s: %u-bit, %llu instructions\n", name.c_str(), c.arch,
           static_cast<unsigned long long>(t.instructions - before));
  }
  printf(
      "\n%llu instructions; %llu decoded by both with the same length; %llu with other lengths; %llu only by "
      "x86dec; %llu only by Zydis\n",
      static_cast<unsigned long long>(t.instructions), static_cast<unsigned long long>(t.same_length),
      static_cast<unsigned long long>(t.other_length), static_cast<unsigned long long>(t.ours_only),
      static_cast<unsigned long long>(t.zydis_only));
  printf(
      "\n| field                          |  agreement | compared  | differ    |\n"
      "|--------------------------------|-----------:|----------:|----------:|\n");
  PrintRow("memory operand size", t.memory);
  PrintRow("register (class and width)", t.registers);
  PrintRow("operand access", t.access);
  PrintRow("flag effects (exact)", t.flags);
  PrintRow("mnemonic (informative)", t.mnemonic);
  PrintRow("immediate value (informative)", t.immediate);
  PrintRow("ImplicitRegs (informative)", t.implicit);
  for (const Field* f :
       {&t.memory, &t.registers, &t.access, &t.flags, &t.mnemonic, &t.immediate, &t.implicit})
    PrintField(*f, top);
  printf("\n== length differences and instructions only one decoder accepts\n");
  PrintCauses(t.length_causes, top);
  printf(
      "\n== texts of 63 characters (cut or at the limit) in some syntax with 0x numbers and segments shown: "
      "%llu instructions\n",
      static_cast<unsigned long long>(t.text_at_limit));
  PrintCauses(t.long_texts, top);
  printf("\n== MnemonicText cut (15 characters, no closing blank)\n");
  PrintCauses(t.cut_mnemonics, top);
  return 0;
}
