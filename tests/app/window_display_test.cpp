// The window's X server under the program (window_display.sh): a request
// the server refuses (a window gone) ends nothing, and the display's loss
// ends the run as AC plug does: every image written back, the settings and
// the machine's files saved, the outputs written, the temporary image gone,
// one line on stderr and the status a signal's AC plug gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "support/script_runs.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;

namespace {

const fs::path DISPLAY_SCRIPT = fs::path(ZOLM_APP_TEST_DIR) / "window_display.sh";
constexpr size_t DIM_HEADER = 256, SECTOR = 1024;
constexpr char MARK[] = "SIG!";
constexpr size_t MAIN_RAM_BYTES = 0x400000, ACCESS_MAP_BYTES = 0x20000;
constexpr char LOST_LINE[] = " is gone: the run ends as at AC plug";

class WindowDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_program("Xvfb") || !have_program("xdotool") || !have_program("python3"))
            GTEST_SKIP() << "Xvfb, xdotool and python3 are needed (scripts/deps.sh installs them)";
        ASSERT_FALSE(root_.empty()) << "no folder of its own";
    }
    // Runs window_display.sh in MODE on a ROM that writes a sector to an
    // empty game.dim in drive 0, with the zolm arguments args; the
    // script's status.
    int session(const std::string& mode, const std::string& args, const std::string& rom = "disk_write_wait") {
        fs::copy_file(fs::path(ZOLM_TEST_ROM_DIR) / (rom + ".rom"), root_ / "iplrom.dat",
                      fs::copy_options::overwrite_existing);
        std::ofstream(root_ / "cgrom.dat", std::ios::binary) << std::string(0xC0000, '\0');
        std::ofstream(root_ / "game.dim", std::ios::binary) << std::string(DIM_HEADER, '\0');
        std::string cmd = "ASAN_OPTIONS=detect_leaks=0 timeout 120 '" + DISPLAY_SCRIPT.string() + "' '" + ZOLM_BINARY +
                          "' '" + root_.string() + "' " + mode + " --fd0 game.dim " + args + " 2>'" +
                          (root_ / "session.txt").string() + "'";
        return std::system(cmd.c_str());
    }
    // The guest's sector is in game.dim, and no temporary image is left.
    void expect_disk_written_back() {
        const std::string dim = file_text(root_ / "game.dim");
        ASSERT_GE(dim.size(), DIM_HEADER + 2 * SECTOR);
        EXPECT_EQ(dim.compare(DIM_HEADER + SECTOR, 4, MARK), 0) << "the guest's write is not in game.dim";
        EXPECT_TRUE(fs::is_empty(root_ / "tmp")) << "a temporary image stayed";
    }
    void expect_settings_saved() {
        const std::string cfg = file_text(root_ / "X68.CFG");
        EXPECT_TRUE(cfg.starts_with("ZOLM option setting.\n") && cfg.ends_with("\nEND:\n")) << cfg;
    }
    const TestFolder folder_{"zolm-display"};
    const fs::path& root_ = folder_.path();
};

struct LossCase {
    const char* name;
    const char* mode;  // window_display.sh's
    const char* args;  // zolm's, besides the disk
    bool saves_settings;
    bool outputs;  // --screenshot s.png --window-shot w.png --dump-ram ram.bin --wav w.wav
    const char* rom = "disk_write_wait";
};

const LossCase LOSS_CASES[] = {
    {"a run of the debugger's g", "run", "", true, false},
    {"with the outputs asked for", "run", "--screenshot s.png --window-shot w.png --dump-ram ram.bin --wav w.wav", true,
     true},
    {"under -n", "run", "-n", false, false},
    {"a run from reset, the option sheet open", "sheet", "", true, false},
    // The boot sector's write asks first: the loss comes inside the box's wait.
    {"the virus question up", "question", "", true, false, "disk_write_then_boot"},
};

TEST_F(WindowDisplay, LosingTheDisplayEndsTheRunAsAcPlug) {
    for (const LossCase& c : LOSS_CASES) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"X68.CFG", "access.dat", "status.txt"}) fs::remove(root_ / name);
        fs::remove_all(root_ / "tmp");
        int rc = session(c.mode, c.args, c.rom);
        const std::string err = file_text(root_ / "err.txt");
        ASSERT_EQ(rc, 0) << file_text(root_ / "session.txt") << err;
        EXPECT_EQ(file_text(root_ / "status.txt"), "0\n") << err;
        EXPECT_EQ(count_of(err, LOST_LINE), 1u) << err;
        EXPECT_EQ(count_of(err, "X connection"), 0u) << "Xlib's own end: " << err;
        expect_disk_written_back();
        EXPECT_EQ(fs::exists(root_ / "X68.CFG"), c.saves_settings);
        if (c.saves_settings) expect_settings_saved();
        EXPECT_EQ(fs::file_size(root_ / "access.dat"), ACCESS_MAP_BYTES);
        if (!c.outputs) continue;
        EXPECT_EQ(fs::file_size(root_ / "ram.bin"), MAIN_RAM_BYTES);
        for (const char* name : {"s.png", "w.png"}) EXPECT_EQ(file_text(root_ / name).compare(1, 3, "PNG"), 0) << name;
        EXPECT_GT(fs::file_size(root_ / "w.wav"), 44u);
        // The window showed the picture dot for dot (768 x 512, unscaled).
        EXPECT_EQ(file_text(root_ / "w.png"), file_text(root_ / "s.png")) << "the window shot is the picture";
    }
}

// Another client destroys the disk panel's window under the running
// program: the server refuses the program's drawing and captions there, and
// the program runs on until SIGTERM ends it in order.
TEST_F(WindowDisplay, RefusedRequestsEndNothing) {
    int rc = session("destroy", "");
    const std::string err = file_text(root_ / "err.txt");
    ASSERT_EQ(rc, 0) << file_text(root_ / "session.txt") << err;
    EXPECT_EQ(file_text(root_ / "status.txt"), "0\n") << err;
    EXPECT_EQ(count_of(err, "X Error"), 0u) << err;
    expect_disk_written_back();
    expect_settings_saved();
}

}  // namespace
