#!/usr/bin/env bash
# On demand: build and run the benchmarks (Google Benchmark) in build/.
#   tools/bench.sh [benchmark options, e.g. --benchmark_filter=eight]
set -euo pipefail
cd "$(dirname "$0")/.."

tools/configure.sh -DQEL_BUILD_BENCHMARKS=ON > /dev/null
cmake --build build --target sorvek_bench
exec build/bench/sorvek_bench --benchmark_min_time=2 "$@"
