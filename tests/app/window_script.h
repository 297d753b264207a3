// The window tests that run one shell script under a window manager (or
// none) on a virtual X server: the programs the script needs, and its run
// in a folder of its own with the demo ROM as the IPL ROM.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "support/script_runs.h"
#include "support/test_folder.h"
#include "support/xvfb_run.h"

// The first of the programs (an empty name needs nothing) the scripts need
// beside those named that is not installed; "" when all are.
inline std::string window_script_missing(std::initializer_list<const char*> also) {
    for (const char* p : {"xvfb-run", "xdotool", "xprop", "xwininfo", "python3"})
        if (!have_program(p)) return p;
    for (const char* p : also)
        if (*p && !have_program(p)) return p;
    return {};
}

// Runs `script ZOLM FOLDER args` under xvfb-run on a screen of that size
// ("1280x1024"), ended after `seconds`: it holds when the script ends with
// 0, else what the script and the program said is shown.
inline void expect_window_script(const std::filesystem::path& script, const std::string& args,
                                 const std::string& screen, int seconds) {
    const TestFolder folder("zolm-window-script");
    ASSERT_FALSE(folder.path().empty()) << "no folder of its own";
    const std::filesystem::path& root = folder.path();
    std::filesystem::copy_file(std::filesystem::path(ZOLM_TEST_ROM_DIR) / "demo.rom", root / "iplrom.dat");
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 timeout " + std::to_string(seconds) + " " + xvfb_run(screen) +
                            " '" + script.string() + "' '" + ZOLM_BINARY + "' '" + root.string() + "' " + args +
                            " 2>'" + (root / "session.txt").string() + "'";
    const int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << file_text(root / "session.txt") << file_text(root / "err.txt");
}
