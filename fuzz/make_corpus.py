#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz target into fuzz/corpus/ (one file per seed).

Each seed is the target's 19-byte header (mode, FormatOptions, RuntimeAddress, BufferLimit; see
decode_fuzz.cpp) followed by one short encoding. The encodings cover every slot of the one-byte and 0F
maps, the defined slots of 0F 38 and 0F 3A, the SIMD opcodes with their 66/F2/F3 prefixes, REX forms
and mixed prefix chains, and (with DECODE_MODERN) one VEX and one EVEX form per map, pp and opcode, and the
APX forms (REX2 per map and opcode, the EVEX map 4 per opcode, ND and NF), and AMD's XOP and 3DNow! forms
and the bytes AMD's and Intel's processors read differently.
Modes, options, runtime addresses and limits rotate over the seeds.

    python3 fuzz/make_corpus.py      # rewrites fuzz/corpus/
"""
import hashlib
import itertools
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus")

MODES = [1, 2, 0, 3]  # header byte 0: 32, 64, 16, other
OPTIONS = [0x0, 0x1, 0x100, 0x200, 0x400, 0x10000, 0x1000000, 0x1010401, 0x300, 0x1000201]
RUNTIMES = [0, 0x401000, 0x7FFFFFFFF000, 0xFFFFFFFFFFFFFFF0]
# Operand tails after the opcode: ModRM forms with SIB, 8- and 32-bit displacements, registers,
# RIP-relative / absolute addresses and 16-bit forms, then immediate bytes.
TAILS = [
    "44 24 08 11 22 33 44 55 66 77 88",
    "05 78 56 34 12 01 02 03 04",
    "C1 10 20 30 40",
    "84 8D 00 01 00 00 7F 80 90",
    "00 00 00 00",
    "1C 25 44 33 22 11 FF EE",
    "46 FE 12 34 56 78",
    "BF 00 10 00 00 AA BB",
]

RANGES_0F38 = [(0x00, 0x0B), (0x10, 0x10), (0x14, 0x15), (0x17, 0x17), (0x1C, 0x1E), (0x20, 0x25),
               (0x28, 0x2B), (0x30, 0x35), (0x37, 0x41), (0xDB, 0xDF), (0xF0, 0xF1)]
RANGES_0F3A = [(0x08, 0x0F), (0x14, 0x17), (0x20, 0x22), (0x40, 0x42), (0x44, 0x44), (0x60, 0x63),
               (0xDF, 0xDF)]
SIMD_0F = list(range(0x10, 0x18)) + list(range(0x28, 0x30)) + list(range(0x50, 0x80)) + \
    list(range(0xC2, 0xC8)) + list(range(0xD0, 0x100))


def expand(ranges):
    return [b for lo, hi in ranges for b in range(lo, hi + 1)]


def h(text):
    return bytes.fromhex(text)


def encodings():
    """Yields (encoding, 64-bit only)."""
    yield from ((code, False) for code in plain_encodings())
    for rex, body in itertools.product([0x48, 0x4C, 0x41, 0x4F, 0x40],
                                       ["89 C8", "8B 04 24", "C7 00 01 00 00 00", "B8 11 22 33 44 55 66 77 88",
                                        "0F 10 0C 24", "66 0F 6F C1", "0F B6 C4", "8A 04 25 00 10 00 00"]):
        yield bytes([rex]) + h(body), True


def plain_encodings():
    tails = itertools.cycle(TAILS)
    for op in range(256):  # one-byte map
        yield bytes([op]) + h(next(tails))
    for op in range(256):  # 0F map
        yield bytes([0x0F, op]) + h(next(tails))
    for op in expand(RANGES_0F38):
        yield bytes([0x66, 0x0F, 0x38, op]) + h(next(tails))
        yield bytes([0x0F, 0x38, op]) + h(next(tails))
    for op in [0xF0, 0xF1]:
        yield bytes([0xF2, 0x0F, 0x38, op]) + h(next(tails))
    for op in expand(RANGES_0F3A):
        yield bytes([0x66, 0x0F, 0x3A, op]) + h(next(tails))
    yield h("0F 3A 0F C1 08")
    prefixes = itertools.cycle([0x66, 0xF2, 0xF3])
    for op in SIMD_0F:
        yield bytes([next(prefixes), 0x0F, op]) + h(next(tails))
    # Prefix chains, repeats and mixes.
    for chain in ["F0 01 18", "F0 F0 F0 01 18", "66 66 66 90", "67 67 8B 00", "66 48 8B 00", "48 66 8B 00",
                  "F2 F3 A4", "F3 F2 A6", "2E 3E 26 36 64 65 8B 00", "64 8B 04 24", "3E 74 10", "2E 0F 84 00 01 00 00",
                  "F3 90", "66 67 F2 F3 F0 2E 3E 26 36 64 65 48 8B 44 24 08", "66 F2 0F 10 C1", "F3 66 0F 10 C1",
                  "66" * 40 + "90", "F3 48 0F B8 C1", "67 E3 10", "66 67 A1 44 33 22 11 88 77 66 55"]:
        yield h(chain)


DECODE_MODERN = 1 << 32
DECODE_AMD = 1 << 34


def vector_key(code):
    """(map, pp, opcode) of a VEX or EVEX encoding."""
    if code[0] == 0x62:
        return (0x62, code[1] & 7, code[2] & 3, code[4])
    if code[0] == 0xC4:
        return (code[1] & 31, code[2] & 3, code[3])
    return (1, code[1] & 3, code[2])


def vex_encodings():
    """Yields (encoding, mode byte): one VEX and one EVEX form per map, pp and opcode from the test vectors, in
    64-bit and 32-bit code, with a segment or 67 prefix now and then."""
    vectors = os.path.join(HERE, "..", "tests", "vectors")
    for name, mode in [("vex64.txt", 2), ("vex32.txt", 1), ("evex64.txt", 2), ("evex32.txt", 1)]:
        seen = set()
        with open(os.path.join(vectors, name)) as f:
            for n, line in enumerate(f):
                fields = line.split()
                if line.startswith("#") or fields[2] == "-1":
                    continue
                code = bytes.fromhex(fields[1])
                key = vector_key(code)
                if key in seen:
                    continue
                seen.add(key)
                prefix = [b"", b"", b"\x64", b"\x67", b"\x66"][n % 5]
                yield prefix + code + h(TAILS[n % len(TAILS)]), mode


def apx_encodings():
    """Yields APX encodings of 64-bit code: one REX2 form per map and opcode and one EVEX map 4 form per
    opcode, ND and NF from the APX test vectors, with a segment or 67 prefix now and then."""
    path = os.path.join(HERE, "..", "tests", "vectors", "apx64.txt")
    if not os.path.exists(path):
        return
    seen = set()
    with open(path) as f:
        for n, line in enumerate(f):
            fields = line.split()
            if line.startswith("#") or fields[2] == "-1":
                continue
            code = bytes.fromhex(fields[1])
            key = (0xD5, code[1] >> 7, code[2]) if code[0] == 0xD5 else (0x62, code[3] & 0x14, code[4])
            if key in seen:
                continue
            seen.add(key)
            prefix = [b"", b"", b"\x64", b"\x67", b"\x2e"][n % 5]
            yield prefix + code + h(TAILS[n % len(TAILS)])


VENDOR_READINGS = ["48 FF 18", "48 FF 28", "48 0F B2", "4C 0F B4", "0F 05", "0F 07", "0F 34", "48 0F 35", "66 C3",
                   "66 C2", "66 FF", "66 48 FF", "C4 E3 71 48", "C4 E3 F5 49", "C4 63 31 48"]


def amd_encodings():
    """Yields (encoding, mode byte): AMD's forms from the test vectors, one XOP form per map and opcode and
    one 3DNow! form per suffix, in the mode of their line, with a segment or 67 prefix now and then."""
    vectors = os.path.join(HERE, "..", "tests", "vectors")
    modes = {"16": 0, "32": 1, "64": 2}
    seen = set()
    for name in ["xop64.txt", "xop32.txt", "3dnow.txt"]:
        path = os.path.join(vectors, name)
        if not os.path.exists(path):
            continue
        with open(path) as f:
            for n, line in enumerate(f):
                fields = line.split()
                if line.startswith("#") or fields[2] == "-1":
                    continue
                code = bytes.fromhex(fields[1])
                key = (fields[0], code[1] & 0x1F, code[3]) if code[0] == 0x8F else (fields[0], code[-1])
                if key in seen:
                    continue
                seen.add(key)
                prefix = [b"", b"", b"\x64", b"\x67", b"\x2e"][n % 5]
                yield prefix + code + h(TAILS[n % len(TAILS)]), modes[fields[0]]
    # The bytes the two vendors' processors read differently (REX.W far pointers, syscall / sysenter, 66 on
    # near ret and indirect branches), and vpermil2ps / vpermil2pd, in every mode.
    for n, code in enumerate(VENDOR_READINGS):
        for mode in (0, 1, 2):
            yield h(code) + h(TAILS[(n + mode) % len(TAILS)]), mode


def header(i, code_size, only64, mode=None, extra_options=0):
    if mode is None:
        mode = 2 if only64 else MODES[i % len(MODES)]
    options = OPTIONS[(i // 3) % len(OPTIONS)] | extra_options
    runtime = RUNTIMES[(i // 7) % len(RUNTIMES)]
    # Mostly the whole buffer; every fifth seed without a limit, every seventh cut short.
    limit = 0xFFFF
    if i % 5 == 4:
        limit = 0
    elif i % 7 == 6:
        limit = max(1, code_size - 3)
    return struct.pack("<BQQH", mode, options, runtime, limit)


def main():
    if os.path.isdir(OUT):
        shutil.rmtree(OUT)
    os.makedirs(OUT)
    count = 0
    for i, (code, only64) in enumerate(encodings()):
        data = header(i, len(code), only64) + code
        name = hashlib.sha1(data).hexdigest()[:16]
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        count += 1
    for i, (code, mode) in enumerate(vex_encodings()):
        data = header(i, len(code), False, mode, DECODE_MODERN) + code
        name = hashlib.sha1(data).hexdigest()[:16]
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        count += 1
    for i, (code, mode) in enumerate(amd_encodings()):
        data = header(i, len(code), False, mode, DECODE_MODERN | (DECODE_AMD if i % 3 == 2 else 0)) + code
        name = hashlib.sha1(data).hexdigest()[:16]
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        count += 1
    for i, code in enumerate(apx_encodings()):
        data = header(i, len(code), True, 2, DECODE_MODERN) + code
        name = hashlib.sha1(data).hexdigest()[:16]
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        count += 1
    print(f"{count} seeds in {OUT}")


if __name__ == "__main__":
    main()
