#!/usr/bin/env bash
# Checks the formatting, then builds and runs the whole suite twice, optimised and under ASan + UBSan, then the fast tests under
# ThreadSanitizer (the warp helper, the prefetcher, the audio callback and the writers run beside the main thread).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

bash scripts/check-format.sh

jobs=$(nproc)
run_suite() {
  local dir=$1 label=$2; shift 2
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs" ${label:+--target velmora_tests}
  (cd "$dir" && ctest --output-on-failure -j "$jobs" ${label:+-L "$label"})
}

echo "== optimised build =="
run_suite build/release "" -DCMAKE_BUILD_TYPE=Release
echo "== sanitizer build =="
run_suite build/asan "" -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_WORLD=quick
echo "== thread sanitizer build (fast tests) =="
run_suite build/tsan fast -DCMAKE_BUILD_TYPE=Debug -DVELMORA_TSAN=ON -DVELMORA_WORLD=off
