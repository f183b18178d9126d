#!/bin/sh
# kit_real_art.sh ARBLEX_KIT [PAGE_DIR]: `arblex-kit check` and `build` on a
# folder of 13 pieces of real size (60 to 372 rows of shaded blocks with a
# colour change every three cells, 16 to 109 KB each, as the scene's archive
# holds them), written the ways editors save them: CR LF and LF line ends,
# CP437 and UTF-8, with SAUCE records. Best of three, whole process. Skips
# without the kit.
kit=${1:-build/arblex-kit}
page=${2:-build-web}
[ -x "$kit" ] || { echo "kit real art: skipped (no $kit)"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pageArgs=""
[ -f "$page/arblex.js" ] && pageArgs="--page $page"
mkdir "$work/pieces"

# piece INDEX: rows of 79 cells; odd pieces end lines with LF alone, every
# fourth is UTF-8; each carries a SAUCE record with its title and height.
piece() {
    LC_ALL=C awk -v index_="$1" 'BEGIN {
        rows = 60 + 26 * index_
        utf8 = index_ % 4 == 2
        split("176 177 178 219 220 223", cp437, " ")
        split("\342\226\221 \342\226\222 \342\226\223 \342\226\210 \342\226\204 \342\226\200", utf, " ")
        end = index_ % 2 ? "\n" : "\r\n"
        srand(index_ + 1)
        for (r = 0; r < rows; ++r) {
            for (c = 0; c < 79; ++c) {
                if (c % 3 == 0)
                    printf "\033[%d;3%d;4%dm", int(rand() * 2), int(rand() * 8), int(rand() * 8)
                g = int(rand() * 6) + 1
                if (utf8) printf "%s", utf[g]; else printf "%c", cp437[g]
            }
            printf "\033[0m%s", end
        }
        printf "\032SAUCE00%-35s%-20s%-20s%-8s", "Piece " index_, "bench", "ARBLEX", "19940101"
        printf "%c%c%c%c%c%c%c%c%c%c%c%c", 0, 0, 0, 0, 1, 1, 80, 0, rows % 256, int(rows / 256), 0, 0
        for (k = 0; k < 26; ++k) printf "%c", 0
    }' > "$work/pieces/$(printf 'piece-%02d.ans' "$1")"
}
for i in 0 1 2 3 4 5 6 7 8 9 10 11 12; do piece "$i"; done
"$kit" new "$work/issue" --from "$work/pieces" >/dev/null || exit 1

best() {  # best of three runs of the command, in ms
    fastest=""
    for _ in 1 2 3; do
        rm -rf "$work/out"
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 || { echo "kit real art: $* failed" >&2; exit 1; }
        ms=$((($(date +%s%N) - start) / 1000000))
        if [ -z "$fastest" ] || [ "$ms" -lt "$fastest" ]; then fastest=$ms; fi
    done
    echo "$fastest"
}
check=$(best "$kit" check "$work/issue")
# shellcheck disable=SC2086 # pageArgs is empty or two words
build=$(best "$kit" build "$work/issue" -o "$work/out" $pageArgs)
art=$(du -cb "$work"/issue/articles/* | tail -1 | cut -f1)
printf 'kit real art (13 pieces, %s KB of art): check %s ms, build %s ms, best of 3\n' \
    "$((art / 1000))" "$check" "$build"
