// The boxes of the program in its window: message boxes, the virus
// question and the notice while the substitute CG ROM is rendered, each in
// a window of its own.
#pragma once

#include <SDL.h>

// Puts the window's boxes in use over parent. The start-up boxes (a ROM
// missing, no memory) and those of files the end could not save also go to
// stderr, so that the run says why where it was started. before_box (when
// given) runs before each of them and the substitute CG ROM's notice shows:
// the windows behind a box stand drawn in their places. after_box (when
// given) runs once any box or the notice closed: the keyboard goes back
// to the windows (a window manager may give it elsewhere as a box goes).
// while_box (when given) runs at every pass of a box's wait: the windows
// behind keep their places.
void window_boxes_use(SDL_Window* parent, void (*before_box)() = nullptr, void (*after_box)() = nullptr,
                      void (*while_box)() = nullptr);
// The window the boxes stand over from now on (the topmost dialog).
void window_boxes_set_parent(SDL_Window* parent);
// Puts the headless ones back (stderr).
void window_boxes_release();
// The display is gone: the boxes go to stderr, and no window is touched.
void window_boxes_display_gone();
