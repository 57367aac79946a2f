#!/usr/bin/env bash
# Runs each libFuzzer target of build-clang/ (tools/configure-clang.sh) for a
# bounded time on a copy of its committed seed corpus: saved state, MIDI files,
# a project's state through the built VST3 bundle and the built CLAP (seeded
# with the VST3's, as the bytes are the same), and Scala tuning files (whose
# readers may hold no more than 64 MB at once). Any finding fails the run and
# leaves the input in build-clang/findings/.
#   tools/fuzz.sh [seconds per target, default 30] [more libFuzzer options]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
shift || true

tools/configure-clang.sh
cmake --build build-clang --target fuzz_state fuzz_midi fuzz_vst3_state fuzz_clap_state fuzz_scala

mkdir -p build-clang/findings
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
status=0
for target in state midi vst3_state clap_state scala; do
    corpus=fuzz/corpus/${target//_/-}
    [ "$target" != clap_state ] || corpus=fuzz/corpus/vst3-state
    limits=()
    [ "$target" != scala ] || limits=(-malloc_limit_mb=64)
    work=$(mktemp -d)
    cp "$corpus"/* "$work"/
    # The shipped tunings seed the Scala readers too.
    [ "$target" != scala ] || sed 's#^#data/tunings/#' data/tunings/shipped.txt | xargs cp -t "$work"/
    echo "fuzz_$target: ${seconds} s"
    if ! build-clang/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
            -print_final_stats=1 -artifact_prefix=build-clang/findings/"$target"- "${limits[@]}" "$@" "$work" 2> build-clang/fuzz_"$target".log; then
        tail -n 40 build-clang/fuzz_"$target".log
        echo "fuzz_$target found a problem; the input is in build-clang/findings/" >&2
        status=1
    fi
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|cov:" build-clang/fuzz_"$target".log | tail -n 3 || true
    rm -rf "$work"
done
exit "$status"
