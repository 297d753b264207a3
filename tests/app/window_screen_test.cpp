// What changes around the program's windows, each run by window_screen.sh
// under a virtual X server whose screen grows and shrinks: every window
// whole on the screen after it shrank and beside the main window after it
// grew, with the option sheet open and without; the sheet's separator
// lines of one colour; keys right after Alt+O; the close box while a
// dialog is open.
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
    for (const char* p : {"xvfb-run", "xdotool", "xprop", "python3", m.program})
        if (*p && !have_program(p)) GTEST_SKIP() << p << " is needed (scripts/deps.sh installs it)";
    const TestFolder folder("zolm-screen");
    ASSERT_FALSE(folder.path().empty()) << "no folder of its own";
    const fs::path& root = folder.path();
    fs::copy_file(fs::path(ZOLM_TEST_ROM_DIR) / "demo.rom", root / "iplrom.dat");
    // Started at the largest size the screen takes, made smaller at once.
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 timeout 400 " + xvfb_run("1920x1080") + " '" +
                            SCRIPT.string() + "' '" + ZOLM_BINARY + "' '" + root.string() + "' " + m.name + " 2>'" +
                            (root / "session.txt").string() + "'";
    const int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << file_text(root / "session.txt") << file_text(root / "err.txt");
}

INSTANTIATE_TEST_SUITE_P(, WindowScreen,
                         ::testing::Values(Manager{"none", ""}, Manager{"openbox", "openbox"},
                                           Manager{"icewm", "icewm"}, Manager{"xfwm4", "xfwm4"},
                                           Manager{"fluxbox", "fluxbox"}),
                         [](const ::testing::TestParamInfo<Manager>& info) { return std::string(info.param.name); });

}  // namespace
