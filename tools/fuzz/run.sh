#!/usr/bin/env bash
# Builds the .X reader fuzz target with clang and libFuzzer and runs it.
# Usage: tools/fuzz/run.sh SECONDS   (findings land in build/fuzz/findings; copy real crashes to tests/fuzz/corpus)
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
out=build/fuzz
mkdir -p "$out/work" "$out/findings"
clang++-14 -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
  tools/fuzz/XFuzz.cpp src/platform/XFile.cpp src/platform/XTemplates.cpp src/platform/Picture.cpp src/platform/Surface.cpp \
  $(pkg-config --cflags --libs sdl2 SDL2_image) -lsquish -lz -o "$out/xfuzz"
cp -n tests/fuzz/corpus/x/* "$out/work/" 2>/dev/null || true
cp -n ../shared/xcorpus/*.[xX] "$out/work/" 2>/dev/null || true
"$out/xfuzz" "$out/work" -max_total_time="$seconds" -artifact_prefix="$out/findings/" -max_len=65536 -print_final_stats=1
