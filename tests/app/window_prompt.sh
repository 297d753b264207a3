#!/usr/bin/env bash
# The menu while the console debugger waits at its prompt, run under an X
# server (xvfb-run); the debugger's input is a FIFO this script feeds.
# At the prompt: a click on "X" opens its menu and "----" writes
# "register.log" at once; after "r pc,1234", a click on "reset" resets the
# machine (the next "r" shows another PC); the main window's close box does
# nothing. Then "exit": no click made before acts afterwards (the debugger
# does not open again, the program does not end). SIGTERM ends it.
#
#   window_prompt.sh ZOLM FOLDER [zolm arguments...]
#
# Runs in FOLDER; leaves the program's stdout, stderr and exit status in
# out.txt, err.txt and status.txt there, and in prompt.txt a line for each
# step seen: "menu", "register.log", "reset", "no late click". Exits 0 when
# the program ran and ended.
set -u
zolm=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$2" || exit 1
shift 2

readonly SCRIPT_NAME="window prompt"
source "$here/window_common.sh"
readonly X_X=10 RESET_X=56 NMI_X=100 MENU_Y=10 # menu titles, window coordinates
readonly DUMP_X=25 DUMP_Y=58         # "----" in the open menu "X"
readonly BELOW_X=0 BELOW_Y=24 BELOW_W=140 BELOW_H=70 # where that menu opens
readonly BAR_W=300 BAR_H=20                          # the menu titles

# Waits for a command to succeed, as long as for a window.
eventually() { wait_for "$WAIT_S" "$@"; }
count_of() { grep -c -- "$1" out.txt; }
pc_lines() { (($(count_of ' PC\[') >= $1)); }
below_menu() { pixels_digest "$main" $BELOW_X $BELOW_Y $BELOW_W $BELOW_H; }
menu_changed() { [[ $(below_menu) != "$closed" ]]; }
bar() { pixels_digest "$main" 0 0 $BAR_W $BAR_H; }
# The pointer moved onto a menu title lights it: once the bar shows that,
# the window took every event sent before.
events_taken() { # x of a title the pointer is not on
    local before
    before=$(bar)
    xdotool mousemove --window "$main" "$1" "$MENU_Y"
    eventually eval '[[ $(bar) != "$before" ]]'
}
# Sends "r"; whether the PC it shows is another than the one set.
reset_seen() {
    local n
    n=$(count_of ' PC\[')
    echo r >&3
    eventually pc_lines $((n + 1)) || fail "no registers shown again"
    [[ $(grep ' PC\[' out.txt | tail -n 1) != *'PC[00001234]'* ]]
}

mkfifo input.fifo || exit 1
"$zolm" "$@" <input.fifo >out.txt 2>err.txt &
pid=$!
exec 3>input.fifo
: >prompt.txt

main=$(wait_for_window '^ZOLM [0-9]') || fail "no main window"
eventually grep -q 'Ok$' out.txt || fail "no prompt"
closed=$(settled below_menu) || fail "no pixels of the window"

click "$main" "$X_X" "$MENU_Y"
eventually menu_changed && echo menu >>prompt.txt
click "$main" "$DUMP_X" "$DUMP_Y"
eventually test -s register.log && echo register.log >>prompt.txt

echo 'r pc,1234' >&3
eventually pc_lines 1 || fail "no registers shown"
click "$main" "$RESET_X" "$MENU_Y"
eventually reset_seen && echo reset >>prompt.txt

close_window "$main" || fail "no close request sent"
events_taken "$NMI_X" || fail "the window took no events at the prompt"
echo exit >&3
eventually test -e X68.CFG || fail "the settings were not written at exit"
# Once the window took an event after "exit", a click or the close box
# from before would have acted.
events_taken "$X_X" && kill -0 "$pid" 2>/dev/null && [[ $(count_of 'ZOLM DEBUGGER') == 1 ]] &&
    echo "no late click" >>prompt.txt
kill -TERM "$pid"
exec 3>&-
wait_end
