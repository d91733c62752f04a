"""The ctypes record and the constants against the public header: its pinned offsets and its #defines."""

import ctypes
import re

import pytest

import header
from x86dec import _abi, _names

HEADER = header.HEADER
pytestmark = pytest.mark.skipif(not HEADER.exists(), reason="the repository's header is not beside the tests")


def header_text():
    return HEADER.read_text()


def test_layout_matches_every_pin_of_the_header():
    # The header pins offsets and sizes as "offsetof(Type, Field) == N" and "sizeof(Type) == N", with
    # X86DEC_P for the host's pointer width.
    pin = re.compile(r"(?:offsetof\((\w+), (\w+)\)|sizeof\((\w+)\)) == (X86DEC_P(?: \+ )?)?(\d+)?")
    pointer = ctypes.sizeof(ctypes.c_void_p)
    checked = 0
    for type_name, field, sized, with_pointer, number in pin.findall(header_text()):
        structure = getattr(_abi, type_name or sized, None)
        if structure is None:  # sizeof(uintptr_t) and the like
            continue
        expected = (pointer if with_pointer else 0) + int(number or 0)
        actual = getattr(structure, field).offset if field else ctypes.sizeof(structure)
        assert actual == expected, f"{type_name or sized}.{field or 'size'}"
        checked += 1
    assert checked >= 60


def test_every_constant_matches_its_define():
    define = re.compile(r"^#define (\w+) \(?(-?(?:0x[0-9A-Fa-f]+|\d+))(?:u|ull)?\)?\s*(?:/\*.*)?$", re.M)
    seen = 0
    for name, literal in define.findall(header_text()):
        if re.fullmatch(r"REG_BIT\d+", name):
            assert _abi.REG_BITS & int(literal, 0)
            continue
        assert getattr(_abi, name, None) == int(literal, 0), name
        seen += 1
    assert seen >= 130
    assert _abi.SWEEP_LINES_SIZE(3) == 3 * 64 + 1


def test_library_exports_the_entry_points():
    for name in ("DecodeInstruction", "DecodeSweep", "EngineVersion", "EngineRevision"):
        assert hasattr(_abi.library, name)


def test_vector_fields_match_the_header():
    # Every VECTOR_<FIELD>_SHIFT / _MASK pair of the header, and no other: a field the header adds (or
    # moves) and the package misses fails here.
    fields = header.vector_fields()
    assert len(fields) >= 11
    assert _abi.VECTOR_FIELDS == fields


def test_vector_fields_read_through_the_header_layout():
    # Each field at its widest value, alone and with every other field at its widest, reads back whole.
    fields = header.vector_fields()
    everything = 0
    for shift, mask in fields.values():
        everything |= mask << shift
    for name, (shift, mask) in fields.items():
        assert _names.vector_field(mask << shift, name) == mask, name
        assert _names.vector_field(everything & ~(mask << shift), name) == 0, name
        assert _names.vector_field(everything, name) == mask, name
