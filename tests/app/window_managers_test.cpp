// The program's windows under several window managers and none, each run
// by window_managers.sh under a virtual X server: start-up boxes over
// placed, drawn windows; the keyboard at a click; the side windows above a
// full screen and beside or above the largest window, never over its menu
// bar; the option sheet whole and uncovered; "power" at the first prompt.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "window_script.h"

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
    if (const std::string missing = window_script_missing({m.program}); !missing.empty())
        GTEST_SKIP() << missing << " is needed (scripts/deps.sh installs it)";
    expect_window_script(SCRIPT, std::string(m.name) + (m.power ? " 1" : " 0"), "1280x1024", 280);
}

INSTANTIATE_TEST_SUITE_P(, WindowManagers,
                         ::testing::Values(Manager{"none", "", true}, Manager{"metacity", "metacity", false},
                                           Manager{"xfwm4", "xfwm4", false}, Manager{"fluxbox", "fluxbox", false},
                                           Manager{"icewm", "icewm", false}, Manager{"i3", "i3", false}),
                         [](const ::testing::TestParamInfo<Manager>& info) { return std::string(info.param.name); });

}  // namespace
