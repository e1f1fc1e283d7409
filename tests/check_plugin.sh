#!/usr/bin/env bash
# tools/check-plugin on built plug-ins: the same verdict in every time zone, and a timestamp, a
# wrong picture depth and a wrong picture language each named.
# usage: check_plugin.sh GAUGE_DIR TEST_PLUGIN_DIR
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
gauges=$1
test_plugins=$2
check="$here/tools/check-plugin"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

# expect TIME_ZONE MESSAGE FILE NAME [ARGS...]: MESSAGE "" means the check must pass.
expect() {
  local zone=$1 message=$2 out
  shift 2
  if out=$(TZ=$zone bash "$check" "$@" 2>&1); then
    [ -z "$message" ] && return
    echo "check_plugin.sh: TZ=$zone check-plugin $*: passed, expected '$message'"
  else
    [ -n "$message" ] && grep -qF "$message" <<<"$out" && return
    echo "check_plugin.sh: TZ=$zone check-plugin $*: $out${message:+ (expected '$message')}"
  fi
  status=1
}

zones=(UTC America/New_York Asia/Tokyo Pacific/Kiritimati EST5EDT)
for zone in "${zones[@]}"; do
  expect "$zone" "" "$gauges/kx4g_gen1.gau" kx4g_gen1 --pictures 24 1033
done

# The same file with one second in its file header's timestamp.
stamped="$scratch/kx4g_gen1.gau"
cp "$gauges/kx4g_gen1.gau" "$stamped"
pe=$(od -An -tu4 --endian=little -j 60 -N 4 "$stamped" | tr -d ' ')
printf '\001\000\000\000' | dd of="$stamped" bs=1 seek=$((pe + 8)) conv=notrunc status=none
for zone in "${zones[@]}"; do
  expect "$zone" "file header carries a timestamp" "$stamped" kx4g_gen1
done

expect UTC "bitmap 0x2000 has 8 bits per pixel, expected 24" "$test_plugins/test_values.gau" test_values --pictures 24 1033
expect UTC "bitmap 0x100 is in resource language 1033, expected 2057" "$gauges/kx4g_gen1.gau" kx4g_gen1 --pictures 24 2057
expect UTC "" "$test_plugins/test_values.gau" test_values
exit $status
