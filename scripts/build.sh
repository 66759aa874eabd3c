#!/usr/bin/env bash
# Configures and builds into ./build (deliverables in ./build/bin): everything,
# or only the targets named (e.g. vln_deliverables, the program and what ships
# beside it).
#   scripts/build.sh [<target>...]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build -j"$(nproc)" "${targets[@]}"
