/*
 * Gives call tests loopback servers wired into the app's settings, a way to find a usable pair of
 * UDP ports, and a recorder of a request's outcome. The sandbox starts both servers before it
 * builds the settings override, because the navigation URL is taken from the running server. The
 * recorder may be written from one thread and read from another, so a single mutex guards all of
 * its fields.
 */
#include "tests/protocol-stack/Voip/VoipTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "protocol-stack/Voip/VoipTesting.h"
#include "tests/support/TestEnvironment.h"

namespace kqx::testing {

VoipSandbox::VoipSandbox() {
    EXPECT_GT(navigation.start(), 0);
    EXPECT_TRUE(voice.start());
    navigation.setVoipServer(voice.controlAddress());
    settings_ =
        std::make_unique<SettingsOverride>(nlohmann::json{{"vexaro.navigationUrl", navigation.url()}});
}

VoipSandbox::~VoipSandbox() {
    // The members are destroyed after this body, so the servers and the settings override still
    // exist while the remaining threads finish.
    EXPECT_TRUE(voip::testing::waitForThreads(kCrossThreadLimit));
}

namespace {

// A UDP socket on every local address and `port` (0: any free one); its port, or -1.
int bindVoipProbe(int port, int& fd) {
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    return ntohs(address.sin_port);
}

}  // namespace

int freeCallPort() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        int first = -1, second = -1;
        const int port = bindVoipProbe(0, first);
        // The second port is bound while the first is still held, which shows both free at the
        // same moment. The highest base port accepted is 65525, as 65525 + 10 = 65535.
        const bool bothFree = port > 0 && port + 10 <= 65535 && bindVoipProbe(port + 10, second) == port + 10;
        // The probe leaves its descriptor open even when bind fails, so both are closed here
        // whatever the outcome.
        if (first >= 0) ::close(first);
        if (second >= 0) ::close(second);
        if (bothFree) return port;
    }
    ADD_FAILURE() << "no free pair of UDP ports";
    return 0;
}

size_t voipDatagramsAt(const sandbox::VoiceCallServer& server, bool relay) {
    size_t count = 0;
    for (const auto& datagram : server.received()) count += datagram.relay == relay ? 1 : 0;
    return count;
}

int RecordedVoipReport::OnData(const char* data, int length) {
    std::lock_guard guard(lock_);
    ++reports_;
    // Copied by length, so zero bytes inside the data are kept.
    data_ = std::string(data, static_cast<size_t>(length));
    return 1;
}

void RecordedVoipReport::OnError(int code, const char* message) {
    std::lock_guard guard(lock_);
    ++reports_;
    code_ = code;
    message_ = message ? message : "";
}

bool RecordedVoipReport::wait() {
    // reports() takes the lock on every poll, so wait() must not be called with it held.
    return waitFor([this] { return reports() > 0; });
}

int RecordedVoipReport::reports() const {
    std::lock_guard guard(lock_);
    return reports_;
}

std::optional<std::string> RecordedVoipReport::data() const {
    std::lock_guard guard(lock_);
    return data_;
}

int RecordedVoipReport::code() const {
    std::lock_guard guard(lock_);
    return code_;
}

std::string RecordedVoipReport::message() const {
    std::lock_guard guard(lock_);
    return message_;
}

}  // namespace kqx::testing
