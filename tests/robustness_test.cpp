// Robustness: no read past BufferLimit (code bytes placed against an unreadable page), the properties
// of invariants.h over structured random encodings of every opcode of the four maps, the three VEX maps and
// the five EVEX maps (with and without DECODE_MODERN), decoding from
// several threads at once, and prefix chains of a million bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <thread>

#include "harness.h"
#include "invariants.h"

using namespace x86dec_test;
using x86dec_check::CheckDecode;
using x86dec_check::Describe;
using x86dec_check::Input;

namespace {

// A read-only page followed by an unreadable one. Bytes placed with Place end exactly at the boundary,
// so a read of one byte past them faults, and so does any write to them. The read-only page is a second
// view of a shared page that Place writes through.
class GuardedPage {
 public:
  GuardedPage() {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const int fd = memfd_create("x86dec-code", 0);
    if (fd < 0) return;
    if (ftruncate(fd, static_cast<off_t>(page_)) == 0) {
      void* reserved = mmap(nullptr, 2 * page_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      void* writable = mmap(nullptr, page_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (reserved != MAP_FAILED && writable != MAP_FAILED &&
          mmap(reserved, page_, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0) != MAP_FAILED) {
        readable_ = static_cast<uint8_t*>(reserved);
        writable_ = static_cast<uint8_t*>(writable);
      } else {
        if (reserved != MAP_FAILED) munmap(reserved, 2 * page_);
        if (writable != MAP_FAILED) munmap(writable, page_);
      }
    }
    close(fd);
  }
  ~GuardedPage() {
    if (readable_) munmap(readable_, 2 * page_);
    if (writable_) munmap(writable_, page_);
  }
  GuardedPage(const GuardedPage&) = delete;
  GuardedPage& operator=(const GuardedPage&) = delete;

  bool ok() const { return readable_ != nullptr; }
  // Copies n bytes so that the last one is the last readable byte; returns the first one.
  const uint8_t* Place(const uint8_t* bytes, size_t n) {
    std::memcpy(writable_ + page_ - n, bytes, n);
    return readable_ + page_ - n;
  }

 private:
  size_t page_ = 0;
  uint8_t* readable_ = nullptr;  // read-only page, then the PROT_NONE page
  uint8_t* writable_ = nullptr;  // the same read-only page, writable
};

// Fixed-seed generator of structured encodings: legacy prefixes, REX in 64-bit mode, the escape bytes of
// a map, the opcode, then random ModRM, SIB, displacement and immediate bytes.
class EncodingGenerator {
 public:
  explicit EncodingGenerator(uint64_t seed) : state_(seed) {}

  uint32_t Next(uint32_t bound) { return static_cast<uint32_t>(x86dec_check::NextRandom(state_) % bound); }

  // Maps 0-3: one-byte, 0F, 0F 38, 0F 3A. Maps 4-6: the VEX maps 0F, 0F 38, 0F 3A (C4 or C5 prefix).
  // Maps 7-11: the EVEX maps 0F, 0F 38, 0F 3A, 5, 6 (62 prefix). Maps 12-14: APX, REX2 with M0 clear and
  // set, the EVEX map 4.
  std::vector<uint8_t> Make(uint32_t mode, int map, uint8_t opcode) {
    static constexpr uint8_t kLegacy[] = {0xF0, 0xF2, 0xF3, 0x2E, 0x3E, 0x26, 0x36, 0x64, 0x65, 0x66, 0x67};
    static constexpr uint8_t kMandatory[] = {0x66, 0xF2, 0xF3};
    std::vector<uint8_t> e;
    if (map >= 12) return MakeApx(mode, map - 12, opcode);
    if (map >= 7) return MakeEvex(mode, kEvexMaps[map - 7], opcode);
    if (map >= 4) return MakeVex(mode, map - 3, opcode);
    const uint32_t legacy = Next(4);
    for (uint32_t i = 0; i < legacy; ++i) e.push_back(kLegacy[Next(sizeof kLegacy)]);
    // The SIMD maps mostly select their instruction by 66, F2 or F3: give them one half of the time.
    if (map != 0 && Next(2) == 0) e.push_back(kMandatory[Next(3)]);
    if (mode == 64 && Next(2) == 0) e.push_back(static_cast<uint8_t>(0x40 + Next(16)));
    if (map >= 1) e.push_back(0x0F);
    if (map == 2) e.push_back(0x38);
    if (map == 3) e.push_back(0x3A);
    e.push_back(opcode);
    // ModRM with every mod equally likely, then SIB, displacement and immediate bytes.
    e.push_back(static_cast<uint8_t>(Next(256)));
    for (int i = 0; i < 13; ++i) e.push_back(static_cast<uint8_t>(Next(256)));
    return e;
  }

  // The legacy prefixes before a vector prefix: mostly none, or a segment or 67 prefix, sometimes one that
  // makes the instruction undefined.
  std::vector<uint8_t> VectorPrefixes() {
    static constexpr uint8_t kPrefixes[] = {0x2E, 0x3E, 0x26, 0x36, 0x64, 0x65, 0x67, 0x66, 0xF2, 0xF3, 0xF0};
    std::vector<uint8_t> e;
    if (Next(4) == 0) e.push_back(kPrefixes[Next(Next(4) == 0 ? sizeof kPrefixes : 7)]);
    return e;
  }

  // A VEX encoding: mostly segment or 67 prefixes (sometimes one that makes it undefined), C5 for map 0F
  // half of the time, random R/X/B, W, L and pp, vvvv 1111 half of the time, then ModRM and the rest.
  std::vector<uint8_t> MakeVex(uint32_t mode, int vexMap, uint8_t opcode) {
    std::vector<uint8_t> e = VectorPrefixes();
    const uint8_t vvvv = Next(2) ? 0x78 : static_cast<uint8_t>(Next(16) << 3);
    const uint8_t lpp = static_cast<uint8_t>(Next(8));
    // Outside 64-bit code the processor takes C4/C5 for VEX only before R and X (or R and vvvv[3]) set.
    const uint8_t rx =
        mode == 64 ? static_cast<uint8_t>(Next(8) << 5) : static_cast<uint8_t>(0xC0 | Next(2) << 5);
    if (vexMap == 1 && Next(2)) {
      e.push_back(0xC5);
      e.push_back(static_cast<uint8_t>((rx & 0x80) | (mode == 64 ? vvvv : (vvvv | 0x40)) | lpp));
    } else {
      e.push_back(0xC4);
      e.push_back(static_cast<uint8_t>(rx | vexMap));
      e.push_back(static_cast<uint8_t>(Next(2) << 7 | vvvv | lpp));
    }
    e.push_back(opcode);
    for (int i = 0; i < 12; ++i) e.push_back(static_cast<uint8_t>(Next(256)));
    return e;
  }

  // An APX encoding: prefixes as for VEX; REX2 (D5, a random payload of the map) or the EVEX map 4 with
  // random R X B R' B4, W, vvvv, X4, pp, and a P2 whose reserved bits are mostly clear.
  std::vector<uint8_t> MakeApx(uint32_t mode, int kind, uint8_t opcode) {
    std::vector<uint8_t> e = VectorPrefixes();
    if (kind < 2) {
      e.push_back(0xD5);
      e.push_back(static_cast<uint8_t>(kind << 7 | Next(128)));
    } else {
      e.push_back(0x62);
      e.push_back(static_cast<uint8_t>(Next(32) << 3 | 4));
      e.push_back(static_cast<uint8_t>(Next(256)));
      e.push_back(static_cast<uint8_t>(Next(4) == 0 ? Next(256) : Next(32) & 0x1F));
    }
    (void)mode;
    e.push_back(opcode);
    for (int i = 0; i < 13; ++i) e.push_back(static_cast<uint8_t>(Next(256)));
    return e;
  }

  // An EVEX encoding: prefixes as for VEX, then P0 with random R X B R' (R and X set outside 64-bit code, or
  // 62 is bound) and now and then the reserved bit 3 set, P1 with random W, vvvv (1111 half of the time) and
  // pp and the fixed bit 2 now and then clear, P2 random (z, L'L, b, V', aaa), then ModRM and the rest.
  static constexpr uint8_t kEvexMaps[] = {1, 2, 3, 5, 6};
  std::vector<uint8_t> MakeEvex(uint32_t mode, uint8_t evexMap, uint8_t opcode) {
    std::vector<uint8_t> e = VectorPrefixes();
    e.push_back(0x62);
    const uint8_t rxbr =
        mode == 64 ? static_cast<uint8_t>(Next(16) << 4) : static_cast<uint8_t>(0xC0 | Next(4) << 4);
    e.push_back(static_cast<uint8_t>(rxbr | (Next(16) == 0 ? 8 : 0) | evexMap));
    const uint8_t vvvv = Next(2) ? 0x78 : static_cast<uint8_t>(Next(16) << 3);
    e.push_back(static_cast<uint8_t>(Next(2) << 7 | vvvv | (Next(16) == 0 ? 0 : 4) | Next(4)));
    e.push_back(static_cast<uint8_t>(Next(256)));
    e.push_back(opcode);
    for (int i = 0; i < 12; ++i) e.push_back(static_cast<uint8_t>(Next(256)));
    return e;
  }

 private:
  uint64_t state_;
};

constexpr uint32_t kModes[] = {16, 32, 64};
constexpr uint64_t kOptionSets[] = {0,
                                    TAB_ON,
                                    SYNTAX_INTEL_SHORT,
                                    SYNTAX_INTEL_BARE | SEGMENTS_SHOWN,
                                    SYNTAX_ATT,
                                    SYNTAX_ATT | NUMBER_PREFIX_0X | SEGMENTS_SHOWN | TAB_ON,
                                    NUMBER_PREFIX_0X,
                                    SEGMENTS_SHOWN | 0xFFFFFFFF00000300ull};
constexpr uint64_t kRuntimes[] = {0, 0x401000, 0xFFFFFFFFFFFFFFF0ull};

// Every opcode of the four maps, in every mode, a few random tails each; each encoding is decoded with
// BufferLimit set to each of its lengths 1..n, against the unreadable page, and once without a limit
// (every instruction ends within the random tail, so no read may pass it either).
TEST(Robustness, EveryOpcodeAgainstAnUnreadablePage) {
  GuardedPage page;
  ASSERT_TRUE(page.ok());
  EncodingGenerator gen(0x5EED0F0F);
  int failures = 0;
  for (uint32_t mode : kModes) {
    for (int map = 0; map < 15; ++map) {
      for (int opcode = 0; opcode < 256; ++opcode) {
        for (int variant = 0; variant < 8; ++variant) {
          const std::vector<uint8_t> e = gen.Make(mode, map, static_cast<uint8_t>(opcode));
          Input in;
          in.mode = mode;
          in.options = kOptionSets[gen.Next(std::size(kOptionSets))];
          if (map >= 4 && gen.Next(4) != 0) in.options |= DECODE_MODERN;
          in.runtime = kRuntimes[gen.Next(std::size(kRuntimes))];
          in.fillSeed = gen.Next(0xFFFFFFFF);
          for (size_t n = 0; n <= e.size() && failures < 10; ++n) {
            // n == 0 stands for the whole encoding without a limit.
            const size_t placed = n == 0 ? e.size() : n;
            in.code = page.Place(e.data(), placed);
            in.readable = placed;
            in.limit = static_cast<uint32_t>(n);
            const std::string failure = CheckDecode(in);
            if (!failure.empty()) {
              ++failures;
              ADD_FAILURE() << failure << "\n  " << Describe(in, placed);
            }
          }
        }
      }
    }
  }
}

// TEXT_NONE changes nothing but the texts: every opcode of every map in every mode, in all syntaxes and
// number formats, with and without DECODE_MODERN; whole, and cut off (DECODE_OUT_OF_BLOCK) at a random limit.
TEST(Robustness, TextNoneChangesOnlyTheTexts) {
  EncodingGenerator gen(0x7E47);
  int failures = 0;
  for (uint32_t mode : kModes) {
    for (int map = 0; map < 15; ++map) {
      for (int opcode = 0; opcode < 256 && failures < 10; ++opcode) {
        for (int variant = 0; variant < 4; ++variant) {
          const std::vector<uint8_t> e = gen.Make(mode, map, static_cast<uint8_t>(opcode));
          Input in;
          in.code = e.data();
          in.mode = mode;
          in.options = kOptionSets[gen.Next(std::size(kOptionSets))] | (gen.Next(2) ? DECODE_MODERN : 0);
          in.runtime = kRuntimes[gen.Next(std::size(kRuntimes))];
          in.fillSeed = gen.Next(0xFFFFFFFF);
          in.limit = variant == 0 ? 1 + gen.Next(static_cast<uint32_t>(e.size())) : 0;
          const std::string failure = x86dec_check::CheckTextNone(in);
          if (!failure.empty()) {
            ++failures;
            ADD_FAILURE() << failure << "\n  " << Describe(in, e.size());
          }
        }
      }
    }
  }
}

// Random bytes of random lengths rather than structured encodings, against the unreadable page.
TEST(Robustness, RandomBytesAgainstAnUnreadablePage) {
  GuardedPage page;
  ASSERT_TRUE(page.ok());
  EncodingGenerator gen(0xB17E5);
  std::vector<uint8_t> block(24);
  int failures = 0;
  for (int round = 0; round < 50000 && failures < 10; ++round) {
    for (uint8_t& b : block) b = static_cast<uint8_t>(gen.Next(256));
    const size_t n = 1 + gen.Next(static_cast<uint32_t>(block.size()));
    Input in;
    in.mode = kModes[round % 3];
    in.options = kOptionSets[gen.Next(std::size(kOptionSets))];
    if (gen.Next(2) == 0) in.options |= DECODE_MODERN;
    in.code = page.Place(block.data(), n);
    in.readable = n;
    in.runtime = kRuntimes[round % 3];
    in.limit = static_cast<uint32_t>(n);
    in.fillSeed = static_cast<uint64_t>(round);
    const std::string failure = CheckDecode(in);
    if (!failure.empty()) {
      ++failures;
      ADD_FAILURE() << failure << "\n  " << Describe(in, n);
    }
  }
}

// ---- Threads --------------------------------------------------------------------------------------------
// The public results of a walk over every offset of `code`, as one fingerprint per offset.
std::vector<uint64_t> Walk(const std::vector<uint8_t>& code, uint32_t mode, uint64_t options) {
  std::vector<uint64_t> prints;
  prints.reserve(code.size());
  DecodeRecord r{};
  for (size_t at = 0; at < code.size(); ++at) {
    r.CodeAddress = reinterpret_cast<uintptr_t>(code.data() + at);
    r.RuntimeAddress = 0x10000 + at;
    r.BufferLimit = static_cast<uint32_t>(code.size() - at);
    r.Architecture = mode;
    r.FormatOptions = options;
    const int32_t result = DecodeInstruction(&r);
    uint64_t h = 0xCBF29CE484222325ull ^ static_cast<uint32_t>(result);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
    for (size_t i = offsetof(DecodeRecord, Text); i < offsetof(DecodeRecord, State); ++i) {
      h = (h ^ bytes[i]) * 0x100000001B3ull;
    }
    prints.push_back(h);
  }
  return prints;
}

TEST(Robustness, ThreadsDecodingTheSameBufferAgreeWithOneThread) {
  EncodingGenerator gen(0x7EAD5);
  std::vector<uint8_t> code;
  while (code.size() < 6000) {
    const std::vector<uint8_t> e =
        gen.Make(64, static_cast<int>(gen.Next(12)), static_cast<uint8_t>(gen.Next(256)));
    code.insert(code.end(), e.begin(), e.begin() + 1 + gen.Next(static_cast<uint32_t>(e.size())));
  }
  struct Job {
    uint32_t mode;
    uint64_t options;
  };
  const Job jobs[] = {{64, 0},
                      {32, SYNTAX_ATT},
                      {16, SYNTAX_INTEL_BARE | SEGMENTS_SHOWN},
                      {64, TAB_ON | NUMBER_PREFIX_0X},
                      {64, DECODE_MODERN},
                      {32, DECODE_MODERN | SYNTAX_ATT}};
  std::vector<std::vector<uint64_t>> expected;
  for (const Job& j : jobs) expected.push_back(Walk(code, j.mode, j.options));

  constexpr int kThreads = 8;
  std::vector<std::vector<uint64_t>> got(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();  // start together
      const Job& j = jobs[t % std::size(jobs)];
      got[t] = Walk(code, j.mode, j.options);
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(got[t], expected[t % std::size(jobs)]) << "thread " << t;
}

// ---- Long prefix chains
// ------------------------------------------------------------------------------------
constexpr size_t kChain = 1000000;

struct ChainDecode {
  std::vector<uint8_t> code;
  DecodeRecord record{};
  int32_t result = 0;
};

// kChain bytes repeating `cycle`, then `body`, decoded with `limit` (0 = none).
std::unique_ptr<ChainDecode> DecodeChain(uint32_t mode, const std::vector<uint8_t>& cycle, const char* body,
                                         uint32_t limit = 0, uint64_t options = 0) {
  auto d = std::make_unique<ChainDecode>();
  d->code.reserve(kChain + 16);
  for (size_t i = 0; i < kChain; ++i) d->code.push_back(cycle[i % cycle.size()]);
  for (uint8_t b : Bytes(body)) d->code.push_back(b);
  d->record.CodeAddress = reinterpret_cast<uintptr_t>(d->code.data());
  d->record.BufferLimit = limit;
  d->record.Architecture = mode;
  d->record.FormatOptions = options;
  d->result = DecodeInstruction(&d->record);
  return d;
}

struct ChainCase {
  uint32_t mode;
  std::vector<uint8_t> cycle;
  const char* body;
  int32_t bodyLength;  // -1: the opcode is rejected
  const char* text;
};

TEST(Robustness, MillionBytePrefixChains) {
  const ChainCase cases[] = {
      {32, {0x66}, "8B 00", 2, "mov ax, word ptr [eax]"},
      {16, {0x67}, "8B 00", 2, "mov ax, word ptr [eax]"},
      {32, {0x66, 0x67, 0xF2, 0xF3, 0x26, 0x2E, 0x36, 0x3E, 0x65}, "8B 00", 2, "mov ax, word ptr [bx+si]"},
      {32, {0xF0}, "01 18", 2, "lock add dword ptr [eax], ebx"},
      {64, {0x66, 0x48, 0x67, 0xF3}, "8B 00", 2, "mov rax, qword ptr [eax]"},
      {64,
       {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F},
       "89 C8",
       2,
       "mov r8, r9"},
      {64, {0x64, 0xF2, 0x48, 0x2E}, "89 44 24 08", 4, "mov qword ptr fs:[rsp+08h], rax"},
      {64, {0x66, 0xF2, 0xF3}, "0F 04", -1, "??? "},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + " body " + c.body);
    const auto d = DecodeChain(c.mode, c.cycle, c.body);
    const int32_t length = static_cast<int32_t>(kChain) + c.bodyLength;
    EXPECT_EQ(d->result, c.bodyLength < 0 ? DECODE_UNKNOWN_OPCODE : length);
    EXPECT_EQ(d->record.Prefixes.Count, kChain);
    EXPECT_STREQ(d->record.Text, c.text);
    if (c.bodyLength < 0) continue;
    // The limit is checked at every prefix: the exact length decodes, one byte less does not, and a
    // limit that ends on the prefixes does not either.
    EXPECT_EQ(DecodeChain(c.mode, c.cycle, c.body, static_cast<uint32_t>(length))->result, length);
    EXPECT_EQ(DecodeChain(c.mode, c.cycle, c.body, static_cast<uint32_t>(length - 1))->result,
              DECODE_OUT_OF_BLOCK);
    EXPECT_EQ(DecodeChain(c.mode, c.cycle, c.body, static_cast<uint32_t>(kChain))->result,
              DECODE_OUT_OF_BLOCK);
  }
}

// The states a chain leaves are those of a short chain of the same bytes: only the count grows.
TEST(Robustness, LongChainsKeepTheStatesOfShortOnes) {
  const std::vector<uint8_t> cycle = {0x66, 0x67, 0xF2, 0xF3, 0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0xF0, 0x4D};
  const auto longChain = DecodeChain(64, cycle, "01 44 24 08");
  // The short chain is one cycle plus the bytes the long one ends with.
  const size_t tail = kChain % cycle.size();
  std::vector<uint8_t> shortChain(cycle);
  shortChain.insert(shortChain.end(), cycle.begin(), cycle.begin() + static_cast<long>(tail));
  for (uint8_t b : Bytes("01 44 24 08")) shortChain.push_back(b);
  DecodeRecord r{};
  r.CodeAddress = reinterpret_cast<uintptr_t>(shortChain.data());
  r.Architecture = 64;
  const int32_t shortResult = DecodeInstruction(&r);
  ASSERT_GT(shortResult, 0);
  EXPECT_EQ(longChain->result, static_cast<int32_t>(kChain + 4));
  EXPECT_EQ(shortResult, static_cast<int32_t>(shortChain.size()));
  EXPECT_STREQ(longChain->record.Text, r.Text);
  EXPECT_EQ(longChain->record.Prefixes.Count, kChain);
  EXPECT_EQ(r.Prefixes.Count, shortChain.size() - 4);
  PrefixInfo a = longChain->record.Prefixes;
  PrefixInfo b = r.Prefixes;
  a.Count = b.Count = 0;
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  EXPECT_EQ(std::memcmp(&longChain->record.Operand1, &r.Operand1, sizeof r.Operand1 * 3), 0);
}

// A chain whose length would not fit the 32-bit result is rejected rather than returning a wrapped,
// negative length. It takes 2 GiB of prefix bytes and a minute or two, so it runs only when
// X86DEC_HUGE_TESTS is set.
TEST(Robustness, ChainTooLongForTheResultIsRejected) {
  if (std::getenv("X86DEC_HUGE_TESTS") == nullptr)
    GTEST_SKIP() << "fills 2 GiB of memory with prefixes and takes a minute or two; set "
                    "X86DEC_HUGE_TESTS=1 to run it";
  constexpr size_t kLongest = INT32_MAX - 64;  // the longest chain that still decodes
  const size_t size = kLongest + 1 + 2;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(p, MAP_FAILED);
  auto* code = static_cast<uint8_t*>(p);
  std::memset(code, 0x66, kLongest + 1);
  code[kLongest + 1] = 0x8B;
  code[kLongest + 2] = 0x00;

  DecodeRecord r{};
  r.Architecture = 32;
  r.CodeAddress = reinterpret_cast<uintptr_t>(code);
  EXPECT_EQ(DecodeInstruction(&r), DECODE_UNKNOWN_OPCODE);
  EXPECT_STREQ(r.Text, "??? ");
  EXPECT_EQ(r.Prefixes.Count, kLongest + 1);

  r.CodeAddress = reinterpret_cast<uintptr_t>(code + 1);
  EXPECT_EQ(DecodeInstruction(&r), static_cast<int32_t>(kLongest + 2));
  EXPECT_STREQ(r.Text, "mov ax, word ptr [eax]");

  // DecodeLength draws the same line; its layout cannot describe either.
  InstructionLayout l;
  std::memset(&l, 0xEE, sizeof l);
  EXPECT_EQ(DecodeLength(code, 0, 32, 0, &l), DECODE_UNKNOWN_OPCODE);
  EXPECT_TRUE(x86dec_check::IsZeroLayout(l));
  std::memset(&l, 0xEE, sizeof l);
  EXPECT_EQ(DecodeLength(code + 1, 0, 32, 0, &l), static_cast<int32_t>(kLongest + 2));
  EXPECT_TRUE(x86dec_check::IsZeroLayout(l));
  munmap(p, size);
}

}  // namespace
