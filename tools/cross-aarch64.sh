#!/usr/bin/env bash
# Cross-builds the plug-in (VST3, LV2), sorvek-render and the unit tests for
# aarch64 in build-aarch64/ with Debian's cross toolchain and the arm64 multiarch
# -dev packages, runs the unit tests under qemu-user (the exactness test with every
# kernel variant included), and requires a render on aarch64 to equal the x86-64
# render of build/ sample for sample.
#
# Installing the arm64 packages needs the arm64 architecture in dpkg
# (dpkg --add-architecture arm64, done here when missing, as root or with sudo);
# no apt source is added or changed.
set -euo pipefail
cd "$(dirname "$0")/.."

juce_dir=$(tools/setup-debian.sh --source-tree | tail -n 1)

packages=(g++-aarch64-linux-gnu qemu-user-static)
for p in libasound2-dev libfontconfig1-dev libfreetype-dev libx11-dev libxcomposite-dev libxcursor-dev \
         libxext-dev libxinerama-dev libxrandr-dev libjpeg-dev libpng-dev zlib1g-dev libgtest-dev \
         libjack-jackd2-dev libxtst-dev; do
    packages+=("$p:arm64")
done
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2> /dev/null | grep -q '^ii' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    dpkg --print-foreign-architectures | grep -qx arm64 || "${as_root[@]}" dpkg --add-architecture arm64
    echo "cross-aarch64: installing ${missing[*]}" >&2
    "${as_root[@]}" apt-get update -q >&2
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
fi

# JUCE from its source tree, never an installed package: that one's helpers are
# built for the build machine and cannot load an aarch64 plug-in.
options=(-DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release
         -DQEL_WARNINGS_AS_ERRORS=ON -DCMAKE_DISABLE_FIND_PACKAGE_JUCE=ON -DFETCHCONTENT_SOURCE_DIR_JUCE="$juce_dir")
if command -v ccache > /dev/null; then
    options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-aarch64 -G Ninja "${options[@]}" > /dev/null
cmake --build build-aarch64 --target QelSorvek_VST3 QelSorvek_LV2 sorvek-render sorvek_dsp_tests sorvek_tests

run=(env)
[ -n "${DISPLAY:-}" ] || run=(xvfb-run -a -s "-screen 0 2560x1600x24")
# The preset library's renders check the sounds, not the processor: the engine's
# equality with the straightforward formulas (and the render below) covers
# aarch64, and under the emulator they would take minutes.
"${run[@]}" ctest --test-dir build-aarch64 --output-on-failure -L unit -j2 -E "^PresetSound[.]EveryLibrarySound"

# The eight factory presets in turn, as 32-bit floats, on both processors.
[ -x build/tools/render/sorvek-render ] || { tools/configure.sh > /dev/null; cmake --build build --target sorvek-render; }
build/tools/render/sorvek-render --each-program --float --out build/each-program-x86_64.wav
qemu-aarch64-static -L / build-aarch64/tools/render/sorvek-render --each-program --float \
    --out build-aarch64/each-program-aarch64.wav
if ! cmp build/each-program-x86_64.wav build-aarch64/each-program-aarch64.wav; then
    echo "cross-aarch64: the aarch64 render differs from the x86-64 render" >&2
    exit 1
fi
# And a library preset with a tuning of its own.
build/tools/render/sorvek-render --preset "Gamelan/Gong Ageng" --seconds 3 --float --out build/preset-x86_64.wav > /dev/null
qemu-aarch64-static -L / build-aarch64/tools/render/sorvek-render --preset "Gamelan/Gong Ageng" --seconds 3 --float \
    --out build-aarch64/preset-aarch64.wav > /dev/null
if ! cmp build/preset-x86_64.wav build-aarch64/preset-aarch64.wav; then
    echo "cross-aarch64: the aarch64 render of a preset differs from the x86-64 render" >&2
    exit 1
fi
echo "cross-aarch64: the aarch64 renders equal the x86-64 renders sample for sample"
