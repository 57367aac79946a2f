#!/usr/bin/env bash
# On demand: build the tests with a sanitizer in build-<kind>/ and run them.
#   tools/sanitize.sh address [gtest filter]
#   tools/sanitize.sh thread  [gtest filter]
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:?usage: tools/sanitize.sh address|thread [gtest filter]}"
filter="${2:-*}"
case "$kind" in
    address|thread) ;;
    *) echo "sanitize: unknown sanitizer '$kind' (address or thread)" >&2; exit 2 ;;
esac

juce_dir=$(tools/setup-debian.sh --tests | tail -n 1)
flags="-fsanitize=$kind -fno-omit-frame-pointer -g"

cmake -S . -B "build-$kind" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    ${juce_dir:+-DFETCHCONTENT_SOURCE_DIR_JUCE="$juce_dir"} \
    -DQEL_BUILD_TOOLS=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$kind" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=$kind" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=$kind"
cmake --build "build-$kind" --target sorvek_tests

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
run=(env)
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 2560x1600x24")
"${run[@]}" "build-$kind/tests/sorvek_tests" --gtest_filter="$filter"
