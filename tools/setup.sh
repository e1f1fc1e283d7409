#!/usr/bin/env bash
# Installs what building and testing the plug-ins needs on a Debian 12 machine, and does
# nothing when everything is already there. As root it installs unattended; as any other
# user it prints the one apt command to run instead.
set -euo pipefail

need_arch_i386=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_arch_i386=1
fi

packages=(cmake make g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386
          googletest libstb-dev libcairo2-dev fonts-dejavu-core pkg-config g++)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "$need_arch_i386" = 0 ] && [ "${#missing[@]}" = 0 ]; then
  exit 0
fi

if [ "$(id -u)" != 0 ]; then
  echo "setup: missing packages: ${missing[*]}" >&2
  echo "setup: run as root:" >&2
  arch_cmd=""
  [ "$need_arch_i386" = 1 ] && arch_cmd="dpkg --add-architecture i386 && "
  echo "  ${arch_cmd}apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
[ "$need_arch_i386" = 1 ] && dpkg --add-architecture i386
echo "setup: installing ${missing[*]}" >&2
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
