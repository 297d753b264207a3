// The dialogs in windows of their own, under window managers and none on
// screens of several sizes, each run by window_dialogs.sh under a virtual
// X server: each dialog a modal dialog of the window it came from to the
// window manager, whole on the screen above the program's windows,
// OK and Cancel in sight, its keyboard, the keyboard back with the main
// window once it closed, and no other window moved.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "window_script.h"

namespace fs = std::filesystem;

namespace {

const fs::path SCRIPT = fs::path(__FILE__).parent_path() / "window_dialogs.sh";

struct Session {
    const char* manager;
    const char* program;  // what must be installed; empty: nothing
    int width, height;    // the screen
};

// A failure names the manager and the screen, not the parameter's bytes.
void PrintTo(const Session& s, std::ostream* os) { *os << s.manager << " on " << s.width << " x " << s.height; }

class WindowDialogs : public ::testing::TestWithParam<Session> {};

TEST_P(WindowDialogs, EachDialogStandsWholeWithItsButtonsAndGivesTheKeyboardBack) {
    const Session& s = GetParam();
    if (const std::string missing = window_script_missing({s.program}); !missing.empty())
        GTEST_SKIP() << missing << " is needed (scripts/deps.sh installs it)";
    expect_window_script(SCRIPT, s.manager, std::to_string(s.width) + "x" + std::to_string(s.height), 200);
}

// 800 x 600 under every manager and none; the larger screens under some.
INSTANTIATE_TEST_SUITE_P(, WindowDialogs,
                         ::testing::Values(Session{"none", "", 800, 600}, Session{"openbox", "openbox", 800, 600},
                                           Session{"metacity", "metacity", 800, 600},
                                           Session{"xfwm4", "xfwm4", 800, 600}, Session{"fluxbox", "fluxbox", 800, 600},
                                           Session{"icewm", "icewm", 800, 600}, Session{"i3", "i3", 800, 600},
                                           Session{"none", "", 1024, 768}, Session{"xfwm4", "xfwm4", 1366, 768},
                                           Session{"openbox", "openbox", 1280, 1024}),
                         [](const ::testing::TestParamInfo<Session>& info) {
                             return std::string(info.param.manager) + "_" + std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
