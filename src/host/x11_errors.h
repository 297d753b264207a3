// Xlib's error handlers for the whole run. They are process-wide, so they
// serve every X connection: SDL's own (its wake-up messages go on a second
// one), the boxes' and ours. A request the server refuses (a window that
// went away, as a box's just destroyed) is ignored and the run goes on;
// the display's loss ends the run through a hook that never returns.
#pragma once

// What the display's loss calls, on the thread that took the handlers over
// (the main one), with the display's name. It must end the process without
// touching X again (and without SDL's video): Xlib cannot go on after it.
using DisplayLostHook = void (*)(const char* display_name);

// Makes ours the handlers in force, the calling thread the one the hook
// runs on. Called before SDL's video starts (SDL's own handlers then hand
// an error on to ours) and again after it (SDL's video start puts in a
// handler of its own that would reset the screen's mode at the first error).
void x11_errors_take_over(DisplayLostHook hook);
// Puts ours back, in case a call put in another and left it there. Cheap:
// the event loops call it at every pass.
void x11_errors_keep();
// True once the display was lost: nothing may touch X any more.
bool x11_display_lost();
