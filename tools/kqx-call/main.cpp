// kqx-call: voice calls from the command line, through the messaging kit's own call screens.
//   kqx-call --token T [--app-key K] [--navi URL] (--serve | --call ID)
//            [--answer-after S] [--hang-up-after S] [--say WAV] [--heard FILE] [--port P]
// Signs in with the token (or KQX_IM_TOKEN, which keeps it out of the process list; it is never
// printed), prints "connected user ID", then one line per screen change and state line (see
// CallDriver.h). Incoming calls are answered --answer-after seconds after their screen shows,
// or rejected without it; --hang-up-after ends a call that long after the talking screen
// showed. --call places one call and leaves when it has ended; --serve serves calls until
// SIGINT/SIGTERM. --say names the microphone's WAVE file (16-bit, 16 kHz, mono); --heard writes
// what the speaker played when a call ends (the frames it keeps, the call's last 30 seconds),
// as a WAVE file and FILE.times (one frame's monotonic time per line, the clock both parties
// on a machine share).
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "im/engine/ConnectionManager.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/services/VXAVLibCaller.h"
#include "platform/base/Clock.h"
#include "platform/base/DemoHour.h"
#include "platform/base/Files.h"
#include "platform/base/LeakSuppressions.h"
#include "platform/base/Paths.h"
#include "platform/base/ProcessPrivacy.h"
#include "platform/base/Queue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tools/kqx-call/CallDriver.h"
#include "tools/kqx-im/Output.h"

// The call screens lay out text and play sound. Nothing calls it in other builds.
extern "C" const char* __lsan_default_suppressions() {
    return base::kProcessLifetimeLeaks;
}

namespace {

using kqxcall::CallOptions;
using kqxim::PrintLine;

const char* const kCallUsage =
    "usage: kqx-call --token T [--app-key K] [--navi URL] (--serve | --call ID)\n"
    "                [--answer-after S] [--hang-up-after S] [--say WAV] [--heard FILE] [--port P]\n";

bool parseSeconds(const std::string& value, double& out) {
    char* end = nullptr;
    out = std::strtod(value.c_str(), &end);
    return end != value.c_str() && *end == '\0' && out >= 0 && out <= 86400;
}

bool parseCallOptions(int argc, char** argv, CallOptions& options, std::string& error) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--serve") {
            options.serve = true;
            continue;
        }
        static const std::vector<std::string> valued = {"--token", "--app-key",      "--navi",
                                                        "--call",  "--answer-after", "--hang-up-after",
                                                        "--say",   "--heard",        "--port"};
        if (std::find(valued.begin(), valued.end(), name) == valued.end()) {
            error = "unknown option " + name;
            return false;
        }
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            error = name + " needs a value";
            return false;
        }
        const std::string& value = arguments[++i];
        double seconds = 0;
        if (name == "--token") options.token = value;
        if (name == "--app-key") options.appKey = value;
        if (name == "--navi") options.navigationUrl = value;
        if (name == "--call") options.callee = value;
        if (name == "--say") options.sayFile = value;
        if (name == "--heard") options.heardFile = value;
        if (name == "--answer-after" || name == "--hang-up-after") {
            if (!parseSeconds(value, seconds)) {
                error = name + " takes seconds from 0 to 86400";
                return false;
            }
            (name == "--answer-after" ? options.answerAfter : options.hangUpAfter) = seconds;
        }
        if (name == "--port") {
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || port < 1024 || port > 65525) {
                error = "--port takes a port from 1024 to 65525";
                return false;
            }
            options.localPort = static_cast<int>(port);
        }
    }
    if (options.serve == !options.callee.empty()) {
        error = "one of --serve and --call";
        return false;
    }
    if (options.token.empty()) {
        if (const char* fromEnvironment = std::getenv("KQX_IM_TOKEN")) options.token = fromEnvironment;
    }
    if (options.token.empty()) {
        error = "a token is needed (--token or KQX_IM_TOKEN)";
        return false;
    }
    if (options.appKey.empty()) options.appKey = base::Settings::string("vexaro.appKey", "k7tq2mzr9hvy4");
    return true;
}

