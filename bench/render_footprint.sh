#!/bin/sh
# render_footprint.sh ARBLEX_RENDER MODS_DIR: what one arblex-render process
# costs besides its time, on ode2ptk (a module that never ends): for one
# minute of it, the instructions a sample (callgrind, process start included),
# the minor page faults and the peak resident memory; for ten hours of it, the
# peak resident memory (the stream goes to /dev/null). Skips without the
# module; the instruction count skips without valgrind.
render=$1
module=$2/ode2ptk.mod
[ -f "$module" ] || { echo "render footprint: skipped, no $module"; exit 0; }
command -v /usr/bin/time >/dev/null || { echo "render footprint: skipped, no /usr/bin/time"; exit 0; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
rate=15909
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }

# "FAULTS PEAK_KB" of one render of SECONDS into FILE.
footprint() {
    /usr/bin/time -f '%R %M' -o "$out/time" "$render" "$module" -o "$2" --max-seconds "$1" >/dev/null 2>&1 || return 1
    cat "$out/time"
}

minute=$(footprint 60 "$out/minute.wav") || exit 1
echo "render footprint: ode2ptk 60 s into a file: ${minute% *} minor page faults, peak resident $(mb "${minute#* }")"
hours=$(footprint 36000 /dev/null) || exit 1
echo "render footprint: ode2ptk 10 hours: peak resident $(mb "${hours#* }")"
if command -v valgrind >/dev/null; then
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$render" "$module" -o "$out/minute.wav" \
        --max-seconds 60 2>&1 >/dev/null | sed -n 's/.*Collected : \([0-9]*\).*/\1/p' |
        awk -v n=$((60 * rate)) '{ printf "render footprint: ode2ptk 60 s: %.0f instructions a sample (callgrind, process start included)\n", $1 / n }'
else
    echo "render footprint: instructions skipped (no valgrind)"
fi
