#!/bin/sh
# Machine instructions executed per decoded instruction, counted by valgrind's callgrind over one sweep
# of a corpus through x86dec: a deterministic figure, unlike timings on a shared machine.
# Usage: bench/callgrind.sh BUILD_DIR [CORPUS] [ENGINE]   (CORPUS: self64, libc64, libc32; default libc64;
# ENGINE: x86dec, the full decode; textnone, the decode without text (TEXT_NONE); or length, DecodeLength;
# default x86dec)
# Leaves the profile in /tmp/x86dec-callgrind.out for callgrind_annotate.
set -eu
BENCH="$1/bench/x86dec_bench"
CORPUS=${2:-libc64}
ENGINE=${3:-x86dec}
case "$ENGINE" in
  x86dec) SWEEP=SweepX86dec ;;
  textnone) SWEEP=SweepTextNone ;;
  length) SWEEP=SweepLength ;;
  *) echo "unknown engine '$ENGINE' (x86dec, textnone or length)" >&2; exit 2 ;;
esac
OUT=/tmp/x86dec-callgrind.out
valgrind --tool=callgrind --callgrind-out-file="$OUT" --toggle-collect="*$SWEEP*" \
  "$BENCH" --benchmark_filter="^$ENGINE/$CORPUS\$" --benchmark_min_time=0.0001 >/tmp/x86dec-callgrind.log 2>&1
instructions=$(awk -v c="$ENGINE/$CORPUS" '$1 == c && NF == 2 { print $2 }' /tmp/x86dec-callgrind.log)
total=$(awk '/^totals:/ { print $2 }' "$OUT")
echo "$CORPUS: $total machine instructions for $instructions decoded instructions"
awk -v t="$total" -v n="$instructions" 'BEGIN { printf "%.1f machine instructions per decoded instruction\n", t / n }'
