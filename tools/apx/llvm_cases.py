#!/usr/bin/env python3
"""Decodes many candidate instructions with llvm-objdump-19 at once: each case is placed in a 32-byte
block (the case's bytes, zeros after them up to byte 16, then sixteen 90 bytes that bring the listing back
in step), and the line at each block's start is the case's decoding.

    decode(cases) -> list of (length or -1, text) in the order of `cases` (each a bytes object)
"""
import os
import re
import subprocess
import tempfile

MATTR = "+egpr,+ndd,+nf,+ccmp,+push2pop2,+ppx,+zu,+cf,+avx512f,+avx512bw,+avx512dq,+avx512vl,+bmi,+bmi2"
BLOCK = 32


def decode(cases):
    blob = bytearray()
    for c in cases:
        assert len(c) <= 16
        blob += bytes(c) + bytes(16 - len(c)) + b"\x90" * 16
    with tempfile.TemporaryDirectory() as d:
        raw, obj = os.path.join(d, "cases.bin"), os.path.join(d, "cases.o")
        with open(raw, "wb") as f:
            f.write(blob)
        subprocess.run(["objcopy", "-I", "binary", "-O", "elf64-x86-64", "-B", "i386:x86-64", "--rename-section",
                        ".data=.text,contents,alloc,load,readonly,code", "cases.bin", "cases.o"], cwd=d, check=True)
        out = subprocess.run(["llvm-objdump-19", "-d", "-z", "-M", "intel", "--mattr=" + MATTR, obj],
                             capture_output=True, text=True, check=True).stdout
    lines = {}
    # "   address: bytes<TAB>text"; an instruction of many bytes goes on with a line of bytes alone.
    line_re = re.compile(r"^\s*([0-9a-f]+):\s+([0-9a-f ]+)\t(.*)$")
    more_re = re.compile(r"^\s*([0-9a-f]+):\s+([0-9a-f ]+)$")
    last = None
    for line in out.splitlines():
        m = line_re.match(line)
        if m:
            last = int(m.group(1), 16)
            lines[last] = [len(m.group(2).split()), m.group(3).strip()]
            continue
        m = more_re.match(line)
        if m and last is not None:
            lines[last][0] += len(m.group(2).split())
    result = []
    for i in range(len(cases)):
        n, text = lines.get(i * BLOCK, (0, "<none>"))
        if text.startswith("<unknown>") or text == "(bad)":
            result.append((-1, ""))
        else:
            result.append((n, re.sub(r"\s+", " ", text)))
    return result
