#!/usr/bin/env python3
"""Compares x86dec (DECODE_MODERN) with objdump over an evex-space file (oracle.py evex-space).

  evex_compare.py BUILD_DIR evex64.tsv [--all] [--mnemonic M]

objdump's Intel text is normalised to x86dec's spelling (normalise below); a broadcast's {1toN}, which
objdump does not write, is checked against Zydis's. Prints each kind of difference once per (map, pp,
opcode, W) (all of them with --all) and a count per kind: "ours-only" (x86dec decodes, two of the three
oracles reject), "rejected" (x86dec rejects, two accept), "length", "text", "broadcast".
"""
import collections
import csv
import re
import subprocess
import sys

from compare import KEYWORDS


def hexnum(v):
    return ("%02X" % v if v <= 0xFF else "%08X" % v) + "h"


def normalise(text):
    """objdump's Intel text of an EVEX instruction in x86dec's spelling."""
    text = re.sub(r" # .*$", "", text.replace("{evex} ", ""))
    if " " not in text:
        return text
    mnemonic, rest = text.split(" ", 1)
    ops = []
    for op in re.split(r",(?![^\[]*\])", rest):
        op = re.sub(r"(\w+) (PTR|BCST) ", lambda m: KEYWORDS.get(m.group(1), m.group(1).lower()) + " ptr ", op)
        op = op.replace("*1]", "]").replace("*1+", "+").replace("*1-", "-").replace("+riz]", "]")
        op = re.sub(r"([+-])0x([0-9a-f]+)\]", lambda m: m.group(1) + hexnum(int(m.group(2), 16)) + "]", op)
        op = re.sub(r"^0x([0-9a-f]+)$", lambda m: "%02Xh" % int(m.group(1), 16), op)
        m = re.match(r"^(.*?)(\{r[nduz]-sae\}|\{sae\})$", op)
        if m:
            ops.append(m.group(1))
            ops.append(m.group(2))
            continue
        op = re.sub(r"^([^\[{]+?)(\{k\d\})", r"\1 \2", op)
        op = re.sub(r"^([^\[{]+?)\{z\}", r"\1 {z}", op)
        op = re.sub(r"(\])(\{k\d\})", r"\1 \2", op)
        ops.append(op)
    return mnemonic + " " + ", ".join(ops)


def comparable(text):
    """A text without what the two spell differently: {1toN} (objdump does not write N), objdump's riz, and
    the address of RIP-relative and base-less operands (objdump writes rip+disp and index first)."""
    text = re.sub(r"\{1to\d+\}", "", text)
    # objdump names the predicate of vcmpps and friends (vcmpngtsh); the decoder writes the immediate.
    m = re.match(r"vcmp\w*?(ps|pd|ss|sd|ph|sh) (.*?)(, [0-9A-F]+h)?$", text)
    if m:
        text = "vcmp" + m.group(1) + " " + m.group(2)
    text = re.sub(r"\+riz(\*\d)?|riz\*\d", "", text)
    # x86dec writes a base-less SIB address displacement first, as an unsigned 32-bit number.
    def index_first(m):
        v = int(m.group(1), 16)
        disp = ("+%02X" % v if v <= 0xFF else "+%08X" % v) if v < 0x80000000 else "-%08X" % (2**32 - v)
        return "[%s%sh]" % (m.group(2), disp)
    text = re.sub(r"\[([0-9A-F]+)h\+(\w+(?:\*\d)?)\]", index_first, text)
    text = re.sub(r"\[[+-]", "[", text)
    return re.sub(r"\[(rip[^\]]*|[0-9A-F]{16}h)\]", "[ADDRESS]", text)


def same_text(theirs, ours):
    """Whether the texts agree; a text cut at 63 characters agrees with the start of the other."""
    if len(ours) < 63:
        return comparable(theirs) == comparable(ours.rstrip())
    return comparable(theirs).startswith(comparable(re.sub(r"\{[0-9a-z-]*$", "", ours)).rstrip())


def main(build, path, show_all, only):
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
        if "bad" in theirs:
            ol = 0
        raw = ours
        ours = ours.rstrip()
        if only and only not in theirs and only not in ours:
            continue
        if n <= 0 and ol == 0:
            continue
        broadcast = re.search(r"\{1to\d+\}", ours)
        votes = (ol > 0) + (int(r["zydis_len"]) > 0) + (int(r["llvm_len"]) > 0)
        if n > 0 and votes < 2:
            kind = "ours-only"
        elif n <= 0 and votes >= 2:
            kind = "rejected"
        elif n <= 0 or ol == 0:
            continue
        elif n != ol:
            kind = "length"
        elif not same_text(normalise(theirs), raw):
            kind = "text"
        elif broadcast and broadcast.group(0) not in r["zydis"]:
            kind = "broadcast"
        else:
            continue
        kinds[kind] += 1
        key = (kind, r["map"], r["pp"], r["opcode"], r["W"])
        if show_all or key not in seen:
            seen.add(key)
            print("%-12s map%s pp%s %02X LL%s W%s b%s k%s z%s reg%s %s v%s  %s\n      ours %2d %s\n   objdump %2d %s"
                  "\n           (zydis %s %s | llvm %s %s)" % (
                      kind, r["map"], r["pp"], int(r["opcode"]), r["LL"], r["W"], r["b"], r["aaa"], r["z"],
                      r["reg"], r["rm"], r["vvvv"], r["bytes"], n, ours, ol, normalise(theirs), r["zydis_len"],
                      r["zydis"], r["llvm_len"], r["llvm"]))
    print(dict(kinds))


if __name__ == "__main__":
    only = sys.argv[sys.argv.index("--mnemonic") + 1] if "--mnemonic" in sys.argv else None
    main(sys.argv[1], sys.argv[2], "--all" in sys.argv, only)
