#include "app/app_commands.h"

#include "core/boundary.h"
#include "machine/mfp.h"
#include "machine/ui_notice.h"

int g_running;

namespace {

constexpr int PANEL_REFRESH_AFTER_POWER = 2;  // slices
bool s_power_held;                            // a press waits for the ROM's first read of GPIP

void press_power_switch() {
    emu_post_request(REQ_POWER_SWITCH);
    g_mfp.regs[MFP_GPIP] ^= GPIP_POWER_SWITCH;
    g_ui_notice.panel_refresh_countdown = PANEL_REFRESH_AFTER_POWER;
}

}  // namespace

void app_on_nmi() { emu_post_request(REQ_NMI); }

void app_on_power() {
    if (g_mfp_gpip_reads == 0) {
        s_power_held = !s_power_held;  // a second press undoes it
        return;
    }
    press_power_switch();
}

void app_power_slice_ended() {
    // The IPL ROM reads the switch's starting state first, then watches it
    // change: the press comes after that read.
    if (!s_power_held || g_mfp_gpip_reads == 0) return;
    s_power_held = false;
    press_power_switch();
}
