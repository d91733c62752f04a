"""A small ELF reader: the sections of an x86 or x86-64 ELF file, with their addresses and bytes.

    >>> from x86dec import elf
    >>> text = elf.section("/bin/ls", ".text")
    >>> instructions = x86dec.disasm(text.data, text.address, mode=text.mode)
"""

import struct
from collections import namedtuple

Section = namedtuple("Section", "name address data executable mode")
Section.__doc__ = """One section: its name, runtime address, bytes (empty for a section that occupies no
file space), whether it holds code, and the decoding mode of the file (64 for x86-64 and x32, 32 for i386)."""

_SHF_EXECINSTR = 0x4
_SHT_NOBITS = 8
_MODES = {3: 32, 62: 64}  # e_machine: EM_386, EM_X86_64


def sections(source):
    """Every section of the ELF file `source` (a path or the file's bytes), in file order."""
    if isinstance(source, (bytes, bytearray, memoryview)):
        image = bytes(source)
    else:
        with open(source, "rb") as f:
            image = f.read()
    if image[:4] != b"\x7fELF" or len(image) < 52:
        raise ValueError("not an ELF file")
    wide = image[4] == 2
    if image[5] != 1:
        raise ValueError("not a little-endian ELF file")
    machine = struct.unpack_from("<H", image, 18)[0]
    if machine not in _MODES:
        raise ValueError(f"not an x86 ELF file (machine {machine})")
    mode = _MODES[machine]
    if wide:
        shoff, = struct.unpack_from("<Q", image, 0x28)
        entsize, count, names_index = struct.unpack_from("<HHH", image, 0x3A)
        header = struct.Struct("<IIQQQQIIQQ")
    else:
        shoff, = struct.unpack_from("<I", image, 0x20)
        entsize, count, names_index = struct.unpack_from("<HHH", image, 0x2E)
        header = struct.Struct("<IIIIIIIIII")
    if count == 0 or shoff == 0:
        return []
    if entsize < header.size or shoff + count * entsize > len(image) or names_index >= count:
        raise ValueError("damaged ELF section table")
    headers = [header.unpack_from(image, shoff + i * entsize) for i in range(count)]
    names_offset = headers[names_index][4]

    def name_at(offset):
        start = names_offset + offset
        end = image.find(b"\0", start)
        return image[start:end].decode("latin-1") if 0 <= start < end else ""

    result = []
    for name, kind, flags, address, offset, size, *_ in headers[1:]:
        data = b"" if kind == _SHT_NOBITS else image[offset : offset + size]
        result.append(Section(name_at(name), address, data, bool(flags & _SHF_EXECINSTR), mode))
    return result


def section(source, name):
    """The section called `name` (KeyError when the file has none)."""
    for s in sections(source):
        if s.name == name:
            return s
    raise KeyError(name)
