// The window's back end of the message boxes: each box a window of its
// own, drawn with the UI font (host/message_box_window.h).
#pragma once

#include <SDL.h>

#include "host/message_box.h"

// Shows one box over the parent window: OK, or Yes and No for a question,
// with the kind's icon. A box that cannot be shown goes to stderr as
// headless.
MessageBoxAnswer host_message_box_show_sdl(const char* text, const char* caption, MessageBoxKind kind);
// Makes the window's back ends the ones in use (the boxes and the virus
// question), over parent (nullptr: none); host_message_box_use_stderr puts
// the headless ones back.
void host_message_box_use_sdl(SDL_Window* parent);
void host_message_box_use_stderr();
// The same once the display is gone: no window is touched, not even to
// take down the notice (its window went with the display).
void host_message_box_display_gone();
// The window the boxes stand over from now on (a dialog while it is open):
// they are centred on it and give it the keyboard back.
void host_message_box_set_parent(SDL_Window* parent);

// A notice without caption or buttons, shown while the program works:
// shown with text (one at a time), then taken down with nullptr.
void host_notice_box(const char* text);
