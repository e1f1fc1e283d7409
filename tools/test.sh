#!/usr/bin/env bash
# Builds everything, then runs every test under CTest (test programs run under Wine).
# Exits non-zero on any failure.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
bash tools/build.sh
export WINEPREFIX="$here/build/wine" WINEDEBUG=-all
# Create the prefix once, then keep one wineserver alive for the whole run: each test is a
# process of its own, and starting a wineserver per process costs over a second. A first
# program then starts the prefix's background services with no pipes of CTest's open, so that
# CTest does not wait on them for a test's end of output.
tools/wine-run cmd /c exit </dev/null >/dev/null 2>&1 || true
wineserver -k 2>/dev/null || true
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
tools/wine-run cmd /c exit </dev/null >/dev/null 2>&1 || true
ctest --preset default
