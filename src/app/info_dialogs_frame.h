// The two frames the dialogs are drawn in (a pane filling a top-level
// window of its own, and a modal opened on its first frame), their keys and
// their tooltips.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

// Begins a pane over the whole window of the current context; call
// ImGui::End() after it whatever it answers.
inline bool dialog_begin_pane(const char* name) {
    const ImGuiViewport* view = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(view->Pos);
    ImGui::SetNextWindowSize(view->Size);
    constexpr ImGuiWindowFlags pane = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    return ImGui::Begin(name, nullptr, pane);
}

// The part of the window a modal of the given size stands in: all of it,
// unless the window's owner put a DialogRoom in its ImGui context's
// io.UserData and one of the windows lying over this one (over: x, y,
// width, height in it) would cover the modal centred in the whole window;
// then the room beside them.
struct DialogRoom {
    ImVec2 pos, size;
    std::vector<ImVec4> over;
};
inline DialogRoom dialog_room(ImVec2 modal) {
    const ImGuiViewport* view = ImGui::GetMainViewport();
    const DialogRoom whole{view->Pos, view->Size, {}};
    const auto* set = static_cast<const DialogRoom*>(ImGui::GetIO().UserData);
    if (!set || set->size.x <= 0 || set->size.y <= 0) return whole;
    const ImVec2 at(view->Pos.x + (view->Size.x - modal.x) / 2, view->Pos.y + (view->Size.y - modal.y) / 2);
    for (const ImVec4& o : set->over)
        if (at.x < o.x + o.z && o.x < at.x + modal.x && at.y < o.y + o.w && o.y < at.y + modal.y) return *set;
    return whole;
}

// Keeps the current modal where it came up: centred in its room then and
// whenever the room changes, otherwise moved only as far as keeps its
// bottom on the window. So a page of another height leaves its top where
// it was.
inline void dialog_keep_place() {
    const DialogRoom room = dialog_room(ImGui::GetWindowSize());
    // By value: a reference into the storage dies when another key is added.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID seen_w_id = ImGui::GetID("##view_w"), seen_h_id = ImGui::GetID("##view_h");
    const ImGuiID seen_x_id = ImGui::GetID("##view_x"), seen_y_id = ImGui::GetID("##view_y");
    const float seen_w = storage->GetFloat(seen_w_id, -1.0f), seen_h = storage->GetFloat(seen_h_id, -1.0f);
    const float seen_x = storage->GetFloat(seen_x_id, room.pos.x), seen_y = storage->GetFloat(seen_y_id, room.pos.y);
    const ImVec2 size = ImGui::GetWindowSize();
    ImVec2 pos = ImGui::GetWindowPos();
    if (seen_w != room.size.x || seen_h != room.size.y || seen_x != room.pos.x || seen_y != room.pos.y) {
        if (seen_w >= 0)  // the first frame was placed as the modal appeared
            pos = ImVec2(room.pos.x + (room.size.x - size.x) / 2, room.pos.y + (room.size.y - size.y) / 2);
        storage->SetFloat(seen_w_id, room.size.x);
        storage->SetFloat(seen_h_id, room.size.y);
        storage->SetFloat(seen_x_id, room.pos.x);
        storage->SetFloat(seen_y_id, room.pos.y);
    }
    const float over = pos.y + size.y - (room.pos.y + room.size.y);
    if (over > 0) pos.y -= over;
    if (pos.y < room.pos.y) pos.y = room.pos.y;
    if (pos.x != ImGui::GetWindowPos().x || pos.y != ImGui::GetWindowPos().y) ImGui::SetWindowPos(pos);
}

// Opens the modal title once (popup_opened remembers it) and begins it, at
// least min_height tall while the window has room; ImGui::EndPopup()
// follows when it answers true.
inline bool dialog_begin_modal(const char* title, bool& popup_opened, float width, bool* keep = nullptr,
                               ImGuiWindowFlags flags = 0, float min_height = 0) {
    if (!popup_opened) {
        ImGui::OpenPopup(title);
        popup_opened = true;
    }
    const DialogRoom room = dialog_room(ImVec2(width, min_height));
    ImGui::SetNextWindowPos(ImVec2(room.pos.x + room.size.x / 2, room.pos.y + room.size.y / 2), ImGuiCond_Appearing,
                            ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, std::min(min_height, room.size.y)), ImVec2(width, room.size.y));
    // Opaque: the picture under a dialog does not show through it.
    ImVec4 background = ImGui::GetStyleColorVec4(ImGuiCol_PopupBg);
    background.w = 1.0f;
    ImGui::PushStyleColor(ImGuiCol_PopupBg, background);
    const bool open = ImGui::BeginPopupModal(title, keep, flags | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::PopStyleColor();
    if (!open) return false;
    dialog_keep_place();
    return true;
}

