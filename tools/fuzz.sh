#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a
# bounded time on a copy of its committed seed corpus. Any finding fails the run
# and leaves the input in build-fuzz/findings/.
#   tools/fuzz.sh [seconds per target, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
juce_dir=$(QEL_SKIP_APT="${QEL_SKIP_APT:-0}" tools/setup-debian.sh | tail -n 1)
flags="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer -g"

cmake -S . -B build-fuzz -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DFETCHCONTENT_SOURCE_DIR_JUCE="$juce_dir" \
    -DQEL_BUILD_TESTS=OFF -DQEL_BUILD_TOOLS=OFF -DQEL_BUILD_FUZZERS=ON \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" > /dev/null
cmake --build build-fuzz --target fuzz_state fuzz_midi

mkdir -p build-fuzz/findings
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
status=0
for target in state midi; do
    work=$(mktemp -d)
    cp fuzz/corpus/"$target"/* "$work"/
    echo "fuzz_$target: ${seconds} s"
    if ! build-fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
            -print_final_stats=1 -artifact_prefix=build-fuzz/findings/"$target"- "$work" 2> build-fuzz/fuzz_"$target".log; then
        tail -n 40 build-fuzz/fuzz_"$target".log
        echo "fuzz_$target found a problem; the input is in build-fuzz/findings/" >&2
        status=1
    fi
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|cov:" build-fuzz/fuzz_"$target".log | tail -n 3 || true
    rm -rf "$work"
done
exit "$status"
