#!/usr/bin/env bash
# The Python package: installed as the README says, with Debian's Python 3 and its setuptools (no Python
# package registry is needed), into a fresh virtual environment; then its pytest suite, run against the
# installed copy. Installs the Debian packages it needs when they are missing (CI runs as root).
#
#   tools/ci/python.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

python=/usr/bin/python3
need=()
[ -x "$python" ] || need+=(python3)
if [ ${#need[@]} -eq 0 ]; then
  "$python" -c 'import ensurepip, venv' 2>/dev/null || need+=(python3-venv)
  "$python" -c 'import setuptools' 2>/dev/null || need+=(python3-setuptools)
  "$python" -c 'import wheel' 2>/dev/null || need+=(python3-wheel)
  "$python" -c 'import pytest' 2>/dev/null || need+=(python3-pytest)
else
  need+=(python3-venv python3-setuptools python3-wheel python3-pytest)
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "python.sh: installing ${need[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install -q --disable-pip-version-check --no-build-isolation "$root/python"
# From outside the source tree, so that the tests import the installed package.
# -rs: the summary names every skipped test and its reason.
(cd "$work" && "$work/venv/bin/python" -m pytest -q -rs -p no:cacheprovider "$root/python/tests")
