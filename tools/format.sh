#!/usr/bin/env bash
# The project's one C++ format (.clang-format), with clang-format 14 as Debian 12
# ships it: other versions lay out some constructs differently.
#   tools/format.sh          check every C++ file the repository tracks; list those that differ
#   tools/format.sh --fix    reformat them in place
# Only the project's own files are tracked: JUCE and the patches to it are not C++ here.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=""
for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" > /dev/null && "$candidate" --version | grep -q 'version 14\.'; then
        formatter=$candidate
        break
    fi
done
if [ -z "$formatter" ]; then
    echo "format: clang-format 14 not found; the check needs that version (apt-get install clang-format-14)" >&2
    exit 1
fi

mapfile -t files < <(git ls-files '*.cpp' '*.h')

if [ "${1:-}" = --fix ]; then
    "$formatter" --style=file -i "${files[@]}"
    exit 0
fi

differing=()
for file in "${files[@]}"; do
    "$formatter" --style=file --dry-run --Werror "$file" > /dev/null 2>&1 || differing+=("$file")
done
if [ ${#differing[@]} -gt 0 ]; then
    echo "format: these files differ from .clang-format (tools/format.sh --fix reformats them):" >&2
    printf '  %s\n' "${differing[@]}" >&2
    exit 1
fi
echo "format: ${#files[@]} files as .clang-format lays them out"
