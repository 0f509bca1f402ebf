#!/usr/bin/env bash
# Installs what is missing, builds, and starts the player.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build
exec build/app/lyrio "$@"
