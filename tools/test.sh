#!/usr/bin/env bash
# The whole test run, as CI runs it on a clean clone: set up, check the C++ format, then
#   1. build everything with GCC in build/ and run every test there (unit, host,
#      the LV2 and Standalone checks, Steinberg's validator);
#   2. build everything with clang and AddressSanitizer in build-clang/, run the
#      unit and host tests there, and fuzz each target for 30 seconds;
#   3. cross-build for aarch64, run the unit tests under qemu, and compare a
#      render with the x86-64 one;
#   4. build the Debian package, check it with lintian, install it, use it, purge it.
set -euo pipefail
cd "$(dirname "$0")/.."

step() { echo; echo "=== $* ($(date +%T))"; }

step "set-up"
tools/setup-debian.sh --tests > /dev/null
sdk_tools=$(tools/setup-validator.sh | tail -n 2)
validator=$(sed -n 1p <<< "$sdk_tools")
effect=$(sed -n 2p <<< "$sdk_tools")

step "format"
# clang-format 14 decides the format; Debian 12 ships it, later releases do not.
if command -v clang-format-14 > /dev/null; then
    tools/format.sh
else
    echo "format: not checked here (no clang-format 14)"
fi

step "GCC build and tests"
tools/configure.sh -DQEL_BUILD_TESTS=ON -DQEL_WARNINGS_AS_ERRORS=ON -DQEL_VST3_VALIDATOR="$validator" -DQEL_VST3_EFFECT_FOR_TESTS="$effect"
cmake --build build
# Editor and window tests need a display; give them a virtual one when there is none.
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 2560x1600x24" ctest --test-dir build --output-on-failure
else
    ctest --test-dir build --output-on-failure
fi

step "clang build, tests under AddressSanitizer, fuzzing"
tools/clang.sh
tools/fuzz.sh 30

step "aarch64 cross-build, tests under qemu, render comparison"
tools/cross-aarch64.sh

step "Debian package"
tools/package-test.sh
step "done"
