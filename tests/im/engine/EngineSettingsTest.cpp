/*
 * Checks the engine's tunable values: the timings a client holds and the eight-byte mask applied
 * to message bodies. Both start from defaults, can be replaced at run time and return to their
 * defaults through base::resetForTests. The mask can also come from a settings file named by
 * KQX_SETTINGS, which takes effect after a reset.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "im/engine/CClient.h"
#include "im/engine/EngineSettings.h"
#include "im/engine/EngineTimings.h"
#include "im/engine/VmtpFraming.h"
#include "platform/base/Reset.h"
#include "tests/support/TestEnvironment.h"

namespace {

using Vexaro::EngineSettings;

TEST(EngineSettings, TimingsDefaultToTheProtocolValues) {
    const Vexaro::EngineTimings timings;
    EXPECT_EQ(timings.tcpConnectTimeout, 5);
    EXPECT_EQ(timings.closeFlushGrace, 4);
    EXPECT_EQ(timings.connectTimeout, 30);
    EXPECT_EQ(timings.selectWaitMillis, 1000);
    EXPECT_EQ(timings.longAnswerSelectWaitMillis, 10);
    EXPECT_EQ(timings.pingInterval, 180);
    EXPECT_EQ(timings.pingThrottle, 5);
    EXPECT_EQ(timings.pingAnswerTimeout, 3);
    EXPECT_EQ(timings.connectAckTimeout, 9);
    EXPECT_EQ(timings.responseTimeout, 31);
}

TEST(EngineSettings, AClientsTimingsLastUntilItIsUninitialised) {
    Vexaro::CClient& client = Vexaro::CClient::Instance();
    Vexaro::EngineTimings timings;
    // Only one field is changed, and the reset must bring back its default of 180 along with the
    // real clock.
    timings.pingInterval = 0.5;
    client.SetTimings(timings);
    EXPECT_EQ(client.Timings().pingInterval, 0.5);
    base::resetForTests();
    EXPECT_EQ(client.Timings().pingInterval, 180);
    EXPECT_EQ(client.Timings().clock, Vexaro::EngineClock::Real());
}

TEST(EngineSettings, BodyMaskParsesExactlySixteenHexDigits) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Sixteen digits are two for each of the eight bytes. 15 and 17 digits, a letter past f and a
    // leading space are all refused, so nothing is padded, cut or skipped.
    const Case cases[] = {
        {"0123456789abcdef", true},   {"0123456789ABCDEF", true},  {"0123456789abcde", false},
        {"0123456789abcdef0", false}, {"0123456789abcdeg", false}, {"", false},
        {" 123456789abcdef", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EngineSettings::ParseBodyMask(c.text).has_value(), c.valid) << c.text;
    // Digits are read in pairs from left to right: "00" is the first byte and "e4" the last.
    EXPECT_EQ(*EngineSettings::ParseBodyMask("00ff10a0b1c2d3e4"),
              (EngineSettings::BodyMask{0x00, 0xFF, 0x10, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4}));
}

TEST(EngineSettings, TheConfiguredMaskIsTheOneAppliedToBodies) {
    EXPECT_EQ(EngineSettings::GetBodyMask(), EngineSettings::kDefaultBodyMask);
    const EngineSettings::BodyMask mask = {9, 8, 7, 6, 5, 4, 3, 2};
    EngineSettings::SetBodyMask(mask);
    // A body of zeros comes out as the mask itself, and eight different values would show a wrong
    // order.
    std::vector<uint8_t> body(8, 0);
    Vexaro::MaskBody(body.data(), body.size());
    EXPECT_EQ(body, std::vector<uint8_t>(mask.begin(), mask.end()));
    base::resetForTests();
    EXPECT_EQ(EngineSettings::GetBodyMask(), EngineSettings::kDefaultBodyMask);
}

TEST(EngineSettings, TheMaskComesFromTheSettingsAndAMalformedOneFallsBackToTheDefault) {
    struct Case {
        const char* value;
        EngineSettings::BodyMask expected;
    };
    const Case cases[] = {
        {"0102030405060708", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"not a mask", EngineSettings::kDefaultBodyMask},
        {"01020304", EngineSettings::kDefaultBodyMask},
    };
    const std::string path = kqx::testing::sandboxHome() + "/settings-override.json";
    for (const Case& c : cases) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the reset below.
        std::ofstream(path) << "{\"vexaro.bodyMask\": \"" << c.value << "\"}";
        setenv("KQX_SETTINGS", path.c_str(), 1);
        base::resetForTests();
        EXPECT_EQ(EngineSettings::GetBodyMask(), c.expected) << c.value;
    }
    // The variable belongs to the whole process, so it is removed before the last reset; otherwise
    // the malformed value would stay configured for later tests.
    unsetenv("KQX_SETTINGS");
    base::resetForTests();
    EXPECT_EQ(EngineSettings::GetBodyMask(), EngineSettings::kDefaultBodyMask);
}

}  // namespace
