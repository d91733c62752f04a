"""Instructions per second of x86dec.disasm over the code of a real library (libc's .text by default).

    python3 bench/bench_disasm.py [ELF_FILE] [--repeat N]

Each figure is the best of N sweeps: iterating only, reading each instruction's text, reading its
mnemonic, and, for comparison, one decode() call per instruction, and DecodeSweep alone (the batches
disasm asks for, without making Python objects). Times are the process's CPU time, as Google Benchmark
counts them for bench/x86dec_bench: on a busy machine, compare within one run.
"""

import argparse
import glob
import time

import ctypes

import x86dec
from x86dec import _abi, elf


def default_library():
    for pattern in ("/lib/x86_64-linux-gnu/libc.so.6", "/usr/lib*/libc.so.6", "/lib64/libc.so.6"):
        found = glob.glob(pattern)
        if found:
            return found[0]
    raise SystemExit("no libc found: name an ELF file")


def best_rate(sweep, repeat):
    best, count = float("inf"), 0
    for _ in range(repeat):
        start = time.process_time()
        count = sweep()
        best = min(best, time.process_time() - start)
    return count, count / best


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter
    )
    parser.add_argument("file", nargs="?", default=None)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    path = args.file or default_library()
    text = elf.section(path, ".text")
    code, address, mode = text.data, text.address, text.mode

    def iterate():
        n = 0
        for _ in x86dec.disasm(code, address, mode):
            n += 1
        return n

    def texts():
        n = 0
        for ins in x86dec.disasm(code, address, mode):
            ins.text
            n += 1
        return n

    def mnemonics():
        n = 0
        for ins in x86dec.disasm(code, address, mode):
            ins.mnemonic
            n += 1
        return n

    def one_by_one():
        n, offset = 0, 0
        part = code[: len(code) // 10]  # a tenth of the code: this way is slow
        while True:
            ins = x86dec.decode(part[offset : offset + 15], address + offset, mode)
            if ins is None:
                return n
            offset += ins.length
            n += 1

    def library_only():
        capacity = 512
        records = (_abi.DecodeRecord * capacity)()
        results = (ctypes.c_int32 * capacity)()
        lines = ctypes.create_string_buffer(_abi.SWEEP_LINES_SIZE(capacity))
        consumed = ctypes.c_size_t()
        pointer = ctypes.cast(ctypes.c_char_p(code), ctypes.c_void_p).value
        n = offset = 0
        while True:
            arrays = (records, results, lines, capacity, consumed)
            count = _abi.DecodeSweep(pointer + offset, len(code) - offset, address + offset, mode, 0, *arrays)
            n += count
            offset += consumed.value
            if count < capacity:
                return n

    print(f"{path} .text: {len(code)} bytes, {mode}-bit, x86dec {'.'.join(x86dec.version())}")
    for name, sweep in (
        ("disasm, iterate", iterate),
        ("disasm, .text", texts),
        ("disasm, .mnemonic", mnemonics),
        ("decode() per instruction", one_by_one),
        ("DecodeSweep alone", library_only),
    ):
        count, rate = best_rate(sweep, args.repeat)
        print(f"  {name:26} {count:8} instructions  {rate / 1e6:6.2f} M/s")


if __name__ == "__main__":
    main()
