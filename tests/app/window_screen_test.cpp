// What changes around the program's windows, each run by window_screen.sh
// under a virtual X server whose screen grows and shrinks: every window
// whole on the screen after it shrank and beside the main window after it
// grew, with the option sheet open and without; the sheet's separator
// lines of one colour; keys right after Alt+O; the close box while a
// dialog is open.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "window_script.h"

namespace fs = std::filesystem;

namespace {

const fs::path SCRIPT = fs::path(__FILE__).parent_path() / "window_screen.sh";

struct Manager {
    const char* name;
    const char* program;  // what must be installed; empty: nothing
};

// A failure names the manager, not the parameter's bytes.
void PrintTo(const Manager& m, std::ostream* os) { *os << m.name << " on a screen of changing size"; }

class WindowScreen : public ::testing::TestWithParam<Manager> {};

TEST_P(WindowScreen, EveryWindowFollowsTheScreenAndNoKeyOrCloseActsLater) {
    const Manager& m = GetParam();
    if (const std::string missing = window_script_missing({m.program}); !missing.empty())
        GTEST_SKIP() << missing << " is needed (scripts/deps.sh installs it)";
    // Started at the largest size the screen takes, made smaller at once.
    expect_window_script(SCRIPT, m.name, "1920x1080", 400);
}

INSTANTIATE_TEST_SUITE_P(, WindowScreen,
                         ::testing::Values(Manager{"none", ""}, Manager{"openbox", "openbox"},
                                           Manager{"icewm", "icewm"}, Manager{"xfwm4", "xfwm4"},
                                           Manager{"fluxbox", "fluxbox"}),
                         [](const ::testing::TestParamInfo<Manager>& info) { return std::string(info.param.name); });

}  // namespace
