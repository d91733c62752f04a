#!/usr/bin/env python3
"""Draft form rows from a vex-space file (oracle.py vex-space): one line per instruction form as objdump
decodes it, with the rules (pp, W, L, mod, reg) and the operand letters read off the canonical registers.

  infer.py vex64.tsv > forms.txt

Letters: V/H/W/U/M/L vector (reg, vvvv, r/m, r/m register, r/m memory, is4), G/B/E/R general (reg, vvvv,
r/m, r/m register), K.. opmask, T.. tile, I immediate byte; widths x (the vector length), h/q/o (a half,
quarter, eighth of it), or a fixed size in bits. The output is a starting point checked by hand against the
processor manuals; it is not read by the build.
"""
import collections
import csv
import re
import sys

PP = ["NP", "66", "F3", "F2"]
MAPS = {"1": "0F", "2": "0F38", "3": "0F3A"}
SIZES = {"BYTE": 8, "WORD": 16, "DWORD": 32, "QWORD": 64, "XMMWORD": 128, "YMMWORD": 256, "TBYTE": 80}


def split_ops(text):
    if " " not in text:
        return text, []
    mn, rest = text.split(" ", 1)
    if mn == "{vex}":
        mn, rest = rest.split(" ", 1) if " " in rest else (rest, "")
    return mn, [o.strip() for o in rest.split(",")] if rest else []


def operand(tok, group):
    """(letter, width) of one operand text; width in bits or None."""
    m = re.fullmatch(r"(?:(\w+) PTR )?\[(.*)\]", tok)
    if m:
        size = SIZES.get(m.group(1), 0) if m.group(1) else 0
        vsib = re.search(r"[xy]mm6", m.group(2))
        return ("VSIB" if vsib else "M", size)
    m = re.fullmatch(r"([xy])mm(\d+)", tok)
    if m:
        w = 128 if m.group(1) == "x" else 256
        n = int(m.group(2))
        return ({2: "V", 5: "H", 1: "W", 3: "L", 0: "H"}.get(n, "?"), w)
    m = re.fullmatch(r"tmm(\d)", tok)
    if m:
        return ("T" + {2: "reg", 5: "vvvv", 1: "rm", 0: "vvvv"}.get(int(m.group(1)), "?"), 0)
    m = re.fullmatch(r"k(\d)", tok)
    if m:
        return ("K" + {2: "reg", 5: "vvvv", 1: "rm", 0: "vvvv"}.get(int(m.group(1)), "?"), 0)
    gp = {"edx": ("G", 32), "rdx": ("G", 64), "ebp": ("B", 32), "rbp": ("B", 64), "ecx": ("E", 32),
          "rcx": ("E", 64), "eax": ("B", 32), "rax": ("B", 64)}
    if tok in gp:
        return gp[tok]
    if tok.startswith("0x"):
        return ("I", 8)
    return ("?" + tok, 0)


