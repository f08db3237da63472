#!/usr/bin/env bash
# Builds a fuzz target with clang and libFuzzer and runs it.
# Usage: tools/fuzz/run.sh TARGET SECONDS    TARGET: x, picture or wav
# Findings land in build/fuzz/TARGET/findings; keep each real one, made small, in tests/fuzz/corpus/TARGET/,
# which the suite reads.
set -euo pipefail
cd "$(dirname "$0")/../.."
target=${1:?usage: tools/fuzz/run.sh x|picture|wav SECONDS}
seconds=${2:-60}
case "$target" in
  x) source=tools/fuzz/XFuzz.cpp ;;
  picture) source=tools/fuzz/PictureFuzz.cpp ;;
  wav) source=tools/fuzz/WavFuzz.cpp ;;
  *) echo "unknown target $target" >&2; exit 2 ;;
esac
command -v clang++-14 >/dev/null || apt-get install -y clang-14
out=build/fuzz/$target
mkdir -p "$out/work" "$out/findings"
# The .X format stands alone (zlib only); pictures and sounds need the seam, the renderer and the media.
if [ "$target" = x ]; then
  sources=$(ls src/xformat/*.cpp)
  libs="-lz"
else
  sources=$(ls src/xformat/*.cpp src/system/*.cpp src/renderer/*.cpp src/media/*.cpp | grep -v -e SdlPlatform.cpp)
  libs="$(pkg-config --cflags --libs sdl2 SDL2_image SDL2_mixer) -lsquish -lz -lpthread"
fi
clang++-14 -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc "$source" $sources $libs -o "$out/fuzz"
cp -n tests/fuzz/corpus/"$target"/* "$out/work/" 2>/dev/null || true
if [ "$target" = x ]; then cp -n ../shared/xcorpus/*.[xX] "$out/work/" 2>/dev/null || true; fi
"$out/fuzz" "$out/work" -max_total_time="$seconds" -artifact_prefix="$out/findings/" -max_len=65536 \
  -rss_limit_mb=2048 -print_final_stats=1
