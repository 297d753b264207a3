// The virtual X server the window tests run their scripts in.
#pragma once

#include <string>

// xvfb-run on a free display with a w x h screen ("1280x1024"). Xvfb starts
// afresh whenever its last client leaves, as a script's short-lived xprop or
// xdotool does before the program or the window manager is connected, and a
// client connecting meanwhile is refused: -noreset keeps the server as it is.
inline std::string xvfb_run(const std::string& screen = "1280x1024") {
    return "xvfb-run -a -s '-screen 0 " + screen + "x24 -noreset'";
}
