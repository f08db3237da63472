#!/usr/bin/env bash
# Fails, naming the files, when any C++ source drifts from .clang-format, or when a file of the game's sources
# grows past 400 lines (a file that long holds more than one job).
set -euo pipefail
cd "$(dirname "$0")/.."
drifted=()
while IFS= read -r f; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || drifted+=("$f")
done < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests tools world bench -name '*.cpp' -o -name '*.h')
if [ ${#drifted[@]} -gt 0 ]; then
  echo "These files drift from .clang-format (clang-format -i FILE mends them):"
  printf '  %s\n' "${drifted[@]}"
  exit 1
fi
echo "formatting: every C++ file follows .clang-format"
long=()
while IFS= read -r f; do
  [ "$(wc -l <"$f")" -le 400 ] || long+=("$f ($(wc -l <"$f") lines)")
done < <(git ls-files 'src/*.cpp' 'src/*.h' 2>/dev/null || find src -name '*.cpp' -o -name '*.h')
if [ ${#long[@]} -gt 0 ]; then
  echo "These files of src/ are over 400 lines: split them by job:"
  printf '  %s\n' "${long[@]}"
  exit 1
fi
echo "length: no file of src/ is over 400 lines"
