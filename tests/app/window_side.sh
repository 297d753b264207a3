#!/usr/bin/env bash
# The disk panel and the debug information beside the main window, run
# under an X server (xvfb-run). The program starts idle (the debugger reads
# "exit"); once its windows stand, their places go to places.txt (one line
# a window: name, x, y, width, height of the client area on the screen),
# every size the X server gave a top-level window until then to sizes.txt
# (id, width, height), the main window's id to main_id.txt and the panel's
# picture to panel.ppm. With ZOLM_SESSION=refusal the panel's
# drive 0 button opens the file chooser, the name "bad.DIM" (a file too
# short for a .DIM header) is chosen, and the panel's picture while the
# refusal's box waits goes to panel_box.ppm, and after the box was moved
# over the panel and away to panel_uncovered.ppm; Enter closes the box. Then
# SIGTERM ends the program. With ZOLM_SESSION=resize the panel is moved over
# the main window, then "reset" runs the demo, which gives the main window
# another size, and the places once the windows stand apart again go to
# places_resized.txt.
#
#   window_side.sh ZOLM FOLDER [zolm arguments...]
#
# Runs in FOLDER; leaves the program's stdout, stderr and exit status in
# out.txt, err.txt and status.txt there. Exits 0 when every step was seen.
set -u
zolm=$1
cd "$2" || exit 1
shift 2

readonly SCRIPT_NAME="window side"
source "$(dirname "${BASH_SOURCE[0]}")/window_common.sh"
readonly FD0_X=120 FD0_Y=18 # the panel's drive 0 button
readonly RESET_X=56 MENU_Y=10 # the main window's "reset"

# Prints "x y width height" of a window's client area on the screen.
place_of() {
    local x y w h
    eval "$(xdotool getwindowgeometry --shell "$1")"
    x=$X y=$Y w=$WIDTH h=$HEIGHT
    echo "$x $y $w $h"
}

# grab, once the window's picture stands: two grabs 0.3 s apart alike and
# not of one colour (a loaded machine may not have drawn it yet).
grab_settled() { # window file
    local i
    for ((i = 0; i < 40; i++)); do
        grab "$1" "$2.a" && sleep 0.3 && grab "$1" "$2" || return 1
        if cmp -s "$2.a" "$2" && python3 - "$2" <<'PY'; then
import sys
data = open(sys.argv[1], "rb").read().split(b"\n", 3)[3]
sys.exit(0 if len({data[i:i + 3] for i in range(0, len(data), 3)}) > 1 else 1)
PY
            rm -f "$2.a"
            return 0
        fi
    done
    rm -f "$2.a"
    return 0 # the test compares what it has
}
# grab, once the picture is like another (a twentieth of its dots may
# differ, as the test allows) or after WAIT_S: the window drawn again.
grab_like() { # window file reference
    local end=$((SECONDS + WAIT_S))
    while grab "$1" "$2" || return 1; do
        python3 - "$2" "$3" <<'PY' && return 0
import sys
a, b = (open(p, "rb").read().split(b"\n", 3) for p in sys.argv[1:])
if a[:3] != b[:3]:
    sys.exit(1)
w, h = map(int, a[1].split())
differ = sum(a[3][i:i + 3] != b[3][i:i + 3] for i in range(0, 3 * w * h, 3))
sys.exit(0 if differ < w * h / 20 else 1)
PY
        ((SECONDS < end)) || return 0 # the test compares what it has
        sleep 0.2
    done
}

# Notes every size the X server gives a top-level window (created or
# changed), one line each: the window's id, width and height.
watch_sizes() { # file seconds
    exec python3 - "$1" "$2" <<'PY'
import ctypes, sys, time
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XPending.argtypes = [ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
class Event(ctypes.Structure):  # the common head of CreateNotify and ConfigureNotify
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong), ("window", ctypes.c_ulong),
                ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("pad", ctypes.c_long * 24)]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
CREATE_NOTIFY, CONFIGURE_NOTIFY, SUBSTRUCTURE_NOTIFY_MASK = 16, 22, 1 << 19
display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
x.XSelectInput(display, x.XDefaultRootWindow(display), SUBSTRUCTURE_NOTIFY_MASK)
x.XFlush(display)
out = open(sys.argv[1], "w")
out.write("watching\n")
out.flush()
end = time.time() + float(sys.argv[2])
ev = Event()
while time.time() < end:
    while x.XPending(display):
        x.XNextEvent(display, ctypes.byref(ev))
        if ev.type in (CREATE_NOTIFY, CONFIGURE_NOTIFY):
            out.write("%d %d %d\n" % (ev.window, ev.width, ev.height))
            out.flush()
    time.sleep(0.002)
