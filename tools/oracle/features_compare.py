#!/usr/bin/env python3
"""Compares the CPU features InstructionFeatures gives with iced-x86's (Instruction.cpuidFeatures, in node)
over the code of real libraries.

  features_compare.py BUILD_DIR LIBRARY.so [...] [--iced NODE_MODULES] [--show N] [--mode 64]

Decodes each library's .text as a linear sweep with DECODE_MODERN, then has iced decode the same offsets
(features_iced.js). iced's names are mapped to the /proc/cpuinfo names (MAPPED below); iced's baseline
(INTEL8086 .. INTEL486, MULTIBYTENOP, PAUSE) and the lm of 64-bit code are left out on both sides. An
instruction counts when either side names a feature; "SIMD" are those with an MMX, SSE or vector
register operand or a vector encoding. Prints the agreement per group and the commonest disagreements.
"""
import argparse
import collections
import ctypes
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

MAPPED = {
    "AVX512_VBMI": "avx512vbmi", "AVX512_IFMA": "avx512ifma", "SHA": "sha_ni", "LZCNT": "abm",
    "PREFETCHW": "3dnowprefetch", "CLFSH": "clflush", "CMPXCHG16B": "cx16", "D3NOW": "3dnow",
    "D3NOWEXT": "3dnowext", "SSE3": "pni", "CET_IBT": "ibt", "CET_SS": "shstk", "MONITORX": "mwaitx",
    "SGX1": "sgx", "SKINIT_or_SVM": "svm", "FPU287": "fpu", "FPU387": "fpu", "HLE_or_RTM": "rtm",
}
IGNORED = {"INTEL8086", "INTEL186", "INTEL286", "INTEL386", "INTEL486", "X64", "MULTIBYTENOP", "PAUSE"}

DECODE_MODERN = 1 << 32
P = ctypes.sizeof(ctypes.c_void_p)
RECORD_SIZE = P + 550
MNEMONIC_AT = P + 88 + 8
CATEGORY_AT = P + 88
RESERVED_AT = P + 364 + 4
OPERAND_KIND_AT = [P + 148 + 32, P + 220 + 32, P + 292 + 32]
SIMD_CLASSES = 0x10000 | 0x80000  # REGCLASS_MMX, REGCLASS_SSE


def text_section(path):
    with open(path, "rb") as f:
        data = f.read()
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", data, 0x3A)
    def header(i):
        return struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize)
    strtab = header(shstrndx)
    for i in range(shnum):
        h = header(i)
        name_at = strtab[4] + h[0]
        name = data[name_at:data.index(b"\0", name_at)].decode()
        if name == ".text":
            return data[h[4]:h[4] + h[5]], h[3]
    raise SystemExit(f"{path}: no .text section")


