#!/usr/bin/env bash
# Sets up the machine (Debian 12 or 13) and configures the one build tree, build/.
# Elsewhere, configure by hand: an installed JUCE 8 is found, or JUCE is fetched.
#   tools/configure.sh [more CMake options]
set -euo pipefail
cd "$(dirname "$0")/.."

juce_dir=$(tools/setup-debian.sh | tail -n 1)

options=(-DCMAKE_BUILD_TYPE=Release)
[ -z "$juce_dir" ] || options+=(-DFETCHCONTENT_SOURCE_DIR_JUCE="$juce_dir")
# Repeat builds reuse compiled objects where ccache is installed.
if command -v ccache > /dev/null; then
    options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B build -G Ninja "${options[@]}" "$@"
