// The menu commands of the main window that reach the machine, and the
// state the menu shares with the debugger.
#pragma once

#include <cstdint>

// Menu command ids: the items of the menu bar and the panel's "power".
enum MenuCommand : uint32_t {
    CMD_RESET = 1,            // "reset" (IDOK)
    CMD_AC_PLUG = 2,          // "AC plug" (IDCANCEL), also the close box
    CMD_DEBUGGER = 1000,      // "----": the console debugger
    CMD_NMI = 32772,          // "nmi"
    CMD_OPTION = 32789,       // "&option"
    CMD_POWER = 32818,        // "power"
    CMD_INFORMATION = 32819,  // "information"
};

// Set while the console debugger is open and while a run started from the
// menu goes on.
extern int g_running;

// The MFP's GPIP bit of the power switch.
inline constexpr uint8_t GPIP_POWER_SWITCH = 0x04;

// "nmi": the NMI switch request, queued behind a pending request.
void app_on_nmi();
// "power" (and the panel's button): the power switch request, queued
// behind a pending request; the switch bit of GPIP toggles and the panel
// refreshes two slices later. Before the ROM read GPIP since power-on (the
// debugger's first prompt, the run's first frames) the press waits until
// it has (app_power_slice_ended): the ROM reads the switch's starting state
// first, then watches it change.
void app_on_power();
// After each slice of a run: a press that waits is taken once GPIP was read.
void app_power_slice_ended();
