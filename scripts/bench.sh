#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them all (or those given).
#   scripts/bench.sh [BENCH_NAME...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DLYRIO_BENCH=ON -DLYRIO_TESTS=OFF
names=("$@")
[ ${#names[@]} -gt 0 ] || names=($(cd build-bench/bench && find . -maxdepth 1 -type f -executable -name 'bench_*' -printf '%f\n' | sort))
for name in "${names[@]}"; do
  echo "== $name"
  build-bench/bench/"$name"
done
