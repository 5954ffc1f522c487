#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;

namespace kqx::app {

// The desktop's clipboard (the CLIPBOARD selection) of an X display, read by the selection
// protocol itself on a connection of its own: the owner's text as UTF8_STRING, else as STRING
// (Latin-1, made UTF-8), handed over whole or in increments (INCR), as long texts are.
//
// A read blocks the calling thread (the main thread) until the text has come, and never longer
// than its time-out; it keeps at most maxBytes of the text (cut at a character's start), and
// lets the rest of a long transfer go unread: each further increment is deleted as it comes, so
// that the owner ends its transfer, until the last or the time-out. So a read costs at most the
// time-out and maxBytes, whatever the owner does.
//
// The window toolkit (SDL) writes the clipboard through a window of its own, which cannot answer
// while the main thread waits here: what was written through it is read back from here.
// Main thread only.
class X11Clipboard {
  public:
    struct Limits {
        size_t maxBytes = 64 * 1024;
        // How long a read may take, all of it (the increments included).
        double timeoutSeconds = 1;
    };

    // On the display DISPLAY names (displayName: nullptr) or displayName; nullptr when it cannot
    // be opened. toolkitDisplay: the toolkit's own connection (an Xlib Display*), asked which
    // window took the clipboard after the toolkit wrote it; nullptr for none.
    static std::unique_ptr<X11Clipboard> open(Limits limits, void* toolkitDisplay = nullptr,
                                              const char* displayName = nullptr);
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // The clipboard's text, its first maxBytes; nullopt when nobody holds the clipboard, its
    // owner has no text or refuses, or the time-out passes first.
    [[nodiscard]] std::optional<std::string> read();
    // The toolkit was just handed text for the clipboard: while its window holds the clipboard,
    // a read gives this text.
    void wroteThroughToolkit(std::string text);

    // The toolkit's Xlib Display* of an SDL window on the X11 driver; nullptr for another driver.
    static void* toolkitDisplayOf(SDL_Window* window);

  private:
    struct Impl;
    explicit X11Clipboard(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace kqx::app
