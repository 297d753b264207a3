// DirectDraw's full screen under window managers, each run by
// window_full_screen.sh under a virtual X server: every dialog and box
// over it a modal utility window of its owner with the keyboard, the full
// screen kept through each; a full screen the manager takes away followed
// (the sheet shows DirectDraw off and stands centred on the window where
// it is); and the window back where it stood once it leaves full screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "support/script_runs.h"
#include "support/test_folder.h"
#include "support/xvfb_run.h"

namespace fs = std::filesystem;

namespace {

const fs::path SCRIPT = fs::path(ZOLM_APP_TEST_DIR) / "window_full_screen.sh";

struct Session {
    const char* manager;
    const char* screen;
};

// A failure names the manager and the screen, not the parameter's bytes.
void PrintTo(const Session& s, std::ostream* os) { *os << s.manager << " on " << s.screen; }

class WindowFullScreen : public ::testing::TestWithParam<Session> {};

TEST_P(WindowFullScreen, DialogsKeepItAManagerIsFollowedAndTheWindowComesBackInPlace) {
    const Session& s = GetParam();
    for (const char* p : {"xvfb-run", "xdotool", "xprop", "xwininfo", "python3", s.manager})
        if (!have_program(p)) GTEST_SKIP() << p << " is needed (scripts/deps.sh installs it)";
    const TestFolder folder("zolm-full-screen");
    ASSERT_FALSE(folder.path().empty()) << "no folder of its own";
    const fs::path& root = folder.path();
    fs::copy_file(fs::path(ZOLM_TEST_ROM_DIR) / "demo.rom", root / "iplrom.dat");
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 timeout 280 " + xvfb_run(s.screen) + " '" + SCRIPT.string() +
                            "' '" + ZOLM_BINARY + "' '" + root.string() + "' " + s.manager + " 2>'" +
                            (root / "session.txt").string() + "'";
    const int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << file_text(root / "session.txt") << file_text(root / "err.txt");
}

// i3 leaves a full screen for a window it activates on request; openbox
// put the window back elsewhere after it; the others keep the full screen
// through the dialogs that take the keyboard without such a request.
INSTANTIATE_TEST_SUITE_P(, WindowFullScreen,
                         ::testing::Values(Session{"i3", "1920x1080"}, Session{"openbox", "1280x1024"},
                                           Session{"metacity", "1920x1080"}, Session{"xfwm4", "1920x1080"},
                                           Session{"fluxbox", "1920x1080"}, Session{"icewm", "1920x1080"}),
                         [](const ::testing::TestParamInfo<Session>& info) {
                             return std::string(info.param.manager) + "_" + info.param.screen;
                         });

}  // namespace
