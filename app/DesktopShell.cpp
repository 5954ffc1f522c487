#include "app/DesktopShell.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Foundation/AppDelegate.h"
#include "app/AppLaunch.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/base/TerminationSignals.h"
#include "platform/device/SystemAudio.h"
#include "platform/ui/Application.h"
#include "platform/ui/FramePacing.h"
#include "platform/ui/Image.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Render.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/testing/ScreenTreeWriter.h"

#ifdef KQX_HAVE_SDL2
#include <SDL.h>
#endif

namespace kqx::app {

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

#ifndef KQX_HAVE_SDL2

int runDesktop() {
    std::fprintf(stderr, "kqx: this build has no window support (SDL2); run `kqx --tour DIR` instead\n");
    return 1;
}

#else

namespace {

constexpr int kMouseTouchId = 1'000'000;
constexpr int kPinchTouchIds[2] = {1'000'001, 1'000'002};
// How much one notch of the wheel with Ctrl zooms.
constexpr double kWheelPinch = 1.25;

// The event a post to the main loop from another thread pushes, to end the window's wait; one at
// a time is enough, as the turn after it runs every block posted.
Uint32 gWakeEvent = 0;
std::atomic<bool> gWakePending{false};

void wakeTheWindow() {
    if (gWakeEvent == 0 || gWakePending.exchange(true)) return;
    SDL_Event event{};
    event.type = gWakeEvent;
    if (SDL_PushEvent(&event) != 1) gWakePending = false;
}

// Whether an event may change what shows: the pointer moving with no button down does not.
bool changesWhatShows(const SDL_Event& event) {
    return event.type != gWakeEvent &&
           !(event.type == SDL_MOUSEMOTION && !(event.motion.state & SDL_BUTTON_LMASK));
}

// The editing keys a person expects at a desktop keyboard, as the phone's text inputs and
// navigation take them; nullopt for keys that only type.
std::optional<ui::Key> editingKey(const SDL_Keysym& key) {
    using ui::Key;
    if (key.mod & KMOD_CTRL) {
        switch (key.sym) {
            case SDLK_a:
                return Key::SelectAll;
            case SDLK_c:
                return Key::Copy;
            case SDLK_x:
                return Key::Cut;
            case SDLK_v:
                return Key::Paste;
            default:
                break;
        }
    }
    switch (key.sym) {
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_ESCAPE:
            return Key::Escape;
        default:
            return std::nullopt;
    }
}

unsigned keyModifiers(const SDL_Keysym& key) {
    return (key.mod & KMOD_SHIFT ? ui::KeyShift : 0u) | (key.mod & KMOD_CTRL ? ui::KeyControl : 0u);
}

// In the window the app's pasteboard is the desktop's clipboard.
void connectClipboard() {
    ui::Pasteboard::generalPasteboard().connectSystemClipboard(
        []() -> std::optional<std::string> {
            if (!SDL_HasClipboardText()) return std::nullopt;
            char* text = SDL_GetClipboardText();
            if (!text) return std::nullopt;
            std::string copied = text;
            SDL_free(text);
            return copied;
        },
        [](const std::string& text) { SDL_SetClipboardText(text.c_str()); });
}

// Premultiplied "source over" of one pixel.
uint32_t over(uint32_t below, uint32_t above) {
    const uint32_t alpha = above >> 24;
    if (alpha == 255) return above;
    if (alpha == 0) return below;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (above >> shift) & 0xff;
        const uint32_t b = (below >> shift) & 0xff;
        out |= std::min<uint32_t>(255, a + b * (255 - alpha) / 255) << shift;
    }
    return out;
}

// Every window on screen, back to front, as one screen's worth of pixels.
std::vector<uint32_t> drawScreen(int width, int height) {
    std::vector<uint32_t> screen(size_t(width) * size_t(height), 0xffffffffu);
    for (auto* window : ui::Application::shared().screenWindows()) {
        // As the phone does before every frame: views added or resized since are laid out.
        window->layoutIfNeeded();
        auto layer = ui::renderToImage(*window, 1, ui::CaretBlink::OnTheClock);
        if (!layer || layer->pixelWidth() != width || layer->pixelHeight() != height) continue;
        const auto& pixels = layer->pixels();
        for (size_t i = 0; i < screen.size() && i < pixels.size(); ++i)
            screen[i] = over(screen[i], pixels[i]);
    }
    return screen;
}

class Shell {
  public:
    ~Shell() {
        base::RunLoop::main().setWakeHook(nullptr);
        ui::Pasteboard::generalPasteboard().connectSystemClipboard(nullptr, nullptr);
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    bool open() {
        // SDL would turn SIGINT and SIGTERM into a silent close; the app's own handlers say who
        // sent them (base::TerminationSignals).
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "kqx: no window: %s\n", SDL_GetError());
            return false;
        }
        const auto bounds = ui::Screen::main().bounds();
        width_ = int(bounds.size.width);
        height_ = int(bounds.size.height);
        window_ =
            SDL_CreateWindow("宽桥轩", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_, height_, 0);
        if (!window_) {
            std::fprintf(stderr, "kqx: no window: %s\n", SDL_GetError());
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) {
            std::fprintf(stderr, "kqx: no renderer: %s\n", SDL_GetError());
            return false;
        }
        SDL_StartTextInput();
        connectClipboard();
        gWakeEvent = SDL_RegisterEvents(1);
        if (gWakeEvent == Uint32(-1)) gWakeEvent = 0;
        base::RunLoop::main().setWakeHook(wakeTheWindow);
        return true;
    }

