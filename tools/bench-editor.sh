#!/usr/bin/env bash
# On demand: the CPU a host process spends with the editor open, with and without
# sound (bench/EditorBench.cpp), on a virtual display when there is none.
#   tools/bench-editor.sh [--seconds N] [--scale S] [--zoom PERCENT] [--screenshots DIR] [--plugin BUNDLE.vst3 (default: the one just built)]
set -euo pipefail
cd "$(dirname "$0")/.."

tools/configure.sh -DQEL_BUILD_BENCHMARKS=ON > /dev/null
cmake --build build --target sorvek_editor_bench
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 2560x1600x24" build/bench/sorvek_editor_bench "$@"
fi
exec build/bench/sorvek_editor_bench "$@"
