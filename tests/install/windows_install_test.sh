#!/usr/bin/env bash
# The Windows installer and the portable zip under Wine, in a Wine prefix of their own. A silent install puts the
# game, its Start-menu entry, the desktop shortcut asked for and its uninstall entry in place; the game started
# through the Start-menu entry shows its first frame in a window and quits on Escape; the installed tools save into
# %APPDATA%\Velmora; neither the uninstaller nor the installer changes anything while the game runs; a second
# install asked for elsewhere updates the first; a silent uninstall leaves no program file, shortcut or registry
# key behind and keeps the save.
# The zip, unpacked into a folder with a non-ASCII name, finds its world beside itself and plays too.
# Usage: windows_install_test.sh PACKAGE_DIR SOURCE_DIR [SHOTS_DIR]
set -euo pipefail
pkg=$1 source=$2 shots=${3:-}
work=$(mktemp -d)
# No Mono or Gecko prompts in a new prefix.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
setup=$(ls "$pkg"/velmora-*-setup.exe)
zip=$(ls "$pkg"/velmora-*-windows-x64.zip)
version=$(basename "$setup" | sed 's/velmora-\(.*\)-setup.exe/\1/')

wineboot -i </dev/null >/dev/null 2>&1
wineserver -w
c=$WINEPREFIX/drive_c
user=$(ls "$c/users" | grep -v '^Public$' | head -1)
appdata="$c/users/$user/AppData/Roaming/Velmora"
inst="$c/Program Files/Velmora"
menu="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velmora"
desktop="$c/users/Public/Desktop/Velmora.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora'

# 1. Silent install, with the desktop shortcut.
wine "$setup" /S /DESKTOP </dev/null >/dev/null 2>&1 || fail "the installer failed"
wineserver -w
for f in velmora.exe velmora-replay.exe Uninstall.exe SDL2.dll SDL2_mixer.dll share/velmora/AncientRoom.X \
    share/icons/velmora.ico; do
  [ -e "$inst/$f" ] || fail "the install lacks $f"
done
[ -e "$menu/Velmora.lnk" ] || fail "no Start-menu entry"
[ -e "$menu/Uninstall Velmora.lnk" ] || fail "no Start-menu entry for the uninstaller"
[ -e "$desktop" ] || fail "no desktop shortcut"
wine reg query "$key" /v DisplayVersion </dev/null 2>/dev/null | grep -q "$version" || fail "no uninstall entry"
echo "installed: $(cd "$inst" && find . -type f | wc -l) files, Start-menu entry, desktop shortcut, uninstall entry"

# 1b. While the game runs, neither the uninstaller nor the installer touches the folder: Windows would keep the
# running program and its libraries and remove or replace the rest around them.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy wine "$inst/velmora.exe" --no-credits --windowed </dev/null \
  >/dev/null 2>&1 &
pid=
for _ in $(seq 1 300); do
  pid=$(pgrep -f 'Program Files.Velmora.velmora[.]exe' | head -1)
  # Running once its own image and its libraries are mapped.
  [ -n "$pid" ] && grep -q 'velmora[.]exe' "/proc/$pid/maps" 2>/dev/null &&
    grep -qi 'SDL2[.]dll' "/proc/$pid/maps" 2>/dev/null && break
  pid=
  sleep 0.1
done
[ -n "$pid" ] || fail "the installed game did not start"
# The uninstaller hands over to a copy of itself in the temporary folder and ends: the copy is waited for (not the
# Wine server, which the game keeps). NSIS reports no status under Wine: what counts is what is left.
wine "$inst/Uninstall.exe" /S </dev/null >/dev/null 2>&1 || true
for _ in $(seq 1 600); do
  pgrep -f 'nsu.*[.]tmp.Un[.]exe' >/dev/null || break
  sleep 0.1
done
for f in velmora.exe SDL2.dll share/velmora/AncientRoom.X share/icons/velmora.ico Uninstall.exe; do
  [ -e "$inst/$f" ] || fail "the uninstaller ran while the game was running: $f is gone"
done
wine reg query "$key" /v DisplayVersion </dev/null >/dev/null 2>&1 || fail "with the game running, the entry went"
# An installer that ran would put the world's files back as it packed them.
cp "$inst/share/velmora/GreatHall.X" "$work/greathall.X"
echo "left by the test" >"$inst/share/velmora/GreatHall.X"
wine "$setup" /S </dev/null >/dev/null 2>&1 || true
grep -q "left by the test" "$inst/share/velmora/GreatHall.X" || fail "the installer ran over the running game"
cp "$work/greathall.X" "$inst/share/velmora/GreatHall.X"
kill "$pid" 2>/dev/null || true
while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
wineserver -w
echo "while the game ran: the uninstaller and the installer asked for it to be closed and changed nothing"

# 2. The game as the Start-menu entry starts it: a real window under Xvfb, its first frame, Escape.
# A Wine session begun without a display cannot open windows later: each windowed run begins a session of its own.
wineserver -w
# Wine's `start` opens a shortcut and returns at once: the launcher follows the game it started until it ends.
launcher=$work/start-menu.sh
cat >"$launcher" <<LAUNCHER
#!/bin/bash
wine start /unix "$menu/Velmora.lnk" </dev/null >/dev/null 2>&1
for _ in \$(seq 1 300); do
  pid=\$(pgrep -f 'Program Files.Velmora.velmora[.]exe' | head -1)
  [ -n "\$pid" ] && break
  sleep 0.1
