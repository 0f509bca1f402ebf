#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# from its committed corpus. A crash fails the run.
#   scripts/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
[ -d fuzz ] || exit 0
seconds=${1:-30}
scripts/install-deps.sh
build_dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLYRIO_FUZZ=ON -DLYRIO_TESTS=OFF >/dev/null
ninja -C "$build_dir" $(cd fuzz && ls -d */ 2>/dev/null | sed 's|/||; s|^|fuzz_|')
export ASAN_OPTIONS=detect_leaks=0
for dir in fuzz/*/; do
  name=$(basename "$dir")
  work=$(mktemp -d)
  cp -r "$dir/corpus/." "$work/" 2>/dev/null || true
  echo "fuzz_$name: ${seconds}s"
  # A fixed seed: a run that fails can be run again and fails the same way.
  "$build_dir/fuzz/fuzz_$name" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=0 "$work" 2>&1 | tail -n 3
  rm -rf "$work"
done
