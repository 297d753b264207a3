/*
 * Keeps the option sheet's state: it loads a page's bound settings into a copy and commits them on
 * a page change or OK, and it handles Cancel, the volume slider and the font chooser's answer. A
 * commit runs the page's adjust, then refuses the whole page when a value leaves its control's
 * range, leaving range_message for the drawing code. It stores the bound value of each control
 * while recording the old ones, then runs after_commit between settings_chosen and
 * settings_applied. The font's answer writes the bound FONT at once and reloads ROMs, outside any
 * commit.
 */
#include "app/option_sheet.h"

#include <cstdio>
#include <utility>

#include "app/option_pages_keycode.h"
#include "host/message_box.h"
#include "machine/rom_files.h"

// Kept across openings; a value outside the page range reopens on the screen page.
int g_opt_last_page;

namespace {

constexpr const char* FONT_REFUSAL_CAPTION = "ZOLMフォント";

bool valid_page(int page) { return page >= 0 && page < OPTION_PAGES; }

// Values out of a control's range are refused with the framework's message.
bool check_ranges(OptionSheet& s) {
    // Checks only the active page's controls, in table order, and stops at the first value out of
    // range.
    for (const OptionControl& c : OPTION_PAGE_TABLE[s.active].controls) {
        const int v = s.values[c.key];
        if (v < c.lo || v > c.hi) {
            char text[96];
            std::snprintf(text, sizeof text, "Please enter an integer between %d and %d.", c.lo, c.hi);
            s.range_message = text;
            return false;
        }
    }
    s.range_message.clear();
    return true;
}

// adjust runs before the range check, so its fall-backs are never refused. Keys that are not
// stored keep 0 in old.
bool commit_page(OptionSheet& s) {
    const OptionPage& page = OPTION_PAGE_TABLE[s.active];
    if (page.adjust) page.adjust(s);
    if (!check_ranges(s)) return false;
    int old[OPT_KEYS] = {};
    bool changed = false;
    // Unbound keys are skipped. old is filled before the write, and only controls that apply can
    // set changed.
    auto store = [&](OptionKey key, bool applies) {
        int* var = s.bind.var[key];
        if (!var) return;
        old[key] = *var;
        changed |= applies && *var != s.values[key];
        *var = s.values[key];
    };
    for (const OptionControl& c : page.controls) store(c.key, c.applies);
    // FMVOL is stored with applies false, so moving the slider alone neither applies settings nor
    // turns Cancel into Close.
    if (s.active == PAGE_SOUND) store(OPT_FMVOL, false);  // the volume slider
    if (s.sys.settings_chosen) s.sys.settings_chosen();
    if (page.after_commit(s, old, changed)) s.cancel_is_close = true;
    if (s.sys.settings_applied) s.sys.settings_applied();
    return true;
}

// Clearing font_busy with open false means option_sheet_draw_font_chooser takes no later answer
// from the hidden chooser.
void close_sheet(OptionSheet& s) {
    opt_keycode_stop();
    s.open = false;
    s.font_chooser.visible = false;
    s.font_busy = false;
}

}  // namespace

// Reads every key, not only the active page's; an unbound key reads 0. The slider position is
// derived again from the stored FMVOL.
void option_sheet_load_page(OptionSheet& s) {
    const OptionPage& page = OPTION_PAGE_TABLE[s.active];
    if (s.active == PAGE_MOUSE_KEYBOARD && page.adjust) page.adjust(s);  // the keyboard type, as on every exchange
    for (int k = 0; k < OPT_KEYS; ++k) s.values[k] = s.bind.var[k] ? *s.bind.var[k] : 0;
    s.font = s.bind.font ? *s.bind.font : std::string();
    s.volume_position = opt_volume_position(s.values[OPT_FMVOL]);
    s.volume_moved = false;
    s.range_message.clear();
}

void option_sheet_open(OptionSheet& s, const OptionBindings& bind, const OptionSystem& sys) {
    s.bind = bind;
    s.sys = sys;
    s.open = true;
    s.cancel_is_close = false;
    s.select_tab = true;
    s.font_busy = false;
    s.volume_label.clear();
    // An out-of-range remembered page falls back to the screen page.
    s.active = valid_page(g_opt_last_page) ? g_opt_last_page : PAGE_SCREEN;
    option_sheet_load_page(s);
}

bool option_sheet_select(OptionSheet& s, int page) {
    // For the same page it answers true and does nothing; for an invalid page it answers false.
    // Neither case commits.
    if (!valid_page(page) || page == s.active) return valid_page(page);
    if (!commit_page(s)) return false;
    if (s.active == PAGE_DEBUG) opt_keycode_stop();  // the page's destruction ends the display
    s.active = page;
    g_opt_last_page = page;
    option_sheet_load_page(s);
    return true;
}

bool option_sheet_ok(OptionSheet& s) {
    opt_keycode_stop();
    if (!commit_page(s)) return false;
    g_opt_last_page = s.active;
    close_sheet(s);
    return true;
}

void option_sheet_cancel(OptionSheet& s) {
    // The library's volume followed the slider: back to the kept setting.
    if (s.volume_moved && option_sound_library_on(s) && s.sys.sound_total_volume)
        s.sys.sound_total_volume(*s.bind.var[OPT_FMVOL]);
    // Remembers the page even though its edits are dropped.
    g_opt_last_page = s.active;
    close_sheet(s);
}

// Clamps the position first, so -5 becomes 0. The volume is applied live only while the stored FM
// is 4.
void option_sheet_volume_moved(OptionSheet& s, int position) {
    if (position < 0) position = 0;
    if (position > opt_volume_position_max()) position = opt_volume_position_max();
    s.volume_position = position;
    s.values[OPT_FMVOL] = opt_volume_from_position(position);
    s.volume_moved = true;
    s.volume_label = opt_volume_text(s.values[OPT_FMVOL]);
    if (option_sound_library_on(s) && s.sys.sound_total_volume) s.sys.sound_total_volume(s.values[OPT_FMVOL]);
}

void option_sheet_font_chosen(OptionSheet& s, bool accepted, const std::string& path) {
    s.font_busy = false;
    std::string* font = s.bind.font;
    if (!font) return;
    if (accepted) {
        if (path == *font) return;  // the same file again does nothing
        const std::string why = s.sys.font_file_refusal ? s.sys.font_file_refusal(path) : std::string();
        if (!why.empty()) {
            s.font_refusal = path + ": not taken as the font (" + why + "); a font file is " + init_font_file_takes() +
                             ". The font stays as it was.";
            return;
        }
        *font = path;
        // An accepted empty path clears the font, so loaded is false and the ROM files are loaded
        // instead. The same happens when load_font_rom gives 0.
        const bool loaded = !font->empty() && s.sys.load_font_rom && s.sys.load_font_rom();
        if (!loaded && s.sys.load_roms) s.sys.load_roms();
    } else {
        // Cancelling with no font set does nothing; otherwise the font is cleared and the ROMs
        // reloaded.
        if (font->empty()) return;
        font->clear();
        if (s.sys.load_roms) s.sys.load_roms();
    }
    s.font = *font;
}

void option_sheet_tell_font_refusal(OptionSheet& s) {
    if (s.font_refusal.empty()) return;
    // exchange empties the text, so each refusal is shown once.
    const std::string text = std::exchange(s.font_refusal, {});
    host_message_box(text.c_str(), FONT_REFUSAL_CAPTION, MB_WARNING);
}
