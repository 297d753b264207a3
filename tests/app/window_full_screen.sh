#!/usr/bin/env bash
# DirectDraw's full screen under one window manager, on the X server's
# screen (xvfb-run's, of any size), the demo running. Sessions:
#   dialogs  DDRAW=1: the option sheet (Alt+O), its font chooser, the
#            information dialog, the disk panel's file chooser and the box
#            of its refusal each open over the full screen as a modal
#            utility window transient for the window it came from, with the
#            keyboard; the main window stays in full screen while each is
#            open and once it closed, the keyboard back with its owner
#            (the main window's also when the panel was given it a
#            moment after).
#   follow   DDRAW=1, then the window manager takes the full screen away
#            (as its own key would): the program follows, the main window
#            stays a window, the option sheet shows DirectDraw off and
#            stands centred on the main window where it is now.
#   leave    the main window moved by hand, then the sheet turns DirectDraw
#            on and off again: the window stands where it stood before.
#
#   window_full_screen.sh ZOLM FOLDER MANAGER
#
# Runs in FOLDER (iplrom.dat there); each failure goes to stderr. Exits 0
# when every check held.
set -u
zolm=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$2" || exit 1
manager=$3

readonly SCRIPT_NAME="window full screen ($manager)"
source "$here/window_common.sh"
source "$here/window_program.sh"
source "$here/window_dialog_steps.sh"
readonly MOVED_X=40 MOVED_Y=60 # where the main window is moved by hand
away() { xdotool mousemove 0 0; }
# "x y width height" of a window's client on the screen.
client_of() {
    xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}
