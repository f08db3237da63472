#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy: the bug-prone and performance checks) over the game, its tools, the world generator,
# the tests and the benchmarks, from the optimised build's compile database, and fails on any finding. About ten
# minutes on two cores: a tool beside the test command, not part of it.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v run-clang-tidy-14 >/dev/null || { echo "needs clang-tidy-14 (apt-get install clang-tidy-14)" >&2; exit 2; }
[ -f build/release/compile_commands.json ] || cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
set +e
run-clang-tidy-14 -p build/release -quiet -j "$(nproc)" "$(pwd)/(src|world|tools|tests/(?!layering/)|bench)/" >build/tidy.log 2>&1
status=$?
set -e
grep -E "(warning|error):" build/tidy.log | sort -u || true
[ "$status" -eq 0 ] && echo "clang-tidy: no findings" || echo "clang-tidy: findings above (build/tidy.log)"
exit "$status"
