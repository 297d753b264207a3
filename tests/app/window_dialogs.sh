#!/usr/bin/env bash
# The dialogs, each in a window of its own, under one window manager (or
# none) on the X server's screen (xvfb-run's, of any size). The program
# idles at the debugger's prompt; then, one after the other:
#   the option sheet (Alt+O), the information dialog (the menu's "X",
#   "information"), the disk panel's file chooser (its drive 0 button) and
#   the sheet's font chooser (its font button)
# each opens as a top-level window of the program's own, a modal dialog to
# the window manager (window type dialog, state modal, transient for the
# window it came from), its frame whole on the screen and above each of the program's windows it lies over, its OK
# (and Cancel) in sight at its foot with the plain background below them
# (the window holds its contents whole), and has the keyboard; Escape
# closes it and the keyboard is back with the window it came from (the
# main window's: Alt+O opens the sheet again at once, no click needed);
# the main window, the panel and
# the debug information neither moved nor changed size meanwhile. Last a
# folder's name typed in the chooser opens it, the name box keeps the keys
# for a file's name there, which is refused in a box (a modal dialog of
# the main window), and once Enter closed
# the box the keyboard is the main window's again; the same file typed in
# the font chooser is refused in a box, and the sheet has the keyboard
# after it.
#
#   window_dialogs.sh ZOLM FOLDER MANAGER
#
# Runs in FOLDER (iplrom.dat there); each failure goes to stderr. Exits 0
# when every check held.
set -u
zolm=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$2" || exit 1
manager=$3

readonly SCRIPT_NAME="window dialogs ($manager)"
source "$here/window_common.sh"
source "$here/window_program.sh"
source "$here/window_dialog_steps.sh"
frames() { check frames "$main" "$panel" "$debug"; }
away() { xdotool mousemove 0 0; } # the pointer over none of the buttons

# Checks the dialog that the command opens: its window, a modal dialog of
# the window it came from, its place, its keyboard; Escape closes it; the
# keyboard back with the window it goes to.
dialog() { # name buttons from owner command...
    local name=$1 buttons=$2 from=$3 owner=$4 win
    shift 4
    "$@"
    win=$(wait_program_window "$name") || {
        bad "$name never opened"
        return
    }
    away
    until_true modal_of "$win" DIALOG "$from" || bad "$name: type / state / owner: $(hints "$win")"
    until_true check dialog "$win" "$buttons" "$main" "$panel" "$debug" ||
        bad "$name: $(check dialog "$win" "$buttons" "$main" "$panel" "$debug" 2>&1)"
    until_true keyboard_on "$win" || bad "$name: opened without the keyboard"
    [[ $(frames) == "$placed" ]] || bad "$name: the other windows moved: $(frames) (were $placed)"
    xdotool key Escape
    until_true eval '[[ -z $(program_window "$name") ]]' || bad "$name: Escape left it open"
    until_true keyboard_on "$owner" || bad "$name: the keyboard not back with the window it came from"
    [[ $(frames) == "$placed" ]] || bad "$name closed: the other windows moved: $(frames) (were $placed)"
}
open_chooser() {
    # i3 stacks the window with the keyboard over the panel.
    xdotool windowactivate --sync "$panel" 2>/dev/null || xdotool windowraise "$panel"
    click "$panel" "$FD0_X" "$FD0_Y"
}

start_manager "$manager"
rm -f X68.CFG
run
until_true no_others || bad "a box or notice stays"
# The side windows placed once the main window is framed, or a second
# after it: the places that held that long.
placed=$(steady frames)
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
until_true keyboard_on "$main" || bad "the main window never had the keyboard"

dialog ZOLM設定 2 "$main" "$main" open_sheet
dialog ZOLM環境 1 "$main" "$main" open_information
dialog FD0 2 "$panel" "$main" open_chooser
# The sheet's font chooser over the sheet; the keyboard back with the sheet.
open_sheet
sheet=$(wait_program_window ZOLM設定) || bad "the sheet never opened again"
until_true keyboard_on "$sheet"
dialog ZOLMフォント 2 "$sheet" "$sheet" click "$sheet" "$SHEET_FONT_X" "$SHEET_FONT_Y"
xdotool key Escape
until_true keyboard_on "$main" || bad "the keyboard not back with the main window after the sheet"

# A folder's name typed in the chooser and Enter, then a file's there: one
# too short for an image is refused in a box; Enter closes it and the
# keyboard is the main window's again, with or without a manager (Alt+O
# opens the sheet, no click).
mkdir -p sub
printf 'x' >sub/bad.DIM
open_chooser
chooser=$(wait_program_window FD0) || bad "the chooser never opened"
until_true keyboard_on "$chooser" || bad "the chooser opened without the keyboard"
# A folder's name and Enter open it; the name box keeps the keys.
xdotool type --delay 50 sub
xdotool key Return
sleep 0.5 # the folder listed
xdotool type --delay 50 bad.DIM
xdotool key Return
refusal_box() { local w; w=$(program_window FD0) && [[ -n $w && $w != "$chooser" ]] && echo "$w"; }
box=$(wait_for "$WAIT_S" refusal_box >/dev/null && refusal_box) || bad "no refusal box"
until_true modal_of "$box" DIALOG "$main" || bad "the refusal box: type / state / owner: $(hints "$box")"
until_true keyboard_on "$box" || bad "the refusal box without the keyboard"
xdotool key Return
until_true eval '[[ -z $(program_window FD0) ]]' || bad "Enter left the refusal box"
until_true keyboard_on "$main" || bad "the keyboard not back with the main window after the refusal box"
dialog ZOLM設定 2 "$main" "$main" open_sheet

# The same file typed in the sheet's font chooser: the loader does not take
# it, so a box says so as the chooser closes; Enter closes the box and the
# sheet has the keyboard again.
open_sheet
sheet=$(wait_program_window ZOLM設定) || bad "the sheet never opened for the font"
until_true keyboard_on "$sheet"
click "$sheet" "$SHEET_FONT_X" "$SHEET_FONT_Y"
fonts=$(wait_program_window ZOLMフォント) || bad "the font chooser never opened"
until_true keyboard_on "$fonts" || bad "the font chooser opened without the keyboard"
xdotool type --delay 50 sub
xdotool key Return
sleep 0.5 # the folder listed
xdotool type --delay 50 bad.DIM
xdotool key Return
font_box() { local w; w=$(program_window ZOLMフォント) && [[ -n $w && $w != "$fonts" ]] && echo "$w"; }
if box=$(wait_for "$WAIT_S" font_box >/dev/null && font_box); then
    until_true keyboard_on "$box" || bad "the font's box without the keyboard"
    xdotool key Return
    until_true eval '[[ -z $(program_window ZOLMフォント) ]]' || bad "Enter left the font's box"
    until_true keyboard_on "$sheet" || bad "the keyboard not back with the sheet after the font's box"
else
    bad "no box for the refused font"
fi
xdotool key Escape
until_true keyboard_on "$main" || bad "the keyboard not back with the main window after the sheet"
finish
((failures == 0))
