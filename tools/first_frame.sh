#!/usr/bin/env bash
# Measures the real game's start: from the program's loading to its first frame on screen, in a window under Xvfb,
# with the credit box skipped. A small preloaded library notes the time when the program is loaded and when the
# first frame is presented, prints the difference and ends the program.
# Usage: tools/first_frame.sh [BINARY [DATA_DIR]] (defaults: build/release/velmora, build/release/share/velmora)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/velmora}
data=${2:-build/release/share/velmora}
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${xvfb:-}" ] && kill $xvfb 2>/dev/null' EXIT
cat > "$work/shim.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>
static struct timespec start;
__attribute__((constructor)) static void Loaded(void) { clock_gettime(CLOCK_MONOTONIC, &start); }
void SDL_RenderPresent(void* renderer) {
  void (*real)(void*) = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real(renderer);
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  fprintf(stderr, "first frame after %.1f ms\n",
          (now.tv_sec - start.tv_sec) * 1e3 + (now.tv_nsec - start.tv_nsec) / 1e6);
  _exit(0);
}
C
cc -shared -fPIC -O2 -o "$work/shim.so" "$work/shim.c" -ldl
Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null &
xvfb=$!
sleep 1
for run in 1 2 3 4 5; do
  DISPLAY=:97 HOME="$work" SDL_AUDIODRIVER=dummy LD_PRELOAD="$work/shim.so" \
    "$bin" --windowed --no-credits --data "$data" 2>&1 | grep "first frame"
done
