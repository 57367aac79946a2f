#!/usr/bin/env bash
# Configures build-clang/: everything built with clang, instrumented for
# AddressSanitizer and for libFuzzer's coverage, with warnings as errors in the
# project's own code. tools/clang.sh tests it; tools/fuzz.sh fuzzes it.
set -euo pipefail
cd "$(dirname "$0")/.."

juce_dir=$(tools/setup-debian.sh --tests | tail -n 1)
flags="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer -g"

options=(-DCMAKE_BUILD_TYPE=Release
         -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
         -DQEL_BUILD_FUZZERS=ON -DQEL_WARNINGS_AS_ERRORS=ON
         -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags"
         -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address"
         -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address" -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address")
[ -z "$juce_dir" ] || options+=(-DFETCHCONTENT_SOURCE_DIR_JUCE="$juce_dir")
if command -v ccache > /dev/null; then
    options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B build-clang -G Ninja "${options[@]}" > /dev/null
