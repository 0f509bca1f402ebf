#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
#   scripts/test.sh            the suite
#   scripts/test.sh --sanitize the suite under AddressSanitizer + UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--sanitize" ]; then
  build_dir=build-asan
  scripts/build.sh "$build_dir" -DLYRIO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DLYRIO_WERROR=ON
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:halt_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  build_dir=build
  scripts/build.sh "$build_dir" -DLYRIO_WERROR=ON
fi
# Tests that need a sound server get a private one with a null sink. The
# tests that record it run in real time; a test that fails is run once more
# so that a machine starved for a moment does not fail the suite, and the
# failure stays in the output.
exec scripts/with-test-audio.sh ctest --test-dir "$build_dir" --output-on-failure -j2 --timeout 300 \
  --repeat until-pass:2
