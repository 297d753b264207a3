"""Looks at the program's windows on the X server as a user sees them.

    window_managers_check.py stack MAIN SIDE...    each side window above the main one
    window_managers_check.py apart MAIN SIDE...    no frame covers another, all on the screen
    window_managers_check.py menu MAIN ROWS above|any SIDE...
                                                   no side frame over the main client's top rows,
                                                   none over another's title bar, each (above)
                                                   over the main window where it lies on it
    window_managers_check.py drawn WINDOW TOP ROWS   the rows hold more than one colour
    window_managers_check.py dialog DIALOG BUTTONS OTHER...
                                                   a dialog's frame whole on the screen and above
                                                   each other window's it lies over; its lowest
                                                   row of buttons BUTTONS wide (OK, Cancel) with
                                                   the plain background below it: the window
                                                   holds its contents whole
    window_managers_check.py whole WINDOW...       each window's frame whole on the screen
    window_managers_check.py lines WINDOW          each row of the window that holds the separator's
                                                   colour over half its width or more holds it over
                                                   all of it (but its borders)
    window_managers_check.py frames WINDOW...      prints each window's frame, a line each
    window_managers_check.py size MAIN             prints the client's "x y width height"

A frame is the window's top-level ancestor (what the window manager put
around it, or the window itself). Exits 1 with the reason on stderr.
"""
import ctypes
import subprocess
import sys

from x11_pixels import Attributes, display, pixels, root, x

x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                         ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                         ctypes.POINTER(ctypes.c_uint)]
x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                    ctypes.POINTER(ctypes.c_ulong)]
BUTTON = (35, 69, 109)  # ImGui's dark style: a button at rest on a dialog's background
BUTTON_RUN = 12  # pixels of it in a row: a button, no letter's hole
BUTTON_FREE_ROWS = 3  # of the background, at least, below the last buttons
SEPARATOR = (62, 62, 71)  # a separator line, and a window's border, on a dialog's background
BORDER_PIXELS = 2  # of a row, the window's borders


def children(w):
    r, p = ctypes.c_ulong(), ctypes.c_ulong()
    kids, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x.XQueryTree(display, w, ctypes.byref(r), ctypes.byref(p), ctypes.byref(kids), ctypes.byref(n)):
        return p.value, []
    out = [kids[i] for i in range(n.value)]
    if kids:
        x.XFree(kids)
    return p.value, out


def top_level(w):
    while True:
        parent, _ = children(w)
        if parent in (0, root):
            return w
        w = parent


def rect(w):
    a = Attributes()
    x.XGetWindowAttributes(display, w, ctypes.byref(a))
    sx, sy, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    x.XTranslateCoordinates(display, w, root, 0, 0, ctypes.byref(sx), ctypes.byref(sy), ctypes.byref(child))
    return (sx.value, sy.value, a.width, a.height)


def frame(w):
    """The frame as the manager tells it (_NET_FRAME_EXTENTS: some add
    borders one cannot see), else the top-level window."""
    told = subprocess.run(["xprop", "-id", str(w), "_NET_FRAME_EXTENTS"], capture_output=True, text=True).stdout
    if "=" in told:
        left, right, top, bottom = (int(v) for v in told.split("=")[1].split(","))
        r = rect(w)
        return (r[0] - left, r[1] - top, r[2] + left + right, r[3] + top + bottom)
    return rect(top_level(w))


def screen():
    a = Attributes()
    x.XGetWindowAttributes(display, root, ctypes.byref(a))
    return a.width, a.height


def stacked_index(w):
    _, order = children(root)  # bottom to top
    t = top_level(w)
    return order.index(t) if t in order else -1


def button_runs(row):
    """The runs of the button's colour in a row of pixels."""
    runs, run = 0, 0
    for p in row + [None]:
        if p == BUTTON:
            run += 1
            continue
        if run >= BUTTON_RUN:
            runs += 1
        run = 0
    return runs


def on_screen(f):
    sw, sh = screen()
    return f[0] >= 0 and f[1] >= 0 and f[0] + f[2] <= sw and f[1] + f[3] <= sh


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def fail(why):
    print(why, file=sys.stderr)
    sys.exit(1)


