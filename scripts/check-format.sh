#!/usr/bin/env bash
# Checks the layout of C++ files against the project's .clang-format without changing them: the
# files given, or every tracked C++ file when none are given. Exits with 1 on a difference.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
format=${CLANG_FORMAT:-clang-format}

if [[ $# -gt 0 ]]; then
    files=("$@")
else
    # examples/ holds function image files that are C-like data, not code of the program.
    mapfile -t files < <(git ls-files -- '*.h' '*.hpp' '*.cpp' '*.cc' ':!:examples/*')
fi
if [[ ${#files[@]} -eq 0 ]]; then
    exit 0
fi
"$format" --dry-run -Werror --style=file "${files[@]}"
