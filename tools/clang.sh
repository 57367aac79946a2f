#!/usr/bin/env bash
# Builds everything with clang in build-clang/ (tools/configure-clang.sh) and runs
# the unit and host tests there, under AddressSanitizer.
#   tools/clang.sh [ctest options]
set -euo pipefail
cd "$(dirname "$0")/.."

tools/configure-clang.sh
cmake --build build-clang

# Leaks are not checked here: the framework keeps its singletons to the end of the process.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
run=(env)
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 2560x1600x24")
"${run[@]}" ctest --test-dir build-clang --output-on-failure -L 'unit|host' "$@"
