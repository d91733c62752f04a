#!/usr/bin/env python3
"""Compares x86dec (DECODE_MODERN) with the oracles over a vex-space or an evex-space file (oracle.py).

  compare.py vex BUILD_DIR vex64.tsv [--all]
  compare.py evex BUILD_DIR evex64.tsv [--all] [--mnemonic M]

For every candidate: x86dec's length and text, and objdump's text normalised to x86dec's Intel syntax
(size keywords "dqword ptr"/"ymmword ptr", numbers "30h", no "*1" scale; for EVEX also masks, rounding
and broadcasts, see normalise_evex). Prints each kind of difference once per opcode (all of them with
--all) and a count per kind.
  vex:  "ours-only" (x86dec decodes, objdump rejects), "objdump-only", "length", "text"; once per (map, pp,
        opcode).
  evex: "ours-only" (x86dec decodes, two of the three oracles reject), "rejected" (x86dec rejects, two
        accept), "length", "text", "broadcast" (a {1toN}, which objdump does not write, checked against
        Zydis's); once per (map, pp, opcode, W). --mnemonic M keeps the candidates whose text names M.
"""
import collections
import csv
import re
import subprocess
import sys

KEYWORDS = {"BYTE": "byte", "WORD": "word", "DWORD": "dword", "QWORD": "qword", "XMMWORD": "dqword",
            "YMMWORD": "ymmword", "ZMMWORD": "zmmword", "TBYTE": "tbyte"}


# ---- VEX ---------------------------------------------------------------------------------------------------
def normalise_vex(text):
    """objdump's Intel text of a VEX instruction in x86dec's spelling."""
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


def judge_vex(r, n, ours, theirs, ol):
    """The kind of difference of one VEX candidate, or None (`ol`: objdump's length, 0 when it rejects)."""
    ours = ours.rstrip()
    if n <= 0 and ol == 0:
        return None
    if n > 0 and ol == 0:
        return "ours-only"
    if n <= 0:
        return "objdump-only"
    if n != ol:
        return "length"
    if normalise_vex(theirs) != ours:
        return "text"
    return None


def describe_vex(r, kind, n, ours, ol):
    return "%-12s map%s pp%s %02X L%s W%s reg%s %s v%s  %s\n      ours %2d %s\n   objdump %2d %s  (zydis %s %s | llvm %s %s)" % (
        kind, r["map"], r["pp"], int(r["opcode"]), r["L"], r["W"], r["reg"], r["rm"], r["vvvv"], r["bytes"],
        n, ours, ol, normalise_vex(r["objdump"]), r["zydis_len"], r["zydis"], r["llvm_len"], r["llvm"])


# ---- EVEX --------------------------------------------------------------------------------------------------
def hexnum(v):
    return ("%02X" % v if v <= 0xFF else "%08X" % v) + "h"


def normalise_evex(text):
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


def judge_evex(r, n, ours, theirs, ol):
    """The kind of difference of one EVEX candidate, or None (`ol`: objdump's length, 0 when it rejects)."""
    raw = ours
    ours = ours.rstrip()
    if n <= 0 and ol == 0:
        return None
    broadcast = re.search(r"\{1to\d+\}", ours)
    votes = (ol > 0) + (int(r["zydis_len"]) > 0) + (int(r["llvm_len"]) > 0)
    if n > 0 and votes < 2:
        return "ours-only"
    if n <= 0 and votes >= 2:
        return "rejected"
    if n <= 0 or ol == 0:
        return None
    if n != ol:
        return "length"
    if not same_text(normalise_evex(theirs), raw):
        return "text"
    if broadcast and broadcast.group(0) not in r["zydis"]:
        return "broadcast"
    return None


def describe_evex(r, kind, n, ours, ol):
    return ("%-12s map%s pp%s %02X LL%s W%s b%s k%s z%s reg%s %s v%s  %s\n      ours %2d %s\n   objdump %2d %s"
            "\n           (zydis %s %s | llvm %s %s)" % (
                kind, r["map"], r["pp"], int(r["opcode"]), r["LL"], r["W"], r["b"], r["aaa"], r["z"],
                r["reg"], r["rm"], r["vvvv"], r["bytes"], n, ours, ol, normalise_evex(r["objdump"]),
                r["zydis_len"], r["zydis"], r["llvm_len"], r["llvm"]))


# ---- Both --------------------------------------------------------------------------------------------------
# Per encoding: what marks objdump's rejection, objdump's text in x86dec's spelling, the kind of difference
# of a candidate, the columns that say which differences are one (printed once without --all), and the
# report of one.
Encoding = collections.namedtuple("Encoding", "bad normalise judge key describe")
ENCODINGS = {
    "vex": Encoding("(bad)", normalise_vex, judge_vex, ("map", "pp", "opcode"), describe_vex),
    "evex": Encoding("bad", normalise_evex, judge_evex, ("map", "pp", "opcode", "W"), describe_evex),
}


def decode_rows(build, paths):
    """The rows of the oracle files and, for each, x86dec's (result, text) from x86dec-lines."""
    rows = [r for path in paths for r in csv.DictReader(open(path), delimiter="\t", quoting=csv.QUOTE_NONE)]
    inp = "".join("%s %s\n" % (r["mode"], r["bytes"]) for r in rows)
    out = subprocess.run([build + "/tools/sweep/x86dec-lines"], input=inp, capture_output=True, text=True,
                         check=True).stdout.splitlines()
    decoded = []
    for line in out:
        n, ours = line.split("\t", 1)
        decoded.append((int(n), ours))
    return rows, decoded


def main(encoding, build, path, show_all, only):
    e = ENCODINGS[encoding]
    rows, decoded = decode_rows(build, [path])
    kinds = collections.Counter()
    seen = set()
    for r, (n, ours) in zip(rows, decoded):
        theirs = r["objdump"]
        if only and only not in theirs and only not in ours.rstrip():
            continue
        ol = 0 if e.bad in theirs else int(r["objdump_len"])
        kind = e.judge(r, n, ours, theirs, ol)
        if kind is None:
            continue
        kinds[kind] += 1
        key = (kind,) + tuple(r[column] for column in e.key)
        if show_all or key not in seen:
            seen.add(key)
            print(e.describe(r, kind, n, ours.rstrip(), ol))
    print(dict(kinds))


if __name__ == "__main__":
    if len(sys.argv) < 4 or sys.argv[1] not in ENCODINGS:
        sys.exit(__doc__)
    only = sys.argv[sys.argv.index("--mnemonic") + 1] if "--mnemonic" in sys.argv else None
    main(sys.argv[1], sys.argv[2], sys.argv[3], "--all" in sys.argv, only)
