#!/usr/bin/env bash
# Prepares a Debian 12 machine to build QEL SORVEK: the build's apt packages and
# a JUCE 8 source tree unpacked from Debian 13's source package into a cache
# outside the build tree. Prints the JUCE tree's path on its last line.
set -euo pipefail

cache="${QEL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/qel-sorvek}"
mkdir -p "$cache"

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev git
  libasound2-dev libfontconfig1-dev libfreetype-dev libx11-dev libxcomposite-dev
  libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libjpeg-dev libpng-dev
  zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  clang libclang-rt-14-dev llvm
  libjack-jackd2-dev lilv-utils lv2-dev sordi x11-utils
)

# The archive's address is whatever this machine already uses for bookworm.
archive_uri() {
  local uri=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list)
  fi
  [ -n "$uri" ] || { echo "setup: cannot find the Debian archive in the apt configuration" >&2; exit 1; }
  printf '%s\n' "$uri"
}

trixie_list=/etc/apt/sources.list.d/qel-trixie-src.list
need_update=1
if [ ! -f "$trixie_list" ]; then
  echo "deb-src $(archive_uri) trixie main" | sudo_if_needed tee "$trixie_list" >/dev/null
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${QEL_SKIP_APT:-0}" != 1 ]; then
  sudo_if_needed apt-get update -q
  need_update=0
  if [ ${#missing[@]} -gt 0 ]; then
    sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
fi

juce_dir="$cache/juce"
if [ ! -f "$juce_dir/CMakeLists.txt" ]; then
  [ "$need_update" = 0 ] || sudo_if_needed apt-get update -q
  work=$(mktemp -d "$cache/juce-src.XXXXXX")
  (cd "$work" && apt-get source -q juce/trixie >&2)
  src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'juce-*' | head -n 1)
  [ -n "$src" ] || { echo "setup: apt-get source juce/trixie unpacked nothing" >&2; exit 1; }
  rm -rf "$juce_dir"
  mv "$src" "$juce_dir"
  rm -rf "$work"
fi

printf '%s\n' "$juce_dir"
