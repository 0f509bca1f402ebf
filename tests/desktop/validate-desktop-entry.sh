#!/usr/bin/env bash
# desktop-file-validate reports some errors ("will be fatal in the future")
# and every warning with exit status 0: any output at all fails.
#   validate-desktop-entry.sh FILE.desktop
set -uo pipefail
output=$(desktop-file-validate "$1" 2>&1)
status=$?
[ -z "$output" ] && [ "$status" -eq 0 ] && exit 0
echo "$output"
exit 1
