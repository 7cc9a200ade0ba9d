#include "host/app/CloseWatch.hpp"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <chrono>

namespace host {
namespace {

struct CloseRequest {
    ::Window window;
    Atom protocols;
    Atom deleteWindow;
    bool seen = false;
};

// Looks at every event waiting in Xlib's queue without taking any: SDL still reads them all.
Bool noteCloseRequest(Display*, XEvent* e, XPointer arg) {
    auto* request = reinterpret_cast<CloseRequest*>(arg);
    if (e->type == ClientMessage && e->xclient.window == request->window &&
        e->xclient.message_type == request->protocols &&
        static_cast<Atom>(e->xclient.data.l[0]) == request->deleteWindow)
        request->seen = true;
    return False;
}

} // namespace

CloseWatch::CloseWatch(SDL_Window* window, std::function<void()> onClose) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // SDL opens its display after XInitThreads, so Xlib locks the connection around every call and
    // this thread may read the queue while the game thread draws through the same connection.
    Display* display = info.info.x11.display;
    CloseRequest request{info.info.x11.window, XInternAtom(display, "WM_PROTOCOLS", False),
                         XInternAtom(display, "WM_DELETE_WINDOW", False)};
    thread_ = std::jthread([display, request, onClose = std::move(onClose)](std::stop_token stop) mutable {
        using namespace std::chrono_literals;
        while (!stop.stop_requested()) {
            XEvent unused;
            // Also reads what has arrived on the connection since the last look.
            XCheckIfEvent(display, &unused, noteCloseRequest, reinterpret_cast<XPointer>(&request));
            if (request.seen) {
                onClose();
                return;
            }
            // A few milliseconds between looks: quick enough for a close, a negligible cost.
            std::this_thread::sleep_for(5ms);
        }
    });
}

} // namespace host
