#!/usr/bin/env bash
# Plays one script through the replay runner on Linux and through the Windows build under Wine, on the same world,
# and compares every shot pixel for pixel: turns both ways, the perspective view, a walk through a hotspot and the
# menu's about screen. Prints each shot's count of differing pixels and the largest difference of a channel. The
# JPEG panoramas are decoded by libjpeg-turbo on Linux and by SDL_image's own decoder on Windows, which round a few
# pixels one to three levels apart; everything drawn after decoding is the same arithmetic. Exits 1 when a shot
# is missing or any channel differs by more than three levels.
# Usage: tools/windows_frames.sh [WORLD_DIR] (default: a draft world made by the Linux generator)
# Needs build/release (Linux) and build/windows (./scripts/windows/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap "${KEEP:+:} rm -rf $work" EXIT  # KEEP=1 keeps the shots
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
  peak=$(compare -metric PAE "$shot" "$work/windows/$name" null: 2>&1 | cut -d' ' -f1 || true)
  levels=$(( (peak + 128) / 257 ))  # ImageMagick's 16-bit scale to 8-bit levels
  echo "$name: $differ pixels differ, by at most $levels levels"
  [ "$levels" -le 3 ] || status=1
done
exit "$status"
