#!/usr/bin/env bash
# APX sweep: compiles some of the decoder's own sources with clang-19 -O2 -mapxf (without and with
# AVX-512) and compares x86dis with llvm-objdump-19 over the object files (tools/apx/compare_llvm.py).
# The code without AVX-512 must agree on the length of >= 99.99 % of the instructions and on the
# mnemonic and register names of >= 99.9 %; the AVX-512 code is reported (its EVEX vector instructions
# with r16-r31 are not decoded yet). Skipped (exit 77) without clang-19, llvm-objdump-19 or python3.
#   sweep_test.sh SOURCE_DIR X86DIS
set -euo pipefail
src=$1
x86dis=$2
for tool in clang++-19 llvm-objdump-19 python3 objcopy; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=(engine/core/numbers.cpp engine/core/registers.cpp engine/onebyte/alu.cpp
       engine/onebyte/x87.cpp engine/apx/map4.cpp engine/vector/decode.cpp tools/json.cpp tools/elf.cpp)
for f in "${files[@]}"; do
  name=$(echo "$f" | tr '/' '_')
  clang++-19 -std=c++20 -O2 -mapxf -I"$src/engine" -I"$src/tools" -c "$src/$f" -o "$work/$name.o"
  clang++-19 -std=c++20 -O2 -mapxf -mavx512f -mavx512bw -mavx512vl -mbmi2 -I"$src/engine" -I"$src/tools" \
    -c "$src/$f" -o "$work/$name.avx512.obj"
done
echo "== clang-19 -O2 -mapxf"
python3 "$src/tools/apx/compare_llvm.py" "$x86dis" elf "$work"/*.o --min 99.99 99.9
echo "== clang-19 -O2 -mapxf -mavx512f -mavx512bw -mavx512vl -mbmi2 (reported)"
for f in "$work"/*.avx512.obj; do mv "$f" "${f%.obj}.o"; done
python3 "$src/tools/apx/compare_llvm.py" "$x86dis" elf "$work"/*.avx512.o || true
