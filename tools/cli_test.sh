#!/bin/sh
# The x86dis executable end to end: exit statuses, one-line errors on stderr, the three inputs, inputs
# without end, write errors.
# Usage: cli_test.sh PATH_TO_X86DIS
set -u
X86DIS="$1"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# [FEED=COMMAND] expect STATUS EXPECTED_STDOUT EXPECTED_STDERR_PREFIX -- ARGS...
# Standard input is empty, or the output of FEED. An empty EXPECTED_STDOUT takes any output. Each run is
# stopped after 300 s (the time limit is a hang guard, far beyond the fraction of a second a run takes,
# even under a sanitizer on a loaded machine).
expect() {
  want_status=$1 want_out=$2 want_err=$3
  shift 4
  sh -c "${FEED:-:}" 2>/dev/null | timeout 300 "$X86DIS" "$@" >"$WORK/out" 2>"$WORK/err"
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
  [ $ok -eq 1 ] || fail "${FEED:+$FEED | }x86dis $*: status $status, stdout '$out', stderr '$(cat "$WORK/err")'"
}

expect 0 "00000000: 8B 45 F8                      mov eax, dword ptr [ebp-08h]" "" -- -m 32 "8b 45 f8"
expect 1 "" "x86dis: invalid hex digit 'z' at position 4" -- "8b zz"
expect 1 "" "x86dis: odd number of hex digits (3) in '8b4' at position 1" -- "8b4"
# The hex forms of the playground: 0x and \x prefixes, commas and semicolons.
expect 0 "$(printf '%s\n%s' "00000000: 48 89 C8                      mov rax, rcx" "00000003: C3                            ret ")" \
  "" -- "0x48 0x89,0xc8;c3"
expect 0 "00000000: 48 89 C8                      mov rax, rcx" "" -- '\x48\x89\xc8'
expect 2 "" "x86dis: --elf took '--json' as its file: an option where a file was expected" -- --elf --json "$0"
expect 1 "" "x86dis: no hex bytes given" -- ""
expect 1 "" "x86dis: no hex bytes given" -- "   "
expect 2 "" "x86dis: unknown option '--bogus'" -- --bogus 90
expect 2 "" "x86dis: no input" --
expect 1 "" "x86dis: cannot open '$WORK/none'" -- -f "$WORK/none"
expect 1 "" "x86dis: '$0': not an ELF file" -- --elf "$0"
printf '\001\310' >"$WORK/raw"
expect 1 "" "x86dis: offset 2 is beyond the end of the input (2 bytes)" -- -f "$WORK/raw" --offset 2
expect 0 "00000000: 01 C8                         add eax, ecx" "" -- -m 32 -f "$WORK/raw"
FEED="printf '\001\310'" expect 0 "00000000: 01 C8                         add eax, ecx" "" -- -m 32 -f -
FEED="printf '\001\310'" expect 1 "" "x86dis: offset 2 is beyond the end of the input (2 bytes)" -- -f - --offset 2

# The listing: the lock and repeat prefixes in AT&T syntax too; the bytes of a long instruction go on
# below its text; the default decoder on request.
expect 0 "00000000: F0 01 08                      lock addl %ecx, (%rax)" "" -- --syntax att "f0 01 08"
expect 0 "00000000: F3 A4                         rep movsbb " "" -- --syntax att "f3 a4"
expect 0 "$(printf '%s\n%s' \
  "00000000: 48 69 84 88 78 56 34 12 10 00 imul rax, qword ptr [rax+rcx*4+12345678h], 00000010h" \
  "0000000A: 00 00")" "" -- "48 69 84 88 78 56 34 12 10 00 00 00"
expect 0 "00000000: F3 0F 1E FA                   hint_nop edx" "" -- --no-modern "f3 0f 1e fa"

# --layout: the parts of each instruction in the byte column and a note of their offsets, with
# continuation lines where the parts do not fit.
expect 0 "00000000: 48 | 8B | 05 | 10 00 00 00    mov rax, qword ptr [0000000000000017h]  # pfx 1, op@1, modrm@2, disp32@3 rip" \
  "" -- --layout "48 8b 05 10 00 00 00"
