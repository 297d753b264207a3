// "debug.log" ("f"): written in the current folder as the other files are;
// an open or a write that fails is said once on the console, on a line of
// its own, and logging goes off.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "debugger/dbg_commands.h"
#include "debugger/debugger.h"
#include "support/watchdog.h"

namespace fs = std::filesystem;

namespace {

constexpr char LOG[] = "debug.log";

std::string file_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The console's lines while the command runs.
std::string typed(const char* line) {
    testing::internal::CaptureStdout();
    dbg_execute_line(line, uint32_t(std::strlen(line)));
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

class DebugLog : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "zolm-dbglog-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        was_ = fs::current_path();
        fs::current_path(root_);
    }
    void TearDown() override {
        dbg_log_close();
        fs::current_path(was_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path root_, was_;
};

// What cannot be logged to is said in one line naming the file and why,
// the log is off after it, and nothing there is replaced.
TEST_F(DebugLog, ALogThatCannotBeWrittenIsSaidAndGoesOff) {
    const std::string off = "; LOG FILE <OFF>\n";
    fs::create_symlink("/dev/full", LOG);
    EXPECT_EQ(typed("f"), "LOG FILE <ON>\n//START LOG//\ndebug.log could not be written: " +
                              std::string(std::strerror(ENOSPC)) + off);
    EXPECT_TRUE(dbg_log_failed());
    EXPECT_EQ(typed("b"), " no access break\n") << "logging is off: nothing more is said";
    fs::remove(LOG);

    std::ofstream(LOG) << "kept\n";
    fs::permissions(LOG, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(
        typed("f"),
        "fail log!\ndebug.log could not be written: permission denied: the file or its folder is read-only" + off);
    EXPECT_EQ(file_text(LOG), "kept\n") << "a read-only log is kept, also for root";
    fs::remove(LOG);

    ASSERT_EQ(mkfifo(LOG, 0644), 0);
    {
        const Watchdog bound(std::chrono::seconds(20), "the log's open of a FIFO that nothing reads");
        EXPECT_EQ(typed("f"), "fail log!\ndebug.log could not be written: a FIFO that nothing reads" + off)
            << "no reader: refused without waiting";
    }
    fs::remove(LOG);

    fs::create_directory(LOG);
    EXPECT_EQ(typed("f"), "fail log!\ndebug.log could not be written: " + std::string(std::strerror(EISDIR)) + off);
}

// Past the file-size limit the write fails (SIGXFSZ ignored, as the program
// has it) and the log goes off at once.
TEST_F(DebugLog, TheFileSizeLimitEndsTheLog) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 100;
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    // The console is a device here: the limit holds for files only.
    std::fflush(stdout);
    int console = dup(STDOUT_FILENO);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    for (const char* line : {"f", "?", "b"}) dbg_execute_line(line, 1);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    std::fflush(stdout);
    dup2(console, STDOUT_FILENO);
    close(console);

    EXPECT_TRUE(dbg_log_failed());
    EXPECT_EQ(file_text(LOG).size(), 100u);
    EXPECT_EQ(file_text(LOG).find(" no access break"), std::string::npos) << "nothing written after the failure";
    EXPECT_EQ(typed("f"), "LOG FILE <ON>\n//START LOG//\n") << "it was off: \"f\" starts a new log";
}

// A console session fed input through a pipe, its output read from
// another; debug.log may grow to log_limit bytes (SIGXFSZ ignored, as the
// program has it).
std::string console_session(const std::string& input, rlim_t log_limit) {
    int in[2], out[2];
    if (pipe(in) != 0) return "no pipe";
    if (pipe(out) != 0) return "no pipe";
    if (write(in[1], input.data(), input.size()) != ssize_t(input.size())) return "input not written";
    close(in[1]);
    std::fflush(stdout);
    const int console_in = dup(STDIN_FILENO), console_out = dup(STDOUT_FILENO);
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(in[0]);
    close(out[1]);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    if (log_limit != RLIM_INFINITY) limited.rlim_cur = log_limit;
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limited);
    dbg_command_loop({[]() -> uint32_t { return 0; }, [] {}});
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    std::fflush(stdout);
    dup2(console_in, STDIN_FILENO);
    dup2(console_out, STDOUT_FILENO);
    close(console_in);
    close(console_out);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(out[0]);
    return text;
}

// The failure stands on a line of its own wherever the log gave out (its
// first line, the prompt, the typed line), and the prompt after it is whole.
TEST_F(DebugLog, TheFailureStandsOnALineOfItsOwn) {
    const std::string start = "-- ZOLM DEBUGGER -- \n initialize.....Ok\n>LOG FILE <ON>\n//START LOG//\n";
    const std::string rest = "; LOG FILE <OFF>\n> no access break\n>\n";
    const std::string full = "debug.log could not be written: " + std::string(std::strerror(ENOSPC));
    const std::string big = "debug.log could not be written: " + std::string(std::strerror(EFBIG));
    const struct {
        const char* where;
        bool device;      // debug.log leads to /dev/full
        rlim_t limit;     // else a file of at most this many bytes
        std::string out;  // the console
    } cases[] = {
        {"the first line", true, RLIM_INFINITY, start + full + rest},
        {"the prompt", false, 14, start + ">\n" + big + rest},
        {"the typed line", false, 15, start + ">\n" + big + rest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        fs::remove(LOG);
        if (c.device) fs::create_symlink("/dev/full", LOG);
        EXPECT_EQ(console_session("f\nb\n", c.limit), c.out);
        if (!c.device) { EXPECT_EQ(file_text(LOG), std::string("//START LOG//\n>").substr(0, c.limit)); }
    }
}

}  // namespace
