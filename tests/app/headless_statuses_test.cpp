// The exit status of each way a run without a window ends, and what it
// says (on stderr, the machine's boxes too): the program's runs in this
// process on test ROMs, a menu press, a signal or a fault of our own
// standing in the input script's key press.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app_commands.h"
#include "app/config_file.h"
#include "app/headless.h"
#include "host/signals.h"
#include "input/window_input.h"
#include "support/rom_folder.h"

namespace fs = std::filesystem;

namespace {

// What the input script's key press at frame 5 does instead of typing.
enum class Press { NOTHING, NMI, AC_PLUG_SIGNAL, FAULT_OF_OUR_OWN };

void press(Press p) {
    switch (p) {
    case Press::NOTHING: break;
    case Press::NMI: app_on_nmi(); break;
    case Press::AC_PLUG_SIGNAL: g_signal_ac_plug = true; break;
    case Press::FAULT_OF_OUR_OWN: throw std::runtime_error("a fault of our own");
    }
}
Press g_press;

// The machine's boxes, which a run without a window writes to stderr.
std::string g_boxes;
MessageBoxAnswer noted_box(const char* text, const char* caption, MessageBoxKind) {
    g_boxes += std::string("[") + caption + "] " + text + "\n";
    return MB_ANSWER_OK;
}

struct Road {
    const char* what;
    const char* rom;
    std::vector<std::string> args;  // after the program's name
    Press press;
    const char* in_folder;  // a folder made in the start folder, or empty
    bool no_ipl_rom;
    int status;
    const char* said;  // in what stderr holds; empty: nothing at all
};

TEST(HeadlessStatuses, EachEndHasItsStatusAndSaysWhy) {
    const std::vector<std::string> run{"--headless", "--virtual-clock"};
    const auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), run.begin(), run.end());
        return more;
    };
    const Road roads[] = {
        {"power-off", "power_off", with({"--frames", "600"}), Press::NOTHING, "", false, 0, ""},
        {"the frame limit", "demo", with({"--frames", "10"}), Press::NOTHING, "", false, 0, ""},
        {"a break: nmi with NMIDEBUG:1 ends the run as AC plug does", "demo", with({"--frames", "100"}), Press::NMI, "",
         false, 0, ""},
        {"AC plug by a signal", "demo", with({"--frames", "100"}), Press::AC_PLUG_SIGNAL, "", false, 0, ""},
        {"no IPL ROM", "demo", with({"--frames", "10"}), Press::NOTHING, "", true, EXIT_START_FAILED,
         "zolm: the machine cannot start: no IPL ROM image"},
        {"a refused image", "demo", with({"--frames", "10", "--fd0", "disk"}), Press::NOTHING, "disk", false,
         EXIT_USAGE, "disk: cannot be put in drive 0"},
        {"an internal error", "demo", with({"--frames", "100"}), Press::FAULT_OF_OUR_OWN, "", false, EXIT_RUN_FAILED,
         "zolm: internal error: a fault of our own; the run ends in order\n"},
        {"a file asked for not written", "demo", with({"--frames", "10", "--dump-ram", "ram"}), Press::NOTHING, "ram",
         false, EXIT_RUN_FAILED, "zolm: ram could not be written: Is a directory\n"},
        {"sram.ram not saved", "sram_save", with({"--frames", "600"}), Press::NOTHING, "sram.ram", false, EXIT_UNSAVED,
         "sram.ram could not be saved: Is a directory"},
        {"a machine that only halts", "halt_loop", with({"-n"}), Press::NOTHING, "", false, EXIT_HALT_LOOP,
         "zolm: stopped: the machine does nothing but halt"},
    };
    struct Restore {
        WindowInputSinks saved = g_window_input;
        ~Restore() {
            g_window_input = saved;
            g_signal_ac_plug = false;
            cfg_clear_overrides();
        }
    } restore;
    g_window_input.key_on_key_down = [](const WindowMessage&) { press(g_press); };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.what);
        RomFolder folder(r.rom);
        ASSERT_TRUE(folder.ok());
        g_init_message_box = noted_box;  // until the folder goes
        g_boxes.clear();
        if (*r.in_folder) fs::create_directory(folder.path() / r.in_folder);
        if (r.no_ipl_rom) fs::remove(folder.path() / "iplrom.dat");
        std::ofstream(folder.path() / "input.txt") << "5 key-down 65\n";
        std::vector<std::string> args{"zolm", "--input", "input.txt"};
        args.insert(args.end(), r.args.begin(), r.args.end());
        cfg_clear_overrides();
        const HeadlessOptions options = headless_parse_options(args);
        ASSERT_EQ(options.error, "");
        g_press = r.press;
        testing::internal::CaptureStderr();
        const HeadlessResult result = headless_run(options);
        const std::string err = g_boxes + testing::internal::GetCapturedStderr();
        g_signal_ac_plug = false;
        EXPECT_EQ(result.exit_status, r.status) << err;
        if (*r.said) {
            EXPECT_NE(err.find(r.said), std::string::npos) << err;
        } else {
            EXPECT_EQ(err, "");
        }
        if (r.press == Press::NMI || r.press == Press::AC_PLUG_SIGNAL) {
            EXPECT_LT(result.frames, 10u) << "ended at once";
        }
    }
}

}  // namespace
