#!/usr/bin/env bash
# The main job: set up, build the plug-in (VST3, LV2, Standalone) and its
# command-line renderer, and render a demo of every factory preset through the
# built VST3 bundle.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/configure.sh
cmake --build build --target QelSorvek_VST3 QelSorvek_LV2 QelSorvek_Standalone sorvek-render

artefacts="build/plugin/QelSorvek_artefacts/Release"
bundle="$artefacts/VST3/QEL SORVEK.vst3"
build/tools/render/sorvek-render --plugin "$bundle" --each-program --out demo.wav

echo "VST3:       $PWD/$bundle"
echo "LV2:        $PWD/$artefacts/LV2/QEL SORVEK.lv2"
echo "Standalone: $PWD/$artefacts/Standalone/QEL SORVEK"
echo "Demo:       $PWD/demo.wav"
