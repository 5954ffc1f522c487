// kqx-im: the messaging engine from the command line.
//   kqx-im --token T [--app-key K] [--navi URL]
// The token may also come from the environment variable KQX_IM_TOKEN, which keeps it out of
// the process list. It is never printed.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "im/engine/CClient.h"
#include "im/engine/ConnectAckListener.h"
#include "im/engine/ConnectionManager.h"
#include "im/engine/EntryPoints.h"
#include "im/engine/ExceptionListener.h"
#include "platform/base/Paths.h"
#include "platform/base/Settings.h"

namespace {

std::mutex gOutputLock;

void PrintLine(const std::string& line) {
    std::lock_guard<std::mutex> guard(gOutputLock);
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

class PrintingConnectListener : public Vexaro::ConnectAckListener {
  public:
    void OnConnectAck(int status, const char* text) override {
        if (status == 0)
            PrintLine(std::string("status connected user ") + text);
        else
            PrintLine("status connect-failed " + std::to_string(status) + " " + text);
    }
};

class PrintingExceptionListener : public Vexaro::ExceptionListener {
  public:
    void OnException(int code, const char* text) override {
        PrintLine("exception " + std::to_string(code) + " " + text);
    }
};

struct Options {
    std::string token;
    std::string appKey;
    std::string navigationUrl;
};

const char* const kUsage = "usage: kqx-im --token T [--app-key K] [--navi URL]\n";

bool Parse(int argc, char** argv, Options& options, std::string& error) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name != "--token" && name != "--app-key" && name != "--navi") {
            error = "unknown option " + name;
            return false;
        }
        if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
            error = name + " needs a value";
            return false;
        }
        const std::string& value = arguments[++i];
        if (name == "--token") options.token = value;
        if (name == "--app-key") options.appKey = value;
        if (name == "--navi") options.navigationUrl = value;
    }
    if (options.token.empty()) {
        if (const char* fromEnvironment = std::getenv("KQX_IM_TOKEN")) options.token = fromEnvironment;
    }
    if (options.token.empty()) {
        error = "a token is needed (--token or KQX_IM_TOKEN)";
        return false;
    }
    if (options.appKey.empty()) options.appKey = base::Settings::string("vexaro.appKey", "kqxdemoappkey");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!Parse(argc, argv, options, error)) {
        std::fprintf(stderr, "kqx-im: %s\n%s", error.c_str(), kUsage);
        return 2;
    }

    // Blocked before the engine starts its threads, so that they inherit the mask and the
    // signals wait for sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    const std::string caches = base::paths::caches();
    const std::string documents = base::paths::documents();
    if (Vexaro::InitClient(options.appKey.c_str(), "com.kqx.app", "", caches.c_str(), documents.c_str()) ==
        nullptr) {
        std::fprintf(stderr, "kqx-im: cannot start the engine in %s\n", base::paths::home().c_str());
        return 1;
    }
    if (!options.navigationUrl.empty()) Vexaro::ConnectionManager::SetNavigationUrl(options.navigationUrl);

    PrintingExceptionListener exceptions;
    PrintingConnectListener connectAck;
    Vexaro::SetExceptionListener(&exceptions);
    PrintLine("status connecting " + Vexaro::ConnectionManager::NavigationUrl());
    Vexaro::Connect(options.token.c_str(), &connectAck, true);

    int received = 0;
    sigwait(&stopSignals, &received);
    Vexaro::Disconnect(2);
    Vexaro::ConnectionManager::WaitForThreads(10);
    PrintLine("status disconnected");
    return 0;
}
