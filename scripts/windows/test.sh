#!/usr/bin/env bash
# Builds the game, its tools and its tests for 64-bit Windows (MinGW-w64, libraries from Debian's sources), runs
# the fast tests under Wine, headless, then packs the installer and the zip (with the draft world) and tries them
# under Wine: install, play in a window, uninstall.
set -euo pipefail
cd "$(dirname "$0")/../.."
prefix=$(bash scripts/windows/setup.sh | tail -1)
export VELMORA_WIN_PREFIX=$prefix WINEDEBUG=-all
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVELMORA_BENCH=OFF -DVELMORA_WORLD=quick -DCMAKE_INSTALL_BINDIR=. >/dev/null
cmake --build build/windows -j "$(nproc)"

# Wine's own services outlive each program and hold on to its output: start them first, on no terminal, so that
# ctest's pipes close when each test program ends; stop them at the end.
wineserver -p 120
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
status=0
(cd build/windows && ctest --output-on-failure -L fast) || status=$?
wineserver -k || true
[ "$status" = 0 ] || exit "$status"

echo "== the installer and the zip under Wine =="
VELMORA_WIN_BUILD=build/windows VELMORA_WIN_TESTS=ON VELMORA_WORLD=quick \
  bash scripts/windows/package.sh build/windows-package-test
bash tests/install/windows_install_test.sh build/windows-package-test . build/windows-package-test/shots

# The same script played by the Linux and the Windows replay runner on one world gives the same frames (within the
# JPEG decoders' rounding); needs the Linux build, which the README's test command makes first.
if [ -x build/release/velmora-replay ] && [ -x build/release/velmora-world ]; then
  echo "== the same frames on Linux and under Wine =="
  bash tools/windows_frames.sh
else
  echo "the Linux build is missing (./scripts/test.sh makes it): frames not compared"
fi
