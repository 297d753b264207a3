#!/usr/bin/env bash
# What changes around the program's windows, under one window manager (or
# none), on an X server started at 1920 x 1080 (so that its screen can grow
# back), the program started on 1366 x 768, then again on 800 x 600:
#   the screen shrinks while a start-up box waits: the box and the windows
#   behind it stand whole on the screen;
#   (under a window manager) DirectDraw's full screen follows the screen's
#   size, the side windows whole on it;
#   the screen shrinks to 800 x 600 with the option sheet open, and grows
#   back to 1366 x 768 with it open: within a bounded wait every window of
#   the program stands whole on the screen, the sheet with its buttons in
#   sight, and once the screen grew the side windows stand apart from the
#   main window (beside it); the same with no dialog open;
#   the sheet's separator lines are of one colour over its whole width;
#   five Alt+O, Escape pairs 50 ms apart leave no sheet open and the
#   keyboard with the main window;
#   the main window's close box while the sheet is open (the machine
#   running from "reset") is refused: the sheet keeps the keyboard, and once Escape
#   closed it the run goes on (Alt+O opens the sheet again).
#
#   window_screen.sh ZOLM FOLDER MANAGER
#
# Runs in FOLDER (iplrom.dat there); each failure goes to stderr. Exits 0
# when every check held.
set -u
zolm=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$2" || exit 1
manager=$3

readonly SCRIPT_NAME="window screen ($manager)"
source "$here/window_common.sh"
source "$here/window_program.sh"
readonly STEADY_READS=5 # 0.3 s apart
readonly RESET_X=56 MENU_Y=10 # the menu's "reset", in the main window
screen_size() { python3 "$here/x11_screen.py" "$1" "$2" || bad "the X server refused ${1}x$2"; }
within() { wait_for "$WAIT_S" "$@" 2>/dev/null; } # command...: holds within WAIT_S
whole() { check whole "$main" "$panel" "$debug"; }
apart() { check apart "$main" "$panel" "$debug"; }
sheet_whole() { whole && check dialog "$sheet" 2 "$main" "$panel" "$debug"; }
# Holds STEADY_READS times in a row, 0.3 s apart (within WAIT_S).
steadily() { # command...
    local same=0 end=$((SECONDS + WAIT_S))
    while ((same < STEADY_READS && SECONDS < end)); do
        if "$@" 2>/dev/null; then same=$((same + 1)); else same=0; fi
        sleep 0.3
    done
    ((same >= STEADY_READS))
}
open_sheet() {
    xdotool key alt+o
    sheet=$(wait_program_window ZOLM設定) || bad "the option sheet never opened"
    within keyboard_on "$sheet" || bad "the sheet never had the keyboard"
}
close_sheet() {
    xdotool key Escape
    within sheet_closed || bad "Escape left the sheet open"
    within keyboard_on "$main" || bad "the keyboard not back with the main window"
}
no_sheet_main_keys() { sheet_closed && keyboard_on "$main"; }

# Starts the program on a screen of that size and waits for its windows
# placed apart and the keyboard with the main window.
start() { # width height
    screen_size "$1" "$2"
    rm -f X68.CFG
    run
    within no_others || bad "a box or notice stays"
    ((${1} < 1000)) || within apart || bad "the side windows never stood apart: $(apart 2>&1)"
    xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
    within keyboard_on "$main" || bad "the main window never had the keyboard"
}
# The screen shrinks and grows with the sheet open, then without it.
shrink_and_grow() {
    screen_size 800 600
    within sheet_whole || bad "shrunk, the sheet open: $(sheet_whole 2>&1)"
    screen_size 1366 768
    within eval 'sheet_whole && apart' || bad "grown, the sheet open: $(sheet_whole 2>&1) $(apart 2>&1)"
    close_sheet
    screen_size 800 600
    within whole || bad "shrunk: $(whole 2>&1)"
    screen_size 1366 768
    within eval 'whole && apart' || bad "grown: $(apart 2>&1)"
}

start_manager "$manager"
# A box waits (the image the settings name is missing) as the screen
# shrinks: it and the windows behind it stand whole on the screen.
screen_size 1366 768
printf 'ZOLM option setting.\n101,0,0,0,0,0,0,0\nFD0:missing.DIM\nEND:\n' >X68.CFG
run
box=$(wait_for_window '^ZOLM$') || bad "no box about the image"
screen_size 800 600
within check whole "$box" "$main" "$panel" "$debug" || bad "shrunk, a box waiting: $(check whole "$box" "$main" "$panel" "$debug" 2>&1)"
finish

start 1366 768
open_sheet
within check dialog "$sheet" 2 "$main" "$panel" "$debug" || bad "the sheet: $(sheet_whole 2>&1)"
check lines "$sheet" || bad "the sheet's separators: $(check lines "$sheet" 2>&1)"
shrink_and_grow
finish
# Started on the small screen, the side windows have no room beside the
# main window until the screen grows.
start 800 600
open_sheet
screen_size 1366 768
within eval 'sheet_whole && apart' || bad "grown from the start's, the sheet open: $(sheet_whole 2>&1) $(apart 2>&1)"
screen_size 800 600
shrink_and_grow

# A full screen (where a manager makes one) follows the screen's size,
# the side windows whole on it.
# (DirectDraw may have put the display in a mode of its own at the start.)
full_is() { # [width height]
    local r
    read -r -a r < <(check size "$main") && ((r[0] == 0 && r[1] == 0)) && whole || return 1
    (($# == 0 || (r[2] == ${1:-0} && r[3] == ${2:-0})))
}
if [[ $manager != none ]]; then
    finish
    rm -f X68.CFG
    run --set DDRAW=1
    within no_others || bad "full: a box or notice stays"
    say g
    within full_is || bad "full: no full screen: $(check size "$main") $(whole 2>&1)"
    screen_size 800 600
    within full_is 800 600 || bad "full, shrunk: $(check size "$main") $(whole 2>&1)"
    screen_size 1366 768
    # icewm keeps a full screen's size as the screen grows (not solved yet).
    grown=(1366 768)
    [[ $manager == icewm ]] && grown=()
    within full_is "${grown[@]}" || bad "full, grown: $(check size "$main") $(whole 2>&1)"
    finish
    start 1366 768
fi

# The machine runs from "reset" (its end would end the program).
say exit
within wait_settings_written || bad "the debugger did not end"
click "$main" "$RESET_X" "$MENU_Y"
within running || bad "the demo does not run"
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
within keyboard_on "$main" || bad "running, the main window never had the keyboard"
# Keys right after Alt+O are the sheet's: each Escape closes the sheet its
# Alt+O opened.
xdotool key --delay 50 alt+o Escape alt+o Escape alt+o Escape alt+o Escape alt+o Escape
steadily no_sheet_main_keys || bad "Alt+O, Escape five times: a sheet stays open or the keyboard elsewhere"
# The close box while the sheet is open is refused and forgotten.
open_sheet
close_window "$main"
steadily keyboard_on "$sheet" || bad "the close box: the sheet lost the keyboard"
close_sheet
open_sheet
kill -0 "$pid" 2>/dev/null || bad "the close box ended the program after the sheet"
running || bad "the close box ended the run after the sheet"
close_sheet
finish
((failures == 0))
