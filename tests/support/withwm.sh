#!/usr/bin/env bash
# Runs a test program on a private X server with a real window manager (openbox), so that window
# frames, placement and focus are what a desktop gives. Usage: withwm.sh PROGRAM [ARGS...]
set -euo pipefail
if [ -z "${VINDARO_IN_XVFB:-}" ]; then
    export VINDARO_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true; wait $wm 2>/dev/null || true' EXIT
# The window manager has taken the screen once the root window names it (slow on a busy machine).
for i in $(seq 1 300); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then break; fi
    if [ "$i" = 300 ]; then echo "withwm.sh: the window manager did not start" >&2; exit 1; fi
    sleep 0.1
done
export QT_QPA_PLATFORM=xcb
"$@"