def main(path):
    data = collections.defaultdict(dict)
    with open(path) as f:
        for row in csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE):
            key = (row["map"], row["opcode"], row["pp"])
            data[key][(int(row["L"]), int(row["W"]), int(row["reg"]), row["rm"], int(row["vvvv"]))] = (
                int(row["objdump_len"]), row["objdump"], int(row["zydis_len"]), int(row["llvm_len"]),
                row["zydis"], row["llvm"])
    for (mp, op, pp), d in sorted(data.items(), key=lambda kv: (int(kv[0][0]), int(kv[0][1]), int(kv[0][2]))):
        # Which reg values decode, and to what, with a register and with a memory r/m.
        def mn(L, W, reg, rm, v):
            ol, ot = d[(L, W, reg, rm, v)][:2]
            return split_ops(ot)[0] if ol else None

        group = any(mn(L, W, r, rm, 5) != mn(L, W, 2, rm, 5) for L in (0, 1) for W in (0, 1) for r in range(8)
                    for rm in ("reg", "mem"))
        regs = range(8) if group else [2]
        for reg in regs:
            # Per (L, W): the forms by mod kind.
            per = {}
            for L in (0, 1):
                for W in (0, 1):
                    forms = {}
                    for rm in ("reg", "mem", "sib"):
                        if rm == "sib" and reg != 2:
                            continue
                        ol, ot, zl, ll, zt, lt = d[(L, W, reg, rm, 5)]
                        ol0, ot0 = d[(L, W, reg, rm, 0)][:2]
                        if not ol and not ol0:
                            continue
                        text = ot if ol else ot0
                        if "(bad)" in text:
                            continue
                        m, toks = split_ops(text)
                        ops = tuple(operand(t, group) for t in toks)
                        uses_vvvv = any(o[0] in ("H", "B", "Kvvvv", "Tvvvv") for o in ops) and ol
                        peers = "" if (zl == ol and ll == ol) else "peers:z%d,l%d" % (zl, ll)
                        forms["mem" if rm == "sib" and "mem" in forms else rm] = (m, ops, uses_vvvv, peers)
                    if "sib" in forms and "mem" not in forms:
                        forms["mem"] = forms.pop("sib")
                    forms.pop("sib", None)
                    merged = []
                    r, mm = forms.get("reg"), forms.get("mem")
                    if r and mm and r[0] == mm[0] and len(r[1]) == len(mm[1]):
                        ops = []
                        ok = True
                        for a, b in zip(r[1], mm[1]):
                            if a == b:
                                ops.append(a + (None,))
                            elif b[0] in ("M", "VSIB") and a[0] in ("W", "E"):
                                ops.append((a[0], a[1], b[1]))
                            else:
                                ok = False
                        if ok:
                            merged.append(("any", r[0], tuple(ops), r[2] or mm[2], r[3] or mm[3]))
                        else:
                            r = (r[0], r[1], r[2], r[3])
                    if not merged:
                        if r:
                            merged.append(("reg", r[0], tuple(o + (None,) for o in r[1]), r[2], r[3]))
                        if mm:
                            merged.append(("mem", mm[0], tuple(o + (None,) for o in mm[1]), mm[2], mm[3]))
                    per[(L, W)] = merged
            # Group identical forms over W, then over L.
            byform = collections.defaultdict(set)
            for (L, W), fl in per.items():
                for f in fl:
                    byform[f].add((L, W))
            done = set()
            out = []
            for f, lw in byform.items():
                Ws = {w for _, w in lw}
                Ls = {l for l, _ in lw}
                out.append((f, Ls, Ws))
            # merge L0/L1 forms that differ by doubling widths
            rows = []
            used = set()
            for i, (f, Ls, Ws) in enumerate(out):
                if i in used:
                    continue
                if Ls == {0}:
                    for j, (g, Ls2, Ws2) in enumerate(out):
                        if j in used or j == i or Ls2 != {1} or Ws2 != Ws or g[0] != f[0] or g[1] != f[1]:
                            continue
                        if len(g[2]) != len(f[2]):
                            continue
                        ops = []
                        ok = True
                        for a, b in zip(f[2], g[2]):
                            if a[0] != b[0]:
                                ok = False
                                break
                            def sc(x, y):
                                if x == y:
                                    return str(x) if x else ""
                                if x and y == 2 * x:
                                    return {128: "x", 64: "h", 32: "q", 16: "o"}.get(x, "?%d" % x)
                                return None
                            rw, mw = sc(a[1], b[1]), sc(a[2], b[2])
                            if rw is None or mw is None:
                                ok = False
                                break
                            ops.append((a[0], rw, mw))
                        if ok:
                            used.add(i)
                            used.add(j)
                            rows.append((f[0], f[1], ops, f[3] or g[3], f[4] or g[4], "Lx", Ws))
                            break
                if i in used:
                    continue
                used.add(i)
                ops = [(a[0], str(a[1]) if a[1] else "", str(a[2]) if a[2] else "") for a in f[2]]
                lrule = {frozenset({0}): "L128", frozenset({1}): "L256", frozenset({0, 1}): "LIG"}[frozenset(Ls)]
                rows.append((f[0], f[1], ops, f[3], f[4], lrule, Ws))
            for mod, m, ops, uses_vvvv, peers, lrule, Ws in rows:
                wrule = {frozenset({0}): "W0", frozenset({1}): "W1", frozenset({0, 1}): "WIG"}[frozenset(Ws)]
                opt = " ".join(o[0] + o[1] + ("/m" + o[2] if o[2] else "") for o in ops)
                print("%-4s %-2s %02X %-3s %-4s %-4s %-4s %-18s %-28s %s %s" % (
                    MAPS[mp], PP[int(pp)], int(op), ("/%d" % reg) if group else "", lrule, wrule, mod, m, opt,
                    "" if uses_vvvv else "vvvv=1111", peers))


if __name__ == "__main__":
    main(sys.argv[1])
