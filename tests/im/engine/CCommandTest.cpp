/*
 * Drives the command base class without a network by handing it an answer directly. OnResponse
 * takes the status and the server's time as text, updates the client's clock offset where it can,
 * and then calls the subclass hooks, which the probe counts.
 */
#include <gtest/gtest.h>

#include "im/engine/CClient.h"
#include "im/engine/CCommand.h"
#include "im/engine/EngineTime.h"

namespace {

// Records what the base hands its subclass.
class ProbeCommand : public Vexaro::CCommand {
  public:
    void Execute() override {}
    void Decode() override { ++decodes; }
    void Complete() override { ++completes; }
    int decodes = 0;
    int completes = 0;
};

TEST(CCommand, ReadsTheServerTimeAsSecondsOrMillisecondsByLength) {
    Vexaro::CClient& client = Vexaro::CClient::Instance();
    struct Case {
        int status;
        const char* time;
        int64_t serverTime;
        bool offsetChanges;
    };
    // Ten digits are taken as seconds and multiplied by 1000, so "1700000000" becomes
    // 1700000000000; thirteen digits are already milliseconds. With "0", a null time or a failed
    // status, the server time stays 0 and the offset is left alone.
    const Case cases[] = {
        {0, "1700000000", 1700000000000, true},
        {0, "1700000000123", 1700000000123, true},
        {0, "0", 0, false},
        {0, nullptr, 0, false},
        {30003, "1700000000", 0, false},
    };
    for (const Case& c : cases) {
        // The client is shared by the cases, so the offset is set back to a known 42 before each;
        // otherwise a change from the case before would carry over.
        client.SetClockOffset(42);
        ProbeCommand command;
        command.Attach(&client);
        command.OnResponse(c.status, c.time);
        EXPECT_EQ(command.Status(), c.status);
        EXPECT_EQ(command.ServerTime(), c.serverTime) << (c.time ? c.time : "null");
        // Decode runs on success alone, but Complete runs once either way, so a failed command
        // still finishes.
        EXPECT_EQ(command.decodes, c.status == 0 ? 1 : 0);
        EXPECT_EQ(command.completes, 1);
        // The offset is local time minus server time. The clock is read again here, a little later
        // than in OnResponse, hence the tolerance of 5000 ms.
        if (c.offsetChanges)
            EXPECT_NEAR(static_cast<double>(client.GetClockOffset()),
                        static_cast<double>(Vexaro::NowMillis() - c.serverTime), 5000.0);
        else
            EXPECT_EQ(client.GetClockOffset(), 42);
    }
}

TEST(CCommand, KeepsACopyOfTheAnswerAndIgnoresNothing) {
    ProbeCommand command;
    EXPECT_EQ(command.SetResponseData(nullptr, 3), 0);
    const uint8_t bytes[] = {1, 2, 3};
    EXPECT_EQ(command.SetResponseData(bytes, 0), 0);
    EXPECT_EQ(command.SetResponseData(bytes, 3), 1);
    EXPECT_EQ(command.ResponseLength(), 3);
    // The kept copy has a zero byte after the data that ResponseLength does not count.
    EXPECT_EQ(command.ResponseData(), (std::vector<uint8_t>{1, 2, 3, 0}));
    command.SetMessageUId("UID-1");
    EXPECT_EQ(command.MessageUId(), "UID-1");
}

}  // namespace
