#!/usr/bin/env bash
# The program's windows as a window manager (openbox) frames them, run under
# an X server (xvfb-run). Each window's frame goes to a file, one line a
# window: name, x, y, width and height of the frame on the screen, and the
# height of its title bar. With ZOLM_SESSION
#   start    the program idle (the debugger reads "exit"): frames.txt once
#            the windows stand;
#   chooser  the demo running (the debugger's "g"): frames_start.txt once
#            the windows stand, then the panel's drive 0 button opens the
#            file chooser, frames.txt once its window "FD0" shows;
#   ddraw    the demo running with DDRAW=1 (exclusive full screen): the
#            windows' names from the bottom of the stack to its top go to
#            stacking.txt, the picture's place and the menu bar's rows to
#            picture.txt, and frames_full.txt once the windows stand (the
#            debug information clear of the picture, or after the wait);
#            then the option sheet turns DirectDraw off (OK) and frames.txt
#            once the windows stand;
#   norom    no IPL ROM: while its box waits, frames.txt, and the main
#            window's and the panel's pictures to main.ppm and panel.ppm.
# Then SIGTERM ends the program.
#
#   window_frames.sh ZOLM FOLDER [zolm arguments...]
#
# Runs in FOLDER; leaves the program's stdout, stderr and exit status in
# out.txt, err.txt and status.txt there. Exits 0 when every step was seen.
set -u
zolm=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$2" || exit 1
shift 2

readonly SCRIPT_NAME="window frames"
source "$here/window_common.sh"
readonly FD0_X=120 FD0_Y=18 # the panel's drive 0 button

start_window_manager
session=${ZOLM_SESSION:-start}
[[ $session == norom ]] && rm -f iplrom.dat
input='exit\n'
[[ $session == chooser || $session == ddraw ]] && input='g\n'
printf "$input" | "$zolm" "$@" >out.txt 2>err.txt &
pid=$!

main=$(wait_for_window '^ZOLM [0-9]') || fail "no main window"
panel=$(wait_for_window '^X68000') || fail "no panel"
# xdotool's name search misses the Japanese caption: the program's third
# window, among those of the program.
debug=
find_debug() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [[ $w != "$main" && $w != "$panel" && $(xdotool getwindowname "$w") == デバッグ情報 ]] && debug=$w
    done
    [[ -n $debug ]]
}
wait_for "$WAIT_S" find_debug || fail "no debug information"

