#!/usr/bin/env bash
# Plays one script through the replay runner on Linux and through the Windows build under Wine, on the same world,
# and compares every shot pixel for pixel: turns both ways, the perspective view, a walk through a hotspot and the
# menu's about screen. Prints each shot's count of differing pixels; exits 1 when any differs.
# Usage: tools/windows_frames.sh [WORLD_DIR] (default: a draft world made by the Linux generator)
# Needs build/release (Linux) and build/windows (./scripts/windows/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
world=${1:-}
if [ -z "$world" ]; then
  world=$work/world
  build/release/velmora-world --quick "$world" >/dev/null
fi
world=$(realpath "$world")
cat >"$work/tour.script" <<'S'
frame 3
shot start.png
move 1 400
wait 900
shot left.png
move 512 400
keydown 116
frame 3
shot perspective.png
move 1022 400
wait 1500
shot right.png
move 512 400
frame 2
click
wait 1200
shot walked.png
move 200 20
frame 2
click
frame 3
shot about.png
S
mkdir -p "$work/linux" "$work/windows" "$work/saves-linux" "$work/saves-windows"
build/release/velmora-replay --data "$world" --saves "$work/saves-linux" --shots "$work/linux" "$work/tour.script" \
  >/dev/null
WINEDEBUG=-all SDL_AUDIODRIVER=dummy wine build/windows/velmora-replay.exe --data "$world" \
  --saves "$work/saves-windows" --shots "$work/windows" "$work/tour.script" </dev/null >/dev/null 2>&1
wineserver -w
status=0
for shot in "$work"/linux/*.png; do
  name=$(basename "$shot")
  [ -f "$work/windows/$name" ] || { echo "$name: missing on Windows"; status=1; continue; }
  differ=$(compare -metric AE "$shot" "$work/windows/$name" null: 2>&1 || true)
  echo "$name: $differ pixels differ"
  [ "$differ" = 0 ] || status=1
done
exit "$status"
