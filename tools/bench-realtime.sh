#!/usr/bin/env bash
# On demand: the real-time worst case at 64-frame blocks (bench/RealtimeBench.cpp),
# paced like a sound card for 30 s, with the editor open on a virtual display
# when there is no display.
#   tools/bench-realtime.sh [benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."

tools/configure.sh -DQEL_BUILD_BENCHMARKS=ON > /dev/null
cmake --build build --target sorvek_realtime_bench
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 2560x1600x24" build/bench/sorvek_realtime_bench "$@"
fi
exec build/bench/sorvek_realtime_bench "$@"
