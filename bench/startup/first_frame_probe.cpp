// Starts a program on the display and prints the milliseconds from its exec to its first
// presented frame: the first time a top-level window it mapped shows more than one colour.
//
//   first_frame_probe TIMEOUT-SECONDS PROGRAM [ARGUMENT...]
// The program is killed once measured. Exit status 1 when no frame came within the time.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using ProbeClock = std::chrono::steady_clock;

// True when the window's image holds two different pixels.
bool ProbeShowsAFrame(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long first = XGetPixel(image, 0, 0);
    bool varied = false;
    for (int y = 0; y < image->height && !varied; y += 2)
        for (int x = 0; x < image->width && !varied; x += 2)
            varied = XGetPixel(image, x, y) != first;
    XDestroyImage(image);
    return varied;
}

int ProbeIgnoreErrors(Display*, XErrorEvent*) { return 0; }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TIMEOUT-SECONDS PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_frame_probe: no display\n");
        return 2;
    }
    XSetErrorHandler(ProbeIgnoreErrors);  // a window may go away while it is looked at
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto deadline = ProbeClock::now() + std::chrono::seconds(std::atoi(argv[1]));
    const auto started = ProbeClock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    std::vector<Window> mapped;
    double milliseconds = -1;
    while (milliseconds < 0 && ProbeClock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == root)
                mapped.push_back(event.xmap.window);
        }
        for (Window window : mapped)
            if (ProbeShowsAFrame(display, window)) {
                milliseconds = std::chrono::duration<double, std::milli>(ProbeClock::now() - started).count();
                break;
            }
        if (milliseconds < 0)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (milliseconds < 0)
        return 1;
    std::printf("%.1f\n", milliseconds);
    return 0;
}
