// Option sheet: pages edit copies, a page commits on a page change or OK
// with its comparisons and side effects; Cancel drops the open page.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/config_keys.h"
#include "app/option_pages_keycode.h"
#include "app/option_sheet.h"
#include "host/sdl_events.h"

namespace {

// Holds the variables the sheet binds to, plus fake system hooks that count their calls by name in
// calls, record volumes and FM card choices, and report joysticks, wave_devices and font_loads as
// set before the sheet opens.
struct Fixture {
    int vars[OPT_KEYS] = {};
    std::string font;
    OptionBindings bind;
    OptionSystem sys;
    std::map<std::string, int> calls;
    std::vector<int> volumes, selected_fm;
    int joysticks = 0, wave_devices = 0, font_loads = 1;

    Fixture() {
        // Each option key points at its own slot in vars, so a test reads committed values from
        // vars while the sheet edits its own values copy.
        for (int k = 0; k < OPT_KEYS; ++k) bind.var[k] = &vars[k];
        // The FM volume starts at 256; VolumeSlider expects slider position 5545 for it and checks
        // that Cancel gives 256 back.
        vars[OPT_FMVOL] = 256;
        bind.font = &font;
        // count makes a hook that adds one to calls under name; the names passed are string
        // literals, so the captured pointer stays valid for the fixture's life.
        auto count = [this](const char* name) { return [this, name] { ++calls[name]; }; };
        sys.apply_settings = count("apply");
        sys.ddraw_setup = count("ddraw");
        sys.midi_check_devices = count("midi");
        sys.fmcard_select = [this](int fm) {
            ++calls["fmcard"];
            selected_fm.push_back(fm);
        };
        sys.joy_probe_fm_port = count("joyprobe");
        sys.kbd_detect_type = count("kbd");
        sys.joystick_count = [this] { return joysticks; };
        sys.wave_device_count = [this] { return wave_devices; };
        sys.has_perf_counter = [] { return true; };
        sys.sound_total_volume = [this](int v) { volumes.push_back(v); };
        sys.load_font_rom = [this] {
            ++calls["fontrom"];
            // The sheet is handed font_loads as the result of loading the font; FontFile sets it
            // to 0 to see the sheet fall back to load_roms.
            return font_loads;
        };
        sys.load_roms = [this] {
            ++calls["roms"];
            return 0;
        };
        sys.relayout = count("relayout");
        sys.virus_warnings_back = count("virus");
    }
    OptionSheet open(int page) {
        // The sheet opens on g_opt_last_page, so setting it first chooses the page; a page change
        // writes it back, as PageChange checks.
        g_opt_last_page = page;
        OptionSheet s;
        option_sheet_open(s, bind, sys);
        return s;
    }
};

TEST(OptionSheet, EachChangeCommitsWithItsEffects) {
    struct Case {
        int page;
        OptionKey key;
        int from, to;
        int stored;
        bool close;
        std::vector<const char*> effects;
        int joysticks = 0;
        int waves = 1;
    };
    // joysticks defaults to 0 and waves to 1; with no joystick a JOY0 of 2 is stored as 1, while
    // the case with one joystick keeps 2.
    const Case cases[] = {
        {PAGE_SCREEN, OPT_SPEED, 2, 5, 5, true, {"apply"}},
        {PAGE_SCREEN, OPT_AUTOSIZE, 0, 1, 1, true, {"relayout", "apply"}},
        {PAGE_SCREEN, OPT_DDRAW, 0, 1, 1, true, {"ddraw", "apply"}},
        {PAGE_SOUND, OPT_FM, 0, 4, 4, true, {"midi", "fmcard"}},
        {PAGE_SOUND, OPT_WAV, 0, 1, 0, false, {}, 0, 0},  // no wave output: WAV stays 0
        {PAGE_OTHER, OPT_PAL, 0, 1, 1, false, {}},
        {PAGE_OTHER, OPT_VSYNC, 0, 1, 1, true, {}},
        {PAGE_OTHER, OPT_WARNVIRUS, 0, 1, 1, false, {"virus"}},
        {PAGE_STICK, OPT_JOY0, 0, 2, 1, true, {"joyprobe"}},  // no joystick: keyboard cursor
        {PAGE_STICK, OPT_JOY1, 1, 3, 0, true, {"joyprobe"}},  // no joystick: none
        {PAGE_STICK, OPT_JOY0, 0, 2, 2, true, {"joyprobe"}, 1},
        {PAGE_MOUSE_KEYBOARD, OPT_KEY, 0, 1, 1, true, {"kbd"}},
        {PAGE_DEBUG, OPT_LAYER_GRAPH2, 0, 1, 1, true, {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.joysticks = c.joysticks;
        f.wave_devices = c.waves;
        f.vars[c.key] = c.from;
        OptionSheet s = f.open(c.page);
        // Calls made while opening are cleared, so only the effects of the commit are compared.
        f.calls.clear();
        s.values[c.key] = c.to;
        EXPECT_EQ(f.vars[c.key], c.from) << "a copy until committed";
        ASSERT_TRUE(option_sheet_ok(s));
        const std::string what = std::string(OPTION_PAGE_TABLE[c.page].caption) + " key " + std::to_string(c.key);
        EXPECT_EQ(f.vars[c.key], c.stored) << what;
        EXPECT_EQ(s.cancel_is_close, c.close) << what;
        std::map<std::string, int> expected;
        for (const char* e : c.effects) ++expected[e];
        // kbd calls are never compared: they are erased from the calls made, and for the keyboard
        // page also from the expected effects.
        f.calls.erase("kbd");
        if (c.page == PAGE_MOUSE_KEYBOARD) expected.erase("kbd");
        EXPECT_EQ(f.calls, expected) << what;
        // A successful OK closes the sheet.
        EXPECT_FALSE(s.open);
    }
}

// DirectDraw's full screen needs a window manager to grant it: where none
// runs, its check box is disabled with its reason (ticked or not, as
// saved), and no other control changes.
TEST(OptionSheet, DirectDrawIsDisabledWhereNoWindowManagerGrantsFullScreen) {
    // manager is what full_screen_possible reports; saved is DDRAW as the file gave it.
    struct Case {
        bool manager;
        int saved;
    } cases[] = {{true, 0}, {true, 1}, {false, 0}, {false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.manager ? "a manager" : "no manager") + ", DDRAW " + std::to_string(c.saved));
        Fixture f;
        // The lambda holds c by reference; it is only called within this iteration.
        f.sys.full_screen_possible = [&c] { return c.manager; };
        f.vars[OPT_DDRAW] = c.saved;
        OptionSheet s = f.open(PAGE_SCREEN);
        for (const OptionPage& page : OPTION_PAGE_TABLE)
            for (const OptionControl& ctl : page.controls) {
                // Without a manager DDRAW reports every button disabled (~0u); every other control
                // keeps its table's disabled mask.
                const uint32_t want = ctl.key == OPT_DDRAW && !c.manager ? ~0u : ctl.disabled;
                EXPECT_EQ(option_control_disabled(s, ctl), want) << page.caption << " key " << ctl.key;
                if (ctl.key == OPT_DDRAW) { EXPECT_NE(ctl.why_disabled, nullptr); }
            }
        // Disabling the box changes neither the value shown nor what OK stores.
        EXPECT_EQ(s.values[OPT_DDRAW], c.saved);
        ASSERT_TRUE(option_sheet_ok(s));
        EXPECT_EQ(f.vars[OPT_DDRAW], c.saved) << "kept through OK";
    }
}

TEST(OptionSheet, PageChangeCommitsCancelDropsOnlyTheOpenPage) {
    Fixture f;
    OptionSheet s = f.open(PAGE_SCREEN);
    s.values[OPT_CRT] = 3;
    // Changing page commits the screen page: CRT is stored, Cancel becomes Close, and the new page
    // is remembered.
    ASSERT_TRUE(option_sheet_select(s, PAGE_OTHER));
    EXPECT_EQ(f.vars[OPT_CRT], 3);
    EXPECT_TRUE(s.cancel_is_close);
    EXPECT_EQ(g_opt_last_page, PAGE_OTHER);
    s.values[OPT_BACKG] = 1;
    // Cancel drops only the BACKG edit on the open page; the CRT committed by the page change
    // stays.
    option_sheet_cancel(s);
    EXPECT_EQ(f.vars[OPT_BACKG], 0);
    EXPECT_EQ(f.vars[OPT_CRT], 3);

    // Opened directly, so the page remembered by the select above is used; cancel_is_close starts
    // false again.
    OptionSheet again;
    option_sheet_open(again, f.bind, f.sys);
    EXPECT_EQ(again.active, PAGE_OTHER) << "reopens on the page last used";
    EXPECT_FALSE(again.cancel_is_close);
}

TEST(OptionSheet, ValueOutOfRangeIsRefusedAndThePageStays) {
    Fixture f;
    // 7 matches no radio button, so the page cannot commit: the select is refused, the page stays,
    // range_message is set and OK keeps the sheet open until a valid value is set.
    f.vars[OPT_SPEED] = 7;  // from the file: no button
    OptionSheet s = f.open(PAGE_SCREEN);
    EXPECT_FALSE(option_sheet_select(s, PAGE_SOUND));
    EXPECT_EQ(s.active, PAGE_SCREEN);
    EXPECT_FALSE(s.range_message.empty());
    EXPECT_FALSE(option_sheet_ok(s));
    EXPECT_TRUE(s.open);
    s.values[OPT_SPEED] = 1;
    EXPECT_TRUE(option_sheet_ok(s));
    EXPECT_EQ(f.vars[OPT_SPEED], 1);
}

TEST(OptionSheet, VolumeSlider) {
    Fixture f;
    f.vars[OPT_FM] = 4;
    OptionSheet s = f.open(PAGE_SOUND);
    // Position 5545 stands for 256 and the maximum 11090 for 65512; position 0 gives 1 and 6000
    // gives 403, as the checks below trace.
    EXPECT_EQ(opt_volume_position(256), 5545);
    EXPECT_EQ(s.volume_position, 5545);
    EXPECT_EQ(s.volume_label, "") << "the label is empty until the slider moves";
    option_sheet_volume_moved(s, opt_volume_position_max());
    EXPECT_EQ(opt_volume_position_max(), 11090);
    EXPECT_EQ(s.values[OPT_FMVOL], 65512);
    EXPECT_EQ(s.volume_label, "65512");
    option_sheet_volume_moved(s, 0);
    EXPECT_EQ(s.values[OPT_FMVOL], 1);
    EXPECT_EQ(s.volume_label, "1");
    // sound_total_volume hears every move at once; Cancel then sends the kept 256.
    EXPECT_EQ(f.volumes, (std::vector<int>{65512, 1})) << "the library follows every move";
    option_sheet_cancel(s);
    EXPECT_EQ(f.vars[OPT_FMVOL], 256);
    EXPECT_EQ(f.volumes.back(), 256) << "back to the kept volume";

    OptionSheet t = f.open(PAGE_SOUND);
    EXPECT_EQ(t.volume_label, "") << "empty again at the next opening";
    option_sheet_volume_moved(t, 6000);
    ASSERT_TRUE(option_sheet_ok(t));
    // Moving to 6000 commits 403; a volume change alone leaves Cancel as Cancel.
    EXPECT_EQ(f.vars[OPT_FMVOL], 403);
    EXPECT_FALSE(t.cancel_is_close) << "the volume alone does not close";

    OptionSheet u = f.open(PAGE_SOUND);
    option_sheet_volume_moved(u, 6000);
    // Leaving the sound page and coming back keeps the label already shown.
    ASSERT_TRUE(option_sheet_select(u, PAGE_SCREEN));
    ASSERT_TRUE(option_sheet_select(u, PAGE_SOUND));
    EXPECT_EQ(u.volume_label, "403") << "the label stays while the sheet is open";
}

// The font button acts when its chooser closes; the sheet's Cancel undoes
// nothing, and the chooser's Cancel is the way back to the ROM's own font.
TEST(OptionSheet, FontFile) {
    Fixture f;
    f.font = "/fonts/a.xfo";
    OptionSheet s = f.open(PAGE_SCREEN);
    // Choosing the font that is already set calls no hook.
    option_sheet_font_chosen(s, true, "/fonts/a.xfo");
    EXPECT_TRUE(f.calls.empty()) << "the same file does nothing";

    // With font_loads 0 the new font fails to load, so the ROM files are loaded again.
    f.font_loads = 0;
    option_sheet_font_chosen(s, true, "/fonts/b.xfo");
    EXPECT_EQ(f.font, "/fonts/b.xfo") << "set when the chooser closes";
    EXPECT_EQ(s.font, "/fonts/b.xfo");
    EXPECT_EQ(f.calls["fontrom"], 1);
    EXPECT_EQ(f.calls["roms"], 1) << "a font that does not load: the ROM files again";
    f.font_loads = 1;
    f.calls.clear();
    option_sheet_font_chosen(s, true, "/fonts/c.xfo");
    EXPECT_EQ(f.calls["fontrom"], 1);
    EXPECT_EQ(f.calls.count("roms"), 0u);
    option_sheet_cancel(s);
    EXPECT_EQ(f.font, "/fonts/c.xfo") << "the sheet's Cancel does not undo it";
    // After the Cancel, calls still holds only the single fontrom entry from the last choice.
    EXPECT_EQ(f.calls.size(), 1u);

    s = f.open(PAGE_SCREEN);
    f.calls.clear();
    // A chooser closed without a choice clears the font and reloads the ROMs; with the font
    // already empty, a second one calls nothing.
    option_sheet_font_chosen(s, false, "");
    EXPECT_EQ(f.font, "");
    EXPECT_EQ(s.font, "");
    EXPECT_EQ(f.calls["roms"], 1);
    EXPECT_EQ(f.calls.count("fontrom"), 0u);
    option_sheet_font_chosen(s, false, "");
    EXPECT_EQ(f.calls["roms"], 1) << "no font set: the chooser's Cancel does nothing";
    option_sheet_cancel(s);
    EXPECT_EQ(f.font, "");
}

TEST(OptionSheet, KeycodeDisplayTakesQueuedEvents) {
    // Events fed before opt_keycode_start are not queued.
    opt_keycode_feed({KeycodeEventKind::KeyDown, 0x41});
    EXPECT_FALSE(opt_keycode_take_events()) << "nothing is queued while it does not run";
    opt_keycode_start();
    opt_keycode_feed({KeycodeEventKind::KeyDown, 0x41});
    opt_keycode_feed({KeycodeEventKind::Char, 0x61});
    EXPECT_TRUE(opt_keycode_take_events());
    // scan comes from the KeyDown and code from the Char, each as four hex digits.
    EXPECT_EQ(g_keycode_text, "scan = (0041) code = (0061)");
    // Close stops the display; the KeyUp queued after it is not shown, so the text keeps the last
    // values.
    opt_keycode_feed({KeycodeEventKind::Close, 0});
    opt_keycode_feed({KeycodeEventKind::KeyUp, 0x42});
    opt_keycode_take_events();
    EXPECT_FALSE(opt_keycode_running());
    EXPECT_EQ(g_keycode_text, "scan = (0041) code = (0061)");

    Fixture f;
    OptionSheet s = f.open(PAGE_DEBUG);
    opt_keycode_start();
    // OK on the sheet also stops a running keycode display.
    option_sheet_ok(s);
    EXPECT_FALSE(opt_keycode_running()) << "OK stops the display";
}

TEST(OptionSheet, KeycodeDisplayNotesTheWindowsKeyRecords) {
    // The events a window gets for "a": key down, its text, key up.
    SDL_Event down{}, text{}, up{};
    // The three events for "a" as SDL delivers them; sdl_event_messages turns them into window
    // messages fed to opt_keycode_filter.
    down.key.type = SDL_KEYDOWN;
    down.key.keysym.scancode = SDL_SCANCODE_A;
    down.key.keysym.sym = SDLK_a;
    up = down;
    up.key.type = SDL_KEYUP;
    text.text.type = SDL_TEXTINPUT;
    text.text.text[0] = 'a';
    opt_keycode_start();
    for (const SDL_Event* e : {&down, &text}) {
        const EventMessages m = sdl_event_messages(*e, 0);
        for (int i = 0; i < m.count; ++i) opt_keycode_filter(m.list[i]);
    }
    opt_keycode_filter({0, WM_MOUSEMOVE, 0, 5});  // not a key: passes
    EXPECT_TRUE(opt_keycode_take_events());
    EXPECT_EQ(g_keycode_text, "scan = (0041) code = (0061)");
    // A later WM_KEYDOWN of 0x0D replaces the scan code and keeps the last character code.
    opt_keycode_filter({0, WM_KEYDOWN, 0x0D, 0});
    opt_keycode_take_events();
    EXPECT_EQ(g_keycode_text, "scan = (000D) code = (0061)");
    // After stopping, the key up passes through the filter without being noted.
    opt_keycode_stop();
    const EventMessages m = sdl_event_messages(up, 0);
    for (int i = 0; i < m.count; ++i) opt_keycode_filter(m.list[i]);
    EXPECT_FALSE(opt_keycode_take_events()) << "stopped: nothing noted";
}

TEST(OptionPages, EveryControlHasACaptionAndADisabledOneItsReason) {
    for (const OptionPage& page : OPTION_PAGE_TABLE) {
        for (const OptionControl& c : page.controls) {
            SCOPED_TRACE(std::string(page.caption) + " " + std::to_string(c.key));
            for (size_t i = 0; i < c.labels.size(); ++i) {
                const std::string label = c.labels[i];
                // A label starting with "##" is hidden by ImGui, so it counts as having no
                // caption.
                EXPECT_FALSE(label.empty() || label.starts_with("##")) << "button " << i << " has no caption";
                // Any button with its disabled bit set, or a control with acts_here, needs a
                // why_disabled text.
                if (((c.disabled >> i) & 1) || c.acts_here) {
                    EXPECT_NE(c.why_disabled, nullptr) << "disabled without a reason";
                }
            }
        }
    }
}

// A greyed choice of a value the settings file takes says where it is set:
// its tooltip names the line that sets it.
TEST(OptionPages, AGreyedChoiceTheFileTakesNamesItsLine) {
    // The real bindings let each radio control be matched to the config key whose integer pointer
    // is the same variable.
    const OptionBindings globals = option_bind_globals();
    int greyed = 0;
    for (const OptionPage& page : OPTION_PAGE_TABLE) {
        for (const OptionControl& c : page.controls) {
            if (c.kind != OptionControlKind::Radio) continue;
            const CfgKey* key = nullptr;
            for (const CfgKey& k : cfg_keys())
                if (k.integer && k.integer == globals.var[c.key]) key = &k;
            ASSERT_NE(key, nullptr) << page.caption << " " << c.key << " has no key in the file";
            for (int i = 0; i < int(c.labels.size()); ++i) {
                // Only greyed buttons whose index lies within the key's min..max are checked; the
                // tooltip must contain "name:index".
                if (!((c.disabled >> i) & 1) || i < key->min || i > key->max) continue;
                ++greyed;
                const std::string line = std::string(key->name) + ":" + std::to_string(i);
                EXPECT_NE(std::string(c.why_disabled).find(line), std::string::npos)
                    << c.labels[i] << ": \"" << c.why_disabled << "\" does not name " << line;
            }
        }
    }
    // At least one such greyed choice must exist, or the loop checked nothing.
    EXPECT_GT(greyed, 0) << "no greyed choice the file takes";
}

}  // namespace