PY
}

watch_sizes sizes.txt 30 &
watcher=$!
for ((i = 0; i < WAIT_STEPS; i++)); do
    [[ -s sizes.txt ]] && break
    sleep 0.1
done
printf 'exit\n' | "$zolm" "$@" >out.txt 2>err.txt &
pid=$!

main=$(wait_for_window '^ZOLM [0-9]') || fail "no main window"
panel=$(wait_for_window '^X68000') || fail "no panel"
wait_settings_written || fail "the debugger never ended"
# xdotool's name search misses the Japanese caption: the program's third
# window, looked for once the start's notice (the font being rendered) is gone.
debug=
find_debug() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [[ $w != "$main" && $w != "$panel" ]] && xdotool getwindowgeometry "$w" >/dev/null 2>&1 && debug=$w
    done
    [[ -n $debug ]]
}
wait_for "$WAIT_S" find_debug || fail "no debug information"
# The side windows move once the main window's frame is known: the places
# are taken when no window covers another, or after the wait.
apart() { # "x y w h" twice
    local a=($1) b=($2)
    ((a[0] + a[2] <= b[0] || b[0] + b[2] <= a[0] || a[1] + a[3] <= b[1] || b[1] + b[3] <= a[1]))
}
all_apart() {
    local m p d
    m=$(place_of "$main") p=$(place_of "$panel") d=$(place_of "$debug")
    apart "$m" "$p" && apart "$m" "$d" && apart "$p" "$d"
}
all_places() {
    printf 'main %s\npanel %s\ndebug %s\n' "$(place_of "$main")" "$(place_of "$panel")" "$(place_of "$debug")"
}
# Waits until the windows stand apart (the test reads where they are after
# the wait), and stand still.
wait_apart() {
    wait_for "$WAIT_S" all_apart
    settled all_places >/dev/null
}
places() { all_places >"$1"; } # file
wait_apart
echo "$main" >main_id.txt
places places.txt
if [[ ${ZOLM_SESSION:-} == resize ]]; then
    # The panel put over the main window, then "reset" runs the demo, whose
    # picture gives the window another size: the side windows move beside it.
    read -r mx my mw mh < <(place_of "$main")
    xdotool windowmove --sync "$panel" $((mx + 20)) $((my + 40))
    click "$main" "$RESET_X" "$MENU_Y"
    resized() { read -r _ _ w h < <(place_of "$main") && [[ "$w $h" != "$mw $mh" ]]; }
    wait_for "$WAIT_S" resized || fail "the main window kept its size"
    wait_apart
    places places_resized.txt
fi
xdotool mousemove --window "$main" 300 300 # the pointer over no control of the panel
grab_settled "$panel" panel.ppm || fail "no picture of the panel"
if [[ ${ZOLM_SESSION:-} == refusal ]]; then
    click "$panel" "$FD0_X" "$FD0_Y"
    # The chooser, a window "FD0" of its own, takes the keys.
    chooser=$(wait_for_window '^FD0$') || fail "the chooser never opened"
    wait_for "$WAIT_S" eval '[[ $(xdotool getwindowfocus) == "$chooser" ]]' || fail "the chooser never had the keyboard"
    xdotool type --delay 50 bad.DIM
    xdotool mousemove --window "$main" 300 300
    sleep 0.3
    xdotool key Return
    # The refusal's box has the chooser's caption.
    refusal_box() { xdotool search --onlyvisible --name '^FD0$' 2>/dev/null | grep -vx "$chooser" | head -n 1; }
    wait_for "$WAIT_S" eval '[[ -n $(refusal_box) ]]' || fail "no refusal box"
    box=$(refusal_box)
    grab_like "$panel" panel_box.ppm panel.ppm || fail "no picture of the panel behind the box"
    # The box moved over the panel and away again: what it uncovers must be
    # drawn again while the box still waits.
    read -r px py _ < <(place_of "$panel")
    read -r bx by _ < <(place_of "$box")
    xdotool windowmove --sync "$box" "$px" "$py"
    xdotool windowmove --sync "$box" "$bx" "$by"
    grab_like "$panel" panel_uncovered.ppm panel.ppm || fail "no picture of the panel the box uncovered"
    box_keys "$box" Return
    wait_gone '^FD0$' || fail "Enter left the box"
fi
kill "$watcher" 2>/dev/null
kill -TERM "$pid"
wait_end
