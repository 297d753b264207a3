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
readonly X_X=10 RESET_X=56 MENU_Y=10 # menu titles, window coordinates
readonly DUMP_X=25 DUMP_Y=58         # "----" in the open menu "X"
readonly BELOW_X=0 BELOW_Y=24 BELOW_W=140 BELOW_H=70 # where that menu opens

# Waits for a command to succeed, as long as for a window.
eventually() {
    local i
    for ((i = 0; i < WAIT_STEPS; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
count_of() { grep -c -- "$1" out.txt; }
pc_lines() { (($(count_of ' PC\[') >= $1)); }
menu_changed() { [[ $(pixels_digest "$main" $BELOW_X $BELOW_Y $BELOW_W $BELOW_H) != "$closed" ]]; }

mkfifo input.fifo || exit 1
"$zolm" "$@" <input.fifo >out.txt 2>err.txt &
pid=$!
exec 3>input.fifo
: >prompt.txt

main=$(wait_for_window '^ZOLM [0-9]') || fail "no main window"
eventually grep -q 'Ok$' out.txt || fail "no prompt"
sleep 1
closed=$(pixels_digest "$main" $BELOW_X $BELOW_Y $BELOW_W $BELOW_H) || fail "no pixels of the window"

click "$main" "$X_X" "$MENU_Y"
eventually menu_changed && echo menu >>prompt.txt
click "$main" "$DUMP_X" "$DUMP_Y"
eventually test -s register.log && echo register.log >>prompt.txt

echo 'r pc,1234' >&3
eventually pc_lines 1 || fail "no registers shown"
click "$main" "$RESET_X" "$MENU_Y"
sleep 1
echo r >&3
eventually pc_lines 2 || fail "no registers shown again"
[[ $(grep ' PC\[' out.txt | tail -n 1) != *'PC[00001234]'* ]] && echo reset >>prompt.txt

close_window "$main" || fail "no close request sent"
sleep 1
echo exit >&3
eventually test -e X68.CFG || fail "the settings were not written at exit"
sleep 2
kill -0 "$pid" 2>/dev/null && [[ $(count_of 'ZOLM DEBUGGER') == 1 ]] && echo "no late click" >>prompt.txt
kill -TERM "$pid"
exec 3>&-
wait_end