windows() { client_of "$main" && client_of "$panel" && client_of "$debug"; }
screen_size() { xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }'; }
# The main window in full screen: the manager says so and it covers the screen.
full() {
    local r s
    xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN || return 1
    read -r -a r < <(client_of "$main")
    read -r -a s < <(screen_size)
    ((r[0] == 0 && r[1] == 0 && r[2] == s[0] && r[3] == s[1]))
}
not_full() { ! xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
full_state() { if full; then echo full; else echo "not full: $(xprop -id "$main" _NET_WM_STATE) $(client_of "$main")"; fi; }
# The window manager takes the window's full screen away, as its own key
# does (EWMH's request: 0 remove, 2 from a pager).
readonly STATE_REMOVE=0 SOURCE_PAGER=2
take_full_screen_away() { client_message root "$1" _NET_WM_STATE "$STATE_REMOVE" _NET_WM_STATE_FULLSCREEN 0 "$SOURCE_PAGER"; }
# The sheet's DirectDraw box ticked: its check mark's colour there.
ddraw_ticked() { # sheet
    python3 - "$1" "$SHEET_DDRAW_X" "$SHEET_DDRAW_Y" <<PY
import sys
sys.path.insert(0, "$here")
from x11_pixels import pixels
CHECK_MARK = (66, 150, 250)  # ImGui's dark style
w, cx, cy = (int(v) for v in sys.argv[1:])
rows = pixels(w, cx - 9, cy - 9, 18, 18)
sys.exit(0 if sum(row.count(CHECK_MARK) for row in rows) >= 4 else 1)
PY
}
ddraw_box() { if ddraw_ticked "$1"; then echo on; else echo off; fi; } # sheet
# The dialog's client centred on the main window's, give or take what a
# manager's own placing makes of it (a quarter of the main window's size).
centred_on_main() { # dialog
    local d m
    read -r -a d < <(client_of "$1")
    read -r -a m < <(client_of "$main")
    local dx=$((2 * d[0] + d[2] - 2 * m[0] - m[2])) dy=$((2 * d[1] + d[3] - 2 * m[1] - m[3]))
    ((2 * dx <= m[2] && 2 * dx >= -m[2] && 2 * dy <= m[3] && 2 * dy >= -m[3]))
}

# Opens a dialog or box with the command; it is a modal utility window of
# owner with the keyboard, over the full screen; the key closes it and the
# keyboard is back with the window it goes to, the full screen kept.
over_full() { # name owner back_to key command...
    local name=$1 owner=$2 back=$3 key=$4 win
    shift 4
    "$@"
    win=$(wait_program_window "$name") || {
        bad "$name never opened"
        return
    }
    until_true modal_of "$win" UTILITY "$owner" || bad "$name: type / state / owner: $(hints "$win")"
    until_true keyboard_on "$win" || bad "$name: opened without the keyboard"
    [[ $(steady full_state) == full ]] || bad "$name open: $(full_state)"
    xdotool key "$key"
    until_true eval '[[ -z $(program_window "$name") ]]' || bad "$name: $key left it open"
    until_true keyboard_on "$back" ||
        bad "$name: the keyboard not back with the window it came from ($back) but with $(xdotool getwindowfocus)"
    # i3 leaves a full screen for any other window with the keyboard, and
    # gives a side window none of its own accord.
    [[ $back == "$main" && $manager != i3 ]] && keyboard_kept_from_panel "$name"
    [[ $(steady full_state) == full ]] || bad "$name closed: $(full_state)"
}
# A window manager may give the keyboard to a side window a moment after a
# dialog or box over the full screen closed and the main window had it
# (metacity, now and then): the program takes it back.
keyboard_kept_from_panel() { # what closed
    xdotool windowfocus "$panel" 2>/dev/null
    until_true keyboard_on "$main" || bad "$1: the keyboard given to the panel a moment after stayed there"
}
open_chooser() { click "$panel" "$FD0_X" "$FD0_Y"; }
# In the chooser open over the full screen a file too short for an image
# is chosen: once the chooser closed, it is refused in a box (of the same
# name) over the main window.
choose_bad_image() {
    local chooser
    printf 'x' >bad.DIM
    open_chooser
    chooser=$(wait_program_window FD0) || return
    until_true keyboard_on "$chooser"
    xdotool type --delay 50 bad.DIM
    xdotool key Return
    until_true eval '[[ $(program_window FD0) != "$chooser" ]]'
}
start_full() {
    rm -f X68.CFG
    run --set CRT=1 --set DDRAW=1
    until_true no_others
    say g
    until_true running || bad "the demo does not run"
    until_true full || bad "never full screen: $(full_state)"
    until_true keyboard_on "$main" || xdotool windowfocus --sync "$main"
}

start_manager "$manager"

# dialogs
start_full
over_full ZOLM設定 "$main" "$main" Escape open_sheet
open_sheet
sheet=$(wait_program_window ZOLM設定) || bad "the sheet never opened again"
until_true keyboard_on "$sheet"
over_full ZOLMフォント "$sheet" "$sheet" Escape click "$sheet" "$SHEET_FONT_X" "$SHEET_FONT_Y"
xdotool key Escape
until_true keyboard_on "$main" || bad "the keyboard not back with the main window after the sheet"
over_full ZOLM環境 "$main" "$main" Escape open_information
over_full FD0 "$panel" "$main" Escape open_chooser
over_full FD0 "$main" "$main" Return choose_bad_image
finish

# follow
start_full
take_full_screen_away "$main"
until_true not_full || bad "follow: the manager did not take the full screen away"
[[ $(steady full_state) != full ]] || bad "follow: full screen again"
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
until_true keyboard_on "$main"
open_sheet
sheet=$(wait_program_window ZOLM設定) || bad "follow: the sheet never opened"
away
until_true keyboard_on "$sheet"
[[ $(steady ddraw_box "$sheet") == off ]] || bad "follow: the sheet shows DirectDraw on"
until_true centred_on_main "$sheet" ||
    bad "follow: the sheet at $(client_of "$sheet"), not centred on the main window at $(client_of "$main")"
xdotool key Escape
[[ $(steady full_state) != full ]] || bad "follow: full screen again after the sheet"
finish

# leave
rm -f X68.CFG
run --set CRT=1
until_true no_others
say g
until_true running || bad "leave: the demo does not run"
xdotool windowmove "$main" "$MOVED_X" "$MOVED_Y"
before=$(steady client_of "$main")
option_sheet_click "$main" "$SHEET_DDRAW_X" "$SHEET_DDRAW_Y"
until_true full || bad "leave: never full screen: $(full_state)"
steady windows >/dev/null # the side windows placed in full screen
option_sheet_click "$main" "$SHEET_DDRAW_X" "$SHEET_DDRAW_Y"
until_true not_full || bad "leave: still full screen"
after=$(steady client_of "$main")
[[ $after == "$before" ]] || bad "leave: the main window at $after, before the full screen at $before"
finish
((failures == 0))
