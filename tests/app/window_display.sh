#!/usr/bin/env bash
# The display's loss and refused X requests under a running window. Starts
# an X server of its own (Xvfb, so that it can kill it), then zolm on it in
# FOLDER, whose ROM writes a sector to game.dim in drive 0. Once the
# guest's write is in the temporary image ($TMPDIR, FOLDER/tmp), by MODE:
#   run      (the debugger's "g" runs the machine) the X server is killed,
#            as at a logout or when an ssh -X link drops;
#   sheet    (the debugger's "exit", then "reset" runs the machine) the
#            option sheet is opened with Alt+O, then the X server is killed;
#   question ("g") the X server is killed while the virus question the
#            guest's next write asks is up;
#   destroy  ("g") another client destroys the disk panel's window, so that
#            the server refuses zolm's drawing and captions there; the
#            program must still run 3 s later, and SIGTERM ends it.
#
#   window_display.sh ZOLM FOLDER MODE [zolm arguments...]
#
# Runs in FOLDER; leaves the program's stdout, stderr and exit status in
# out.txt, err.txt and status.txt there. Exits 0 when every step was seen.
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
zolm=$1
cd "$2" || exit 1
mode=$3
shift 3

readonly SCRIPT_NAME="window display"
readonly RESET_X=56 MENU_Y=10 # the menu's "reset", in the main window
readonly ALIVE_S=3            # how long the program must outlive the refused requests
source "$here/window_common.sh"

mkdir -p tmp
exec 3>display.txt
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >xvfb.txt 2>&1 &
xvfb=$!
exec 3>&-
trap 'kill "$xvfb" 2>/dev/null' EXIT
wait_for "$WAIT_S" test -s display.txt || { echo "$SCRIPT_NAME: no X server" >&2; exit 1; }
export DISPLAY=":$(cat display.txt)"

case $mode in
sheet) printf 'exit\n' >in.txt ;;
*) printf 'g\n' >in.txt ;;
esac
TMPDIR=$PWD/tmp "$zolm" "$@" <in.txt >out.txt 2>err.txt &
pid=$!

main=$(wait_for_window '^ZOLM [0-9]') || fail "no main window"
if [[ $mode == sheet ]]; then
    wait_settings_written || fail "the debugger never ended"
    click "$main" "$RESET_X" "$MENU_Y"
fi
guest_wrote() { grep -qs 'SIG!' tmp/ZOLM\$*; }
wait_for "$WAIT_S" guest_wrote || fail "the guest's write never reached the temporary image"

case $mode in
question)
    wait_for_window 'Virus' >/dev/null || fail "no question"
    kill "$xvfb"
    ;;
sheet)
    xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
    xdotool key alt+o
    sleep 1
    ;&
run)
    kill "$xvfb"
    ;;
destroy)
    python3 - $(xdotool search --name '^X68000') <<'PY' || fail "the disk panel's window was not destroyed"
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x.XOpenDisplay(None)
if not display or len(sys.argv) < 2:
    sys.exit(1)
for window in sys.argv[1:]:
    x.XDestroyWindow(display, int(window))
x.XSync(display, 0)
PY
    sleep "$ALIVE_S"
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; echo $? >status.txt; exit 0; }
    kill -TERM "$pid"
    ;;
esac
wait_end
