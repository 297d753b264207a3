#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/app_startup.h"
#include "app/headless.h"
#include "app/internal_error.h"
#include "app/main_window.h"
#include "core/decode.h"
#include "host/paths.h"
#include "host/signals.h"
#include "host/version.h"
#include "storage/drive_slots.h"
#include "video/video_state.h"

namespace {

// What was written to the standard output reached it: else said, and a run
// that had succeeded fails as one whose file asked for was not written.
int stdout_written(int status) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
    std::fprintf(stderr, "zolm: the standard output could not be written: %s\n", write_error_text(errno).c_str());
    return status == 0 ? EXIT_RUN_FAILED : status;
}

int run(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    const std::vector<std::string> command_line = args;
    HeadlessOptions options = headless_parse_options(args);
    if (!options.error.empty()) {
        std::fprintf(stderr, "zolm: %s\n", options.error.c_str());
        return EXIT_USAGE;
    }
    if (options.help) {
        std::fputs(headless_options_help().c_str(), stdout);
        return stdout_written(0);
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
    if (result.statistics.empty()) return result.exit_status;
    std::printf("%s\n", result.statistics.c_str());
    return stdout_written(result.exit_status);
}

}  // namespace

int main(int argc, char** argv) {
    // First of all: a signal from now on ends the run in order.
    host_signals_install();
    panel_close_media_at_any_end();
    try {
        return run(argc, argv);
    } catch (const std::exception& e) { return app_end_on_internal_error(e.what()); }
}
