// The WebAssembly decoder's speed in node: a linear sweep over the executable sections of a real ELF file
// (the C library by default), decoding and formatting every instruction with the default options (Intel
// syntax), as bench/x86dec_bench does natively. Next to it, when the native benchmark is built, its
// figure for the same corpus.
//
//   node web/bench.mjs [--elf FILE] [--site DIR] [--native build/bench/x86dec_bench] [--seconds 1.5]
//                      [--rounds 3]
//
// Reports the best of several timed rounds (each round: the WebAssembly figures for SECONDS each, then
// the native benchmark): the decoder alone (the wrapper's `sweep`: DecodeSweep with no records or texts
// kept, only the results read back), and the listing the page builds (the wrapper's
// `disassemble`: an entry with address, bytes and text per instruction, 16 KiB at a time).
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { executableSections } from "./elf.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
};
const libc = ["/lib/x86_64-linux-gnu/libc.so.6", "/usr/lib/x86_64-linux-gnu/libc.so.6"].find(existsSync);
const elfPath = option("--elf", libc);
const site = option("--site", join(root, process.env.WEB_BUILD_DIR ?? "build-web", "site"));
const nativePath = option("--native", join(root, "build", "bench", "x86dec_bench"));
const seconds = Number(option("--seconds", "1.5"));
const rounds = Number(option("--rounds", "3"));

// The shortest of the repetitions of `round` for SECONDS, in milliseconds of the process's CPU time (as
// Google Benchmark computes its rates), so that time spent waiting for a busy machine does not count.
function best(round) {
  let fastest = Infinity;
  let result;
  const end = performance.now() + seconds * 1000;
  do {
    const start = process.cpuUsage();
    result = round();
    const used = process.cpuUsage(start);
    fastest = Math.min(fastest, (used.user + used.system) / 1000);
  } while (performance.now() < end);
  return { ...result, ms: fastest };
}

const { loadDecoder } = await import(pathToFileURL(resolve(site, "x86dec.js")));
const decoder = await loadDecoder(readFileSync(join(site, "x86dec.wasm")));
const file = readFileSync(elfPath);
const { mode, sections } = executableSections(file);
const size = sections.reduce((sum, s) => sum + s.code.length, 0);

// The native figure: bench/x86dec_bench's x86dec sweep over the same file (its "extra" corpus), best
// of its repetitions.
const native = existsSync(nativePath)
  ? () => {
      const report = join(mkdtempSync(join(tmpdir(), "x86dec-bench-")), "native.json");
      execFileSync(
        nativePath,
        [
          "--benchmark_filter=^x86dec/extra$",
          "--benchmark_repetitions=3",
          "--benchmark_min_time=0.2",
          `--benchmark_out=${report}`,
          "--benchmark_out_format=json",
        ],
        { env: { ...process.env, X86DEC_BENCH_ELF: elfPath }, stdio: "ignore" },
      );
      const runs = JSON.parse(readFileSync(report, "utf8")).benchmarks.filter(
        (b) => b.run_type === "iteration",
      );
      rmSync(dirname(report), { recursive: true });
      return Math.max(0, ...runs.map((b) => b.items_per_second));
    }
  : null;

// Rounds of each, one after the other, so that a busy machine slows all of them alike; the best counts.
let sweepRate = 0;
let listingRate = 0;
let nativeRate = 0;
const perSecond = ({ instructions, ms }) => (instructions / ms) * 1000;
for (let round = 0; round < rounds; ++round) {
  sweepRate = Math.max(
    sweepRate,
    perSecond(
      best(() => {
        let instructions = 0;
        for (const s of sections)
          instructions += decoder.sweep(s.code, { mode, address: s.address }).instructions;
        return { instructions };
      }),
    ),
  );
  // In pieces of 16 KiB, as a page shows them (a piece may end in a cut-off instruction).
  listingRate = Math.max(
    listingRate,
    perSecond(
      best(() => {
        let instructions = 0;
        for (const s of sections) {
          for (let at = 0; at < s.code.length; at += 16384) {
            const piece = s.code.subarray(at, at + 16384);
            instructions += decoder.disassemble(piece, { mode, address: s.address + BigInt(at) }).length;
          }
        }
        return { instructions };
      }),
    ),
  );
  if (native) nativeRate = Math.max(nativeRate, native());
}

const instructions =
  decoder.sweep(sections[0].code, { mode }).instructions +
  sections.slice(1).reduce((n, s) => n + decoder.sweep(s.code, { mode }).instructions, 0);
const millions = (rate) => (rate / 1e6).toFixed(2);
console.log(`${elfPath}: ${(size / 1024).toFixed(0)} KiB of code, ${instructions} instructions, ${mode}-bit`);
console.log(`wasm (node ${process.version}), decode + text:    ${millions(sweepRate)} M instructions/s`);
console.log(`wasm (node ${process.version}), listing entries:  ${millions(listingRate)} M instructions/s`);
if (native) {
  console.log(`native (${nativePath}):  ${millions(nativeRate)} M instructions/s`);
  console.log(`wasm / native: ${(sweepRate / nativeRate).toFixed(2)}`);
} else {
  console.log(`native: ${nativePath} not built (cmake --build build --target x86dec_bench)`);
}
