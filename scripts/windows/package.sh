#!/usr/bin/env bash
# Builds Velmora for 64-bit Windows with the full world and packs it twice: an installer (NSIS) and a portable zip
# that runs from any folder. Usage: package.sh [OUT_DIR] (default build/windows-package). For the tests:
# VELMORA_WORLD=quick packs the draft world, VELMORA_WIN_BUILD names the build folder to use and VELMORA_WIN_TESTS=ON
# keeps the suite in it.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
prefix=$(bash scripts/windows/setup.sh | tail -1)
export VELMORA_WIN_PREFIX=$prefix WINEDEBUG=-all
world=${VELMORA_WORLD:-full}
out=$(realpath -m "${1:-build/windows-package}")
build=${VELMORA_WIN_BUILD:-build/windows-release}
version=$(sed -n 's/^project(Velmora VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# The programs at the top of the folder, the world below them in share\velmora, where the game looks beside itself.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVELMORA_BENCH=OFF -DVELMORA_TESTS="${VELMORA_WIN_TESTS:-OFF}" -DVELMORA_WORLD="$world" \
  >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -rf "$out"
stage=$out/stage/Velmora
cmake --install "$build" --prefix "$stage" --strip >/dev/null
x86_64-w64-mingw32-strip --strip-unneeded "$stage"/*.dll

# What the installer writes and, in reverse, what its uninstaller removes: exactly these files and folders.
nsh=$out/nsis
mkdir -p "$nsh"
: >"$nsh/files.nsh"
: >"$nsh/unfiles.nsh"
winpath() { local p=${1#./}; p=${p//\//\\}; p=${p//\$/\$\$}; [ "$p" = . ] && p=""; echo "$p"; }
while IFS= read -r dir; do
  sub=$(winpath "$dir")
  echo "SetOutPath \"\$INSTDIR${sub:+\\$sub}\"" >>"$nsh/files.nsh"
  while IFS= read -r file; do
    host=$stage/$file
    [ "$dir" = . ] || host=$stage/${dir#./}/$file
    echo "File \"$host\"" >>"$nsh/files.nsh"
    echo "Delete \"\$INSTDIR${sub:+\\$sub}\\$(winpath "$file")\"" >>"$nsh/unfiles.nsh"
  done < <(cd "$stage/$dir" && find . -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort)
done < <(cd "$stage" && find . -type d | LC_ALL=C sort)
while IFS= read -r dir; do
  echo "RMDir \"\$INSTDIR\\$(winpath "$dir")\"" >>"$nsh/unfiles.nsh"
done < <(cd "$stage" && find . -mindepth 1 -type d | LC_ALL=C sort -r)

setup=$out/velmora-$version-setup.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DFILES="$nsh" -DOUTFILE="$setup" "$root/dist/windows/velmora.nsi"
zip=$out/velmora-$version-windows-x64.zip
(cd "$out/stage" && zip -qr -X "$zip" Velmora)
echo "installer: $setup"
echo "portable:  $zip"
