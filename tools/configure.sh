#!/usr/bin/env bash
# Sets up the machine (Debian 12) and configures the one build tree, build/.
# Elsewhere, configure by hand: an installed JUCE 8 is found, or JUCE 8.0.4 is fetched.
set -euo pipefail
cd "$(dirname "$0")/.."

juce_dir=$(tools/setup-debian.sh | tail -n 1)

cmake -S . -B build -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DFETCHCONTENT_SOURCE_DIR_JUCE="$juce_dir" \
    "$@"
