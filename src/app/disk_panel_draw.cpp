/*
 * Draws the disk panel and its drive file chooser with Dear ImGui, once per frame. Each drive gets
 * a row with its access LED, a name button, EJECT and an eject lamp; the hard disk, keyboard and
 * status LEDs follow. LED states are read from panel.leds, which panel_update_leds fills. A drive
 * button opens the chooser through panel_choose_image, and disk_panel_draw_chooser draws it each
 * frame until it closes.
 */
#include <imgui.h>
#include <cstdio>

#include "app/disk_panel.h"
#include "app/info_dialogs_frame.h"

namespace {

constexpr float LED_RADIUS = 5.0f;
// Indexed by the PanelLed value: 0 off, 1 green, 2 red.
constexpr ImU32 LED_COLOURS[3] = {IM_COL32(40, 40, 40, 255), IM_COL32(40, 220, 60, 255), IM_COL32(230, 40, 40, 255)};
constexpr float DRIVE_BUTTON_WIDTH = 220.0f;

void draw_led(PanelLed led) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float h = ImGui::GetFrameHeight();
    // The circle is centred in a line one frame high and starts one pixel in; the Dummy reserves
    // its width so the next item on the line sits past it.
    ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(at.x + LED_RADIUS + 1, at.y + h / 2), LED_RADIUS,
                                                LED_COLOURS[led]);
    ImGui::Dummy(ImVec2(2 * LED_RADIUS + 2, h));
}

void draw_drive_row(DiskPanel& panel, int d) {
    // Every row has an "EJECT" button, so the drive number keeps their ids apart.
    ImGui::PushID(d);
    draw_led(panel.leds.drive[d]);
    ImGui::SameLine();
    // The name is the button's text; "##" keeps the id apart from it.
    // Right-aligned, and a long path shows its end: the file name.
    const std::string& name = g_fd_media[d].name;
    // The text's room inside the button's padding: with a padding of 4, 220 - 8 = 212.
    const float inside = DRIVE_BUTTON_WIDTH - 2 * ImGui::GetStyle().FramePadding.x;
    std::string label = panel_drive_label(name, inside) + "##drive";
    ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(1.0f, 0.5f));
    if (ImGui::Button(label.c_str(), ImVec2(DRIVE_BUTTON_WIDTH, 0))) panel_choose_image(panel, d);
    ImGui::PopStyleVar();
    if (ImGui::IsItemHovered()) dialog_tooltip(name.empty() ? FD_NO_DISK : name.c_str());
    ImGui::SameLine();
    if (ImGui::Button("EJECT")) {
        panel_eject(d);
        // Taking the notice now refreshes the LEDs and gives the focus back in this frame.
        panel_take_notice(panel);
    }
    ImGui::SameLine();
    draw_led(panel.leds.eject[d]);
    ImGui::PopID();
}

}  // namespace

std::string panel_drive_label(const std::string& name, float width) {
    return name.empty() ? FD_NO_DISK : dialog_text_tail(name, width);
}

void disk_panel_draw(DiskPanel& panel) {
    // The first frame of an open panel attaches it, so later inserts, ejects and lit LEDs refresh
    // it.
    if (panel.open && !panel.attached) panel_attach_slots(panel);
    if (dialog_begin_pane(PANEL_CAPTION)) {
        for (int d = 0; d < FD_DRIVES; ++d) draw_drive_row(panel, d);
        draw_led(panel.leds.hard_disk);
        dialog_separator();
        for (int n = 0; n < PANEL_KEY_LEDS; ++n) {
            if (n) ImGui::SameLine();
            ImGui::BeginGroup();
            draw_led(panel.leds.key[n]);
            ImGui::SameLine(0, 2);
            ImGui::TextUnformatted(PANEL_KEY_LED_LABELS[n]);
            ImGui::EndGroup();
        }
        dialog_separator();
        draw_led(panel.leds.high_res);
        ImGui::SameLine();
        draw_led(panel.leds.timer);
        ImGui::SameLine();
        draw_led(panel.leds.power);
        ImGui::SameLine();
        if (ImGui::Button("power") && panel.on_power) panel.on_power();
    }
    ImGui::End();
}

bool disk_panel_draw_chooser(DiskPanel& panel) {
    if (panel.chooser_drive < 0) return false;
    // True while it stays open; once closed, result tells whether it was accepted.
    if (file_chooser_draw(panel.chooser)) return true;
    if (panel.chooser.result == FileChooserResult::Accepted) {
        panel_apply_choice(panel, panel.chooser.path, panel.chooser.read_only);
    } else {
        // Cancelled: a drive button can open a chooser again, since panel_choose_image only gives
        // the focus back while chooser_drive is set.
        panel.chooser_drive = -1;
        if (panel.focus_main) panel.focus_main();
    }
    return false;
}
