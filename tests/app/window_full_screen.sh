#!/usr/bin/env bash
# DirectDraw's full screen under one window manager, on the X server's
# screen (xvfb-run's, of any size), the demo running. Sessions:
#   dialogs  DDRAW=1: the option sheet (Alt+O), its font chooser, the
#            information dialog, the disk panel's file chooser and the box
#            of its refusal each open over the full screen as a modal
#            utility window transient for the window it came from, with the
#            keyboard; the main window stays in full screen while each is
#            open and once it closed, the keyboard back with its owner.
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
readonly MENU_X=12 MENU_Y=10 # the main window's "X"
readonly INFO_X=40 INFO_Y=76 # its item "information"
readonly FD0_X=120 FD0_Y=18  # the panel's drive 0 button
readonly MOVED_X=40 MOVED_Y=60 # where the main window is moved by hand
readonly STEADY_READS=5        # 0.3 s apart
failures=0
bad() {
    echo "$SCRIPT_NAME: $1" >&2
    failures=$((failures + 1))
}
has_keyboard() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }
away() { xdotool mousemove 0 0; }
steady() { # command...; prints what it printed alike for STEADY_READS reads in a row
    local last now same=0 end=$((SECONDS + WAIT_S))
    last=$("$@")
    while ((same < STEADY_READS && SECONDS < end)); do
        sleep 0.3
        now=$("$@")
        if [[ $now == "$last" ]]; then same=$((same + 1)); else same=0; fi
        last=$now
    done
    echo "$last"
}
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
# A window's type and states, and the window it is transient for.
hints() { # window
    printf '%s / %s / %d\n' "$(xprop -id "$1" _NET_WM_WINDOW_TYPE | sed 's/.*= //')" \
        "$(xprop -id "$1" _NET_WM_STATE | sed 's/.*= //')" \
        "$(xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*# //p')"
}
# A modal utility window transient for owner.
modal_utility_of() { # window owner
    local h
    h=$(hints "$1")
    [[ $h == _NET_WM_WINDOW_TYPE_UTILITY\ /*_NET_WM_STATE_MODAL*/\ $(($2)) ]]
}
# The window manager takes the window's full screen away, as its own key
# does (EWMH's _NET_WM_STATE request, 0: remove).
take_full_screen_away() {
    python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]
class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(XEvent)]
x.XFlush.argtypes = [ctypes.c_void_p]
CLIENT_MESSAGE, REMOVE, SOURCE_PAGER = 33, 0, 2
SUBSTRUCTURE_NOTIFY, SUBSTRUCTURE_REDIRECT = 1 << 19, 1 << 20
display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
ev = XEvent()
ev.xclient.type = CLIENT_MESSAGE
ev.xclient.window = int(sys.argv[1])
ev.xclient.message_type = x.XInternAtom(display, b"_NET_WM_STATE", 0)
ev.xclient.format = 32
ev.xclient.l[0] = REMOVE
ev.xclient.l[1] = x.XInternAtom(display, b"_NET_WM_STATE_FULLSCREEN", 0)
ev.xclient.l[3] = SOURCE_PAGER
x.XSendEvent(display, x.XDefaultRootWindow(display), 0, SUBSTRUCTURE_NOTIFY | SUBSTRUCTURE_REDIRECT, ctypes.byref(ev))
x.XFlush(display)
PY
}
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
# The dialog's client centred on the main window's, give or take what a
# manager's own placing makes of it (a quarter of the main window's size).
centred_on_main() { # dialog
    local d m
    read -r -a d < <(client_of "$1")
    read -r -a m < <(client_of "$main")
    local dx=$((2 * d[0] + d[2] - 2 * m[0] - m[2])) dy=$((2 * d[1] + d[3] - 2 * m[1] - m[3]))
    ((2 * dx <= m[2] && 2 * dx >= -m[2] && 2 * dy <= m[3] && 2 * dy >= -m[3]))
}

