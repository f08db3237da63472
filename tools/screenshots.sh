#!/usr/bin/env bash
# tools/screenshots.sh WORLD OUT [BUILD_DIR]: the game's own frames of every node of a generated world, as a player
# sees them: full panoramas at four views a quarter turn apart, flat and in perspective; close-ups and boards once.
# Each shot is OUT/FILE-NODE-VIEW-flat.png (or -perspective.png). Runs the real game through velmora-replay, headless.
set -euo pipefail
world=$(realpath "$1")
out=$(realpath -m "$2")
build=$(realpath "${3:-build/release}")
mkdir -p "$out"
script=$(mktemp)
trap 'rm -f "$script"' EXIT
for projection in flat perspective; do
  for x in "$world"/*.X; do
    file=$(basename "$x")
    # Every node with its type (0: a full panorama that turns; else a close-up or a board).
    "$build/velmora-x" dump "$x" | sed -n 's/^  NodeRecord .* NodeID=\([0-9]*\) Type=\([0-9]*\).*/\1 \2/p' |
      while read -r node type; do
        if [ "$type" = 0 ]; then views="512 1862 3212 4562"; else views=512; fi
        for view in $views; do
          echo "goto $file $node $view"
          echo "move 512 400"
          echo "wait 700"
          echo "shot $file-$node-$view-$projection.png"
        done
      done
  done
  # The next pass in the other projection.
  [ "$projection" = flat ] && echo "keydown 116"
done >"$script"
cd "$world"
"$build/velmora-replay" --data "$world" --shots "$out" "$script"
echo "screenshots: $(ls "$out" | wc -l) frames in $out"
