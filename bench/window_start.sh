#!/bin/sh
# window_start.sh ARBLEX: the window's first frame and its resident memory on
# an X server of our own (Xvfb, Mesa's llvmpipe for GL), once with the
# renderer the program picks by itself and once with SDL's OpenGL renderer
# forced, the best of five starts each. Skips without Xvfb or xdotool.
arblex=${1:-build/arblex}
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || {
    echo "window start: skipped (no Xvfb or xdotool)"
    exit 0
}
numberFile=$(mktemp)
log=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$numberFile" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$numberFile" "$log"' EXIT
for _ in $(seq 600); do [ -s "$numberFile" ] && break; sleep 0.1; done
DISPLAY=:$(cat "$numberFile")
export DISPLAY

# One start: prints "FIRST_MS RSS_KB THREADS RENDERER".
start() {
    : >"$log"
    env $1 SDL_AUDIODRIVER=dummy ARBLEX_LOG="$log" "$arblex" --window </dev/null 2>/dev/null &
    pid=$!
    w=$(timeout 30 xdotool search --sync --name ARBLEX | head -1)
    sleep 1  # the question drawn, the driver's threads up
    rss=$(awk '/^VmRSS/ {print $2}' /proc/$pid/status)
    threads=$(awk '/^Threads/ {print $2}' /proc/$pid/status)
    xdotool windowclose "$w"
    wait $pid
    sed -n 's/^arblex: window: \([^;]*\); first frame \([0-9]*\) ms.*/\2 \1/p' "$log" |
        { read -r first renderer; echo "$first $rss $threads $renderer"; }
}

for choice in "ARBLEX_BENCH=picked" "SDL_RENDER_DRIVER=opengl"; do
    best=""
    for _ in 1 2 3 4 5; do
        set -- $(start "$choice")
        if [ -z "$best" ] || [ "$1" -lt "$best" ]; then best=$1; fi
        rss=$2 threads=$3 renderer=$4
    done
    printf 'window (%s, %s): first frame %s ms after start (goal <= 100 ms), resident %s MB, %s threads (goal <= 40 MB where GL is software)\n' \
        "$choice" "$renderer" "$best" "$((rss / 1024))" "$threads"
done
