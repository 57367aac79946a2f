#!/usr/bin/env bash
# The main job: set up, build the plug-in (VST3, LV2, CLAP, Standalone) and its
# command-line renderer, and render a demo of every factory preset through the
# built VST3 bundle. The tests are not built here: tools/test.sh builds them.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/configure.sh -DQEL_BUILD_TESTS=OFF
cmake --build build

artefacts="build/plugin/QelSorvek_artefacts/Release"
bundle="$artefacts/VST3/QEL SORVEK.vst3"
build/tools/render/sorvek-render --plugin "$bundle" --each-program --out demo.wav

echo "VST3:       $PWD/$bundle"
echo "LV2:        $PWD/$artefacts/LV2/QEL SORVEK.lv2"
if [ -f "$artefacts/CLAP/QEL SORVEK.clap" ]; then
    echo "CLAP:       $PWD/$artefacts/CLAP/QEL SORVEK.clap"
else
    echo "CLAP:       not built (CLAP's headers were missing: Debian package dpf-source)"
fi
echo "Standalone: $PWD/$artefacts/Standalone/QEL SORVEK"
echo "Demo:       $PWD/demo.wav"
