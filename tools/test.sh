#!/usr/bin/env bash
# The whole test run: set up, build everything, run every test.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-debian.sh > /dev/null
sdk_tools=$(tools/setup-validator.sh | tail -n 2)
validator=$(sed -n 1p <<< "$sdk_tools")
effect=$(sed -n 2p <<< "$sdk_tools")
QEL_SKIP_APT=1 tools/configure.sh -DQEL_VST3_VALIDATOR="$validator" -DQEL_VST3_EFFECT_FOR_TESTS="$effect"
cmake --build build

# Editor and window tests need a display; give them a virtual one when there is none.
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure
else
    ctest --test-dir build --output-on-failure
fi

# A short, bounded fuzzing run of the saved-state and MIDI-file readers.
QEL_SKIP_APT=1 tools/fuzz.sh 30
