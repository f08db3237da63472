#!/usr/bin/env bash
# Installs the build into a temporary prefix and builds its Debian package, then plays both from an unrelated
# folder and from inside the installed world: the world is found, a save lands in the player's XDG data folder,
# the desktop files validate.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A save made by a replay of the installed tools: menu row's SAVE button, then the first slot.
save_script="$work/save.script"
printf 'frame 2\nmove 96 20\nclick\nframe 2\nmove 500 420\nclick\nframe 2\n' > "$save_script"

# check_tree ROOT PREFIX: the files of an installed tree, validated, and a save made from elsewhere.
check_tree() {
  local root=$1 prefix=$2 name=$3
  for f in bin/velmora bin/velmora-world bin/velmora-check bin/velmora-replay bin/velmora-x \
      share/velmora/AncientRoom.X share/applications/org.velmora.Velmora.desktop \
      share/metainfo/org.velmora.Velmora.metainfo.xml share/icons/hicolor/16x16/apps/velmora.png \
      share/icons/hicolor/256x256/apps/velmora.png share/man/man6/velmora.6 share/man/man1/velmora-tools.1 \
      share/man/man1/velmora-replay.1; do
    [ -e "$root$prefix/$f" ] || fail "$name: $prefix/$f is missing"
  done
  desktop-file-validate "$root$prefix/share/applications/org.velmora.Velmora.desktop" || fail "$name: desktop entry"
  appstreamcli validate --no-net "$root$prefix/share/metainfo/org.velmora.Velmora.metainfo.xml" >/dev/null ||
    fail "$name: AppStream metadata"
  "$root$prefix/bin/velmora" --version | grep -q '^velmora ' || fail "$name: --version"

  local elsewhere="$work/$name-elsewhere" home="$work/$name-home"
  mkdir -p "$elsewhere" "$home"
  (cd "$elsewhere" && env -u XDG_DATA_DIRS HOME="$home" XDG_DATA_HOME="$home/xdg-data" \
      XDG_CONFIG_HOME="$home/xdg-config" "$root$prefix/bin/velmora-replay" "$save_script" >/dev/null) ||
    fail "$name: the installed replay did not run"
  [ -s "$home/xdg-data/velmora/SAVEGAME00.X" ] || fail "$name: the save did not land in XDG_DATA_HOME/velmora"
  [ -z "$(ls -A "$elsewhere")" ] || fail "$name: files were written into the working folder: $(ls "$elsewhere")"
  # Started inside the installed world (which the package owns): the save still goes to the player's folder.
  rm "$home/xdg-data/velmora/SAVEGAME00.X"
  local world="$root$prefix/share/velmora" before
  before=$(ls -A "$world")
  (cd "$world" && env -u XDG_DATA_DIRS HOME="$home" XDG_DATA_HOME="$home/xdg-data" \
      XDG_CONFIG_HOME="$home/xdg-config" "$root$prefix/bin/velmora-replay" "$save_script" >/dev/null) ||
    fail "$name: the installed replay did not run inside the installed world"
  [ -s "$home/xdg-data/velmora/SAVEGAME00.X" ] || fail "$name: started in the installed world, the save went astray"
  [ "$(ls -A "$world")" = "$before" ] || fail "$name: files were written into the installed world"
  echo "$name: installed files validate, a save landed in $home/xdg-data/velmora (also when started in the world)"
}

# 1. cmake --install into a temporary prefix.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_tree "$work/prefix" "" install
# The installed game itself, started from an unrelated folder, reaches its first frame in a real window.
mkdir -p "$work/unrelated"
rc=0
env -u XDG_DATA_DIRS HOME="$work/install-home" bash "$source/tests/smoke/window_smoke.sh" "$work/prefix/bin/velmora" \
  "$work/unrelated" "$work/shots" || rc=$?
[ "$rc" = 77 ] && { echo "Xvfb could not start"; exit 77; }
[ "$rc" = 0 ] || fail "the installed game did not show its first frame and quit cleanly"

# 2. The Debian package: dependencies, contents, and a run from where dpkg -x unpacked it.
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null) || fail "cpack"
deb=$(ls "$work"/package/velmora_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-mixer-2.0-0; do
  [[ "$depends" == *"$lib"* ]] || fail "the package does not depend on $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package's section is not games"
dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root" /usr package
echo "package: $(basename "$deb"), Depends: $depends"
