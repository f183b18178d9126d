#!/usr/bin/env bash
# Whole-process render speed of arblex-render against xmp on the shared
# modules, in the same run: 60 seconds of each module (or up to its end),
# each player in turn, best of ROUNDS rounds; prints each as a multiple of
# real time and their ratio. Skips when the modules or xmp are absent.
#   render_vs_xmp.sh ARBLEX_RENDER MODS_DIR [ROUNDS]
set -euo pipefail
render=$1
mods=$2
rounds=${3:-3}
if [ ! -d "$mods" ]; then echo "render vs xmp: skipped, no $mods"; exit 0; fi
if ! command -v xmp >/dev/null; then echo "render vs xmp: skipped, no xmp"; exit 0; fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

renderOne() { "$render" "$1" -o "$2" --max-seconds 60 >/dev/null 2>&1; }
xmpOne() { xmp --norc -e protracker -i nearest -f 15909 -m -t 60 -o "$2" "$1" >/dev/null 2>&1; }

# Only the modules both players load.
modules=()
for m in "$mods"/*.mod; do
  renderOne "$m" "$out/probe.wav" && xmpOne "$m" "$out/probe.wav" && modules+=("$m")
done

# Milliseconds of sound in a WAV file with a 44-byte header.
wavMs() {
  local size rate
  size=$(stat -c %s "$1")
  rate=$(od -An -tu4 -j28 -N4 "$1" | tr -d ' ')
  echo $(((size - 44) * 1000 / rate))
}

# Nanoseconds for one pass of a player over all modules; milliseconds of
# sound in $out/<player>.ms.
pass() {
  local player=$1 start end i=0 sum=0
  start=$(date +%s%N)
  for m in "${modules[@]}"; do "${player}One" "$m" "$out/$player-$((i++)).wav"; done
  end=$(date +%s%N)
  for f in "$out/$player"-*.wav; do sum=$((sum + $(wavMs "$f"))); done
  echo $sum >"$out/$player.ms"
  echo $((end - start))
}

# A tenth-exact decimal of a / b.
tenths() { local t=$(($1 * 10 / $2)); echo "$((t / 10)).$((t % 10))"; }

bestRender=0
bestXmp=0
for ((r = 0; r < rounds; ++r)); do
  t=$(pass render); ((bestRender == 0 || t < bestRender)) && bestRender=$t
  t=$(pass xmp); ((bestXmp == 0 || t < bestXmp)) && bestXmp=$t
done
renderMs=$(cat "$out/render.ms")
xmpMs=$(cat "$out/xmp.ms")
# Real-time multiples in tenths: sound ms * 1e6 / wall ns.
renderX=$((renderMs * 10000000 / bestRender))
xmpX=$((xmpMs * 10000000 / bestXmp))
echo "render vs xmp: ${#modules[@]} modules, 60 s each or to the end, best of $rounds, whole process"
echo "  arblex-render  $((renderMs / 1000)) s of sound in $((bestRender / 1000000)) ms: $(tenths "$renderX" 10)x real time"
echo "  xmp            $((xmpMs / 1000)) s of sound in $((bestXmp / 1000000)) ms: $(tenths "$xmpX" 10)x real time"
ratio=$((renderX * 100 / xmpX))
printf "  ratio arblex-render / xmp: %d.%02d\n" $((ratio / 100)) $((ratio % 100))
