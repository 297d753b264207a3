# Shared by the scripts that open the program's dialogs (window_dialogs.sh,
# window_full_screen.sh), which source it after window_program.sh: where
# the dialogs are opened, and what the window manager is told of a window.

readonly MENU_X=12 MENU_Y=10 # the main window's "X"
readonly INFO_X=40 INFO_Y=76 # its item "information"
readonly FD0_X=120 FD0_Y=18  # the panel's drive 0 button
readonly STEADY_READS=5      # 0.3 s apart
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
# A window's type and states, and the window it is transient for.
hints() { # window
    printf '%s / %s / %d\n' "$(xprop -id "$1" _NET_WM_WINDOW_TYPE | sed 's/.*= //')" \
        "$(xprop -id "$1" _NET_WM_STATE | sed 's/.*= //')" \
        "$(xprop -id "$1" WM_TRANSIENT_FOR | sed -n 's/.*# //p')"
}
# The window is of that type (DIALOG, UTILITY), modal, transient for owner.
modal_of() { # window type owner
    [[ $(hints "$1") == _NET_WM_WINDOW_TYPE_$2\ /*_NET_WM_STATE_MODAL*/\ $(($3)) ]]
}
open_sheet() { xdotool key alt+o; }
open_information() {
    click "$main" "$MENU_X" "$MENU_Y"
    click "$main" "$INFO_X" "$INFO_Y"
}
