#!/usr/bin/env python3
"""Compares x86dec (DECODE_MODERN) with the oracles over a vex-space file (oracle.py vex-space).

  compare.py BUILD_DIR vex64.tsv [--all]

For every candidate: x86dec's length and text, and objdump's text normalised to x86dec's Intel syntax
(size keywords "dqword ptr"/"ymmword ptr", numbers "30h", no "*1" scale). Prints each kind of difference
once per opcode (all of them with --all) and a count per kind: "ours-only" (x86dec decodes, objdump
rejects), "objdump-only", "length", "text".
"""
import collections
import csv
import re
import subprocess
import sys

KEYWORDS = {"BYTE": "byte", "WORD": "word", "DWORD": "dword", "QWORD": "qword", "XMMWORD": "dqword",
            "YMMWORD": "ymmword", "ZMMWORD": "zmmword", "TBYTE": "tbyte"}


def normalise(text):
    """objdump's Intel text in x86dec's spelling."""
    text = text.replace("{vex} ", "")
    if " " not in text:
        return text
    mnemonic, rest = text.split(" ", 1)
    mnemonic = {"vpcmpestriq": "vpcmpestri", "vpcmpestrmq": "vpcmpestrm"}.get(mnemonic, mnemonic)
    ops = []
    for op in rest.split(","):
        op = re.sub(r"(\w+) PTR ", lambda m: KEYWORDS.get(m.group(1), m.group(1).lower()) + " ptr ", op)
        op = op.replace("*1]", "]").replace("+riz]", "]")
        op = re.sub(r"^0x([0-9a-f]+)$", lambda m: "%02Xh" % int(m.group(1), 16), op)
        ops.append(op)
    return mnemonic + " " + ", ".join(ops)


def main(build, path, show_all):
    rows = list(csv.DictReader(open(path), delimiter="\t", quoting=csv.QUOTE_NONE))
    inp = "".join("%s %s\n" % (r["mode"], r["bytes"]) for r in rows)
    out = subprocess.run([build + "/tools/sweep/x86dec-lines"], input=inp, capture_output=True, text=True,
                         check=True).stdout.splitlines()
    kinds = collections.Counter()
    seen = set()
    for r, line in zip(rows, out):
        n, ours = line.split("\t", 1)
        n = int(n)
        ol = int(r["objdump_len"])
        theirs = r["objdump"]
        if "(bad)" in theirs:
            ol = 0
        ours = ours.rstrip()
        if n <= 0 and ol == 0:
            continue
        if n > 0 and ol == 0:
            kind = "ours-only"
        elif n <= 0:
            kind = "objdump-only"
        elif n != ol:
            kind = "length"
        elif normalise(theirs) != ours:
            kind = "text"
        else:
            continue
        kinds[kind] += 1
        key = (kind, r["map"], r["pp"], r["opcode"])
        if show_all or key not in seen:
            seen.add(key)
            print("%-12s map%s pp%s %02X L%s W%s reg%s %s v%s  %s\n      ours %2d %s\n   objdump %2d %s  (zydis %s %s | llvm %s %s)" % (
                kind, r["map"], r["pp"], int(r["opcode"]), r["L"], r["W"], r["reg"], r["rm"], r["vvvv"], r["bytes"],
                n, ours, ol, normalise(theirs), r["zydis_len"], r["zydis"], r["llvm_len"], r["llvm"]))
    print(dict(kinds))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], "--all" in sys.argv)