done
[ -n "\$pid" ] || exit 1
while kill -0 "\$pid" 2>/dev/null; do sleep 0.1; done
LAUNCHER
chmod +x "$launcher"
mkdir -p "$work/shots" "$work/desk"
rc=0
bash "$source/tests/smoke/window_smoke.sh" "$launcher" "$work/desk" "$work/shots" || rc=$?
[ "$rc" = 77 ] && { echo "Xvfb could not start"; exit 77; }
[ "$rc" = 0 ] || fail "the game started from its Start-menu entry did not show its first frame and quit cleanly"
[ -n "$shots" ] && mkdir -p "$shots" && cp "$work/shots/first.png" "$shots/windows-start-menu.png"

# 3. A save, made by the installed replay tool from an unrelated folder, lands in %APPDATA%\Velmora.
printf 'frame 2\nmove 96 20\nclick\nframe 2\nmove 500 420\nclick\nframe 2\n' >"$work/desk/save.script"
(cd "$work/desk" && wine "$inst/velmora-replay.exe" save.script </dev/null >/dev/null 2>&1) ||
  fail "the installed replay tool did not run"
[ -s "$appdata/SAVEGAME00.X" ] || fail "the save did not land in %APPDATA%\\Velmora"
[ "$(ls "$work/desk")" = "save.script" ] || fail "files were written into the working folder: $(ls "$work/desk")"

# 3b. A second install asked for elsewhere updates the one there is: a copy elsewhere would be orphaned by the
# first's uninstaller.
wine "$setup" /S '/D=C:\Elsewhere\Velmora' </dev/null >/dev/null 2>&1 || fail "the second install failed"
wineserver -w
[ ! -e "$c/Elsewhere" ] || fail "a second install went elsewhere: $(cd "$c/Elsewhere" && find . | head)"
[ -e "$inst/velmora.exe" ] || fail "the second install lost the first"
wine reg query "$key" /v InstallLocation </dev/null 2>/dev/null | grep -q 'Program Files.Velmora' ||
  fail "the uninstall entry names another folder"
echo "a second install into another folder updated the first where it was"

# 4. Silent uninstall: everything it installed is gone, the save stays.
wine "$inst/Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller failed"
wineserver -w
[ ! -e "$inst" ] || fail "the program folder is still there: $(cd "$inst" && find . | head)"
[ ! -e "$menu" ] || fail "the Start-menu folder is still there"
[ ! -e "$desktop" ] || fail "the desktop shortcut is still there"
! wine reg query "$key" </dev/null >/dev/null 2>&1 || fail "the uninstall entry is still there"
[ -s "$appdata/SAVEGAME00.X" ] || fail "the uninstaller took the player's save"
echo "uninstalled: program folder, shortcuts and registry entries gone; the save kept in %APPDATA%\\Velmora"

# 5. The portable zip, unpacked into a folder with a non-ASCII name, from which it plays.
portable="$c/Spiele für Ünter"
mkdir -p "$portable"
unzip -q "$zip" -d "$portable"
wine "$portable/Velmora/velmora.exe" --version </dev/null >"$work/version.txt" 2>/dev/null || true
grep -q "^velmora $version" "$work/version.txt" || fail "--version printed: $(cat "$work/version.txt")"
# A name on the command line arrives whole, whatever the code page: the folder is named back as it was given.
rc=0
wine "$portable/Velmora/velmora.exe" --no-credits --data 'C:\Nirgendwo ü 日本' </dev/null >/dev/null \
  2>"$work/nowhere.txt" || rc=$?
[ "$rc" = 1 ] && grep -q 'Nirgendwo ü 日本' "$work/nowhere.txt" ||
  fail "a missing non-ASCII --data folder (status $rc): $(cat "$work/nowhere.txt")"
# Windows players are told Windows' names: no ./scripts/play.sh, no XDG, one kind of separator; a folder named
# as a device is named so.
grep -q 'velmora.exe --data' "$work/nowhere.txt" && ! grep -q 'play.sh' "$work/nowhere.txt" ||
  fail "the missing world's advice is not in Windows' words: $(cat "$work/nowhere.txt")"
wine "$portable/Velmora/velmora.exe" --help </dev/null >"$work/help.txt" 2>/dev/null || true
grep -q '%APPDATA%' "$work/help.txt" && ! grep -q 'XDG' "$work/help.txt" ||
  fail "--help is not in Windows' words: $(cat "$work/help.txt")"
rc=0
wine "$portable/Velmora/velmora.exe" --no-credits --data 'C:\Welten\CON' </dev/null >/dev/null \
  2>"$work/device.txt" || rc=$?
[ "$rc" = 1 ] && grep -q '"CON" is a name Windows keeps for a device' "$work/device.txt" ||
  fail "a --data folder named as a device (status $rc): $(cat "$work/device.txt")"
wineserver -w
printf '#!/bin/sh\nexec wine "%s"\n' "$portable/Velmora/velmora.exe" >"$work/portable.sh"
chmod +x "$work/portable.sh"
rc=0
bash "$source/tests/smoke/window_smoke.sh" "$work/portable.sh" "$work/desk" "$work/shots" || rc=$?
[ "$rc" = 0 ] || fail "the unpacked zip did not show its first frame and quit cleanly"
[ -n "$shots" ] && cp "$work/shots/first.png" "$shots/windows-portable.png"
echo "portable: unpacked into a non-ASCII folder, it found its world and played"
