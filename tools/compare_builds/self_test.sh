#!/bin/sh
# compare_builds against itself: a library and its copy agree; a copy with one mnemonic changed ("cpuid"
# spelt "cpuix") differs, and the difference is reported with both texts.
# usage: self_test.sh COMPARE_BUILDS LIBRARY WORK_DIR
set -eu
tool=$1 library=$2 work=$3
mkdir -p "$work"
cp "$library" "$work/same.so"
"$tool" "$library" "$work/same.so" --no-opcodes --random 20000 >"$work/same.log" || {
  cat "$work/same.log"; echo "FAIL: a library and its copy differ"; exit 1; }
grep -q ", 0 differences" "$work/same.log"
LC_ALL=C sed 's/cpuid/cpuix/' "$library" >"$work/altered.so"
status=0
"$tool" "$work/altered.so" "$library" --no-opcodes --random 20000 --max-diffs 1 >"$work/altered.log" || status=$?
if [ "$status" != 1 ] || ! grep -q "A: [0-9]* \"cpuix \"" "$work/altered.log" || ! grep -q "B: [0-9]* \"cpuid \"" "$work/altered.log"; then
  cat "$work/altered.log"; echo "FAIL: the altered library was not reported (status $status)"; exit 1
fi
status=0
"$tool" "$library" >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || { echo "FAIL: usage error gave status $status"; exit 1; }
echo "compare_builds self-test passed"
