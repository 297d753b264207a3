# Shared by the window scripts that run the program under a window manager
# (window_managers.sh, window_dialogs.sh, window_full_screen.sh,
# window_screen.sh), which source it after window_common.sh: the failures
# counted, the manager's start, the program's run with its debugger fed
# through a fifo, its windows, its end.

readonly WINDOW_PROGRAM_DIR="$(dirname "${BASH_SOURCE[0]}")"
check() { python3 "$WINDOW_PROGRAM_DIR/window_managers_check.py" "$@"; }
failures=0
bad() {
    echo "$SCRIPT_NAME: $1" >&2
    failures=$((failures + 1))
}
# Polls a command (bounded) until it holds.
until_true() {
    local i
    for ((i = 0; i < WAIT_STEPS; i++)); do
        "$@" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# Starts a window manager (none: nothing) on the X server and waits until
# it manages the screen; it ends with the script. One that never took the
# screen (it ended, or took none in time) is started once more, and its
# own words are shown if that fails too.
start_manager() { # none|metacity|xfwm4|fluxbox|icewm|i3|openbox
    [[ $1 == none ]] && return 0
    local try i
    for try in 1 2; do
        launch_manager "$1"
        for ((i = 0; i < WAIT_STEPS; i++)); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
            kill -0 "$wm_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$wm_pid" 2>/dev/null
        wait "$wm_pid" 2>/dev/null
    done
    echo "$SCRIPT_NAME: $1 did not start: $(tail -n 5 wm.txt)" >&2
    exit 1
}
launch_manager() {
    case $1 in
    xfwm4) dbus-run-session xfwm4 --sm-client-disable >wm.txt 2>&1 & ;;
    i3)
        printf '# i3 config file (v4)\nfont pango:monospace 8\n' >i3.conf
        i3 -c i3.conf >wm.txt 2>&1 &
        ;;
    openbox) openbox --sm-disable >wm.txt 2>&1 & ;;
    *) "$1" >wm.txt 2>&1 & ;;
    esac
    wm_pid=$!
    trap 'kill "$wm_pid" 2>/dev/null' EXIT
}

# The program's visible window of that name (exact; xdotool's search does
# not match Japanese names), empty when there is none.
program_window() { # name
    local w
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null) == "$1" ]] && echo "$w" && return 0
    done
    return 0
}
wait_program_window() { # name; prints its id
    local i w
    for ((i = 0; i < WAIT_STEPS; i++)); do
        w=$(program_window "$1")
        [[ -n $w ]] && echo "$w" && return 0
        sleep 0.1
    done
    return 1
}

# Starts the program, its input from the fifo "in" (kept open by a sleeper).
run() { # zolm arguments...
    rm -f in X68.CFG.keep
    mkfifo in
    sleep 300 >in &
    holder=$!
    "$zolm" "$@" <in >out.txt 2>>err.txt &
    pid=$!
    main=$(wait_for_window '^ZOLM [0-9]') || fail "no main window"
    panel=$(wait_for_window '^X68000') || fail "no panel"
    debug=$(wait_program_window デバッグ情報) || fail "no debug information"
}
say() { printf '%s\n' "$1" >in; }
# Ends the program (SIGTERM) and what fed it.
finish() {
    kill -TERM "$pid" 2>/dev/null
    until_true bash -c "! kill -0 $pid"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    kill "$holder" 2>/dev/null
    wait "$holder" 2>/dev/null
}
# The program's windows other than its three: boxes and notices.
others() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
        [[ $w != "$main" && $w != "$panel" && $w != "$debug" ]] && echo "$w"
    done
}
no_others() { [[ -z $(others) ]]; }
running() { [[ $(xdotool getwindowname "$panel" 2>/dev/null) == *MHz* ]]; }
