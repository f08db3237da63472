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
  # The full world is budgeted at ten minutes on two cores, and renders about as much faster as there are more.
  cores=$(nproc)
  minutes=$(( (20 + cores - 1) / cores ))
  if [ -e "$data/.generated" ]; then when="again (the generator is newer)"; else when="for the first time"; fi
  echo "Rendering the world of Velmora $when: up to $minutes minute$([ "$minutes" -eq 1 ] || echo s) on this" \
    "machine's $cores core$([ "$cores" -eq 1 ] || echo s) (once; later starts take seconds)."
  "$gen" "$data"
fi
mkdir -p "$data"
cd "$data"
exec "$OLDPWD/build/release/velmora" "$@"
