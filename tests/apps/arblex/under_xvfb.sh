#!/bin/sh
# under_xvfb.sh WxH COMMAND...: runs COMMAND with DISPLAY on an X server of
# our own (Xvfb at WxH, no window manager), then ends the server. Status 77
# when Xvfb or xdotool is not installed.
size=$1
shift
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || exit 77
numberFile=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$numberFile" 2>/dev/null &
server=$!
for _ in $(seq 600); do [ -s "$numberFile" ] && break; sleep 0.1; done
DISPLAY=:$(cat "$numberFile")
export DISPLAY
rm -f "$numberFile"
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
