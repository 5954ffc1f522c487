/*
 * Follows a call by polling: each tick compares the call hub's top screen with the one remembered
 * from the tick before and prints what differs. A change of screen resets the remembered state
 * line, the clock and the flag that limits the driver to one action per screen. Answering,
 * rejecting and hanging up go through the screens' own event methods. When the screens go away,
 * the call is counted and the engine's speaker frames are reported.
 */
#include "tools/kqx-call/CallDriver.h"

#include <cstdio>

#include "im/kit/services/VXAVLibCaller.h"
#include "im/kit/services/VXVoIPAcceptViewController.h"
#include "im/kit/services/VXVoIPBaseViewController.h"
#include "im/kit/services/VXVoIPInComingViewController.h"
#include "im/kit/services/VXVoIPMessageCenter.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/device/CallSpeaker.h"
#include "platform/device/PcmFiles.h"
#include "platform/kits/VoiceEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "tools/kqx-im/Output.h"

namespace kqxcall {

using kqxim::PrintLine;

CallDriver::CallDriver(CallOptions options) : options_(std::move(options)) {}

void CallDriver::tick() {
    auto& hub = VXVoIPMessageCenter::sharedInstance();
    std::shared_ptr<ui::ViewController> top;
    if (auto navigation = hub.VoIPViewController()) top = navigation->topViewController();
    const std::string name = top ? top->className() : "none";
    // The name is compared too because shown_ is weak: once the old screen is destroyed, lock()
    // gives null, which equals an absent top, and only its name against "none" still reveals the
    // end.
    if (top != shown_.lock() || name != shownName_) screenChanged(top, name);

    auto screen = std::dynamic_pointer_cast<VXVoIPBaseViewController>(top);
    if (!screen || !screen->isViewLoaded()) return;
    const std::string state = screen->callingStateLabel() ? screen->callingStateLabel()->text() : "";
    if (state != shownState_) {
        shownState_ = state;
        if (!state.empty()) PrintLine("state " + state);
    }
    if (acted_) return;
    const double onScreen = base::Clock::uptime() - shownSince_;
    if (auto incoming = std::dynamic_pointer_cast<VXVoIPInComingViewController>(screen)) {
        // An absent delay rejects at once, while a delay of 0 answers at once, so the two must
        // stay distinct.
        if (!options_.answerAfter) {
            acted_ = true;
            PrintLine("reject");
            incoming->rejectVoIPCallEvent();
        } else if (onScreen >= *options_.answerAfter) {
            acted_ = true;
            PrintLine("answer");
            incoming->acceptVoIPCallEvent();
        }
    } else if (auto talking = std::dynamic_pointer_cast<VXVoIPAcceptViewController>(screen)) {
        // Counted from when this screen was first seen: seen at uptime 100.0 with a limit of 5,
        // the first tick at or after 105.0 hangs up.
        if (options_.hangUpAfter && onScreen >= *options_.hangUpAfter) {
            acted_ = true;
            PrintLine("hang-up");
            talking->dropVoIPCallEvent();
        }
    }
}

void CallDriver::screenChanged(const std::shared_ptr<ui::ViewController>& screen, const std::string& name) {
    // Must run before shownName_ is overwritten. Going from the incoming to the talking screen
    // ends no call, since the new screen isn't null.
    if (!screen && shownName_ != "none") {
        ++callsEnded_;
        writeHeard();
    }
    shown_ = screen;
    shownName_ = name;
    // Cleared so that the new screen's state is printed even if its text equals the last one.
    shownState_.clear();
    shownSince_ = base::Clock::uptime();
    acted_ = false;
    PrintLine("screen " + name);
    if (auto talking = std::dynamic_pointer_cast<VXVoIPAcceptViewController>(screen)) {
        PrintLine("session " + talking->sessionId());
    }
}

void CallDriver::writeHeard() const {
    auto& engine = kits::VoiceEngine::shared();
    const auto counters = engine.counters();
    auto speaker = engine.speaker();
    const auto frames = speaker ? speaker->frames() : std::vector<device::CallAudioFrame>{};
    PrintLine("heard " + std::to_string(frames.size()) + " frames, " + std::to_string(counters.concealed) +
              " concealed, " + std::to_string(counters.sent) + " sent");
    char started[64];
    std::snprintf(started, sizeof started, "microphone-start %.6f", engine.microphoneStartTime());
    PrintLine(started);
    if (options_.heardFile.empty()) return;
    std::vector<int16_t> samples;
    std::string times;
    // Samples are joined without gaps, so pauses between frames show only in the times, where line
    // n belongs to frame n.
    for (const auto& frame : frames) {
        samples.insert(samples.end(), frame.samples.begin(), frame.samples.end());
        char line[40];
        std::snprintf(line, sizeof line, "%.6f\n", frame.time);
        times += line;
    }
    if (!base::files::writeAtomically(options_.heardFile,
                                      device::pcm::waveFile(samples, device::kCallSampleRate)) ||
        !base::files::writeAtomically(options_.heardFile + ".times", times)) {
        PrintLine("heard-file-failed " + options_.heardFile);
    }
}

}  // namespace kqxcall
