// The desktop's clipboard read by the X selection protocol, against owners on a display of the
// test's own (Xvfb): one that hands its text over whole, one that hands a long text over in
// increments, one that offers Latin-1 only, one that refuses and one that never answers. What the
// window toolkit wrote is read back without asking it.
#ifdef KQX_HAVE_X11

#include "app/X11Clipboard.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "platform/base/Text.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/WaitLimits.h"

// Last: Xlib's macros (None, Status...) would rename what the headers above declare.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using kqx::app::X11Clipboard;

namespace {

std::optional<std::string> inPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const auto candidate = std::filesystem::path(folder) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return std::nullopt;
}

// What an owner does when asked for the clipboard.
struct Offer {
    enum class Kind { kWhole, kIncrements, kLatin1Only, kRefuse, kSilent, kIncrementsThenSilent } kind;
    std::string text;
    size_t piece = 4096;  // bytes per increment
};

// A program holding the clipboard: a connection of its own, served on a thread of its own.
class Owner {
  public:
    Owner(const std::string& display, Offer offer) : offer_(std::move(offer)) {
        display_ = XOpenDisplay(display.c_str());
        if (!display_) return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        incr_ = XInternAtom(display_, "INCR", False);
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        XSync(display_, False);
        thread_ = std::thread([this] { serve(); });
    }
    ~Owner() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (display_) XCloseDisplay(display_);
    }
    bool holds() const { return display_ != nullptr; }
    // Whether the last transfer in increments was ended by its empty piece.
    bool transferEnded() const { return ended_; }

  private:
    void serve() {
        while (!stop_) {
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == SelectionRequest) answer(event.xselectionrequest);
                if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete &&
                    event.xproperty.window == requestor_ && event.xproperty.atom == property_ && sending_)
                    nextPiece();
            }
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            poll(&connection, 1, 20);
        }
    }

    void answer(const XSelectionRequestEvent& request) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        const bool offered = offer_.kind == Offer::Kind::kLatin1Only ? request.target == XA_STRING
                                                                    : request.target == utf8_;
        if (offer_.kind == Offer::Kind::kSilent) return;
        if (offered && offer_.kind != Offer::Kind::kRefuse) {
            reply.property = request.property;
            const bool pieces = offer_.kind == Offer::Kind::kIncrements ||
                                offer_.kind == Offer::Kind::kIncrementsThenSilent;
            if (pieces) {
                // Announced by its size; the pieces follow as the requestor deletes each.
                const long size = long(offer_.text.size());
                XChangeProperty(display_, request.requestor, request.property, incr_, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&size), 1);
                XSelectInput(display_, request.requestor, PropertyChangeMask);
                requestor_ = request.requestor;
                property_ = request.property;
                type_ = request.target;
                sent_ = 0;
                sending_ = true;
                ended_ = false;
            } else {
                XChangeProperty(display_, request.requestor, request.property, request.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offer_.text.data()),
                                int(offer_.text.size()));
            }
        }
        XSendEvent(display_, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
    }

    void nextPiece() {
        if (offer_.kind == Offer::Kind::kIncrementsThenSilent && sent_ > 0) return;
        const size_t n = std::min(offer_.piece, offer_.text.size() - sent_);
        XChangeProperty(display_, requestor_, property_, type_, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offer_.text.data() + sent_), int(n));
        sent_ += n;
        if (n == 0) {
            sending_ = false;
            ended_ = true;
        }
        XFlush(display_);
    }

    Offer offer_;
    Display* display_ = nullptr;
    Window window_ = 0;
    Atom clipboard_ = 0, utf8_ = 0, incr_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    // The transfer in increments under way (the owner's thread only, then read after it ends).
    Window requestor_ = 0;
    Atom property_ = 0, type_ = 0;
    size_t sent_ = 0;
    bool sending_ = false;
    std::atomic<bool> ended_{false};
};

