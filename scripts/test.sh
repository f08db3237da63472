#!/usr/bin/env bash
# Builds and runs the whole suite twice: optimised, then under ASan + UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

echo "== optimised build =="
run_suite build/release -DCMAKE_BUILD_TYPE=Release
echo "== sanitizer build =="
run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_WORLD=quick