def ours(library, code, address, mode):
    lib = ctypes.CDLL(library)
    lib.DecodeSweep.restype = ctypes.c_size_t
    lib.DecodeSweep.argtypes = (ctypes.c_void_p, ctypes.c_size_t, ctypes.c_uint64, ctypes.c_uint32,
                                ctypes.c_uint64, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p,
                                ctypes.c_size_t, ctypes.POINTER(ctypes.c_size_t))
    lib.InstructionFeatures.restype = ctypes.c_uint32
    lib.InstructionFeatures.argtypes = (ctypes.c_void_p, ctypes.c_void_p)
    lib.FeatureName.restype = ctypes.c_char_p
    lib.FeatureName.argtypes = (ctypes.c_uint32,)
    names = {}
    n = 1
    while True:
        name = lib.FeatureName(n)
        if name is None and n > 255:
            break
        if name is not None:
            names[n] = name.decode()
        n += 1
    buffer = ctypes.create_string_buffer(code, len(code))
    capacity = 16384
    records = ctypes.create_string_buffer(RECORD_SIZE * capacity)
    results = (ctypes.c_int32 * capacity)()
    fset = (ctypes.c_uint64 * 4)()
    consumed = ctypes.c_size_t()
    out = []
    at = 0
    while at < len(code):
        count = lib.DecodeSweep(ctypes.addressof(buffer) + at, len(code) - at, address + at, mode,
                                DECODE_MODERN, records, results, None, capacity, ctypes.byref(consumed))
        if count == 0:
            break
        raw = records.raw[:RECORD_SIZE * count]
        offset = at
        for i in range(count):
            length = results[i]
            base = RECORD_SIZE * i
            if length > 0:
                for j in range(4):
                    fset[j] = 0
                lib.InstructionFeatures(ctypes.addressof(records) + base, fset)
                feats = {names[b] for b in names if fset[b // 64] >> (b % 64) & 1} - {"lm"}
                mnemonic = raw[base + MNEMONIC_AT:base + MNEMONIC_AT + 16].split(b"\0")[0].decode().strip()
                reserved, = struct.unpack_from("<I", raw, base + RESERVED_AT)
                simd = reserved != 0 or any(struct.unpack_from("<I", raw, base + k)[0] & SIMD_CLASSES and
                                            struct.unpack_from("<I", raw, base + k)[0] & 0x20000000
                                            for k in OPERAND_KIND_AT)
                out.append((offset, length, mnemonic, feats, simd))
                offset += length
            else:
                offset += 1
        at += consumed.value
    return out


def iced(code, offsets, mode, node_modules):
    with tempfile.TemporaryDirectory() as tmp:
        code_file = os.path.join(tmp, "code.bin")
        offsets_file = os.path.join(tmp, "offsets.txt")
        with open(code_file, "wb") as f:
            f.write(code)
        with open(offsets_file, "w") as f:
            f.write("\n".join(str(o) for o in offsets) + "\n")
        env = dict(os.environ, NODE_PATH=node_modules)
        text = subprocess.run(["node", os.path.join(HERE, "features_iced.js"), code_file, str(mode), offsets_file],
                              check=True, capture_output=True, text=True, env=env).stdout
    result = {}
    for line in text.splitlines():
        parts = line.split(" ")
        names = {MAPPED.get(n, n.lower()) for n in parts[2].split(",") if n and n not in IGNORED}
        result[int(parts[0])] = (int(parts[1]), names)
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("libraries", nargs="+")
    parser.add_argument("--iced", default=os.environ.get("ICED_NODE_MODULES", "node_modules"))
    parser.add_argument("--show", type=int, default=15)
    parser.add_argument("--mode", type=int, default=64)
    args = parser.parse_args()
    library = os.path.join(args.build, "libx86dec.so")
    totals = collections.Counter()
    wrong = collections.Counter()
    for path in args.libraries:
        code, address = text_section(path)
        mine = ours(library, code, address, args.mode)
        theirs = iced(code, [m[0] for m in mine], args.mode, args.iced)
        counts = collections.Counter()
        for offset, length, mnemonic, feats, simd in mine:
            ilength, inames = theirs[offset]
            if ilength != length or "invalid" in inames or not (feats or inames):
                continue
            group = "SIMD" if simd else "other"
            same = feats == inames
            counts[group, same] += 1
            if not same:
                wrong[mnemonic, " ".join(sorted(feats)), " ".join(sorted(inames))] += 1
        for group in ("SIMD", "other"):
            good, bad = counts[group, True], counts[group, False]
            totals[group, True] += good
            totals[group, False] += bad
            if good + bad:
                print(f"{os.path.basename(path)}: {group}: {good}/{good + bad} agree "
                      f"({100.0 * good / (good + bad):.3f} %)")
    for group in ("SIMD", "other"):
        good, bad = totals[group, True], totals[group, False]
        if good + bad:
            print(f"all: {group}: {good}/{good + bad} agree ({100.0 * good / (good + bad):.3f} %)")
    for (mnemonic, feats, inames), n in wrong.most_common(args.show):
        print(f"  {n:8d}  {mnemonic:16s} ours: {feats or '-':32s} iced: {inames or '-'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
