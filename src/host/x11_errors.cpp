#include "host/x11_errors.h"

#include <SDL.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<bool> g_lost;

}  // namespace

bool x11_display_lost() { return g_lost.load(); }

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>

namespace {

DisplayLostHook g_hook;
pthread_t g_main_thread;
// A run that cannot end in order (no hook, or the end itself lost the
// display again) ends with the status of files left unsaved.
constexpr int EXIT_NOT_SAVED = 3;

int on_error(Display*, XErrorEvent*) { return 0; }

int on_io_error(Display* display) {
    if (!pthread_equal(pthread_self(), g_main_thread)) {
        // The main thread's own connection is gone as well: it ends the
        // run at its next X call. This thread waits for that.
        for (;;) pause();
    }
    if (g_lost.exchange(true)) _exit(EXIT_NOT_SAVED);
    const char* name = display ? DisplayString(display) : "";
    if (g_hook) g_hook(name);
    std::fprintf(stderr, "zolm: the display %s is gone\n", name);
    std::fflush(nullptr);
    _exit(EXIT_NOT_SAVED);
}

}  // namespace

void x11_errors_take_over(DisplayLostHook hook) {
    g_hook = hook;
    g_main_thread = pthread_self();
    x11_errors_keep();
}

void x11_errors_keep() {
    XSetErrorHandler(on_error);
    XSetIOErrorHandler(on_io_error);
}

#else

void x11_errors_take_over(DisplayLostHook) {}
void x11_errors_keep() {}

#endif
