// Xlib's handlers for the whole run, against an X server of the test's own
// (Xvfb): a request the server refuses ends nothing, on any connection, and
// the display's loss reaches the hook on the thread that took them over.
#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "host/x11_errors.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>

namespace {

constexpr int SERVER_WAIT_MS = 10000;
constexpr int LOST_EXIT = 42;
pthread_t g_test_thread;

// The hook: says the display's name and whether it came on the thread that
// took the handlers over, then leaves as the program's end does.
[[noreturn]] void leave_at_loss(const char* name) {
    std::fprintf(stderr, "lost %s %s\n", name, pthread_equal(pthread_self(), g_test_thread) ? "here" : "elsewhere");
    _exit(LOST_EXIT);
}

class X11Errors : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is needed";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        server_ = fork();
        ASSERT_GE(server_, 0);
        if (server_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // it ends with the test, whatever the test does
            dup2(fds[1], 3);
            const int quiet = open("/dev/null", O_WRONLY);  // its notes on stdout and stderr
            dup2(quiet, 1);
            dup2(quiet, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "64x64x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char number[16] = {};
        const bool told = poll(&p, 1, SERVER_WAIT_MS) == 1 && read(fds[0], number, sizeof number - 1) > 0;
        close(fds[0]);
        ASSERT_TRUE(told) << "Xvfb told no display number";
        name_ = ":" + std::to_string(std::atoi(number));
    }
    void TearDown() override {
        if (server_ <= 0) return;
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
    pid_t server_ = -1;
    std::string name_;
};

// As SDL's wake-up message: sent on a second connection to a window the
// first one just destroyed. Xlib's own handler would end the process.
TEST_F(X11Errors, ARefusedRequestOnAnyConnectionEndsNothing) {
    x11_errors_take_over(leave_at_loss);
    Display* main = XOpenDisplay(name_.c_str());
    Display* second = XOpenDisplay(name_.c_str());
    ASSERT_TRUE(main && second);
    const Window gone = XCreateSimpleWindow(main, DefaultRootWindow(main), 0, 0, 8, 8, 0, 0, 0);
    XDestroyWindow(main, gone);
    XSync(main, False);
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = gone;
    wake.xclient.format = 32;
    XSendEvent(second, gone, False, NoEventMask, &wake);
    XSync(second, False);
    // A handler another call put in and left is replaced again.
    XSetErrorHandler(nullptr);
    x11_errors_keep();
    XMapWindow(main, gone);
    XSync(main, False);
    EXPECT_FALSE(x11_display_lost());
    XCloseDisplay(second);
    XCloseDisplay(main);
}

// The server killed under two connections: the other thread's finds the
// loss first and waits, the hook runs on the thread that took the handlers
// over, once.
TEST_F(X11Errors, TheDisplaysLossReachesTheHookOnItsThread) {
    const std::string expected = "^lost " + name_ + " here";
    EXPECT_EXIT(
        {
            g_test_thread = pthread_self();
            x11_errors_take_over(leave_at_loss);
            Display* main = XOpenDisplay(name_.c_str());
            Display* other = XOpenDisplay(name_.c_str());
            if (!main || !other) _exit(1);
            kill(server_, SIGKILL);
            std::thread([other] { XSync(other, False); }).detach();
            usleep(200 * 1000);
            XSync(main, False);
            _exit(2);
        },
        ::testing::ExitedWithCode(LOST_EXIT), expected);
}

// The display lost again inside the hook (the end of the run touching X on
// another connection): the run ends there, once, with the status of files
// left unsaved; the hook is not run again.
TEST_F(X11Errors, TheDisplayLostAgainInsideTheEndEndsTheRunOnce) {
    constexpr int EXIT_UNSAVED = 3;
    static Display* s_other;
    const std::string expected = "^lost " + name_ + "\n$";
    EXPECT_EXIT(
        {
            x11_errors_take_over([](const char* name) {
                std::fprintf(stderr, "lost %s\n", name);
                std::fflush(stderr);
                XSync(s_other, False);  // lost again
                _exit(LOST_EXIT);
            });
            Display* main = XOpenDisplay(name_.c_str());
            s_other = XOpenDisplay(name_.c_str());
            if (!main || !s_other) _exit(1);
            kill(server_, SIGKILL);
            XSync(main, False);
            _exit(2);
        },
        ::testing::ExitedWithCode(EXIT_UNSAVED), expected);
}

}  // namespace

#endif