# Prints "x y width height" of a window's client area on the screen
# (xwininfo: xdotool's place counts the frame twice).
client_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}
# Prints "x y width height title" of a window's frame on the screen.
frame_of() {
    local x y w h l r t b
    read -r x y w h < <(client_of "$1")
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//; s/,//gp')
    echo "$((x - ${l:-0})) $((y - ${t:-0})) $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0})) ${t:-0}"
}
all_frames() {
    printf 'main %s\npanel %s\ndebug %s\n' "$(frame_of "$main")" "$(frame_of "$panel")" "$(frame_of "$debug")"
}
frames() { all_frames >"$1"; } # file
# No frame covers another, and the program has placed the side windows:
# the panel's frame beside the main window's (an edge on one of its edges),
# the debug information's beside one of those two. (Apart alone may be the
# window manager's own placing, before the program's.)
all_apart() {
    local a b c
    read -r -a a < <(frame_of "$main")
    read -r -a b < <(frame_of "$panel")
    read -r -a c < <(frame_of "$debug")
    python3 - "${a[*]}" "${b[*]}" "${c[*]}" <<'PY'
import sys
r = [list(map(int, s.split()))[:4] for s in sys.argv[1:]]
apart = lambda p, q: p[0] + p[2] <= q[0] or q[0] + q[2] <= p[0] or p[1] + p[3] <= q[1] or q[1] + q[3] <= p[1]
beside = lambda p, q: p[0] == q[0] + q[2] or p[0] + p[2] == q[0] or p[1] == q[1] + q[3] or p[1] + p[3] == q[1]
placed = beside(r[1], r[0]) and (beside(r[2], r[0]) or beside(r[2], r[1]))
sys.exit(0 if placed and all(apart(r[i], r[j]) for i in range(3) for j in range(i + 1, 3)) else 1)
PY
}
# Waits until the frames stand apart, placed (the test reads where they are
# after the wait), and stand still.
wait_apart() {
    wait_for "$WAIT_S" all_apart
    settled all_frames >/dev/null
}
fullscreen() { xprop -id "$main" _NET_WM_STATE | grep -q FULLSCREEN; }
# Bottom to top, the program's windows in the window manager's stack.
stacking() {
    local w
    for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*#//; s/,/ /g'); do
        case $((w)) in
        "$main") echo main ;;
        "$panel") echo panel ;;
        "$debug") echo debug ;;
        esac
    done
}
sides_above() { [[ $(stacking | head -n 1) == main ]]; }
# The picture in full screen: 640 x 512 in the middle of the screen under
# the menu bar, whose rows are counted at the screen's right edge (where no
# side window stands) once it is drawn; "x y width height menu_rows".
readonly PICTURE_W=640 PICTURE_H=512 MENU_MAX=40
picture_place() {
    local sw sh menu=0
    read -r sw sh < <(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
    wait_for "$WAIT_S" eval '[[ $(pixel_of "$main" $((sw - 3)) 0) != 000000 ]]'
    while ((menu < MENU_MAX)) && [[ $(pixel_of "$main" $((sw - 3)) "$menu") != 000000 ]]; do
        menu=$((menu + 1))
    done
    echo "$(((sw - PICTURE_W) / 2)) $((menu + (sh - menu - PICTURE_H) / 2)) $PICTURE_W $PICTURE_H $menu"
}
# The debug information's frame clear of the picture.
debug_clear() {
    local d
    read -r -a d < <(frame_of "$debug")
    ((d[0] + d[2] <= p[0] || d[0] >= p[0] + p[2] || d[1] + d[3] <= p[1] || d[1] >= p[1] + p[3]))
}

case $session in
start)
    wait_apart
    frames frames.txt
    ;;
chooser)
    wait_apart
    frames frames_start.txt
    click "$panel" "$FD0_X" "$FD0_Y"
    wait_for_window '^FD0$' >/dev/null || fail "the chooser never opened"
    sleep 0.5 # a window that moved would have moved by now
    frames frames.txt
    ;;
ddraw)
    wait_for "$WAIT_S" fullscreen || fail "never full screen"
    # The side windows go above it (the test reads the stack after the wait).
    wait_for "$WAIT_S" sides_above
    stacking >stacking.txt
    read -r -a p < <(picture_place)
    echo "${p[*]}" >picture.txt
    wait_for "$WAIT_S" debug_clear
    settled all_frames >frames_full.txt
    option_sheet_click "$main" "$SHEET_DDRAW_X" "$SHEET_DDRAW_Y"
    wait_for "$WAIT_S" eval '! fullscreen' || fail "still full screen"
    wait_apart
    frames frames.txt
    ;;
norom)
    wait_for_window '^ZOLM initialize 1$' >/dev/null || fail "no box"
    wait_apart
    frames frames.txt
    # The pictures once the windows are drawn (or after the wait).
    drawn() { grab "$main" main.ppm && grab "$panel" panel.ppm && python3 - main.ppm panel.ppm <<'PY'; }
import sys
for p in sys.argv[1:]:
    d = open(p, "rb").read().split(b"\n", 3)[3]
    if len({d[i:i + 3] for i in range(0, len(d), 3)}) < 2:
        sys.exit(1)
PY
    wait_for "$WAIT_S" drawn
    [[ -s main.ppm && -s panel.ppm ]] || fail "no pictures of the windows"
    ;;
esac
kill -TERM "$pid"
wait_end
