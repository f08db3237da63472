#!/usr/bin/env bash
# Fails, naming the files, when any C++ source drifts from .clang-format.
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
