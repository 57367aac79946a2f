#!/usr/bin/env bash
# The main job: set up, build the plug-in and its command-line renderer, and
# render a demo of every factory preset through the built VST3 bundle.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/configure.sh
cmake --build build --target QelSorvek_VST3 sorvek-render

bundle="build/plugin/QelSorvek_artefacts/Release/VST3/QEL SORVEK.vst3"
build/tools/render/sorvek-render --plugin "$bundle" --each-program --out demo.wav

echo "Plug-in: $PWD/$bundle"
echo "Demo:    $PWD/demo.wav"
