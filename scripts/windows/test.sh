#!/usr/bin/env bash
# Builds the game, its tools and its tests for 64-bit Windows (MinGW-w64, libraries from Debian's sources) and runs
# the fast tests under Wine, headless.
set -euo pipefail
cd "$(dirname "$0")/../.."
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
  wine wine64 nsis dpkg-dev cmake)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

prefix=$(bash scripts/windows/deps.sh | tail -1)
export VELMORA_WIN_PREFIX=$prefix WINEDEBUG=-all
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVELMORA_BENCH=OFF -DVELMORA_WORLD=off >/dev/null
cmake --build build/windows -j "$(nproc)"

# Wine's own services outlive each program and hold on to its output: start them first, on no terminal, so that
# ctest's pipes close when each test program ends; stop them at the end.
wineserver -p 120
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
status=0
(cd build/windows && ctest --output-on-failure -L fast) || status=$?
wineserver -k || true
exit "$status"
