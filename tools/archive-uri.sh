#!/usr/bin/env bash
# Prints the address of the Debian archive this machine's apt configuration uses
# (not the security archive), for the tools that fetch from it themselves.
set -euo pipefail

uri=""
for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    uri=$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }' "$file")
    [ -n "$uri" ] && break
done
if [ -z "$uri" ]; then
    # Only the list files that exist: a pattern matching none must not fail the pipeline.
    lists=()
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] && lists+=("$file")
    done
    [ ${#lists[@]} -eq 0 ] \
        || uri=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' "${lists[@]}")
fi
[ -n "$uri" ] || { echo "archive-uri: no Debian archive in the apt configuration" >&2; exit 1; }
printf '%s\n' "${uri%/}"
