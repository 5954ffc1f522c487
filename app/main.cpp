// The app's process. With a display it opens the app's window; with --tour DIR it walks the
// scripted tour headless and writes one picture per step into DIR.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "app/DesktopShell.h"
#include "app/Tour.h"
#include "platform/base/DemoHour.h"
#include "platform/base/LeakSuppressions.h"
#include "platform/base/ProcessPrivacy.h"
#include "platform/base/TerminationSignals.h"
#include "platform/ui/Application.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: kqx            run the app in a window (needs a display)\n"
                 "       kqx --tour DIR walk the scripted tour headless, one PNG per step into DIR\n");
}

}  // namespace

// The window and the tour lay out text and play sound. Nothing calls it in other builds.
extern "C" const char* __lsan_default_suppressions() {
    return base::kProcessLifetimeLeaks;
}

int main(int argc, char** argv) {
    // Its memory, environment and open store are no other process's to read.
    base::keepProcessPrivate();
    std::string tourFolder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tour") == 0 && i + 1 < argc) {
            tourFolder = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage();
            return 0;
        } else {
            usage();
            return 2;
        }
    }
    // Dates follow the demo's hour, as the sandbox's beside it do.
    if (std::string error; !base::followDemoHour(&error)) {
        std::fprintf(stderr, "kqx: %s\n", error.c_str());
        return 2;
    }
    if (tourFolder.empty() && !kqx::app::hasDisplay()) {
        std::fprintf(stderr, "kqx: no display; run `kqx --tour DIR` for the headless tour\n");
        return 1;
    }
    int status = 0;
    {
        // A kill from outside says who sent it and ends the run as the user's close does (the
        // tour at its next step).
        base::TerminationSignals signals("kqx", [](int signal) { ui::Application::shared().terminate(128 + signal); });
        status = tourFolder.empty() ? kqx::app::runDesktop() : kqx::app::Tour(tourFolder, std::cout).run();
    }
    // The run's objects are gone: the parent learns the signal from the status.
    base::TerminationSignals::endAsReceived();
    return status;
}