    // Frames only after something ran; in between the window waits for input, a post from
    // another thread or the main loop's next timer, and costs nothing.
    int run() {
        auto& loop = base::RunLoop::main();
        auto& application = ui::Application::shared();
        ui::FramePacing pacing(loop);
        bool quit = false;
        std::optional<int> terminated;
        application.onTerminate = [&](int code) {
            quit = true;
            terminated = code;
        };
        while (!quit && !application.terminateRequested()) {
            SDL_Event event;
            double wait = pacing.secondsToWait();
            // Without a wake event the window looks for posts once a frame, as a poll.
            if (gWakeEvent == 0 && (wait < 0 || wait > ui::FramePacing::kFrameSeconds))
                wait = ui::FramePacing::kFrameSeconds;
            // Whole milliseconds, rounded up: the timer waited for is due when the wait ends.
            int got = wait < 0
                          ? SDL_WaitEvent(&event)
                          : SDL_WaitEventTimeout(&event, int(std::min(std::ceil(wait * 1000), 60'000.0)));
            bool handled = false, windowEvent = false;
            for (; got; got = SDL_PollEvent(&event)) {
                if (event.type == gWakeEvent) gWakePending = false;
                if (event.type == SDL_QUIT) quit = true;
                handled = changesWhatShows(event) || handled;
                windowEvent = event.type == SDL_WINDOWEVENT || windowEvent;
                handle(event);
            }
            if (pacing.turn(handled)) present(windowEvent);
        }
        // Not the user's close: the app's own exit (a forced update) says so, as a signal does.
        if (terminated && base::TerminationSignals::received() == 0)
            std::fprintf(stderr, "kqx: the app ended itself (exit code %d)\n", *terminated);
        return 0;
    }

  private:
    // The person's input goes to the application as the phone's system hands it over: the
    // application finds the window (the keyboard's inside it), the window the view.
    void handle(const SDL_Event& event) {
        auto& application = ui::Application::shared();
        switch (event.type) {
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT)
                    pressing_ = application.sendTouch(kMouseTouchId, ui::TouchPhase::Began,
                                                      {double(event.button.x), double(event.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (pressing_ && (event.motion.state & SDL_BUTTON_LMASK))
                    application.sendTouch(kMouseTouchId, ui::TouchPhase::Moved,
                                          {double(event.motion.x), double(event.motion.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT && pressing_) {
                    application.sendTouch(kMouseTouchId, ui::TouchPhase::Ended,
                                          {double(event.button.x), double(event.button.y)});
                    pressing_ = false;
                }
                break;
            case SDL_MOUSEWHEEL:
                // Ctrl and the wheel pinch around the pointer: each notch is one short pinch
                // of two fingers either side of it, apart (away from the person) or together.
                // The wheel alone turns the picker or scrolls the list under the pointer.
                if (!pressing_ && event.wheel.y != 0) {
                    int x = 0, y = 0;
                    SDL_GetMouseState(&x, &y);
                    if (SDL_GetModState() & KMOD_CTRL)
                        pinchAt({double(x), double(y)}, event.wheel.y > 0 ? kWheelPinch : 1 / kWheelPinch);
                    else
                        application.sendWheel({double(x), double(y)}, event.wheel.y);
                }
                break;
            case SDL_TEXTINPUT:
                application.sendText(event.text.text);
                break;
            case SDL_KEYDOWN:
                if (auto key = editingKey(event.key.keysym))
                    application.sendKey(*key, keyModifiers(event.key.keysym));
                break;
            default:
                break;
        }
    }

    static void pinchAt(ui::Point at, double scale) {
        constexpr double kHalf = 40;  // half the fingers' distance before the pinch
        const double to = kHalf * scale;
        auto& application = ui::Application::shared();
        const auto finger = [&](int i, ui::TouchPhase phase, double half) {
            application.sendTouch(kPinchTouchIds[i], phase, {i == 0 ? at.x - half : at.x + half, at.y});
        };
        finger(0, ui::TouchPhase::Began, kHalf);
        finger(1, ui::TouchPhase::Began, kHalf);
        finger(0, ui::TouchPhase::Moved, to);
        finger(1, ui::TouchPhase::Moved, to);
        finger(0, ui::TouchPhase::Ended, to);
        finger(1, ui::TouchPhase::Ended, to);
    }

    // A frame that shows what the last one showed (work that changed nothing on screen) goes to
    // the window only when the window itself asks (shown again, uncovered, resized).
    void present(bool windowEvent) {
        if (!texture_) {
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         width_, height_);
            if (!texture_) return;
        }
        auto pixels = drawScreen(width_, height_);
        if (windowEvent || pixels != shown_) {
            SDL_UpdateTexture(texture_, nullptr, pixels.data(), width_ * 4);
            SDL_RenderClear(renderer_);
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
            SDL_RenderPresent(renderer_);
            shown_ = std::move(pixels);
        }
        // After the frame's layout pass, so that the controls written are the ones just shown.
        if (treeWriter_) (void)treeWriter_->afterLayout(driver_);
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<uint32_t> shown_;  // the pixels of the frame the window shows
    int width_ = 0;
    int height_ = 0;
    // The mouse's left button went down where a window took it, and is still down.
    bool pressing_ = false;
    ui::testing::Driver driver_;
    std::unique_ptr<ui::testing::ScreenTreeWriter> treeWriter_ = ui::testing::ScreenTreeWriter::fromEnvironment();
};

}  // namespace

int runDesktop() {
    Shell shell;
    if (!shell.open()) return 1;
    // In the window the app sounds and listens as a phone does, unless "device.audio" says
    // otherwise or there is no sound device.
    device::setDefaultAudioBackend(device::AudioBackend::System);
    base::RunLoop::main();
    auto app = launchApp();
    const int code = shell.run();
    ui::Application::shared().setDelegate(nullptr);
    return code;
}

#endif

}  // namespace kqx::app
