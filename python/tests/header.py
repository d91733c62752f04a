"""The public header x86dec.h of the repository the tests sit in, read by the tests that check the package
against it (None outside a checkout)."""

import re
from pathlib import Path

HEADER = Path(__file__).resolve().parents[2] / "engine" / "core" / "x86dec.h"


def text():
    return HEADER.read_text()


def vector_fields():
    """Every field of PrefixInfo.Reserved as the header names it: {"MASK": (shift, mask), ...}, from its
    VECTOR_<FIELD>_SHIFT and VECTOR_<FIELD>_MASK defines."""
    defines = dict(re.findall(r"^#define (VECTOR_\w+_(?:SHIFT|MASK)) (\d+)u?\b", text(), re.M))
    fields = {}
    for name, shift in defines.items():
        if name.endswith("_SHIFT"):
            field = name[len("VECTOR_") : -len("_SHIFT")]
            fields[field] = (int(shift), int(defines[f"VECTOR_{field}_MASK"]))
    return fields
