#!/usr/bin/env bash
# Builds Velmora optimised and starts it in its data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target velmora velmora-world velmora-check velmora-replay velmora-x
data=${VELMORA_DATA:-$PWD/data}
gen=build/release/velmora-world
if [ -x "$gen" ] && { [ ! -d "$data" ] || [ "$gen" -nt "$data/.generated" ]; }; then
  "$gen" "$data"
fi
mkdir -p "$data"
cd "$data"
exec "$OLDPWD/build/release/velmora" "$@"
