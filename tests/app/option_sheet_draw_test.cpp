// The option sheet drawn on every page in an ImGui context without a
// window: its place, its keys, and the information dialog's keys.
#include <imgui_internal.h>

#include "app/info_dialogs.h"
#include "app/info_dialogs_frame.h"
#include "app/option_pages_keycode.h"
#include "app/option_sheet.h"
#include "imgui_frame.h"

namespace {

class OptionSheetDraw : public ImGuiFrames {
protected:
    void SetUp() override {
        ImGuiFrames::SetUp();
        ImGuiIO& io = ImGui::GetIO();
        io.KeyMap[ImGuiKey_Enter] = ENTER;
        io.KeyMap[ImGuiKey_Escape] = ESCAPE;
        io.KeyMap[ImGuiKey_Space] = SPACE;
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;  // as the window has it while a dialog is open
        for (int k = 0; k < OPT_KEYS; ++k) bind.var[k] = &vars[k];
        bind.font = &font;
    }
    void open(int page) {
        g_opt_last_page = page;
        option_sheet_open(s, bind, OptionSystem{});
        draw(3);
    }
    void draw(int n) {
        frames(n, [&] {  // each in a window of its own: the chooser's appears over the sheet's
            option_sheet_draw(s);
            option_sheet_draw_font_chooser(s);
            info_dialog_draw(info);
        });
    }
    void key(int index) {
        ImGui::GetIO().KeysDown[index] = true;
        draw(1);
        ImGui::GetIO().KeysDown[index] = false;
        draw(2);
    }
    float tab_bar_y() {
        ImGuiTabBar* bar = GImGui->TabBars.GetByIndex(0);
        return bar ? bar->BarRect.Min.y : -1;
    }
    static constexpr int ENTER = 13, ESCAPE = 27, SPACE = 32;
    int vars[OPT_KEYS] = {};
    std::string font;
    OptionBindings bind;
    OptionSheet s;
    InfoDialog info;
};

TEST_F(OptionSheetDraw, EveryPageAndTheSheetKeepsItsPlace) {
    open(PAGE_SOUND);
    EXPECT_TRUE(s.open);
    EXPECT_EQ(s.active, PAGE_SOUND) << "the tab bar's first frames do not change the page";
    const float bar_y = tab_bar_y();
    for (int page = 0; page < OPTION_PAGES; ++page) {
        ASSERT_TRUE(option_sheet_select(s, page));
        s.select_tab = true;
        draw(3);
        EXPECT_EQ(s.active, page);
        EXPECT_EQ(tab_bar_y(), bar_y) << "page " << page << ": the tab bar stays where it was";
        ImGuiWindow* w = ImGui::FindWindowByName(OPTION_SHEET_TITLE);
        ASSERT_NE(w, nullptr);
        EXPECT_LE(w->Pos.y + w->Size.y, ImGui::GetIO().DisplaySize.y) << "page " << page << " on the window";
    }
    opt_keycode_start();
    opt_keycode_feed({KeycodeEventKind::KeyDown, 0x20});
    draw(1);
    EXPECT_EQ(g_keycode_text, "scan = (0020) code = (0000)");
    key(ENTER);
    EXPECT_TRUE(s.open) << "the key-code readout takes Enter";
    opt_keycode_stop();
    s.font_busy = true;
    file_chooser_open(s.font_chooser, "font", "", "ZOLMフォント (*.xfo)|*.xfo||", "XFO", false);
    ASSERT_TRUE(option_sheet_select(s, PAGE_SCREEN));
    s.font_busy = true;
    draw(3);
    option_sheet_cancel(s);
    frames(2, [&] { EXPECT_FALSE(option_sheet_draw(s)); });
}

// In windows of their own on an 800 x 600 screen (the room a manager's
// frame leaves): the sheet asks one size for every page, the information
// dialog its own, each whole in the room with every control on view.
TEST_F(OptionSheetDraw, EveryPageAndTheInformationFitASmallScreensRoom) {
    const ImVec2 room(776, 548);
    DialogRoom set{room, {}};
    ImGui::GetIO().UserData = &set;
    ImGui::GetIO().DisplaySize = room;
    const auto whole = [&](const char* title) {
        ImGuiWindow* w = ImGui::FindWindowByName(title);
        ASSERT_NE(w, nullptr);
        EXPECT_LE(set.want.x, room.x);
        EXPECT_LE(set.want.y, room.y);
        EXPECT_EQ(w->ScrollMax.y, 0) << title << ": OK reached without scrolling";
        EXPECT_LE(w->DC.CursorMaxPos.y, w->Pos.y + w->Size.y) << title << ": OK and Cancel on view";
    };
    open(PAGE_SCREEN);
    const ImVec2 sheet = set.want;
    for (int page = 0; page < OPTION_PAGES; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(option_sheet_select(s, page));
        s.select_tab = true;
        draw(3);
        EXPECT_EQ(set.want.x, sheet.x);
        EXPECT_EQ(set.want.y, sheet.y) << "the sheet keeps its size";
        whole(OPTION_SHEET_TITLE);
    }
    option_sheet_cancel(s);
    draw(2);
    info_dialog_open(info);
    draw(3);
    whole(INFO_DIALOG_TITLE);
    info.open = false;
    draw(2);
    ImGui::GetIO().UserData = nullptr;
}

TEST_F(OptionSheetDraw, EnterIsOkEscapeIsCancelSpacePressesOk) {
    const struct {
        int key;
        bool committed;
    } cases[] = {{ENTER, true}, {ESCAPE, false}, {SPACE, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        vars[OPT_CRT] = 0;
        open(PAGE_SCREEN);
        s.values[OPT_CRT] = 2;
        key(c.key);
        EXPECT_FALSE(s.open);
        EXPECT_EQ(vars[OPT_CRT], c.committed ? 2 : 0);
        draw(2);

        info_dialog_open(info);
        draw(3);
        key(c.key);
        EXPECT_FALSE(info.open) << "the information dialog closes too";
        draw(2);
    }
}

// A key goes to the topmost dialog only: in the font chooser over the sheet
// one Escape closes the chooser, the next the sheet; Enter in the name box
// takes the file and leaves the sheet open.
TEST_F(OptionSheetDraw, AKeyInTheFontChooserLeavesTheSheetOpen) {
    const auto open_chooser = [&] {
        s.font_busy = true;  // as the font button does
        file_chooser_open(s.font_chooser, "font", "", "ZOLMフォント (*.xfo)|*.xfo||", "XFO", false);
        draw(3);
    };
    open(PAGE_SCREEN);
    open_chooser();
    key(ESCAPE);
    EXPECT_FALSE(s.font_chooser.visible);
    EXPECT_TRUE(s.open) << "the chooser's Escape is not the sheet's";
    key(ESCAPE);
    EXPECT_FALSE(s.open);
    draw(2);

    open(PAGE_SCREEN);
    open_chooser();
    for (char c : std::string("my.xfo")) ImGui::GetIO().AddInputCharacter(c);
    draw(1);
    key(ENTER);
    EXPECT_FALSE(s.font_busy);
    EXPECT_NE(s.font.find("my.xfo"), std::string::npos);
    EXPECT_TRUE(s.open) << "the chooser's Enter is not the sheet's";
    option_sheet_cancel(s);
    draw(2);
}

// The tooltip of the disabled "VSYNC待ちをしない" is wider than the window:
// it wraps and stands whole on it.
TEST_F(OptionSheetDraw, AWideTooltipIsWholeInTheWindow) {
    ImGui::GetIO().DisplaySize = ImVec2(560, 420);  // the sheet's own window
    open(PAGE_OTHER);
    const ImGuiTabBar* bar = GImGui->TabBars.GetByIndex(0);
    ASSERT_NE(bar, nullptr);
    const float row = ImGui::GetFrameHeight();
    ImGui::GetIO().MousePos = ImVec2(bar->BarRect.Min.x + row / 2, bar->BarRect.Max.y + row / 2 + 4);
    draw(3);
    EXPECT_TRUE(tooltip_whole());
    option_sheet_cancel(s);
    draw(2);
}

// The picture under a dialog never shows through it; the information
// dialog's lines are read whole, a line wider than the window wrapped.
TEST_F(OptionSheetDraw, DialogsAreOpaqueAndTheirLinesWhole) {
    ImGui::GetIO().DisplaySize = ImVec2(640, 560);  // the dialogs' room
    open(PAGE_SCREEN);
    const auto background_alpha = [](const char* title) {
        ImGuiWindow* w = ImGui::FindWindowByName(title);
        return w && !w->DrawList->VtxBuffer.empty() ? w->DrawList->VtxBuffer[0].col >> IM_COL32_A_SHIFT : 0u;
    };
    EXPECT_EQ(background_alpha(OPTION_SHEET_TITLE), 0xFFu);
    option_sheet_cancel(s);
    draw(2);

    info_dialog_open(info);
    info.lines.insert(info.lines.begin(), "Platform: Linux " + std::string(120, 'x') + " x86_64");
    draw(3);
    EXPECT_EQ(background_alpha(INFO_DIALOG_TITLE), 0xFFu);
    ImGuiWindow* dialog = ImGui::FindWindowByName(INFO_DIALOG_TITLE);
    ASSERT_NE(dialog, nullptr);
    EXPECT_LE(dialog->Pos.x + dialog->Size.x, 640);
    for (ImGuiWindow* w : GImGui->Windows) {
        if (w->ParentWindow != dialog) continue;
        EXPECT_LE(w->ScrollMax.x, 1.0f) << "no line reaches past the list's right (but by rounding)";
    }
}

}  // namespace
