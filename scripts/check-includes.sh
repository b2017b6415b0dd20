#!/usr/bin/env bash
# Checks the folders' layers by their #include lines: no folder includes a folder above it.
#   link <- kit <- pagekit <- (script, image, tools, devices) <- shell <- app
# An area and its ui/ subfolder include their own area and the layers below, never another area
# of their level. sim/ (the emulated kit) includes nothing of the host. tests/, bench/ and fuzz/
# may include anything.
# Usage: check-includes.sh [ROOT]   (the repository's files, or every C++ file below ROOT when it is
# not a git work tree). Prints each offending line and exits with 1 when there is one.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files -- '*.h' '*.hpp' '*.cpp' '*.cc')
else
    files=$(find . -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) | sed 's|^\./||')
fi

# The folders a file of the given top folder may include.
allowed_for() {
    case "$1" in
    link) echo "link" ;;
    kit) echo "link kit" ;;
    pagekit) echo "link kit pagekit" ;;
    script | image | tools | devices) echo "link kit pagekit $1" ;;
    shell) echo "link kit pagekit shell" ;;
    sim) echo "sim" ;;
    *) echo "*" ;;
    esac
}

failed=0
while IFS= read -r file; do
    [[ -z "$file" ]] && continue
    top=${file%%/*}
    [[ "$top" == "$file" ]] && continue
    allowed=$(allowed_for "$top")
    [[ "$allowed" == "*" ]] && continue
    while IFS=: read -r line text; do
        target=$(sed -E 's|^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"/]+)/.*|\1|' <<<"$text")
        if [[ " $allowed " != *" $target "* ]]; then
            echo "$file:$line: $top/ may not include $target/: $text"
            failed=1
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$file" || true)
done <<<"$files"

if [[ $failed -ne 0 ]]; then
    echo "Include layers broken (link <- kit <- pagekit <- script, image, tools, devices <- shell <- app)." >&2
    exit 1
fi
