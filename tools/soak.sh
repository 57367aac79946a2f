#!/usr/bin/env bash
# On demand: the soak test through the built bundle.
#   tools/soak.sh [--minutes N]      (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

tools/configure.sh > /dev/null
cmake --build build --target sorvek-soak
exec build/tools/render/sorvek-soak "$@"