expect 0 "$(printf '%s\n%s' \
  "00000000: 66 2E | 0F | 1F | 84 00       nop word ptr [rax+rax+00000000h]  # pfx 2, op@3, modrm@4, disp32@6" \
  "00000006: | 00 00 00 00")" "" -- --layout "66 2e 0f 1f 84 00 00 00 00 00"

# Inputs without end: a raw input is read only as far as asked and streamed, an ELF input must be a
# regular file, an instruction longer than what x86dis holds of a stream is an error.
expect 0 "$(for a in 0 2 4 6 8 A C E; do printf '0000000%s: 00 00                         add byte ptr [rax], al\n' $a; done)" \
  "" -- -f /dev/zero --length 16
FEED=yes expect 0 "$(printf '%s\n%s' "00000000: 79 0A                         jns 0000000Ch" \
  "00000002: 79 0A                         jns 0000000Eh")" "" -- -f - --length 4
expect 0 "" "" -- -f /dev/urandom --length 100000
expect 1 "" "x86dis: '/dev/urandom': not a regular file" -- --elf /dev/urandom
expect 1 "" "x86dis: '/dev/zero': not a regular file" -- --elf /dev/zero
FEED=yes expect 1 "" "x86dis: standard input: not a regular file" -- --elf -
FEED="head -c 17000000 /dev/zero | tr '\\000' f" expect 1 "" \
  "x86dis: the instruction at 00000000 is longer than 16 MiB" -- -f -
lines=$(timeout 300 "$X86DIS" -f /dev/zero 2>/dev/null | head -n 100000 | wc -l)
[ "$lines" -eq 100000 ] || fail "x86dis -f /dev/zero | head -n 100000 gave $lines lines"

# A failed write is an error, however small the output.
if [ -w /dev/full ]; then
  "$X86DIS" 90 >/dev/full 2>"$WORK/err"
  status=$?
  [ $status -eq 1 ] && [ "$(cat "$WORK/err")" = "x86dis: cannot write the output: No space left on device" ] ||
    fail "x86dis 90 >/dev/full: status $status, stderr '$(cat "$WORK/err")'"
fi

# 64-bit values in JSON are hexadecimal strings, signed ones too.
out=$("$X86DIS" --json "48 A1 01 00 00 00 00 00 00 80")
case "$out" in *'"Displacement":"-0x7FFFFFFFFFFFFFFF"'*) ;; *) fail "--json displacement: $out" ;; esac

# The executable's own ELF sections, with its symbols and without.
"$X86DIS" --elf "$X86DIS" >"$WORK/self" 2>&1 || fail "--elf on the executable itself: status $?"
grep -q '^Disassembly of section \.text:$' "$WORK/self" || fail "--elf: no .text section"
grep -q '^[0-9A-F]* <main>:$' "$WORK/self" || fail "--elf: no label line for main"
grep -q 'call [0-9A-F]*h <[^>]*>$' "$WORK/self" || fail "--elf: no call target with its symbol"
"$X86DIS" --elf "$X86DIS" --no-symbols >"$WORK/self" 2>&1 || fail "--elf --no-symbols: status $?"
grep -q '<' "$WORK/self" && fail "--elf --no-symbols: names in the listing"
# DecodeLength agrees with the decoder on real code and on random bytes in every mode.
"$X86DIS" --elf "$X86DIS" --layout >"$WORK/self" 2>&1 || fail "--elf --layout: status $?"
grep -q ' | .*# pfx 1, op@1, modrm@2, disp32@3 rip$' "$WORK/self" || fail "--elf --layout: no RIP-relative layout"
for mode in 16 32 64; do
  "$X86DIS" -m $mode --layout -f /dev/urandom --length 100000 >>"$WORK/self" 2>&1 ||
    fail "-m $mode --layout -f /dev/urandom: status $?"
done
! grep -q 'MISMATCH' "$WORK/self" || fail "--layout: $(grep -m 1 'MISMATCH' "$WORK/self")"

if [ $failures -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "x86dis command checks passed"
