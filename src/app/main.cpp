#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/app_startup.h"
#include "app/headless.h"
#include "app/main_window.h"
#include "core/decode.h"
#include "host/signals.h"
#include "host/version.h"
#include "storage/drive_slots.h"
#include "video/video_state.h"

namespace {

// An error in the program's own code (an exception nobody caught) ends
// the run: what the guest wrote to a ".DIM" goes back first and no
// temporary image stays (a disk that cannot go back is said, with where
// it is kept).
[[noreturn]] void end_on_internal_error() {
    static std::atomic<bool> s_ending{false};
    if (!s_ending.exchange(true)) {
        std::fputs("zolm: an error in the program ends the run\n", stderr);
        panel_close_media();
    }
    std::abort();
}

}  // namespace

int main(int argc, char** argv) {
    // First of all: a signal from now on ends the run in order.
    host_signals_install();
    std::set_terminate(end_on_internal_error);
    // A library that ends the process (exit) still lets the disks go back.
    std::atexit(panel_close_media);
    std::vector<std::string> args(argv, argv + argc);
    const std::vector<std::string> command_line = args;
    HeadlessOptions options = headless_parse_options(args);
    if (!options.error.empty()) {
        std::fprintf(stderr, "zolm: %s\n", options.error.c_str());
        return EXIT_USAGE;
    }
    if (options.help) {
        std::fputs(headless_options_help().c_str(), stdout);
        return 0;
    }
    app_init_instance(command_line);
    init_build_cpu_tables();
    vid_static_init();
    if (!options.headless && !main_window_display_present()) {
        std::fprintf(stderr, "zolm: no display (DISPLAY and WAYLAND_DISPLAY are unset): running headless\n");
        options.headless = true;
    }
    if (!options.headless) return main_window_run(options);
    HeadlessResult result = headless_run(options);
    if (!result.statistics.empty()) std::printf("%s\n", result.statistics.c_str());
    return result.exit_status;
}
