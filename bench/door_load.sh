#!/bin/sh
# door_load.sh ARBLEX-DOOR: scripted telnet callers on loopback against
# arblex-door, 10, 100 and 500 at once, then the same on two cores (taskset).
# Each run is bounded (bench/door_load.py); skips without python3.
door=${1:-build/arblex-door}
command -v python3 >/dev/null || { echo "door load: skipped (no python3)"; exit 0; }
here=$(dirname "$0")
for callers in 10 100 500; do
    timeout 330 python3 "$here/door_load.py" "$door" "$callers"
done
if command -v taskset >/dev/null; then
    for callers in 10 100 500; do
        timeout 330 python3 "$here/door_load.py" "$door" "$callers" 0,1
    done
else
    echo "door load on two cores: skipped (no taskset)"
fi
exit 0
