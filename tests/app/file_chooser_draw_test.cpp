// The file chooser drawn: it fits the room it has (down to 480 x 230)
// with every control on view, and the keyboard alone works it: the name box has the keys at once, Enter takes it, an arrow leaves
// it, Escape cancels.
#include <imgui.h>
#include <imgui_internal.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/file_chooser.h"
#include "app/info_dialogs_frame.h"
#include "imgui_frame.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* DISK_FILTER = "ZOLM (*.xdf)|*.xdf||";

class FileChooserDraw : public ImGuiFrames {
protected:
    void SetUp() override {
        ImGuiFrames::SetUp();
        folder = fs::temp_directory_path() / ("zolm-chooser-draw-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        for (int i = 0; i < 30; ++i) std::ofstream(folder / ("disk" + std::to_string(i) + ".xdf")) << "x";
        ImGuiIO& io = ImGui::GetIO();
        io.KeyMap[ImGuiKey_Enter] = ENTER;
        io.KeyMap[ImGuiKey_Escape] = ESCAPE;
        io.KeyMap[ImGuiKey_Space] = SPACE;
        io.KeyMap[ImGuiKey_DownArrow] = DOWN;
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
        ImGuiFrames::TearDown();
    }
    void draw(int n) {
        frames(n, [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
            ImGui::Begin("pane", nullptr, ImGuiWindowFlags_NoDecoration);
            file_chooser_draw(chooser);
            ImGui::End();
        });
    }
    void key(int index) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeysDown[index] = true;
        draw(1);
        io.KeysDown[index] = false;
        draw(1);
    }
    static constexpr int DOWN = 40, ENTER = 13, ESCAPE = 27, SPACE = 32;
    fs::path folder;
    FileChooser chooser;
};

TEST_F(FileChooserDraw, FitsTheWindowWithEveryControlOnView) {
    const struct { float w, h; } windows[] = {{480, 230}, {560, 460}, {1280, 1024}};
    for (const auto& size : windows) {
        SCOPED_TRACE(std::to_string(int(size.w)) + "x" + std::to_string(int(size.h)));
        ImGui::GetIO().DisplaySize = ImVec2(size.w, size.h);
        file_chooser_open(chooser, "FD0", (folder / "disk0.xdf").string(), DISK_FILTER, "XDF", true);
        draw(4);
        ImGuiWindow* w = ImGui::FindWindowByName("FD0");
        ASSERT_NE(w, nullptr);
        EXPECT_GE(w->Pos.x, 0);
        EXPECT_GE(w->Pos.y, 0);
        EXPECT_LE(w->Pos.x + w->Size.x, size.w);
        EXPECT_LE(w->Pos.y + w->Size.y, size.h);
        EXPECT_EQ(w->ScrollMax.y, 0) << "the buttons are reached without scrolling";
        file_chooser_cancel(chooser);
        draw(2);
    }
}

// In a window of its own the chooser asks for the size of its contents
// within the room the screen leaves (800 x 600 with and without a window
// manager's frame, 1280 x 1024), from its second frame on, every control
// on view without scrolling.
TEST_F(FileChooserDraw, AsksForItsContentsSizeWithinTheRoom) {
    const ImVec2 rooms[] = {{784, 584}, {776, 548}, {1264, 1008}};
    for (const ImVec2& room : rooms) {
        SCOPED_TRACE(std::to_string(int(room.x)) + "x" + std::to_string(int(room.y)));
        DialogRoom set{room, {}};
        ImGui::GetIO().UserData = &set;
        ImGui::GetIO().DisplaySize = room;  // the window before its first size
        file_chooser_open(chooser, "FD0", (folder / "disk0.xdf").string(), DISK_FILTER, "XDF", true);
        draw(2);
        const ImVec2 asked = set.want;
        ImGui::GetIO().DisplaySize = asked;
        draw(3);
        EXPECT_EQ(set.want.x, asked.x);
        EXPECT_EQ(set.want.y, asked.y) << "the size settles at the second frame";
        EXPECT_LE(asked.x, room.x);
        EXPECT_LE(asked.y, room.y);
        ImGuiWindow* w = ImGui::FindWindowByName("FD0");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Size.x, asked.x);
        EXPECT_EQ(w->Size.y, asked.y);
        EXPECT_EQ(w->ScrollMax.y, 0) << "the buttons are reached without scrolling";
        EXPECT_LE(w->DC.CursorMaxPos.y, w->Pos.y + w->Size.y) << "OK and Cancel on view";
        file_chooser_cancel(chooser);
        draw(2);
        ImGui::GetIO().UserData = nullptr;
    }
}

