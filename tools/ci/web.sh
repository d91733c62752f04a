#!/usr/bin/env bash
# The playground's tests (web/test.sh), then a list of the tests they skipped and why, so that a green run
# says what it did not check (without a native x86dis, for one, the record comparisons are skipped).
#
#   X86DIS=build/tools/x86dis tools/ci/web.sh
set -euo pipefail
cd "$(dirname "$0")/../.."

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# node's test runner writes TAP when its output is not a terminal: a skipped test is "ok N - NAME # SKIP
# REASON".
set +e
bash web/test.sh 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
skipped=$(grep -E '^ *ok [0-9]+ - .* # SKIP' "$log" | sed -E 's/^ *ok [0-9]+ - //; s/ # SKIP ?/: /' || true)
if [ -n "$skipped" ]; then
  echo "web: skipped $(printf '%s\n' "$skipped" | wc -l) test(s):"
  printf '%s\n' "$skipped" | sed 's/^/  skipped: /'
else
  echo "web: no test skipped"
fi
exit "$status"
