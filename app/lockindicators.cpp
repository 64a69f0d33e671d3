#include "app/lockindicators.h"

#include <QGuiApplication>

#if defined(MIRVANE_HAVE_X11) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>

// After the Qt headers: Xlib defines macros (None, Bool, Status...) that clash with them.
#include <X11/XKBlib.h>
#endif

namespace mirvane {

#if defined(MIRVANE_HAVE_X11) && QT_CONFIG(xcb)
namespace {

// Servers name their indicators; the bit numbers below are only the usual
// assignment, used when a name is missing.
bool indicatorOn(Display* display, const char* name, unsigned bit, unsigned allBits)
{
    const Atom atom = XInternAtom(display, name, True);
    Bool on = False;
    if (atom != None && XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return on;
    return (allBits & (1u << bit)) != 0;
}

}  // namespace
#endif

LockState currentLockState()
{
    LockState state;
#if defined(MIRVANE_HAVE_X11) && QT_CONFIG(xcb)
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return state;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return state;
    unsigned bits = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &bits) != Success)
        return state;
    state.known = true;
    state.caps = indicatorOn(display, "Caps Lock", 0, bits);
    state.num = indicatorOn(display, "Num Lock", 1, bits);
    state.scroll = indicatorOn(display, "Scroll Lock", 2, bits);
#endif
    return state;
}

}  // namespace mirvane
