#!/usr/bin/env bash
# Runs the real game in a window under Xvfb, checks a screenshot, then quits it with Escape.
# Usage: window_smoke.sh BINARY WORKDIR OUTDIR [SCRIPT]
# SCRIPT, if given, is sourced after the first screenshot with $wid, $DISPLAY and shot() available.
set -u
bin=$1 workdir=$2 outdir=$3 script=${4:-}
mkdir -p "$outdir"

# Our own Xvfb, on a display it picks and writes to a file; its pid is ours, even with other tests running.
numfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" 2>/dev/null &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; rm -f "$numfile"' EXIT
num=""
for _ in $(seq 1 100); do
  num=$(head -n 1 "$numfile" 2>/dev/null)
  [ -n "$num" ] && break
  sleep 0.1
done
[ -n "$num" ] || { echo "Xvfb did not start"; exit 77; }
export DISPLAY=":$num"

cd "$workdir"
# Under the sanitizers, leak checking is left to the in-process tests: the display libraries SDL loads keep
# allocations whose code is unloaded before exit, so their reports cannot be told apart or suppressed.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  VELMORA_WINDOWED=1 VELMORA_NO_CREDITS=1 SDL_AUDIODRIVER=dummy "$bin" &
game=$!

# Generous: under the sanitizers, with the rest of the suite running beside it, start-up can take a while (once seen
# over 30 s on a loaded two-core machine).
wid=""
for _ in $(seq 1 600); do
  wid=$(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  kill -0 $game 2>/dev/null || break  # ended without a window: no use waiting
  sleep 0.1
done
if [ -z "$wid" ]; then
  if kill -0 $game 2>/dev/null; then echo "no window"; kill $game; else echo "the game ended before its window showed"; fi
  exit 1
fi

shot() {  # shot NAME: window screenshot as PNG
  xwd -id "$wid" -silent | convert xwd:- "$outdir/$1.png"
}
pixel() {  # pixel NAME X Y: prints r,g,b
  convert "$outdir/$1.png" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)],%[fx:int(255*p{'"$2"','"$3"'}.g)],%[fx:int(255*p{'"$2"','"$3"'}.b)]' info:
}

# Wait for the first frame: a window not yet drawn is black.
for _ in $(seq 1 50); do
  sleep 0.2
  shot first
  [ "$(pixel first 512 300)" != "0,0,0" ] && break
done
sleep 0.3
shot first
if [ -n "$script" ]; then
  # shellcheck disable=SC1090
  source "$script" || { kill $game; exit 1; }
fi

xdotool key --window "$wid" Escape 2>/dev/null
for _ in $(seq 1 200); do
  kill -0 $game 2>/dev/null || break
  sleep 0.1
done
if kill -0 $game 2>/dev/null; then
  echo "game did not quit on Escape"; kill -9 $game; exit 1
fi
wait $game
rc=$?
echo "exit code $rc"
exit $rc
