#!/usr/bin/env bash
# Builds the Windows (x86_64, MinGW-w64) libraries the game, its tools and its tests link, from Debian's own source
# packages, into a cache outside the checkout keyed by the packages' versions and this recipe; a second run with the
# same versions reuses it. Prints the prefix (the last line of standard output).
#
# Integrity: apt-get verifies each source package against Debian's signed Sources index before unpacking it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
cache=${VELMORA_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora-windows}
jobs=$(nproc)

# Debian's source packages, in the order they are built.
sources=(zlib libsquish freetype libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf googletest)

# A source list of its own and a lists folder of its own: an update with only a deb-src line would otherwise
# empty the machine's binary package lists.
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
  >"$apt_dir/sources.list"
apt=(apt-get -q -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists")
aptcache=(apt-cache -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists")
if [ -z "$(ls "$apt_dir/lists" | grep -i sources || true)" ] || [ -n "${VELMORA_WIN_REFRESH:-}" ]; then
  "${apt[@]}" update >&2
fi

versions=()
for s in "${sources[@]}"; do
  v=$("${aptcache[@]}" showsrc "$s" | awk '/^Version:/ {print $2; exit}')
  [ -n "$v" ] || { echo "no source package $s in Debian's index" >&2; exit 1; }
  versions+=("$s=$v")
done
key=$( (printf '%s\n' "${versions[@]}"; cat "$0" "$toolchain"; x86_64-w64-mingw32-g++-posix --version | head -1) |
  sha256sum | cut -c1-16)
dir=$cache/$key
prefix=$dir/prefix
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

rm -rf "$dir"
mkdir -p "$dir/src" "$prefix"
export VELMORA_WIN_PREFIX=$prefix  # the toolchain file searches it for what the earlier steps installed
printf '%s\n' "${versions[@]}" >"$dir/versions"
(cd "$dir/src" && "${apt[@]}" source "${versions[@]}" >&2)

# apt-get unpacks a source package into NAME-UPSTREAM (the version without its epoch and Debian revision).
src() {
  local v
  for v in "${versions[@]}"; do
    if [ "${v%%=*}" = "$1" ]; then
      v=${v#*=}
      v=${v#*:}
      echo "$dir/src/$1-${v%-*}"
      return
    fi
  done
}
build() {
  local name=$1 from=$2; shift 2
  echo "== $name ==" >&2
  cmake -S "$from" -B "$dir/build/$name" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >&2
  cmake --build "$dir/build/$name" -j "$jobs" >&2
  cmake --install "$dir/build/$name" >&2
}

# Debian's zlib source leaves out the Windows resource script its DLL needs: the static library is all we link.
echo "== zlib ==" >&2
cmake -S "$(src zlib)" -B "$dir/build/zlib" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release >&2
cmake --build "$dir/build/zlib" -j "$jobs" --target zlibstatic >&2
mkdir -p "$prefix/include" "$prefix/lib"
cp "$(src zlib)/zlib.h" "$dir/build/zlib/zconf.h" "$prefix/include/"
cp "$dir/build/zlib/libzlibstatic.a" "$prefix/lib/libz.a"
build squish "$(src libsquish)" -DBUILD_SHARED_LIBS=OFF -DBUILD_SQUISH_WITH_OPENMP=OFF -DBUILD_SQUISH_EXTRA=OFF
build freetype "$(src freetype)" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build sdl2 "$(src libsdl2)" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
# PNG and JPEG through the bundled stb backend (no libpng or libjpeg); "vendored" keeps its CMake config from
# asking for system PNG and JPEG libraries.
build sdl2_image "$(src libsdl2-image)" -DSDL2IMAGE_VENDORED=ON -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_DEPS_SHARED=OFF
build sdl2_mixer "$(src libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVPACK=OFF \
  -DSDL2MIXER_OGG=OFF -DSDL2MIXER_DEPS_SHARED=OFF
build sdl2_ttf "$(src libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
build googletest "$(src googletest)" -DBUILD_GMOCK=ON -Dgtest_force_shared_crt=ON
touch "$prefix/.complete"
echo "$prefix"