TEST_F(FileChooserDraw, TheKeyboardAloneChoosesOrCancels) {
    ImGui::GetIO().DisplaySize = ImVec2(480, 230);
    file_chooser_open(chooser, "FD0", (folder / "disk1.xdf").string(), DISK_FILTER, "XDF", true);
    draw(2);
    for (char c : std::string("disk7")) ImGui::GetIO().AddInputCharacter(c);
    draw(1);
    EXPECT_EQ(chooser.name, "disk7") << "the name box has the keys from the start, its text chosen";
    key(ENTER);
    EXPECT_EQ(chooser.result, FileChooserResult::Accepted);
    EXPECT_EQ(chooser.path, (folder / "disk7.XDF").string());
    draw(2);

    file_chooser_open(chooser, "FD0", (folder / "disk3.xdf").string(), DISK_FILTER, "XDF", true);
    draw(3);
    key(ENTER);
    draw(1);
    EXPECT_EQ(chooser.result, FileChooserResult::Accepted);
    EXPECT_EQ(chooser.path, (folder / "disk3.xdf").string());
    draw(2);

    file_chooser_open(chooser, "FD0", "", DISK_FILTER, "XDF", true);
    draw(3);
    key(DOWN);
    ImGui::GetIO().AddInputCharacter('z');
    draw(1);
    EXPECT_EQ(chooser.name, "") << "an arrow leaves the name box";
    key(SPACE);  // opens the filter's list
    ASSERT_FALSE(GImGui->OpenPopupStack.empty());
    EXPECT_FALSE(GImGui->OpenPopupStack.back().Window->Flags & ImGuiWindowFlags_Modal);
    key(ESCAPE);
    EXPECT_TRUE(chooser.visible) << "Escape closes the filter's list alone";
    key(ESCAPE);
    EXPECT_FALSE(chooser.visible);
    EXPECT_EQ(chooser.result, FileChooserResult::Cancelled);

    file_chooser_open(chooser, "FD0", "", DISK_FILTER, "XDF", true);
    draw(3);
    key(ESCAPE);
    EXPECT_FALSE(chooser.visible) << "Escape in the name box cancels";
}

// A folder's name typed and Enter opens the folder; the name box keeps the
// keys, so the next name typed lands there and Enter takes it.
TEST_F(FileChooserDraw, TheNameBoxKeepsTheKeysAfterAFolderOpened) {
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "sub" / "inner.xdf") << "x";
    file_chooser_open(chooser, "FD0", (folder / "disk1.xdf").string(), DISK_FILTER, "XDF", true);
    draw(3);
    for (char c : std::string("sub")) ImGui::GetIO().AddInputCharacter(c);
    draw(1);
    key(ENTER);
    EXPECT_EQ(chooser.folder, (folder / "sub").string());
    EXPECT_TRUE(chooser.visible);
    for (char c : std::string("inner")) ImGui::GetIO().AddInputCharacter(c);
    draw(1);
    EXPECT_EQ(chooser.name, "inner") << "the typing went to the name box";
    key(ENTER);
    EXPECT_EQ(chooser.result, FileChooserResult::Accepted);
    EXPECT_EQ(chooser.path, (folder / "sub" / "inner.XDF").string());
}

// The filter's list closed with Escape gives the keys back to the name box:
// what is typed next lands there, and Enter takes it.
TEST_F(FileChooserDraw, TheFilterListClosedGivesTheKeysBackToTheNameBox) {
    file_chooser_open(chooser, "FD0", (folder / "").string(), DISK_FILTER, "XDF", true);
    draw(3);
    key(DOWN);
    key(SPACE);  // the filter's list
    ASSERT_FALSE(GImGui->OpenPopupStack.empty());
    key(ESCAPE);
    ASSERT_TRUE(GImGui->OpenPopupStack.empty());
    draw(1);
    for (char c : std::string("disk9")) ImGui::GetIO().AddInputCharacter(c);
    draw(1);
    EXPECT_EQ(chooser.name, "disk9");
    key(ENTER);
    EXPECT_EQ(chooser.result, FileChooserResult::Accepted);
    EXPECT_EQ(chooser.path, (folder / "disk9.XDF").string());
}

}  // namespace
