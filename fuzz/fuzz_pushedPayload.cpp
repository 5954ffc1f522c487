// Arbitrary bytes as a payload the server pushes: a message (s_msg), a sync notice (s_ntf)
// or an own message from another device (<kind>Msg), each decoded through the engine's
// schema, stored in a real store and handled as the connection thread would. The first
// bytes choose the topic, the QoS, the duplicate flag and the message id; the rest is the
// payload. Nothing may crash or leak. So that a long run's store stays small, the client
// and its store start afresh every few thousand inputs.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "im/engine/CClient.h"
#include "im/engine/CVxSocket.h"
#include "im/engine/MessageStore.h"

namespace {

constexpr const char* kTopics[] = {"s_msg",   "s_ntf", "ppMsg",  "pdMsg", "pgMsg",
                                   "chatMsg", "pcMsg", "pmcMsg", "pmpMsg"};
constexpr size_t kControlBytes = 4;
constexpr int kInputsPerClient = 4096;

std::string gFolder;
int gInputs = 0;

void StartClient() {
    std::filesystem::remove_all(gFolder + "/cache");
    std::filesystem::remove_all(gFolder + "/documents");
    std::filesystem::create_directories(gFolder + "/cache");
    std::filesystem::create_directories(gFolder + "/documents");
    Vexaro::CClient& client = Vexaro::CClient::Instance();
    client.Init("fuzzkey", "fuzz.package", "fuzz-device", gFolder + "/cache", gFolder + "/documents");
    client.RegisterMessageType("VX:TxtMsg", 3);
    client.RegisterMessageType("VX:InfoNtf", 1);
    client.RegisterMessageType("VX:CmdMsg", 0);
    if (client.OpenUserStore("fuzzuser") != 1) std::abort();
}

void StopClient() {
    Vexaro::CClient::Instance().Uninit();
    Vexaro::MessageStore::Instance().Close();
}

void Finish() {
    StopClient();
    std::filesystem::remove_all(gFolder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz_pushedPayload.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    gFolder = pattern;
    StartClient();
    std::atexit(Finish);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kControlBytes) return 0;
    if (++gInputs % kInputsPerClient == 0) {
        StopClient();
        StartClient();
    }
    const char* topic = kTopics[data[0] % (sizeof kTopics / sizeof kTopics[0])];
    const int qos = data[1] & 3;
    Vexaro::PublishInfo info;
    info.duplicate = (data[1] & 4) != 0 ? 1 : 0;
    info.messageId = static_cast<uint16_t>(data[2] << 8 | data[3]);
    const uint8_t* payload = data + kControlBytes;
    Vexaro::CClient::Instance().OnPublish(topic, "fuzz-target", qos, payload,
                                          static_cast<int>(size - kControlBytes), info);
    return 0;
}
