#!/usr/bin/env bash
# Installs the Debian packages Velmora needs, only those that are missing.
set -euo pipefail
source "$(dirname "$0")/install-missing.sh"

packages=(build-essential cmake pkg-config zlib1g-dev clang-format git
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libsquish-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-apps imagemagick
  dpkg-dev desktop-file-utils appstream)
install_missing "${packages[@]}"
