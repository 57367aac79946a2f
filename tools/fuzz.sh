#!/usr/bin/env bash
# Runs each libFuzzer target of build-clang/ (tools/configure-clang.sh) for a
# bounded time on a copy of its committed seed corpus: saved state, MIDI files,
# a project's state through the built VST3 bundle and the built CLAP (seeded
# with the VST3's, as the bytes are the same), Scala tuning files (whose
# readers may hold no more than 64 MB at once), and preset files (seeded with
# the library too). Any finding fails the run and
# leaves the input in build-clang/findings/.
#   tools/fuzz.sh [seconds per target, default 30] [more libFuzzer options]
#   FUZZ_TARGETS="preset" tools/fuzz.sh 600 -runs=1000000   # one target, a million runs
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-30}"
shift || true

tools/configure-clang.sh
read -r -a targets <<< "${FUZZ_TARGETS:-state midi vst3_state clap_state scala preset}"
cmake --build build-clang --target "${targets[@]/#/fuzz_}"

mkdir -p build-clang/findings
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"

# One target on a copy of its corpus; its log in build-clang/fuzz_TARGET.log.
fuzz_target() {
    local target="$1"
    shift
    local corpus=fuzz/corpus/${target//_/-}
    [ "$target" != clap_state ] || corpus=fuzz/corpus/vst3-state
    local limits=()
    [ "$target" != scala ] || limits=(-malloc_limit_mb=64)
    local work
    work=$(mktemp -d)
    cp "$corpus"/* "$work"/
    # The shipped tunings seed the Scala readers too.
    [ "$target" != scala ] || sed 's#^#data/tunings/#' data/tunings/shipped.txt | xargs cp -t "$work"/
    # And the library the preset reader.
    if [ "$target" = preset ]; then
        local n=0
        while IFS= read -r preset; do
            cp "data/presets/$preset" "$work/library-$((n += 1))"
        done < data/presets/shipped.txt
    fi
    local status=0
    build-clang/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix=build-clang/findings/"$target"- "${limits[@]}" "$@" "$work" \
        2> build-clang/fuzz_"$target".log || status=$?
    rm -rf "$work"
    return "$status"
}

# As many targets at once as there are cores: each runs for its time all the same.
jobs=$(nproc)
status=0
for ((first = 0; first < ${#targets[@]}; first += jobs)); do
    pids=()
    batch=("${targets[@]:first:jobs}")
    for target in "${batch[@]}"; do
        echo "fuzz_$target: ${seconds} s"
        fuzz_target "$target" "$@" &
        pids+=($!)
    done
    for i in "${!batch[@]}"; do
        target=${batch[$i]}
        if ! wait "${pids[$i]}"; then
            tail -n 40 build-clang/fuzz_"$target".log
            echo "fuzz_$target found a problem; the input is in build-clang/findings/" >&2
            status=1
        fi
        grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|cov:" build-clang/fuzz_"$target".log | tail -n 3 || true
    done
done
exit "$status"
