#!/usr/bin/env bash
# On demand: the benchmarks of this tree and of an earlier revision, built side by
# side and run in one session, alternating, so that both meet the same machine.
#   tools/bench-compare.sh REVISION [rounds, default 3] [benchmark filter, default all]
# Prints each benchmark's real-time factor per round and the ratio of the medians.
set -euo pipefail
cd "$(dirname "$0")/.."

revision="${1:?usage: tools/bench-compare.sh REVISION [rounds] [filter]}"
rounds="${2:-3}"
filter="${3:-.}"

tools/configure.sh -DQEL_BUILD_BENCHMARKS=ON > /dev/null
cmake --build build --target sorvek_bench > /dev/null

# The earlier revision in a worktree of its own, built with its own scripts' choices.
base=build-baseline
if [ ! -d "$base/src" ] || [ "$(git -C "$base/src" rev-parse HEAD)" != "$(git rev-parse "$revision")" ]; then
    rm -rf "$base"
    git worktree prune
    git worktree add --detach "$base/src" "$revision" > /dev/null
fi
juce_dir=$(tools/setup-debian.sh --tests | tail -n 1)
cmake -S "$base/src" -B "$base/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQEL_BUILD_BENCHMARKS=ON \
    -DQEL_BUILD_TESTS=OFF -DQEL_BUILD_TOOLS=OFF ${juce_dir:+-DFETCHCONTENT_SOURCE_DIR_JUCE="$juce_dir"} \
    $(command -v ccache > /dev/null && echo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache) > /dev/null
cmake --build "$base/build" --target sorvek_bench > /dev/null

run() { "$1" --benchmark_filter="$filter" --benchmark_min_time=1 --benchmark_format=json 2> /dev/null \
            | python3 -c 'import json, sys
for b in json.load (sys.stdin)["benchmarks"]:
    if "rt_factor" in b: print (b["name"], b["rt_factor"])'; }

results=$(mktemp)
for round in $(seq 1 "$rounds"); do
    run "$base/build/bench/sorvek_bench" | sed "s/^/before /" >> "$results"
    run build/bench/sorvek_bench | sed "s/^/after /" >> "$results"
done

python3 - "$results" <<'REPORT'
import statistics, sys
runs = {}
for line in open (sys.argv[1]):
    which, name, value = line.split()
    runs.setdefault (name, {"before": [], "after": []})[which].append (float (value))
print ("%-28s %-30s %-30s %s" % ("real-time factor", "before", "after", "after / before (medians)"))
for name, r in runs.items():
    if r["before"] and r["after"]:
        ratio = statistics.median (r["after"]) / statistics.median (r["before"])
        print ("%-28s %-30s %-30s %.2f" % (name, " ".join ("%.1f" % v for v in r["before"]),
                                            " ".join ("%.1f" % v for v in r["after"]), ratio))
REPORT
rm -f "$results"
