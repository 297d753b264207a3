#!/usr/bin/env bash
# The disk panel beside the main window, run under an X server (xvfb-run):
# once the program has placed it and the debugger's "exit" wrote the
# settings, the panel is given the keyboard (as a window manager does on a
# click), then clicked where it has no control: the keyboard must be back
# with the main window. Then the option sheet turns "55f/s" off (after the
# click: the main window's size for the sheet places the panel again), and
# the panel's close box (WM_DELETE_WINDOW, as a window manager sends it)
# must end the program like AC plug.
#
#   window_panel.sh ZOLM FOLDER [zolm arguments...]
#
# Runs in FOLDER; leaves the program's stdout, stderr and exit status in
# out.txt, err.txt and status.txt there, and the name of the window that
# had the keyboard after the click in focus.txt. Exits 0 when every step
# was seen.
set -u
zolm=$1
cd "$2" || exit 1
shift 2

readonly SCRIPT_NAME="window panel"
source "$(dirname "${BASH_SOURCE[0]}")/window_common.sh"
readonly PANEL_X=700 PANEL_Y=600 # where the panel is moved, clear of the other windows
readonly BLANK_X=470 BLANK_Y=220 # a spot of the panel without a control

printf 'exit\n' | "$zolm" "$@" >out.txt 2>err.txt &
pid=$!

main=$(wait_for_window '^ZOLM [0-9]') || fail "no main window"
panel=$(wait_for_window '^X68000') || fail "no panel"
wait_settings_written || fail "the debugger never ended"
wait_beside "$main" "$panel" || fail "the panel never stood beside the main window"
xdotool windowmove --sync "$panel" "$PANEL_X" "$PANEL_Y"
xdotool windowfocus --sync "$panel"
wait_for "$WAIT_S" keyboard_on "$panel" || fail "the panel never had the keyboard"
click "$panel" "$BLANK_X" "$BLANK_Y"
echo other >focus.txt
wait_for "$WAIT_S" keyboard_on "$main" && echo main >focus.txt
# A change only the save at the end writes: "55f/s" (FRAME) off.
option_sheet_click "$main" "$SHEET_FRAME_X" "$SHEET_FRAME_Y"
close_window "$panel" || fail "no close request sent"
wait_end