// The width a tooltip's text wraps at: a reading width, less where the
// window is narrower.
inline float dialog_tooltip_width() {
    constexpr float READING_WIDTH = 32.0f;  // in font heights
    const ImGuiStyle& style = ImGui::GetStyle();
    const float room = ImGui::GetMainViewport()->Size.x - 2 * (style.DisplaySafeAreaPadding.x + style.WindowPadding.x);
    return std::max(1.0f, std::min(room, READING_WIDTH * ImGui::GetFontSize()));
}

// The tooltip of the item just drawn: wrapped at dialog_tooltip_width and
// standing whole inside the window, below the pointer or, without room
// there, above it; under the item when the keyboard chose it.
inline void dialog_tooltip(const char* text) {
    constexpr float BELOW_POINTER = 24.0f, ABOVE_POINTER = 8.0f;  // clear of the cursor's shape
    const ImGuiViewport* view = ImGui::GetMainViewport();
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 min(view->Pos.x + style.DisplaySafeAreaPadding.x, view->Pos.y + style.DisplaySafeAreaPadding.y);
    const ImVec2 max(view->Pos.x + view->Size.x - style.DisplaySafeAreaPadding.x,
                     view->Pos.y + view->Size.y - style.DisplaySafeAreaPadding.y);
    const float wrap = dialog_tooltip_width();
    const ImVec2 text_size = ImGui::CalcTextSize(text, nullptr, false, wrap);
    const ImVec2 size(text_size.x + 2 * style.WindowPadding.x, text_size.y + 2 * style.WindowPadding.y);
    const bool by_keys = GImGui->NavDisableMouseHover && !GImGui->NavDisableHighlight;
    const ImVec2 at = by_keys ? ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y) : ImGui::GetMousePos();
    const float below = by_keys ? 0 : BELOW_POINTER * style.MouseCursorScale;
    ImVec2 pos(at.x, at.y + below);
    if (pos.y + size.y > max.y) pos.y = (by_keys ? ImGui::GetItemRectMin().y : at.y - ABOVE_POINTER) - size.y;
    pos.x = std::max(min.x, std::min(pos.x, max.x - size.x));
    pos.y = std::max(min.y, std::min(pos.y, max.y - size.y));
    ImGui::SetNextWindowPos(pos);
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
    ImGui::TextUnformatted(text);
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

// The end of text that fits width in the current font, after "..." when the
// whole does not fit (a long path shows its file name); never cut inside
// a UTF-8 character.
inline std::string dialog_text_tail(const std::string& text, float width) {
    if (ImGui::CalcTextSize(text.c_str(), nullptr, false).x <= width) return text;
    constexpr const char* MORE = "...";
    const float room = width - ImGui::CalcTextSize(MORE).x;
    size_t start = text.size();
    for (size_t at = text.size(); at > 0;) {
        --at;
        if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;  // inside a character
        if (ImGui::CalcTextSize(text.c_str() + at, text.c_str() + text.size(), false).x > room) break;
        start = at;
    }
    return MORE + text.substr(start);
}

// Whether the current dialog had the keyboard at the end of the frame
// before: itself or a child of it, not a dialog or popup opened over it,
// and (unless even_editing) no control being edited. A key pressed now is
// for it alone: not for the dialog under one that the key closes on this
// frame, nor for a dialog whose popup the key closes. Called every frame,
// after the dialog's controls.
inline bool dialog_had_keys(bool even_editing = false) {
    constexpr int FOCUSED = 1, EDITING = 2;
    ImGuiStorage* storage = ImGui::GetStateStorage();
    const ImGuiID seen_id = ImGui::GetID("##keys_seen"), now_id = ImGui::GetID("##keys_now");
    const ImGuiID before_id = ImGui::GetID("##keys_before");
    const int frame = ImGui::GetFrameCount();
    const int seen = storage->GetInt(seen_id, -1);
    if (seen != frame) {  // the first call of this frame: the frame before is read, this one noted
        storage->SetInt(before_id, seen == frame - 1 ? storage->GetInt(now_id) : 0);
        storage->SetInt(seen_id, frame);
        int now = 0;
        if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows | ImGuiFocusedFlags_NoPopupHierarchy))
            now |= FOCUSED;
        if (ImGui::IsAnyItemActive()) now |= EDITING;
        storage->SetInt(now_id, now);
    }
    const int before = storage->GetInt(before_id);
    return (before & FOCUSED) && (even_editing || !(before & EDITING));
}

// The keys of a dialog: Enter is its default button (OK), Escape is Cancel;
// only while it had the keyboard (dialog_had_keys) and no text box is being
// edited. Space
// presses the control the arrows moved to, OK before they moved.
enum class DialogKey { None, Ok, Cancel };
inline DialogKey dialog_key() {
    if (!dialog_had_keys() || ImGui::IsAnyItemActive()) return DialogKey::None;
    const bool no_control_chosen = GImGui->NavId == 0 || GImGui->NavDisableHighlight;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
        ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false) ||
        (no_control_chosen && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Space), false)))
        return DialogKey::Ok;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) return DialogKey::Cancel;
    return DialogKey::None;
}
