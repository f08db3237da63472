#!/usr/bin/env bash
# Installs what the Windows build needs on this Debian machine (the MinGW-w64 cross compilers, Wine, NSIS, zip),
# only what is missing, then builds or reuses the Windows libraries; prints their prefix (the last line).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/install-missing.sh
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev binutils-mingw-w64-x86-64
  wine wine64 nsis zip unzip dpkg-dev cmake xvfb xdotool x11-apps imagemagick)
# Standard output carries only the prefix: what is installed is told on standard error.
install_missing "${packages[@]}" >&2
# Wine makes its prefix on the first program it runs, and two programs started together while it does so race
# ("chdir to .../server-...: No such file or directory"): the build runs two at once. Make or update the prefix
# here, before any step runs a program under Wine, and wait until its server has ended.
WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -u </dev/null >/dev/null 2>&1 ||
  { echo "wineboot could not make the Wine prefix ${WINEPREFIX:-$HOME/.wine}" >&2; exit 1; }
wineserver -w
bash scripts/windows/deps.sh | tail -1
