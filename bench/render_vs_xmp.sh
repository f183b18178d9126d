#!/usr/bin/env bash
# Whole-process render speed of arblex-render against xmp on equal work: each
# module rendered for the same SECONDS by both (15909 Hz mono), only modules
# that both players play past that length, the two players interleaved module
# by module, best of ROUNDS per module and player. Prints each module's ratio
# (xmp's time / arblex-render's: above 1, arblex-render is faster) and their
# geometric mean. Skips when the modules or xmp are absent.
#   render_vs_xmp.sh ARBLEX_RENDER MODS_DIR [ROUNDS] [SECONDS]
set -euo pipefail
render=$1
mods=$2
rounds=${3:-5}
seconds=${4:-20}
if [ ! -d "$mods" ]; then echo "render vs xmp: skipped, no $mods"; exit 0; fi
if ! command -v xmp >/dev/null; then echo "render vs xmp: skipped, no xmp"; exit 0; fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

renderOne() { "$render" "$1" -o "$2" --max-seconds "$seconds" >/dev/null 2>&1; }
xmpOne() { xmp --norc -e protracker -i nearest -f 15909 -m -t "$seconds" -o "$2" "$1" >/dev/null 2>&1; }

# Milliseconds of sound in a WAV file with a 44-byte header.
wavMs() {
  local size rate
  size=$(stat -c %s "$1")
  rate=$(od -An -tu4 -j28 -N4 "$1" | tr -d ' ')
  echo $(((size - 44) * 1000 / rate))
}

# Only modules both load and play for the whole length (a tenth of a second
# of slack for xmp's last buffer).
modules=()
wantMs=$((seconds * 1000 - 100))
for m in "$mods"/*.mod; do
  renderOne "$m" "$out/a.wav" || continue
  xmpOne "$m" "$out/b.wav" || continue
  (($(wavMs "$out/a.wav") >= wantMs && $(wavMs "$out/b.wav") >= wantMs)) && modules+=("$m")
done
if ((${#modules[@]} == 0)); then echo "render vs xmp: skipped, no module plays ${seconds} s in both"; exit 0; fi

# Nanoseconds of one whole-process run.
timed() {
  local start end
  start=$(date +%s%N)
  "$1" "$2" "$out/$1.wav"
  end=$(date +%s%N)
  echo $((end - start))
}

echo "render vs xmp: ${#modules[@]} modules, ${seconds} s each by both, best of $rounds, interleaved, whole process"
for m in "${modules[@]}"; do
  bestRender=0
  bestXmp=0
  for ((r = 0; r < rounds; ++r)); do
    t=$(timed renderOne "$m"); ((bestRender == 0 || t < bestRender)) && bestRender=$t
    t=$(timed xmpOne "$m"); ((bestXmp == 0 || t < bestXmp)) && bestXmp=$t
  done
  echo "$(basename "$m") $bestRender $bestXmp"
done | awk -v samples=$((seconds * 15909)) '{
    ratio = $3 / $2; logSum += log(ratio); n += 1; renderSum += $2; xmpSum += $3
    printf "  %-31s arblex-render %6.1f ms  xmp %6.1f ms  ratio %.2f\n", $1, $2 / 1e6, $3 / 1e6, ratio
  }
  END {
    printf "  geometric mean ratio (xmp time / arblex-render time): %.2f\n", exp(logSum / n)
    printf "  mean whole-process cost an output sample: arblex-render %.1f ns, xmp %.1f ns\n",
           renderSum / n / samples, xmpSum / n / samples
  }'
