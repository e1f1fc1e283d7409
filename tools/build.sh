#!/usr/bin/env bash
# Installs what is missing, then builds every plug-in into build/gauges/ and our host
# (build/host/gauge_host.exe).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$here"
bash tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
echo "plug-ins: $here/build/gauges"