# Opens a dialog with the command; it is a modal utility window of owner
# with the keyboard, over the full screen; Escape closes it and the
# keyboard is back with the window it goes to.
over_full() { # name owner back_to command...
    local name=$1 owner=$2 back=$3 win
    shift 3
    "$@"
    win=$(wait_program_window "$name") || {
        bad "$name never opened"
        return
    }
    until_true modal_utility_of "$win" "$owner" || bad "$name: type / state / owner: $(hints "$win")"
    until_true has_keyboard "$win" || bad "$name: opened without the keyboard"
    [[ $(steady full_state) == full ]] || bad "$name open: $(full_state)"
    xdotool key Escape
    until_true eval '[[ -z $(program_window "$name") ]]' || bad "$name: Escape left it open"
    until_true has_keyboard "$back" || bad "$name: the keyboard not back with the window it came from ($back) but with $(xdotool getwindowfocus)"
    [[ $(steady full_state) == full ]] || bad "$name closed: $(full_state)"
}
open_sheet() { xdotool key alt+o; }
open_information() {
    click "$main" "$MENU_X" "$MENU_Y"
    click "$main" "$INFO_X" "$INFO_Y"
}
open_chooser() { click "$panel" "$FD0_X" "$FD0_Y"; }
start_full() {
    rm -f X68.CFG
    run --set CRT=1 --set DDRAW=1
    until_true no_others
    say g
    until_true running || bad "the demo does not run"
    until_true full || bad "never full screen: $(full_state)"
    until_true has_keyboard "$main" || xdotool windowfocus --sync "$main"
}

start_manager "$manager"

# dialogs
start_full
over_full ZOLM設定 "$main" "$main" open_sheet
open_sheet
sheet=$(wait_program_window ZOLM設定) || bad "the sheet never opened again"
until_true has_keyboard "$sheet"
over_full ZOLMフォント "$sheet" "$sheet" click "$sheet" "$SHEET_FONT_X" "$SHEET_FONT_Y"
xdotool key Escape
until_true has_keyboard "$main" || bad "the keyboard not back with the main window after the sheet"
over_full ZOLM環境 "$main" "$main" open_information
over_full FD0 "$panel" "$main" open_chooser
# A file too short for an image is refused in a box over the main window,
# once the chooser closed.
printf 'x' >bad.DIM
open_chooser
chooser=$(wait_program_window FD0) || bad "the chooser never opened again"
until_true has_keyboard "$chooser"
xdotool type --delay 50 bad.DIM
xdotool key Return
refusal_box() { local w; w=$(program_window FD0) && [[ -n $w && $w != "$chooser" ]] && echo "$w"; }
box=$(wait_for "$WAIT_S" refusal_box >/dev/null && refusal_box) || bad "no refusal box"
until_true modal_utility_of "$box" "$main" || bad "the refusal box: type / state / owner: $(hints "$box")"
until_true has_keyboard "$box" || bad "the refusal box without the keyboard"
[[ $(steady full_state) == full ]] || bad "the refusal box open: $(full_state)"
xdotool key Return
until_true eval '[[ -z $(program_window FD0) ]]' || bad "Enter left the refusal box"
until_true has_keyboard "$main" || bad "the keyboard not back with the main window after the refusal box"
[[ $(steady full_state) == full ]] || bad "the refusal box closed: $(full_state)"
finish

# follow
start_full
take_full_screen_away "$main"
until_true not_full || bad "follow: the manager did not take the full screen away"
[[ $(steady full_state) != full ]] || bad "follow: full screen again"
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
until_true has_keyboard "$main"
open_sheet
sheet=$(wait_program_window ZOLM設定) || bad "follow: the sheet never opened"
away
until_true has_keyboard "$sheet"
[[ $(steady ddraw_ticked "$sheet" && echo ticked) == ticked ]] && bad "follow: the sheet shows DirectDraw on"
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
