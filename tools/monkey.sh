#!/usr/bin/env bash
# Seeded random play over a whole world for a long stretch of game time, with the peak memory reported.
# Usage: tools/monkey.sh [MINUTES] [SEED] [BUILD_DIR]      (defaults: 60, 1, build/release)
# The world is generated into BUILD_DIR/monkey-world once; saves land in a scratch folder of linked files.
# Build with scripts/test.sh first (or point BUILD_DIR at build/asan for a sanitizer run).
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-60}
seed=${2:-1}
build=${3:-build/release}
command -v /usr/bin/time >/dev/null || apt-get install -y time
world="$build/monkey-world"
[ -f "$world/AncientRoom.X" ] || "$build/velmora-world" "$world"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for f in "$world"/*; do ln -s "$(realpath "$f")" "$scratch/"; done
echo "monkey: $minutes minutes of game time, seed $seed, $build"
start=$(date +%s)
/usr/bin/time -v "$build/velmora-replay" --data "$scratch" --monkey "$seed" "$minutes" 2> "$scratch/time.txt" || {
  cat "$scratch/time.txt" >&2
  exit 1
}
grep -E "Maximum resident set size|Elapsed \(wall clock\)" "$scratch/time.txt"
echo "monkey: passed in $(( $(date +%s) - start )) s"
