/*
 * Tells an X11 window manager, through EWMH and Motif properties, that an SDL window is a dialog,
 * reads whether the manager holds a window in full screen, and moves the keyboard between windows.
 * Each X11 path first gets the window's display and id through x_window and does nothing where
 * that fails. A window is to be marked before it is shown, and XFlush sends what was written.
 * Without the X11 video driver only SDL's modal-for call and the raise and focus calls remain, and
 * the full-screen query always fails.
 */
#include "host/sdl_window_hints.h"

#include <algorithm>
#include <vector>

#include "host/display_mode_sdl.h"
#include "host/sdl_window_owner.h"
#include "host/sdl_x11.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>

namespace {

// Interns the name with only_if_exists False, so a name no client has used yet still gets an atom
// created for it.
Atom atom(Display* d, const char* name) { return XInternAtom(d, name, False); }

// The atoms of a window's atom list property (none where it has none);
// false where it cannot be read.
bool atom_list(const XWindow& w, Atom property, std::vector<Atom>& out) {
    // A longer list comes back cut to its first MOST_ATOMS atoms.
    constexpr long MOST_ATOMS = 64;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    out.clear();
    if (XGetWindowProperty(w.display, w.window, property, 0, MOST_ATOMS, False, XA_ATOM, &type, &format, &count, &after,
                           &data) != Success)
        return false;
    // A property that is missing, or of another type or format, leaves out empty yet still counts
    // as read.
    if (data && type == XA_ATOM && format == 32)
        out.assign(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + count);
    if (data) XFree(data);
    return true;
}

void set_atoms(const XWindow& w, Atom property, const std::vector<Atom>& atoms) {
    // Replaces the whole property with the list, as 32-bit items; an empty list leaves the
    // property present but empty.
    XChangeProperty(w.display, w.window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
}

// Motif's window manager hints, which most managers read for the buttons
// and actions they offer: a dialog is moved and closed, no more; its
// frame keeps the border, title and menu (none where SDL gave it none).
struct MotifHints {
    // The five fields are the five 32-bit words of _MOTIF_WM_HINTS; Xlib passes format-32 data as
    // longs, so each field is a long.
    unsigned long flags, functions, decorations;
    long input_mode;
    unsigned long status;
};
constexpr unsigned long MWM_HINTS_FUNCTIONS = 1, MWM_HINTS_DECORATIONS = 2;
constexpr unsigned long MWM_FUNC_MOVE = 4, MWM_FUNC_CLOSE = 32;
constexpr unsigned long MWM_DECOR_BORDER = 2, MWM_DECOR_TITLE = 8, MWM_DECOR_MENU = 16;
constexpr int MOTIF_HINT_WORDS = 5;

void set_dialog_functions(const XWindow& w) {
    const Atom hints = atom(w.display, "_MOTIF_WM_HINTS");
    MotifHints h{MWM_HINTS_FUNCTIONS | MWM_HINTS_DECORATIONS, MWM_FUNC_MOVE | MWM_FUNC_CLOSE,
                 MWM_DECOR_BORDER | MWM_DECOR_TITLE | MWM_DECOR_MENU, 0, 0};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The hints already there are read only to keep a borderless window borderless; count >= 3
    // makes sure the decorations word was sent.
    if (XGetWindowProperty(w.display, w.window, hints, 0, MOTIF_HINT_WORDS, False, hints, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count >= 3) {
        const MotifHints* had = reinterpret_cast<const MotifHints*>(data);
        if ((had->flags & MWM_HINTS_DECORATIONS) && had->decorations == 0) h.decorations = 0;  // borderless
    }
    if (data) XFree(data);
    // Written with the atom as its own type, replacing whatever hints SDL had set.
    XChangeProperty(w.display, w.window, hints, hints, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&h),
                    MOTIF_HINT_WORDS);
}

}  // namespace

void sdl_window_mark_dialog(SDL_Window* window, SDL_Window* owner, bool over_full_screen) {
    if (owner) SDL_SetWindowModalFor(window, owner);
    XWindow w;
    if (!x_window(window, w)) return;
    Display* d = w.display;
    // Utility over a full screen, dialog otherwise; the list holds that one type alone.
    set_atoms(w, atom(d, "_NET_WM_WINDOW_TYPE"),
              {atom(d, over_full_screen ? "_NET_WM_WINDOW_TYPE_UTILITY" : "_NET_WM_WINDOW_TYPE_DIALOG")});
    // Added to the states SDL gave it (above the others, for a box): before
    // the window is mapped the property itself is the request.
    if (owner) {
        const Atom state = atom(d, "_NET_WM_STATE"), modal = atom(d, "_NET_WM_STATE_MODAL");
        std::vector<Atom> states;
        // The result is not checked: an unreadable list leaves states empty, and only the modal
        // state is written.
        atom_list(w, state, states);
        // Added only where missing, so a second call writes no duplicate.
        if (std::find(states.begin(), states.end(), modal) == states.end()) states.push_back(modal);
        set_atoms(w, state, states);
    }
    set_dialog_functions(w);
    XFlush(d);
}

bool sdl_window_manager_full_screen(SDL_Window* window, bool& full) {
    XWindow w;
    std::vector<Atom> states;
    // On failure `full` is left as the caller set it.
    if (!x_window(window, w) || !atom_list(w, atom(w.display, "_NET_WM_STATE"), states)) return false;
    full = std::find(states.begin(), states.end(), atom(w.display, "_NET_WM_STATE_FULLSCREEN")) != states.end();
    return true;
}

#else

void sdl_window_mark_dialog(SDL_Window* window, SDL_Window* owner, bool) {
    if (owner) SDL_SetWindowModalFor(window, owner);
}

// No manager's state can be read here, so `full` stays as it was.
bool sdl_window_manager_full_screen(SDL_Window*, bool&) { return false; }

#endif

void sdl_window_take_keyboard(SDL_Window* window, bool ask_manager, bool set_focus, bool insist) {
    SDL_Window* full = sdl_full_screen_window();
    // While another window is full screen this one is only restacked, so the manager is not asked
    // to activate it; the full-screen window itself, or any window when none is full screen, is
    // asked for only where ask_manager is set.
    if (full && full != window) sdl_window_raise_only(window);
    else if (ask_manager) SDL_RaiseWindow(window);
    // Example: with a full-screen window present, set_focus alone sets no focus until insist is
    // true.
    if (set_focus && (!full || insist)) SDL_SetWindowInputFocus(window);
}
