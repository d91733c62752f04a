#!/bin/sh
# The x86dis executable end to end: exit statuses, one-line errors on stderr, the three inputs.
# Usage: cli_test.sh PATH_TO_X86DIS
set -u
X86DIS="$1"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0

# expect STATUS EXPECTED_STDOUT EXPECTED_STDERR_PREFIX -- ARGS...
expect() {
  want_status=$1 want_out=$2 want_err=$3
  shift 4
  "$X86DIS" "$@" >"$WORK/out" 2>"$WORK/err" </dev/null
  status=$?
  out=$(cat "$WORK/out")
  err_lines=$(wc -l <"$WORK/err")
  ok=1
  [ "$status" -eq "$want_status" ] || ok=0
  [ -z "$want_out" ] || [ "$out" = "$want_out" ] || ok=0
  if [ -n "$want_err" ]; then
    case "$(cat "$WORK/err")" in "$want_err"*) ;; *) ok=0 ;; esac
    [ "$err_lines" -eq 1 ] || ok=0
    [ -s "$WORK/out" ] && ok=0
  else
    [ -s "$WORK/err" ] && ok=0
  fi
  if [ $ok -eq 0 ]; then
    echo "FAIL: x86dis $*: status $status, stdout '$out', stderr '$(cat "$WORK/err")'"
    failures=$((failures + 1))
  fi
}

expect 0 "00000000: 8B 45 F8                      mov eax, dword ptr [ebp-08h]" "" -- -m 32 "8b 45 f8"
expect 1 "" "x86dis: invalid hex digit 'z' at position 4" -- "8b zz"
expect 1 "" "x86dis: odd number of hex digits (3)" -- "8b4"
expect 2 "" "x86dis: unknown option '--bogus'" -- --bogus 90
expect 2 "" "x86dis: no input" --
expect 1 "" "x86dis: cannot open '$WORK/none'" -- -f "$WORK/none"
expect 1 "" "x86dis: '$0': not an ELF file" -- --elf "$0"
printf '\001\310' >"$WORK/raw"
expect 1 "" "x86dis: offset 2 is beyond the end of the input (2 bytes)" -- -f "$WORK/raw" --offset 2
expect 0 "00000000: 01 C8                         add eax, ecx" "" -- -m 32 -f "$WORK/raw"

# Standard input, and the executable's own ELF sections.
out=$(printf '\001\310' | "$X86DIS" -m 32 -f -)
[ "$out" = "00000000: 01 C8                         add eax, ecx" ] || { echo "FAIL: -f - gave '$out'"; failures=$((failures + 1)); }
if ! "$X86DIS" --elf "$X86DIS" | grep -q '^Disassembly of section \.text:$'; then
  echo "FAIL: --elf on the executable itself"
  failures=$((failures + 1))
fi

if [ $failures -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "x86dis command checks passed"
