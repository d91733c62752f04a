"""vendor='amd': the processor rules of AMD where the two vendors differ; AMD's own instructions decode
with either vendor."""
import pytest

import x86dec


def test_a_66_prefix_shortens_a_near_branch_of_64_bit_code_on_amd():
    code = bytes.fromhex("66e800000000")
    assert (x86dec.decode(code).length, x86dec.decode(code).text) == (6, "call 00000006h")
    amd = x86dec.decode(code, vendor="amd")
    assert (amd.length, amd.text) == (4, "call 00000004h")


def test_amd_instructions_decode_with_either_vendor():
    code = bytes.fromhex("8fe878a2c130")  # XOP vpcmov
    for vendor in ("intel", "amd"):
        assert x86dec.decode(code, vendor=vendor).text == "vpcmov xmm0, xmm0, xmm1, xmm3"
    assert [i.text for i in x86dec.disasm(bytes.fromhex("0f0fc19e"), vendor="amd")] == ["pfadd mm0, mm1"]


def test_an_unknown_vendor_is_refused():
    with pytest.raises(ValueError):
        x86dec.decode(b"\x90", vendor="via")
