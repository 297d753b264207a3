// The program's windows under several window managers and none, each run
// by window_managers.sh under a virtual X server: start-up boxes over
// placed, drawn windows; the keyboard at a click; the side windows above a
// full screen and beside or above the largest window, never over its menu
// bar; the option sheet whole and uncovered; "power" at the first prompt.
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

const fs::path SCRIPT = fs::path(__FILE__).parent_path() / "window_managers.sh";

struct Manager {
    const char* name;
    const char* program;  // what must be installed; empty: nothing
    bool power;           // the session of "power" at the first prompt too
};

// A failure names the manager, not the parameter's bytes.
void PrintTo(const Manager& m, std::ostream* os) {
    *os << m.name << (m.power ? ", power at the first prompt too" : "");
}

class WindowManagers : public ::testing::TestWithParam<Manager> {};

TEST_P(WindowManagers, EveryWindowAndBoxReachableAndDrawn) {
    const Manager& m = GetParam();
    for (const char* p : {"xvfb-run", "xdotool", "xprop", "python3", m.program})
        if (*p && !have_program(p)) GTEST_SKIP() << p << " is needed (scripts/deps.sh installs it)";
    const TestFolder folder("zolm-managers");
    ASSERT_FALSE(folder.path().empty()) << "no folder of its own";
    const fs::path& root = folder.path();
    fs::copy_file(fs::path(ZOLM_TEST_ROM_DIR) / "demo.rom", root / "iplrom.dat");
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 timeout 280 " + xvfb_run() + " '" + SCRIPT.string() + "' '" +
                            ZOLM_BINARY + "' '" + root.string() + "' " + m.name + " " + (m.power ? "1" : "0") + " 2>'" +
                            (root / "session.txt").string() + "'";
    const int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << file_text(root / "session.txt") << file_text(root / "err.txt");
}

INSTANTIATE_TEST_SUITE_P(, WindowManagers,
                         ::testing::Values(Manager{"none", "", true}, Manager{"metacity", "metacity", false},
                                           Manager{"xfwm4", "xfwm4", false}, Manager{"fluxbox", "fluxbox", false},
                                           Manager{"icewm", "icewm", false}, Manager{"i3", "i3", false}),
                         [](const ::testing::TestParamInfo<Manager>& info) { return std::string(info.param.name); });

}  // namespace
