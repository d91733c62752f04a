#!/usr/bin/env python3
"""Compares x86dec (tools/x86dis) with llvm-objdump-19 on APX code: the length and the mnemonic with the
register names of each instruction (numbers, spacing and pseudo-prefixes aside).

    compare_llvm.py X86DIS space        every REX2 and EVEX map 4 case of apx_space (tools/apx/apx_vectors.py)
    compare_llvm.py X86DIS elf FILE...  the instruction starts llvm-objdump-19 lists in object files

Prints the counts and the first disagreements of each kind."""
import collections
import os
import re
import subprocess
import sys

sys.path.insert(0, __import__("os").path.dirname(__file__))
import llvm_cases  # noqa: E402

REG = re.compile(r"\b(r(?:[0-9]|[12][0-9]|3[01])[bwdl]?|[re]?[abcd]x|[abcd][lh]|[re]?(?:si|di|sp|bp)|(?:si|di|sp|bp)l|"
                 r"[xyz]mm[0-9]+|k[0-7]|cr[0-9]+|dr[0-9]+|[cdefgs]s|st\(?[0-7]?\)?|mm[0-7]|rip)\b")


# The condition names both write for the same condition, and other names of one instruction (the decoder's
# own style beside LLVM's), mapped to one spelling.
CONDITIONS = {"c": "b", "nae": "b", "nb": "ae", "nc": "ae", "z": "e", "nz": "ne", "na": "be", "nbe": "a",
              "pe": "p", "po": "np", "nge": "l", "nl": "ge", "ng": "le", "nle": "g"}
SAME = {"movabs": "mov", "retn": "ret", "retfq": "retf", "sysretq": "sysret", "sysexitq": "sysexit",
        "iretq": "iret", "iretd": "iret", "pushfq": "pushf", "popfq": "popf", "cwde": "cwde", "cdqe": "cdqe"}


def canonical(mnemonic):
    mnemonic = SAME.get(mnemonic, mnemonic)
    for stem in ("cfcmov", "cmov", "setzu", "set", "ccmp", "ctest", "j"):
        if mnemonic.startswith(stem) and mnemonic[len(stem):] in CONDITIONS:
            return stem + CONDITIONS[mnemonic[len(stem):]]
    return mnemonic


def key(text):
    """The mnemonic and the register names of an Intel text."""
    t = text.lower()
    t = re.sub(r"\{(nf|evex|dfv=[^}]*)\}", " ", t)
    t = re.sub(r"#.*$", "", t)
    words = t.split()
    while words and words[0] in ("lock", "rep", "repne", "repe", "data16", "notrack"):
        words = words[1:]
    if not words:
        return ("",)
    mnemonic = canonical(words[0])
    regs = REG.findall(" ".join(words[1:]).replace("l ", "b "))
    regs = [re.sub(r"^r(\d+)l$", r"r\1b", x) for x in regs if x not in ("rip", "cs", "ds", "es", "ss")]
    regs = [re.sub(r"^st$", "st(0)", x) for x in regs]
    return (mnemonic, tuple(regs))


def x86dec_lines(x86dis, args, keep=None):
    """{offset: [length or -1, text]} of each instruction x86dis lists (its JSON lines)."""
    import json
    proc = subprocess.Popen([x86dis, "--no-symbols", "--json"] + args, stdout=subprocess.PIPE, text=True)
    lines = {}
    for line in proc.stdout:
        if not line.startswith("{"):
            continue
        address = int(line[line.index('"Address":"') + 11:].split('"', 1)[0], 16)
        if keep is not None and not keep(address):
            continue
        d = json.loads(line)
        lines[address] = [d["Result"], d["Text"].strip()]
    proc.wait()
    return lines


