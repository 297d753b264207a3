#!/usr/bin/env bash
# The pointer resting on the main window's menu bar, run under an X server
# (xvfb-run): the menu title under it lights with no click, and the bar is
# as before once the pointer has left the window. Then SIGTERM ends it.
#
#   window_hover.sh ZOLM FOLDER [zolm arguments...]
#
# Runs in FOLDER; leaves the program's stdout, stderr and exit status in
# out.txt, err.txt and status.txt there, and in hover.txt "lit" when the
# bar changed under the pointer, "cleared" when it was back as before
# after the pointer left. Exits 0 when every step was seen.
set -u
zolm=$1
cd "$2" || exit 1
shift 2

readonly SCRIPT_NAME="window hover"
source "$(dirname "${BASH_SOURCE[0]}")/window_common.sh"
readonly RESET_X=56 MENU_Y=10 # the menu title "reset", window coordinates
readonly BAR_W=300 BAR_H=20   # the part of the menu bar compared
readonly AWAY_X=1275 AWAY_Y=1020 # a corner of the screen no window covers

# A digest of the window's pixels in the rectangle 0,0 BAR_W x BAR_H.
bar_pixels() { pixels_digest "$1" 0 0 "$BAR_W" "$BAR_H"; }

printf 'exit\n' | "$zolm" "$@" >out.txt 2>err.txt &
pid=$!

main=$(wait_for_window '^ZOLM [0-9]') || fail "no main window"
wait_settings_written || fail "the debugger never ended"
xdotool mousemove "$AWAY_X" "$AWAY_Y"
away=$(settled bar_pixels "$main") || fail "no pixels of the window"
# The bar as it is once it became (or, after WAIT_S, never became) other
# than away, or the same, as wanted ("other" or "same").
bar_is() { # wanted
    now=$(bar_pixels "$main") || fail "no pixels of the window"
    [[ $1 == other && $now != "$away" || $1 == same && $now == "$away" ]]
}
bar_becomes() { # wanted
    local now
    wait_for "$WAIT_S" bar_is "$1"
    echo "$now"
}
xdotool mousemove --window "$main" "$RESET_X" "$MENU_Y"
over=$(bar_becomes other)
xdotool mousemove "$AWAY_X" "$AWAY_Y"
left=$(bar_becomes same)
: >hover.txt
[[ $over != "$away" ]] && echo lit >>hover.txt
[[ $left == "$away" ]] && echo cleared >>hover.txt
kill -TERM "$pid"
wait_end
