#!/usr/bin/env bash
# The main job: set up, build the plug-in.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/configure.sh
cmake --build build --target QelSorvek_VST3

bundle="build/plugin/QelSorvek_artefacts/Release/VST3/QEL SORVEK.vst3"
echo "Plug-in: $PWD/$bundle"