// The call microphone reads its file, and the call signalling its navigation, from the
// settings: the settings in force, plus those two.
bool useCallSettings(const CallOptions& options) {
    nlohmann::json settings = nlohmann::json::object();
    if (const char* current = std::getenv("KQX_SETTINGS")) {
        if (auto text = base::files::read(current)) {
            auto parsed = nlohmann::json::parse(*text, nullptr, false);
            if (parsed.is_object()) settings = parsed;
        }
    }
    if (!options.sayFile.empty()) settings["device.callMicrophone"] = options.sayFile;
    if (!options.navigationUrl.empty()) settings["vexaro.navigationUrl"] = options.navigationUrl;
    const std::string file = base::paths::tmp() + "/kqx-call-settings.json";
    if (!base::files::createDirectories(base::paths::tmp()) ||
        !base::files::writeAtomically(file, settings.dump())) {
        return false;
    }
    setenv("KQX_SETTINGS", file.c_str(), 1);
    base::Settings::reload();
    return true;
}

// A bare window whose root screen the call screens lie over.
std::shared_ptr<ui::Window> makeCallWindow() {
    auto window = std::make_shared<ui::Window>(ui::Rect::make(0, 0, 375, 667));
    window->setRootViewController(std::make_shared<ui::ViewController>());
    window->makeKeyAndVisible();
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    // Its token (in its environment too) and messages are no other process's to read.
    base::keepProcessPrivate();
    CallOptions options;
    std::string error;
    if (!parseCallOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "kqx-call: %s\n%s", error.c_str(), kCallUsage);
        return 2;
    }
    if ((!options.sayFile.empty() || !options.navigationUrl.empty()) && !useCallSettings(options)) {
        std::fprintf(stderr, "kqx-call: cannot write its settings under %s\n", base::paths::tmp().c_str());
        return 1;
    }
    // The demo company's messages and call records are dated as the app's and the sandbox's.
    if (!base::followDemoHour(&error)) {
        std::fprintf(stderr, "kqx-call: %s\n", error.c_str());
        return 2;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    auto& loop = base::RunLoop::main();  // this thread is the main thread from here on
    auto window = makeCallWindow();
    auto& kit = VXIM::sharedVXIM();
    kit.initWithAppKey(options.appKey);
    // Beside the app on one machine, the two parties must not draw the same local port.
    if (options.localPort != 0) VXAVLibCaller::sharedAVLibCaller().fixVoipLocalPortDraw(options.localPort);
    if (!options.navigationUrl.empty()) Vexaro::ConnectionManager::SetNavigationUrl(options.navigationUrl);
    kit.connectWithToken(
        options.token,
        [callee = options.callee](const std::string& userId) {
            base::mainQueue().async([callee, userId] {
                PrintLine("connected user " + userId);
                if (!callee.empty()) VXIM::sharedVXIM().startVoIPCallWithTargetId(callee);
            });
        },
        [](int code) { PrintLine("connect-error " + std::to_string(code)); },
        [] { PrintLine("token incorrect"); });

    auto driver = std::make_shared<kqxcall::CallDriver>(options);
    const bool placing = !options.callee.empty();
    base::DispatchTimer looking(base::mainQueue(), 0.05, [driver, placing, &loop] {
        driver->tick();
        if (placing && driver->callsEnded() > 0) loop.stop();
    });
    std::atomic<bool> leaving{false};
    std::thread signals([&] {
        const timespec step{0, 50 * 1000 * 1000};
        while (!leaving.load()) {
            if (sigtimedwait(&stopSignals, nullptr, &step) > 0) {
                loop.post([&loop] { loop.stop(); });
                return;
            }
        }
    });
    loop.run();
    looking.cancel();
    leaving.store(true);
    signals.join();
    kit.logout();
    kqxim::UninitEngineOrExit();
    PrintLine("stopped");
    return 0;
}
