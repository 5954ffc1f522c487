#include "app/X11Clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>

#include "platform/base/Text.h"

#ifdef KQX_HAVE_SDL2
#include <SDL.h>
#include <SDL_syswm.h>
#endif

namespace kqx::app {

namespace {

using Clock = std::chrono::steady_clock;

// The event a read waits for: the owner's answer to our window, or a new value of our property
// (the next increment).
struct Wanted {
    Window window;
    int type;
    Atom property;
};

Bool isWanted(Display*, XEvent* event, XPointer arg) {
    const auto& wanted = *reinterpret_cast<const Wanted*>(arg);
    if (event->type != wanted.type) return False;
    if (event->type == SelectionNotify) return event->xselection.requestor == wanted.window;
    return event->xproperty.window == wanted.window && event->xproperty.atom == wanted.property &&
           event->xproperty.state == PropertyNewValue;
}

// Takes the wanted event from the queue or from what arrives until the deadline.
bool waitFor(Display* display, Wanted wanted, Clock::time_point deadline, XEvent& event) {
    for (;;) {
        // Reads what has arrived on the connection, without blocking.
        if (XCheckIfEvent(display, &event, isWanted, reinterpret_cast<XPointer>(&wanted))) return true;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        if (poll(&connection, 1, int(std::min<long long>(left, INT_MAX))) < 0 && errno != EINTR) return false;
    }
}

std::string latin1ToUtf8(std::string_view latin1) {
    std::string utf8;
    utf8.reserve(latin1.size());
    for (const unsigned char c : latin1) {
        if (c < 0x80) {
            utf8 += char(c);
        } else {
            utf8 += char(0xC0 | (c >> 6));
            utf8 += char(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

}  // namespace

struct X11Clipboard::Impl {
    Limits limits;
    Display* display = nullptr;
    Display* toolkit = nullptr;
    Window window = 0;
    Atom clipboard = 0, utf8 = 0, incr = 0, property = 0;
    // What the toolkit was last handed, and its window that took the clipboard for it.
    Window toolkitOwner = 0;
    std::string toolkitText;

    enum class Outcome { kText, kRefused, kTimedOut };

    // The property's next wanted bytes (all of it when it holds fewer), and its whole size.
    std::pair<std::string, size_t> readProperty(size_t wanted) const {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const long words = long(std::min<size_t>((wanted + 3) / 4, LONG_MAX / 4));
        std::string bytes;
        size_t whole = 0;
        if (XGetWindowProperty(display, window, property, 0, words, False, AnyPropertyType, &type, &format, &items,
                               &after, &data) == Success) {
            // Text comes eight bits an item; anything else is no text.
            if (format == 8 && data) bytes.assign(reinterpret_cast<const char*>(data), std::min<size_t>(items, wanted));
            whole = format == 8 ? items + after : 0;
        }
        if (data) XFree(data);
        return {std::move(bytes), whole};
    }

    Atom propertyType() const {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &items, &after,
                           &data);
        if (data) XFree(data);
        return type;
    }

    // Asks the owner for the clipboard as target into our property, and reads it.
    Outcome convert(Atom target, size_t wanted, Clock::time_point deadline, std::string& text) {
        XDeleteProperty(display, window, property);
        XConvertSelection(display, clipboard, target, property, window, CurrentTime);
        XFlush(display);
        XEvent event;
        if (!waitFor(display, {window, SelectionNotify, 0}, deadline, event)) return Outcome::kTimedOut;
        if (event.xselection.property == None) return Outcome::kRefused;
        if (propertyType() == incr) return receiveIncrements(wanted, deadline, text);
        auto [bytes, whole] = readProperty(wanted);
        // Read: the owner may let go of what it put here.
        XDeleteProperty(display, window, property);
        XFlush(display);
        if (whole == 0 && bytes.empty()) return Outcome::kRefused;
        text = std::move(bytes);
        return Outcome::kText;
    }

    // A long text comes in pieces: each is read (while we still want bytes) and deleted, which
    // asks the owner for the next; an empty piece ends it.
    Outcome receiveIncrements(size_t wanted, Clock::time_point deadline, std::string& text) {
        // The property's value announcing the increments is no piece: its notices go first.
        XEvent event;
        while (waitFor(display, {window, PropertyNotify, property}, Clock::now(), event)) {
        }
        XDeleteProperty(display, window, property);
        XFlush(display);
        text.clear();
        for (;;) {
            if (!waitFor(display, {window, PropertyNotify, property}, deadline, event))
                return text.size() >= wanted ? Outcome::kText : Outcome::kTimedOut;
            const size_t room = wanted - std::min(wanted, text.size());
            auto [bytes, whole] = readProperty(room);
            text += bytes;
            XDeleteProperty(display, window, property);
            XFlush(display);
            if (whole == 0) return Outcome::kText;
        }
    }
};

X11Clipboard::X11Clipboard(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

X11Clipboard::~X11Clipboard() {
    if (impl_->window) XDestroyWindow(impl_->display, impl_->window);
    XCloseDisplay(impl_->display);
}

std::unique_ptr<X11Clipboard> X11Clipboard::open(Limits limits, void* toolkitDisplay, const char* displayName) {
    Display* display = XOpenDisplay(displayName);
    if (!display) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->limits = limits;
    impl->display = display;
    impl->toolkit = static_cast<Display*>(toolkitDisplay);
    // A window of our own that never shows: the owners write into its property.
    impl->window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, impl->window, PropertyChangeMask);
    impl->clipboard = XInternAtom(display, "CLIPBOARD", False);
    impl->utf8 = XInternAtom(display, "UTF8_STRING", False);
    impl->incr = XInternAtom(display, "INCR", False);
    impl->property = XInternAtom(display, "KQX_CLIPBOARD", False);
    return std::unique_ptr<X11Clipboard>(new X11Clipboard(std::move(impl)));
}

std::optional<std::string> X11Clipboard::read() {
    Impl& x = *impl_;
    const size_t most = x.limits.maxBytes;
    // Notices left from earlier reads are no answer to this one.
    XEvent stale;
    while (XPending(x.display)) XNextEvent(x.display, &stale);
    const Window owner = XGetSelectionOwner(x.display, x.clipboard);
    if (owner == None) return std::nullopt;
    if (owner == x.toolkitOwner) return std::string(base::text::utf8Prefix(x.toolkitText, most));
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(x.limits.timeoutSeconds));
    std::string text;
    // UTF-8 a few bytes past the bound, so that a character cut there is cut before it.
    switch (x.convert(x.utf8, most + 3, deadline, text)) {
        case Impl::Outcome::kText:
            return std::string(base::text::utf8Prefix(text, most));
        case Impl::Outcome::kTimedOut:
            return std::nullopt;
        case Impl::Outcome::kRefused:
            break;
    }
    if (x.convert(XA_STRING, most, deadline, text) != Impl::Outcome::kText) return std::nullopt;
    return std::string(base::text::utf8Prefix(latin1ToUtf8(text), most));
}

void X11Clipboard::wroteThroughToolkit(std::string text) {
    Impl& x = *impl_;
    // Asked on the toolkit's own connection, after its request to take the clipboard.
    x.toolkitOwner = x.toolkit ? XGetSelectionOwner(x.toolkit, x.clipboard) : 0;
    x.toolkitText = std::move(text);
}

void* X11Clipboard::toolkitDisplayOf(SDL_Window* window) {
#if defined(KQX_HAVE_SDL2) && defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
#else
    (void)window;
    return nullptr;
#endif
}

}  // namespace kqx::app