def main():
    what = sys.argv[1]
    stacked = what != "menu" or sys.argv[4] == "above"
    ids = [int(v) for v in sys.argv[2:] if v not in ("above", "any")]
    if what == "size":
        print(*rect(ids[0]))
    elif what == "stack":
        _, order = children(root)  # bottom to top
        tops = [order.index(top_level(w)) if top_level(w) in order else -1 for w in ids]
        for w, t in zip(ids[1:], tops[1:]):
            if t < tops[0]:
                fail("window %d (frame %s) under the main window (frame %s)" % (w, frame(w), frame(ids[0])))
    elif what == "apart":
        frames = [frame(w) for w in ids]
        sw, sh = screen()
        for i, a in enumerate(frames):
            if a[0] < 0 or a[1] < 0 or a[0] + a[2] > sw or a[1] + a[3] > sh:
                fail("frame %s off the screen" % (a,))
            for b in frames[i + 1:]:
                if overlap(a, b):
                    fail("frames %s and %s overlap" % (a, b))
    elif what == "menu":
        main_rect = rect(ids[0])
        band = (main_rect[0], main_rect[1], main_rect[2], ids[1])
        for w in ids[2:]:
            if overlap(frame(w), band):
                fail("frame %s over the menu bar %s" % (frame(w), band))
        _, order = children(root)
        for w in ids[2:]:
            if stacked and overlap(frame(w), frame(ids[0])) and order.index(top_level(w)) < order.index(top_level(ids[0])):
                fail("frame %s over the main window but under it" % (frame(w),))
        titles = [(f[0], f[1], f[2], rect(w)[1] - f[1]) for w, f in ((w, frame(w)) for w in ids[2:])]
        frames = [frame(w) for w in ids[2:]]
        for i, t in enumerate(titles):
            for j, f in enumerate(frames):
                if i != j and overlap(t, f):
                    fail("title bar %s under frame %s" % (t, f))
    elif what == "drawn":
        r = rect(ids[0])
        rows = pixels(ids[0], 0, ids[1], r[2], ids[2])
        if len({p for row in rows for p in row}) < 2:
            fail("window %d rows %d-%d of one colour" % (ids[0], ids[1], ids[1] + ids[2]))
    elif what == "dialog":
        dialog, buttons, others = ids[0], ids[1], ids[2:]
        f = frame(dialog)
        sw, sh = screen()
        if f[0] < 0 or f[1] < 0 or f[0] + f[2] > sw or f[1] + f[3] > sh:
            fail("dialog frame %s off the %dx%d screen" % (f, sw, sh))
        for w in others:
            if overlap(frame(w), f) and stacked_index(w) > stacked_index(dialog):
                fail("frame %s over the dialog %s" % (frame(w), f))
        r = rect(dialog)
        rows = pixels(dialog, 0, 0, r[2], r[3])
        last = max((y for y, row in enumerate(rows) if BUTTON in row), default=-1)
        if last < 0:
            fail("dialog %s shows no button" % (r,))
        top = last
        while top > 0 and BUTTON in rows[top - 1]:
            top -= 1
        wide = max(button_runs(row) for row in rows[top:last + 1])
        if wide < buttons:
            fail("dialog %s: %d of %d buttons in its lowest row" % (r, wide, buttons))
        if r[3] - 1 - last < BUTTON_FREE_ROWS:
            fail("dialog %s: its buttons cut at its foot (row %d)" % (r, last))
    elif what == "whole":
        for w in ids:
            if not on_screen(frame(w)):
                fail("frame %s off the %dx%d screen" % ((frame(w),) + screen()))
    elif what == "lines":
        r = rect(ids[0])
        for y, row in enumerate(pixels(ids[0], 0, 0, r[2], r[3])):
            n = row.count(SEPARATOR)
            if r[2] // 2 <= n < r[2] - BORDER_PIXELS:
                fail("row %d of %s: the separator's colour over %d of %d pixels" % (y, r, n, r[2]))
    elif what == "frames":
        for w in ids:
            print(*frame(w))

main()
