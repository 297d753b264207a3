#include "app/app_commands.h"

#include "core/boundary.h"
#include "machine/machine.h"
#include "machine/mfp.h"
#include "machine/scheduler.h"
#include "machine/ui_notice.h"

int g_running;

namespace {

constexpr int PANEL_REFRESH_AFTER_POWER = 2;  // slices
// A press before the machine ran waits this many frames of its run: the
// IPL ROM reads the switch's starting state first, then watches it change.
constexpr int POWER_HELD_FRAMES = 2;

int s_power_held_frames;  // > 0: a press waits for the run

void press_power_switch() {
    emu_post_request(REQ_POWER_SWITCH);
    g_mfp.regs[MFP_GPIP] ^= GPIP_POWER_SWITCH;
    g_ui_notice.panel_refresh_countdown = PANEL_REFRESH_AFTER_POWER;
}

}  // namespace

void app_on_nmi() { emu_post_request(REQ_NMI); }

void app_on_power() {
    if (g_scheduler.cycles_total == 0) {  // no slice ran since power-on
        s_power_held_frames = s_power_held_frames ? 0 : POWER_HELD_FRAMES;  // a second press undoes it
        return;
    }
    press_power_switch();
}

void app_power_slice_ended() {
    if (g_machine.requests.event_request != REQ_END_SLICE || s_power_held_frames == 0) return;
    if (--s_power_held_frames == 0) press_power_switch();
}