class X11ClipboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto xvfb = inPath("Xvfb");
        if (!xvfb) GTEST_SKIP() << "no Xvfb (scripts/setup installs it)";
        server_ = std::make_unique<kqx::testing::ChildProcess>(std::vector<std::string>{
            *xvfb, "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "64x64x24"});
        const auto number =
            server_->waitForOutput(std::regex("([0-9]+)\n"), kqx::testing::kCrossThreadLimit);
        ASSERT_TRUE(number) << "Xvfb told no display";
        display_ = ":" + *number;
    }
    void TearDown() override {
        if (server_) server_->stopWith(SIGTERM);
    }
    std::unique_ptr<X11Clipboard> reader(size_t maxBytes = 64 * 1024, void* toolkit = nullptr) const {
        return X11Clipboard::open({maxBytes, kqx::testing::kCrossThreadLimit}, toolkit, display_.c_str());
    }
    // A text of at least `bytes` bytes, Chinese and Latin, in lines.
    static std::string longText(size_t bytes) {
        std::string text;
        for (int i = 0; text.size() < bytes; ++i) text += std::to_string(i) + " 招聘珠宝设计师 jewellery designer\n";
        return text;
    }

    std::unique_ptr<kqx::testing::ChildProcess> server_;
    std::string display_;
};

}  // namespace

TEST_F(X11ClipboardTest, ATextComesWholeOrInIncrementsUpToTheBound) {
    const std::string shortText = "您好，请问这个岗位还在招人吗？";
    const std::string longer = longText(70 * 1024);
    const struct {
        const char* what;
        Offer offer;
        std::string expected;
    } cases[] = {
        {"a short text, whole", {Offer::Kind::kWhole, shortText}, shortText},
        {"70 KB in pieces of 4 KB", {Offer::Kind::kIncrements, longer, 4096},
         std::string(base::text::utf8Prefix(longer, 64 * 1024))},
        {"70 KB in pieces of 1,000 bytes, cut inside characters", {Offer::Kind::kIncrements, longer, 1000},
         std::string(base::text::utf8Prefix(longer, 64 * 1024))},
        {"a short text in pieces", {Offer::Kind::kIncrements, shortText, 7}, shortText},
        {"Latin-1 alone", {Offer::Kind::kLatin1Only, "caf\xe9 cr\xe8me"}, "café crème"},
    };
    auto clipboard = reader();
    ASSERT_TRUE(clipboard);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Owner owner(display_, c.offer);
        ASSERT_TRUE(owner.holds());
        const auto text = clipboard->read();
        ASSERT_TRUE(text.has_value());
        EXPECT_TRUE(*text == c.expected) << text->size() << " bytes, " << c.expected.size() << " expected";
        // A long transfer is let go past the bound, and its owner ends it.
        if (c.offer.kind == Offer::Kind::kIncrements) EXPECT_TRUE(owner.transferEnded());
    }
}

TEST_F(X11ClipboardTest, NoTextComesFromNobodyARefusalOrAnOwnerThatStopsAnsweringWithinTheTimeOut) {
    auto clipboard = X11Clipboard::open({64 * 1024, 0.2}, nullptr, display_.c_str());
    ASSERT_TRUE(clipboard);
    EXPECT_FALSE(clipboard->read().has_value());  // nobody holds it
    for (const auto kind : {Offer::Kind::kRefuse, Offer::Kind::kSilent, Offer::Kind::kIncrementsThenSilent}) {
        SCOPED_TRACE(int(kind));
        Owner owner(display_, {kind, longText(20 * 1024), 4096});
        ASSERT_TRUE(owner.holds());
        EXPECT_FALSE(clipboard->read().has_value());
    }
    // An owner that answers again is read again.
    Owner owner(display_, {Offer::Kind::kWhole, "好的"});
    EXPECT_EQ(clipboard->read(), "好的");
}

TEST_F(X11ClipboardTest, WhatTheToolkitWroteIsReadBackWithoutAskingIt) {
    // The toolkit's connection takes the clipboard and cannot answer while the reader waits.
    Display* toolkit = XOpenDisplay(display_.c_str());
    ASSERT_TRUE(toolkit);
    const Window toolkitWindow = XCreateSimpleWindow(toolkit, DefaultRootWindow(toolkit), 0, 0, 1, 1, 0, 0, 0);
    auto clipboard = reader(6, toolkit);
    ASSERT_TRUE(clipboard);
    XSetSelectionOwner(toolkit, XInternAtom(toolkit, "CLIPBOARD", False), toolkitWindow, CurrentTime);
    clipboard->wroteThroughToolkit("复制的文字");
    // Within the bound too, at a character's start.
    EXPECT_EQ(clipboard->read(), "复制");
    {
        // Another program takes it: its text comes.
        Owner owner(display_, {Offer::Kind::kWhole, "别处"});
        EXPECT_EQ(clipboard->read(), "别处");
    }
    XCloseDisplay(toolkit);
}

#endif  // KQX_HAVE_X11
