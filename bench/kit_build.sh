#!/bin/sh
# kit_build.sh ARBLEX_KIT [PAGE_DIR]: how long `arblex-kit build` takes on the
# template issue (best of three, whole process) and what it writes: the whole
# output folder, the program with the issue packed on (and the pack), the
# page. Skips without the kit.
kit=${1:-build/arblex-kit}
page=${2:-build-web}
[ -x "$kit" ] || { echo "kit build: skipped (no $kit)"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pageArgs=""
[ -f "$page/arblex.js" ] && pageArgs="--page $page"
"$kit" new "$work/issue" >/dev/null || exit 1

best=""
for _ in 1 2 3; do
    rm -rf "$work/out"
    start=$(date +%s%N)
    # shellcheck disable=SC2086 # pageArgs is empty or two words
    "$kit" build "$work/issue" -o "$work/out" $pageArgs >/dev/null || exit 1
    ms=$((($(date +%s%N) - start) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done

bytes() { du -sb "$1" | cut -f1; }
mb() { awk -v b="$1" 'BEGIN { printf "%.1f MB", b / 1e6 }'; }
web="no page"
[ -d "$work/out/web" ] && web="web/ $(mb "$(bytes "$work/out/web")") ($(mb "$(bytes "$work/out/web/arblex.js")") of it arblex.js)"
# The pack is what the build appends to the generic program it started from.
program=$(dirname "$kit")/arblex
pack=""
[ -f "$program" ] && pack=", the pack $((($(bytes "$work/out/arblex") - $(bytes "$program")) / 1000)) KB of it"
printf 'kit build (the template): %s ms best of 3; out/ %s: arblex %s%s, %s\n' \
    "$best" "$(mb "$(bytes "$work/out")")" "$(mb "$(bytes "$work/out/arblex")")" "$pack" "$web"
# The same from a stripped program, as the .deb installs it (the kit copies
# the program as it is and strips nothing itself).
if [ -f "$program" ] && command -v strip >/dev/null; then
    cp "$program" "$work/stripped" && strip "$work/stripped"
    # shellcheck disable=SC2086 # pageArgs is empty or two words
    "$kit" build "$work/issue" -o "$work/out-stripped" --program "$work/stripped" $pageArgs >/dev/null || exit 1
    printf 'kit build from a stripped program: out/ %s, arblex %s\n' \
        "$(mb "$(bytes "$work/out-stripped")")" "$(mb "$(bytes "$work/out-stripped/arblex")")"
fi
