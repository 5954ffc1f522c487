// kqx-sandbox: the demo backend services on 127.0.0.1, in the foreground until SIGINT/SIGTERM.
#include <nlohmann/json.hpp>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sandbox/BackendServer.h"
#include "sandbox/BackendText.h"
#include "sandbox/Clock.h"
#include "sandbox/DemoBackend.h"
#include "sandbox/DemoMessagingWorld.h"
#include "sandbox/SandboxOptions.h"
#include "sandbox/VoiceCallServer.h"

namespace {

// " from process <pid> (<name>)" for a signal a process sent; "" for the kernel's.
std::string senderOf(const siginfo_t& info) {
    if (info.si_code > 0 || info.si_pid <= 0) return "";
    std::string name;
    std::ifstream comm("/proc/" + std::to_string(info.si_pid) + "/comm");
    std::getline(comm, name);
    return " from process " + std::to_string(info.si_pid) + (name.empty() ? "" : " (" + name + ")");
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto options =
        sandbox::SandboxOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "kqx-sandbox: %s\n%s", error.c_str(), sandbox::SandboxOptions::usage().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(sandbox::SandboxOptions::usage().c_str(), stdout);
        return 0;
    }

    // Before anything reads the clock: the demo world counts back from its start.
    sandbox::setWallClockShift(options->clockShift);
    sandbox::DemoBackend demo(options->dataFolder);
    if (!demo.load(&error)) {
        std::fprintf(stderr, "kqx-sandbox: %s\n", error.c_str());
        return 1;
    }
    // Blocked before any thread starts, so that every thread inherits the mask and the
    // signals wait for sigwait below instead of interrupting a worker.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    sandbox::BackendServer server({options->cipherKey, "127.0.0.1", options->port});
    demo.install(server);
    const int port = server.start();
    if (port < 0) {
        std::fprintf(stderr, "kqx-sandbox: cannot listen on 127.0.0.1:%d\n", options->port);
        return 1;
    }
    std::printf("kqx-sandbox: %zu demo accounts, listening on 127.0.0.1:%d\n", demo.accountCount(), port);
    if (options->clockShift != 0)
        std::printf("  %-10s %s (the demo's hour)\n", "clock", sandbox::localTimeText(sandbox::nowMillis()).c_str());
    for (auto service : {sandbox::Service::Center, sandbox::Service::Community, sandbox::Service::Home,
                         sandbox::Service::Contacts}) {
        std::printf("  %-10s %s\n", sandbox::serviceName(service), server.root(service).c_str());
    }

    // The messaging service beside the backend: navigation on the next port, the protocol
    // server on the one after, files on the next (any free ports with --port 0).
    // Voice calls on UDP: the control port on the backend's fifth port and the relay on the sixth.
    sandbox::DemoMessagingWorld::Options world{options->dataFolder, options->port == 0 ? 0 : options->port + 1,
                                               "http://127.0.0.1:" + std::to_string(port),
                                               options->port == 0 ? 0 : options->port + 4};
    // Its texts name the interviews as the backend holds them.
    world.interviewAt = [&demo](const std::string& userId, const std::string& positionId) {
        return demo.interviewAt(userId, positionId);
    };
    sandbox::DemoMessagingWorld messaging(world);
    // The demo company answers the demo seeker's texts a second later.
    messaging.setReplyDelay(1);
    if (!messaging.start(&error)) {
        std::fprintf(stderr, "kqx-sandbox: %s\n", error.c_str());
        server.stop();
        return 1;
    }
    // One world: an account registered on the backend signs in to messaging with its token.
    demo.setAccountAdded([&messaging](const nlohmann::json& record) { messaging.addAccount(record); });
    // And a member the backend lets into a group may write to it.
    demo.setGroupChanged([&messaging](const std::string& groupId, const std::string& name,
                                      const std::vector<std::string>& members) {
        messaging.setGroup(groupId, name, members);
    });
    std::printf("  %-10s %s (%zu messaging tokens)\n", "navigation", messaging.navigationUrl().c_str(),
                messaging.tokenCount());
    std::printf("  %-10s %s\n", "messaging", messaging.messagingAddress().c_str());
    std::printf("  %-10s http://%s/\n", "files", messaging.filesAddress().c_str());
    if (const auto* voice = messaging.voiceCalls()) {
        std::printf("  %-10s udp 127.0.0.1:%d (relay udp 127.0.0.1:%d)\n", "voice", voice->controlPort(),
                    voice->relayPort());
    }
    std::fflush(stdout);

    // Its log says who stopped it: the run that started it when the app ended, or another.
    siginfo_t received{};
    while (sigwaitinfo(&stopSignals, &received) < 0 && errno == EINTR) {
    }
    messaging.stop();
    server.stop();
    std::printf("kqx-sandbox: stopped by %s%s\n", received.si_signo == SIGINT ? "SIGINT" : "SIGTERM",
                senderOf(received).c_str());
    return 0;
}
