#!/usr/bin/env bash
# The whole test run: set up, build everything, run every test.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-debian.sh > /dev/null
validator=$(tools/setup-validator.sh | tail -n 1)
QEL_SKIP_APT=1 tools/configure.sh -DQEL_VST3_VALIDATOR="$validator"
cmake --build build

# Editor and window tests need a display; give them a virtual one when there is none.
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure
else
    ctest --test-dir build --output-on-failure
fi

# A short, bounded fuzzing run of the saved-state and MIDI-file readers.
QEL_SKIP_APT=1 tools/fuzz.sh 30
