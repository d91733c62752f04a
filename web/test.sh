#!/usr/bin/env bash
# The playground's tests: builds the page (web/build.sh), installs what the tests need when it is missing
# (Debian's nodejs, npm and chromium when run as root; the npm packages of web/package-lock.json), then
# runs the wrapper's tests and the browser test in one node test run.
#
#   X86DIS=build/tools/x86dis web/test.sh
#
# X86DIS names the native x86dis whose --json records the wrapper's records are checked against (by
# default build/tools/x86dis, and those tests are skipped when it is not built). Screenshots of the page
# are saved in build-web/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
source web/packages.sh

missing=()
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
[ -x "${CHROMIUM:-/usr/bin/chromium}" ] || missing+=(chromium)
need_packages web/test.sh "${missing[@]}"

bash web/build.sh
if [ -n "${X86DIS:-}" ]; then X86DIS="$(realpath "$X86DIS")"; export X86DIS; fi
cd web
npm ci --no-audit --no-fund --loglevel=error
node --test test/*.test.mjs browser-test/*.test.mjs
