// Prints the colour of every pixel of one column of the X screen, "y r g b"
// a line in decimal: the smoke test finds in it what Qt draws itself and the X server
// knows nothing of, such as a board window's title bar.
// Usage: screencolumn X Y0 Y1

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: screencolumn X Y0 Y1\n");
        return 1;
    }
    const int x = std::atoi(argv[1]);
    const int y0 = std::atoi(argv[2]);
    const int y1 = std::atoi(argv[3]);
    if (y1 <= y0) {
        std::fprintf(stderr, "screencolumn: Y1 must lie below Y0\n");
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "screencolumn: no X display\n");
        return 2;
    }
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), x, y0, 1, static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "screencolumn: the column lies outside the screen\n");
        XCloseDisplay(display);
        return 2;
    }
    for (int y = y0; y < y1; ++y) {
        const unsigned long pixel = XGetPixel(image, 0, y - y0);
        std::printf("%d %lu %lu %lu\n", y, (pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
