# Shared by the window test scripts, which source it: waiting for windows,
# clicks and the program's end. The sourcing script sets SCRIPT_NAME, and
# pid once it started the program.

readonly WAIT_STEPS=300 # of 0.1 s
readonly WAIT_S=30       # the same in seconds: long enough for a loaded machine
readonly X11_PIXELS="$(dirname "${BASH_SOURCE[0]}")/x11_pixels.py"

# Runs a command every 0.1 s until it succeeds, for at most that many
# seconds; fails when it never did.
wait_for() { # seconds command...
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.1
    done
}
# Prints what a command prints once it printed the same twice 0.3 s apart
# (the window drawn, the windows standing), or the last after WAIT_S.
settled() { # command...
    local end=$((SECONDS + WAIT_S)) last now
    last=$("$@") || return 1
    while ((SECONDS < end)); do
        sleep 0.3
        now=$("$@") || return 1
        [[ $now == "$last" ]] && break
        last=$now
    done
    echo "$last"
}

find_window() { # regex; prints the id of a visible window of that name
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1
}
wait_for_window() { # regex; prints its id
    local i id
    for ((i = 0; i < WAIT_STEPS; i++)); do
        id=$(find_window "$1")
        if [[ -n $id ]]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    return 1
}
no_window() { [[ -z $(find_window "$1") ]]; } # regex
wait_gone() { wait_for "$WAIT_S" no_window "$1"; } # regex
# Prints both windows' places while a side window stands beside the main
# window: apart, an edge of its on one of the main window's (where no
# window manager frames them).
beside() { # main side
    local X Y WIDTH HEIGHT SCREEN WINDOW mx my mw mh
    eval "$(xdotool getwindowgeometry --shell "$1")"
    mx=$X my=$Y mw=$WIDTH mh=$HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$2")"
    ((X >= mx + mw || X + WIDTH <= mx || Y >= my + mh || Y + HEIGHT <= my)) || return 1
    ((X == mx + mw || X + WIDTH == mx || Y == my + mh || Y + HEIGHT == my)) || return 1
    echo "$mx $my $mw $mh $X $Y $WIDTH $HEIGHT"
}
# Waits until the program has placed a side window beside the main window
# and both stand still, so that a move or a click of the test's own comes
# after it. (Merely apart is not placed: a side window opens apart from the
# centred main window, at the screen's corner.)
wait_beside() { # main side
    wait_for "$WAIT_S" beside "$1" "$2" >/dev/null && settled beside "$1" "$2" >/dev/null
}
# The window has the keyboard.
keyboard_on() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; } # window
# Presses keys in a box once it has the keyboard: it takes it a moment after
# it shows, and a key pressed before goes to the window that had it.
box_keys() { # box keys...
    local box=$1
    shift
    wait_for "$WAIT_S" keyboard_on "$box" || fail "the box never had the keyboard"
    xdotool key "$@"
}
# The debugger's "exit" writes the settings: the window is idle from then on,
# and a click no longer acts at the debugger's prompt.
wait_settings_written() {
    local i
    for ((i = 0; i < WAIT_STEPS; i++)); do
        [[ -e X68.CFG ]] && return 0
        sleep 0.1
    done
    return 1
}
# Starts openbox on the session's X server and waits until it manages the
# screen; it ends with the script.
start_window_manager() {
    local i
    openbox --sm-disable >/dev/null 2>&1 &
    wm_pid=$!
    trap 'kill "$wm_pid" 2>/dev/null' EXIT
    for ((i = 0; i < WAIT_STEPS; i++)); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    echo "$SCRIPT_NAME: openbox did not start" >&2
    exit 1
}
# Writes a window's picture as it is on the screen to a PPM file.
grab() { python3 "$X11_PIXELS" ppm "$1" "$2"; } # window file

# The option sheet, a window of its own: places in it from its top-left,
# OK and two check boxes of its first page.
readonly SHEET_OK_X=20 SHEET_OK_Y=392
readonly SHEET_FRAME_X=18 SHEET_FRAME_Y=131 # "55f/s", FRAME
readonly SHEET_DDRAW_X=18 SHEET_DDRAW_Y=187 # "DirectDraw", DDRAW
readonly SHEET_FONT_X=300 SHEET_FONT_Y=264  # the font button

# The option sheet's window, empty while it is closed (xdotool's search
# does not match its Japanese name).
sheet_window() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null) == ZOLM設定 ]] && echo "$w" && return 0
    done
    return 0
}
sheet_open() { [[ -n $(sheet_window) ]]; }
sheet_closed() { ! sheet_open; }
# Opens the option sheet with Alt+O, clicks the control at x y of it, then
# OK, and waits until the sheet is gone.
option_sheet_click() { # main x y
    local sheet
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
    xdotool key alt+o
    wait_for "$WAIT_S" sheet_open || fail "the option sheet never opened"
    sheet=$(sheet_window)
    click "$sheet" "$2" "$3"
    click "$sheet" "$SHEET_OK_X" "$SHEET_OK_Y"
    wait_for "$WAIT_S" sheet_closed || fail "the option sheet never closed"
}
click() { # window x y
    xdotool mousemove --window "$1" "$2" "$3"
    sleep 0.3
    xdotool click 1
}
# A digest of a window's pixels in a rectangle of it.
pixels_digest() { python3 "$X11_PIXELS" digest "$@"; } # window x y width height
# A window's pixel as six hex digits, red first.
pixel_of() { python3 "$X11_PIXELS" pixel "$@"; } # window x y
# Sends a client message about a window, of a type and with up to five
# data words (atom names or numbers): to the window itself, or with "root"
# to the root window as a request to the window manager.
client_message() { # window|root window type data...
    python3 - "$@" <<'PY'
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
CLIENT_MESSAGE = 33
SUBSTRUCTURE_NOTIFY, SUBSTRUCTURE_REDIRECT = 1 << 19, 1 << 20
display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
to, window, kind, data = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:9]
ev = XEvent()
ev.xclient.type = CLIENT_MESSAGE
ev.xclient.window = window
ev.xclient.message_type = x.XInternAtom(display, kind.encode(), 0)
ev.xclient.format = 32
for i, d in enumerate(data):
    ev.xclient.l[i] = int(d) if d.isdigit() else x.XInternAtom(display, d.encode(), 0)
if to == "root":
    x.XSendEvent(display, x.XDefaultRootWindow(display), 0, SUBSTRUCTURE_NOTIFY | SUBSTRUCTURE_REDIRECT,
                 ctypes.byref(ev))
else:
    x.XSendEvent(display, window, 0, 0, ctypes.byref(ev))
x.XFlush(display)
PY
}
# Sends the window manager's close request to a window.
close_window() { client_message "$1" "$1" WM_PROTOCOLS WM_DELETE_WINDOW; } # window
fail() {
    echo "$SCRIPT_NAME: $1" >&2
    kill -TERM "$pid" 2>/dev/null
    sleep 1
    kill -KILL "$pid" 2>/dev/null
    wait "$pid"
    exit 1
}
wait_end() { # waits for the program's end, leaves its status in status.txt and exits 0
    local i
    for ((i = 0; i < WAIT_STEPS; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "still running"
    wait "$pid"
    echo $? >status.txt
    exit 0
}
