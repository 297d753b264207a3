"""Changes the X server's screen size as a laptop leaving its monitor does
(RandR through libXrandr by ctypes): the output's mode and the screen both
become WIDTH x HEIGHT. The server must allow that size (Xvfb: at most the
size it started with).

    x11_screen.py WIDTH HEIGHT

Exits 1 when there is no display or the server refused a request.
"""
import ctypes
import sys

x = ctypes.cdll.LoadLibrary("libX11.so.6")
xr = ctypes.cdll.LoadLibrary("libXrandr.so.2")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
CURRENT_TIME, ROTATE_0, NO_MODE = 0, 1, 0
MM_PER_INCH, DOTS_PER_INCH = 25.4, 96


class ModeInfo(ctypes.Structure):
    _fields_ = [("id", ctypes.c_ulong), ("width", ctypes.c_uint), ("height", ctypes.c_uint),
                ("dotClock", ctypes.c_ulong), ("hSyncStart", ctypes.c_uint), ("hSyncEnd", ctypes.c_uint),
                ("hTotal", ctypes.c_uint), ("hSkew", ctypes.c_uint), ("vSyncStart", ctypes.c_uint),
                ("vSyncEnd", ctypes.c_uint), ("vTotal", ctypes.c_uint), ("name", ctypes.c_char_p),
                ("nameLength", ctypes.c_uint), ("modeFlags", ctypes.c_ulong)]


class Resources(ctypes.Structure):
    _fields_ = [("timestamp", ctypes.c_ulong), ("configTimestamp", ctypes.c_ulong), ("ncrtc", ctypes.c_int),
                ("crtcs", ctypes.POINTER(ctypes.c_ulong)), ("noutput", ctypes.c_int),
                ("outputs", ctypes.POINTER(ctypes.c_ulong)), ("nmode", ctypes.c_int),
                ("modes", ctypes.POINTER(ModeInfo))]


class ErrorEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("display", ctypes.c_void_p), ("resource", ctypes.c_ulong),
                ("serial", ctypes.c_ulong), ("code", ctypes.c_ubyte), ("request", ctypes.c_ubyte),
                ("minor", ctypes.c_ubyte)]


xr.XRRGetScreenResourcesCurrent.restype = ctypes.POINTER(Resources)
xr.XRRGetScreenResourcesCurrent.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xr.XRRCreateMode.restype = ctypes.c_ulong
xr.XRRCreateMode.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ModeInfo)]
xr.XRRAddOutputMode.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
xr.XRRSetCrtcConfig.argtypes = [ctypes.c_void_p, ctypes.POINTER(Resources), ctypes.c_ulong, ctypes.c_ulong,
                                ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ushort,
                                ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
xr.XRRSetScreenSize.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                ctypes.c_int]
errors = []
ON_ERROR = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(ErrorEvent))(
    lambda d, e: errors.append((e.contents.code, e.contents.request, e.contents.minor)) or 0)


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit(1)
    x.XSetErrorHandler(ON_ERROR)
    root = x.XDefaultRootWindow(display)
    res = xr.XRRGetScreenResourcesCurrent(display, root)
    r = res.contents
    if r.ncrtc < 1 or r.noutput < 1:
        sys.exit("no crtc or output")
    crtc, output = r.crtcs[0], ctypes.c_ulong(r.outputs[0])
    mode = next((r.modes[i].id for i in range(r.nmode)
                 if (r.modes[i].width, r.modes[i].height) == (width, height)), None)
    if mode is None:
        name = b"%dx%d" % (width, height)
        info = ModeInfo(width=width, height=height, hTotal=width, vTotal=height, name=name, nameLength=len(name))
        mode = xr.XRRCreateMode(display, root, ctypes.byref(info))
        xr.XRRAddOutputMode(display, output.value, mode)
    # The crtc off while the screen changes size, then on in the new mode.
    xr.XRRSetCrtcConfig(display, res, crtc, CURRENT_TIME, 0, 0, NO_MODE, ROTATE_0, None, 0)
    xr.XRRSetScreenSize(display, root, width, height, int(width * MM_PER_INCH / DOTS_PER_INCH),
                        int(height * MM_PER_INCH / DOTS_PER_INCH))
    xr.XRRSetCrtcConfig(display, res, crtc, CURRENT_TIME, 0, 0, mode, ROTATE_0, ctypes.byref(output), 1)
    x.XSync(display, 0)
    if errors:
        sys.exit("refused: %s" % errors)


if __name__ == "__main__":
    main()
