// DirectDraw's full screen under window managers, each run by
// window_full_screen.sh under a virtual X server: every dialog and box
// over it a modal utility window of its owner with the keyboard, the full
// screen kept through each; a full screen the manager takes away followed
// (the sheet shows DirectDraw off and stands centred on the window where
// it is); and the window back where it stood once it leaves full screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "window_script.h"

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
    if (const std::string missing = window_script_missing({s.manager}); !missing.empty())
        GTEST_SKIP() << missing << " is needed (scripts/deps.sh installs it)";
    expect_window_script(SCRIPT, s.manager, s.screen, 280);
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
