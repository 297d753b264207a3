// An internal error that reached the top of the program: what it leaves of
// the user's files, the status it ends with and how its text is printed.
// Each end runs in a child of its own, which a hang ends within seconds.
#include "app/internal_error.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>

#include "app/config_file.h"
#include "app/headless.h"
#include "core/cpu_regs.h"
#include "host/paths.h"
#include "input/window_input.h"
#include "machine/machine.h"
#include "storage/disk_iocs.h"
#include "storage/drive_slots.h"
#include "support/file_guards.h"
#include "support/kept_boxes.h"
#include "support/machine_map.h"
#include "support/powered_on.h"
#include "support/rom_folder.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned CHILD_SECONDS = 20;
constexpr int CHILD_BROKE = 99;  // the child's own set-up failed

std::string file_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class InternalError : public PoweredOnMachine {
protected:
    void SetUp() override {
        PoweredOnMachine::SetUp();
        ASSERT_FALSE(root_.empty()) << "no folder of its own";
    }
    // Runs body in a child whose stderr goes to the file "err", within
    // CHILD_SECONDS; the status it exits with (body's answer), -1 when it
    // did not end by itself.
    int in_child(const std::function<int()>& body) {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(CHILD_SECONDS);
            const int fd = ::open((root_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0 || ::dup2(fd, STDERR_FILENO) < 0) ::_exit(CHILD_BROKE);
            const int status = body();
            std::fflush(nullptr);
            ::_exit(status);
        }
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string err() const { return file_text(root_ / "err"); }

    const TestFolder folder_{"zolm-internal-error"};
    const fs::path& root_ = folder_.path();
    const StartFolderGuard start_{root_};
};

// An error before the settings were read writes no settings file over
// the user's. The end runs in a fresh process of the test program, where no
// earlier test read settings.
TEST_F(InternalError, BeforeTheSettingsWereReadTheFileStaysAsItWas) {
    constexpr int CHANGED = 98;
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string settings = "ZOLM option setting.\nSPEED:4\nFD0:mine.xdf\nEND:\n";
    const fs::path cfg = root_ / "X68.CFG";
    std::ofstream(cfg, std::ios::binary) << settings;
    EXPECT_EXIT(
        {
            if (cfg_loaded()) ::_exit(CHILD_BROKE);
            const int status = app_end_on_internal_error("early");
            ::_exit(file_text(cfg) == settings ? status : CHANGED);
        },
        ::testing::ExitedWithCode(EXIT_RUN_FAILED), "^zolm: internal error: early; the run ends in order\n$");
    GTEST_FLAG_SET(death_test_style, style);
}

// A written ".DIM" that cannot go back (another file was put at its name)
// ends the run with the status of files left unsaved.
TEST_F(InternalError, ADimThatCouldNotGoBackEndsUnsaved) {
    constexpr uint32_t DRIVE_0 = 0x9000, SECTOR_2 = 0x03000002, SECTOR_BYTES = 1024, BUFFER = 0x10000;
    const fs::path dim = root_ / "game.dim", tmp = root_ / "tmp";
    fs::create_directory(tmp);
    std::string blank(256, '\0');
    blank[1] = 1;  // track 0 present
    std::ofstream(dim, std::ios::binary) << blank + std::string(8192, '\x22');
    const int status = in_child([&] {
        const TmpdirGuard tmpdir(tmp);
        const EmptyDrivesKeptBoxes drives;
        if (!machine_map_install() || !panel_insert_image(dim.string(), 0).empty()) return CHILD_BROKE;
        std::fill_n(g_machine.main_ram + BUFFER, SECTOR_BYTES, 0x5A);
        cpu_d(1) = DRIVE_0;
        cpu_d(2) = SECTOR_2;
        cpu_d(3) = SECTOR_BYTES;
        cpu_a(1) = BUFFER;
        if (disk_iocs_b_write() != 0) return CHILD_BROKE;
        std::ofstream(root_ / "other.dim", std::ios::binary) << "not the disk";
        fs::rename(root_ / "other.dim", dim);
        return app_end_on_internal_error("late");
    });
    EXPECT_EQ(status, EXIT_UNSAVED) << err();
    EXPECT_EQ(file_text(dim), "not the disk");
    EXPECT_NE(err().find(dim.string() + ": could not be written back from drive 0"), std::string::npos) << err();
}

// Control characters of the error's text are printed as '?', whatever
// else it holds as it is.
TEST_F(InternalError, ControlCharactersArePrintedAsQuestionMarks) {
    const struct {
        std::string what, printed;
    } cases[] = {
        {"a\x01"
         "b\x1F"
         "c",
         "a?b?c"},
        {"line\nbreak\ttab\rreturn", "line?break?tab?return"},
        {"\x1B[2Jcleared", "?[2Jcleared"},
        {"del\x7F", "del?"},
        {"日本語 ~ ok", "日本語 ~ ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        in_child([&] { return app_end_on_internal_error(c.what); });
        EXPECT_EQ(err(), "zolm: internal error: " + c.printed + "; the run ends in order\n");
    }
}

// The same in a headless run: the guest wrote its ".DIM", the error comes
// once another file was put at its name; the run ends unsaved, the
// error's control character printed as '?'.
TEST_F(InternalError, AHeadlessRunWhoseDimCouldNotGoBackEndsUnsaved) {
    static fs::path s_dim;
    const int status = in_child([] {
        const RomFolder folder("disk_write_wait");
        if (!folder.ok()) return CHILD_BROKE;
        const fs::path tmp = folder.path() / "tmp";
        fs::create_directory(tmp);
        const TmpdirGuard tmpdir(tmp);
        s_dim = folder.path() / "game.dim";
        std::ofstream(s_dim, std::ios::binary) << std::string(256, '\0');  // type 0, a blank disk
        std::ofstream(folder.path() / "X68.CFG") << "ZOLM option setting.\nFD0:game.dim\nEND:\n";
        std::ofstream(folder.path() / "input.txt") << "30 key-down 65\n";
        g_window_input.key_on_key_down = [](const WindowMessage&) {
            std::ofstream(s_dim.string() + ".new", std::ios::binary) << "not the disk";
            fs::rename(s_dim.string() + ".new", s_dim);
            throw std::runtime_error("a fault\x01of our own");
        };
        HeadlessOptions options;
        options.headless = true;
        options.virtual_clock = true;
        options.frames = 100;
        options.input = (folder.path() / "input.txt").string();
        return headless_run(options).exit_status;
    });
    EXPECT_EQ(status, EXIT_UNSAVED) << err();
    EXPECT_EQ(err().rfind("zolm: internal error: a fault?of our own; the run ends in order\n", 0), 0u) << err();
    EXPECT_NE(err().find(": could not be written back from drive 0"), std::string::npos) << err();
}

}  // namespace