def compare(pairs):
    counts = collections.Counter()
    examples = collections.defaultdict(list)
    for where, (ln, lt), (xn, xt) in pairs:
        counts["all"] += 1
        if ln != xn:
            counts["length"] += 1
            examples["length"].append((where, lt, xt))
            continue
        if key(lt) != key(xt):
            counts["names"] += 1
            examples["names"].append((where, lt, xt))
    total = counts["all"]
    print(f"{total} instructions; length differs: {counts['length']} "
          f"({100.0 * (total - counts['length']) / max(total, 1):.4f} % agree); "
          f"mnemonic or register names differ: {counts['names']} "
          f"({100.0 * (total - counts['length'] - counts['names']) / max(total, 1):.4f} % agree)")
    for kind in ("length", "names"):
        for where, lt, xt in examples[kind][:15]:
            print(f"  {kind}: {where}: llvm '{lt}'  x86dec '{xt}'")
    names = collections.Counter(canonical(lt.split()[0]) if lt.split() else "" for _, lt, _ in examples["names"])
    print("  mnemonics of the name differences: " + ", ".join(f"{m} {n}" for m, n in names.most_common()))
    return counts


def main():
    x86dis, what = sys.argv[1], sys.argv[2]
    if what == "elf":
        pairs = []
        files = [a for a in sys.argv[3:] if a.endswith(".o") or "." not in os.path.basename(a)]
        for path in files:
            out = subprocess.run(["llvm-objdump-19", "-d", "-M", "intel", "--no-show-raw-insn",
                                  "--mattr=" + llvm_cases.MATTR, path], capture_output=True, text=True).stdout
            raw = subprocess.run(["llvm-objdump-19", "-d", "-M", "intel", "--mattr=" + llvm_cases.MATTR, path],
                                 capture_output=True, text=True).stdout
            llvm = {}
            last = None
            for line in raw.splitlines():
                m = re.match(r"^\s*([0-9a-f]+):\s+([0-9a-f ]+)\t(.*)$", line)
                if m:
                    last = int(m.group(1), 16)
                    llvm[last] = [len(m.group(2).split()), re.sub(r"\s+", " ", m.group(3).strip())]
                    continue
                m = re.match(r"^\s*([0-9a-f]+):\s+([0-9a-f ]+)$", line)
                if m and last is not None:
                    llvm[last][0] += len(m.group(2).split())
            del out
            mine = x86dec_lines(x86dis, ["--elf", path])
            for addr, v in sorted(llvm.items()):
                if v[1].startswith("<unknown>"):
                    continue
                pairs.append((f"{path}+{addr:x}", v, mine.get(addr, [0, "<none>"])))
        counts = compare(pairs)
        # --min LENGTH NAMES: fail below these agreements (percent).
        if "--min" in sys.argv:
            i = sys.argv.index("--min")
            total = max(counts["all"], 1)
            length = 100.0 * (total - counts["length"]) / total
            names = 100.0 * (total - counts["length"] - counts["names"]) / total
            if counts["all"] < 1000 or length < float(sys.argv[i + 1]) or names < float(sys.argv[i + 2]):
                sys.exit(1)
        return
    import apx_vectors
    cases = apx_vectors.space()
    llvm = llvm_cases.decode(cases)
    blob = bytearray()
    for c in cases:
        blob += bytes(c) + bytes(16 - len(c)) + b"\x90" * 16
    path = "/tmp/x86dec_apx_cases.bin"
    with open(path, "wb") as f:
        f.write(blob)
    mine = x86dec_lines(x86dis, ["-f", path], lambda a: a % 32 == 0)
    pairs = []
    for i, c in enumerate(cases):
        ln, lt = llvm[i]
        if ln <= 0:
            continue
        pairs.append((c.hex(), (ln, lt), tuple(mine.get(i * 32, [0, "<none>"]))))
    compare(pairs)
    undefined_by_llvm = sum(1 for i in range(len(cases)) if llvm[i][0] <= 0 and mine.get(i * 32, [0, "???"])[1] != "???")
    print(f"{undefined_by_llvm} cases LLVM rejects and x86dec decodes")


if __name__ == "__main__":
    main()
