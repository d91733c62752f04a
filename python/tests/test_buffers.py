"""The caller's buffer is read in place: bytes, bytearray, memoryview (read-only ones and slices too),
array and mmap, without a copy of the buffer, and no instruction keeps the buffer alive. The package's
library is not taken for a module."""

import array
import gc
import inspect
import itertools
import mmap
import os
import pkgutil
import pydoc
import resource
import tracemalloc

import pytest

import x86dec
from x86dec import _abi

CODE = bytes.fromhex("4889c8 62f174cb5841ff c5f45810 e810000000 c3")

BIG = 64 << 20  # a copy of a buffer this large could not hide under the bounds below
BOUND = 8 << 20  # what a sweep of a few thousand instructions may allocate: its batches of records


def listing(code, **options):
    return [(i.address, i.text, i.length, i.bytes) for i in x86dec.disasm(code, **options)]


def test_every_kind_of_buffer_gives_the_same_listing(tmp_path):
    assert len(CODE) % 2 == 0  # for the array of 16-bit items and the 2-D view
    expected = listing(CODE, address=0x1000)
    assert len(expected) == 5 and expected[-1][1] == "ret"
    (tmp_path / "code.bin").write_bytes(CODE)
    (tmp_path / "padded.bin").write_bytes(b"\xcc" * 100 + CODE)
    with open(tmp_path / "code.bin", "rb") as f, open(tmp_path / "padded.bin", "rb") as g, mmap.mmap(
        f.fileno(), 0, access=mmap.ACCESS_READ
    ) as readonly, mmap.mmap(g.fileno(), 0, access=mmap.ACCESS_READ) as padded_map:
        padded = bytes(3) + CODE
        buffers = {
            "bytearray": bytearray(CODE),
            "memoryview": memoryview(CODE),
            "read-only memoryview slice": memoryview(padded)[3:],
            "bytearray slice": memoryview(bytearray(padded))[3:],
            "array": array.array("B", CODE),
            "array of words": array.array("H", CODE),  # read as its bytes
            "2-D memoryview": memoryview(bytearray(CODE)).cast("B", (2, len(CODE) // 2)),
            "strided memoryview": memoryview(bytes(b for c in CODE for b in (c, 0)))[::2],  # copied: has gaps
            "read-only mmap": readonly,
            "read-only mmap slice": memoryview(padded_map)[100:],
        }
        for name, code in buffers.items():
            assert listing(code, address=0x1000) == expected, name
            first = x86dec.decode(code, address=0x1000)
            assert (first.text, first.bytes) == (expected[0][1], expected[0][3]), name
            del first
        del buffers, code


def traced_peak(work):
    """Python's largest allocation total while `work` runs, above what was allocated before it."""
    gc.collect()
    tracemalloc.start()
    try:
        base = tracemalloc.get_traced_memory()[0]
        result = work()
        return result, tracemalloc.get_traced_memory()[1] - base
    finally:
        tracemalloc.stop()


def test_a_large_bytearray_is_decoded_in_place():
    big = bytearray(BIG)  # zeros: "add byte ptr [rax], al" over and over
    big[BIG - 3 : BIG] = b"\x48\x89\xc8"

    one, peak = traced_peak(lambda: x86dec.decode(big))
    assert (one.text, one.length, one.bytes) == ("add byte ptr [rax], al", 2, b"\0\0")
    assert peak < BOUND
    last, peak = traced_peak(lambda: x86dec.decode(memoryview(big)[BIG - 3 :], address=BIG - 3))
    assert (last.text, last.address) == ("mov rax, rcx", BIG - 3) and peak < BOUND

    kept, peak = traced_peak(lambda: list(itertools.islice(x86dec.disasm(big, address=0x400000), 3000)))
    assert len(kept) == 3000 and kept[-1].address == 0x400000 + 2 * 2999 and peak < BOUND

    # While a sweep runs the bytearray is pinned (it cannot be resized under the decoder) ...
    sweep = x86dec.disasm(big)
    next(sweep)
    with pytest.raises(BufferError):
        big.append(0)
    # ... and once the sweep is over, nothing holds it: not the sweep, not the instructions kept.
    del sweep
    gc.collect()
    big.append(0)
    assert [i.bytes for i in kept[:2]] == [b"\0\0", b"\0\0"] and one.bytes == b"\0\0"


@pytest.mark.parametrize("access", [mmap.ACCESS_READ, mmap.ACCESS_WRITE])
def test_a_large_mmap_is_decoded_in_place(tmp_path, access):
    path = tmp_path / "big.bin"
    with open(path, "wb") as f:
        f.truncate(4 * BIG)  # sparse: only the pages the decoder reads come into memory
        f.seek(4 * BIG - 4)
        f.write(b"\x48\x89\xc8\xc3")
    rss_before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss  # KiB
    with open(path, "r+b") as f:
        mapped = mmap.mmap(f.fileno(), 0, access=access)
    try:
        one, peak = traced_peak(lambda: x86dec.decode(mapped))
        assert one.text == "add byte ptr [rax], al" and peak < BOUND
        tail, peak = traced_peak(lambda: listing(memoryview(mapped)[4 * BIG - 4 :], address=0x1000))
        assert tail == [(0x1000, "mov rax, rcx", 3, b"\x48\x89\xc8"), (0x1003, "ret", 1, b"\xc3")]
        assert peak < BOUND
        kept, peak = traced_peak(lambda: list(itertools.islice(x86dec.disasm(mapped, mode=32), 3000)))
        assert len(kept) == 3000 and peak < BOUND
        # A copy of the mapping would have brought its 256 MiB into memory.
        assert resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - rss_before < (BIG >> 10)
    finally:
        gc.collect()
        mapped.close()  # fails (BufferError) while anything still exports the mapping
    # The instructions outlive the mapping: they keep their own bytes.
    assert (one.bytes, kept[-1].bytes, kept[-1].text) == (b"\0\0", b"\0\0", "add byte ptr [eax], al")


def test_the_bundled_library_is_not_taken_for_a_module():
    library = os.path.basename(_abi.LIBRARY_PATH)
    assert os.path.exists(_abi.LIBRARY_PATH) and library.startswith("libx86dec.so")
    assert inspect.getmodulename(library) is None
    submodules = {module.name for module in pkgutil.iter_modules(x86dec.__path__)}
    assert submodules == {"_abi", "_names", "elf"}
    contents = pydoc.render_doc(x86dec, renderer=pydoc.plaintext)
    assert "PACKAGE CONTENTS" in contents and "libx86dec" not in contents
