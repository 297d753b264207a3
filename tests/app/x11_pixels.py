"""The X server's pixels of a window, for the window tests (libX11 through
ctypes; a 24-bit screen of 32-bit pixels, as Xvfb's).

    x11_pixels.py ppm WINDOW FILE            the window's picture as a PPM file
    x11_pixels.py digest WINDOW X Y W H      a digest of a rectangle of it
    x11_pixels.py pixel WINDOW X Y           one pixel as six hex digits, red first

Exits 1 when there is no display or no such window.
"""
import ctypes
import hashlib
import sys

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XFree.argtypes = [ctypes.c_void_p]


class Attributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("pad", ctypes.c_long * 32)]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Attributes)]
x.XGetImage.restype = ctypes.POINTER(XImage)
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                        ctypes.c_ulong, ctypes.c_int]
Z_PIXMAP, ALL_PLANES = 2, 0xFFFFFFFF

display = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(display) if display else 0


def size(w):
    """The window's width and height, or None."""
    a = Attributes()
    if not x.XGetWindowAttributes(display, w, ctypes.byref(a)):
        return None
    return a.width, a.height


def raw(w, left, top, width, height):
    """The rectangle's bytes as the server sends them and its row length, or None."""
    image = x.XGetImage(display, w, left, top, width, height, ALL_PLANES, Z_PIXMAP)
    if not image:
        return None
    line = image.contents.bytes_per_line
    data = ctypes.string_at(image.contents.data, line * height)
    return data, line


def pixels(w, left, top, width, height):
    """The rectangle's rows of (red, green, blue)."""
    data, line = raw(w, left, top, width, height)
    return [[tuple(data[r * line + c * 4 + i] for i in (2, 1, 0)) for c in range(width)] for r in range(height)]


def main():
    if not display:
        sys.exit(1)
    what, window = sys.argv[1], int(sys.argv[2])
    if what == "ppm":
        wh = size(window)
        if not wh:
            sys.exit(1)
        rows = pixels(window, 0, 0, *wh)
        with open(sys.argv[3], "wb") as out:
            out.write(b"P6\n%d %d\n255\n" % wh + bytes(v for row in rows for p in row for v in p))
    elif what == "digest":
        got = raw(window, *(int(v) for v in sys.argv[3:7]))
        if not got:
            sys.exit(1)
        print(hashlib.sha1(got[0]).hexdigest())
    elif what == "pixel":
        if not raw(window, int(sys.argv[3]), int(sys.argv[4]), 1, 1):
            sys.exit(1)
        print("%02x%02x%02x" % pixels(window, int(sys.argv[3]), int(sys.argv[4]), 1, 1)[0][0])


if __name__ == "__main__":
    main()
