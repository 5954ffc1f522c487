/*
 * Checks the facts the app reads about its device: system version, machine name, carrier and
 * radio. The version follows a setting, while the others have setters that tests use to replace
 * the real or absent value. Those replacements are shared state that outlives a test's own
 * variables, and base::resetForTests() drops them.
 */
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <string>

#include "platform/base/Reset.h"
#include "platform/device/DeviceFacts.h"
#include "tests/support/SettingsOverride.h"

using device::DeviceFacts;

TEST(DeviceFacts, SystemVersionComesFromTheSettingWithThePhoneDefault) {
    EXPECT_EQ(DeviceFacts::systemVersion(), "10.3");
    EXPECT_EQ(DeviceFacts::systemMajorVersion(), 10);
    {
        // The override holds only inside this block, so the next one starts from the plain
        // settings again.
        kqx::testing::SettingsOverride settings(R"({"device.systemVersion": "8.4.1"})");
        EXPECT_EQ(DeviceFacts::systemVersion(), "8.4.1");
        EXPECT_EQ(DeviceFacts::systemMajorVersion(), 8);
    }
    kqx::testing::SettingsOverride odd(R"({"device.systemVersion": "beta"})");
    // A version that does not begin with a number counts as major version 0 instead of failing.
    EXPECT_EQ(DeviceFacts::systemMajorVersion(), 0);
}

TEST(DeviceFacts, MachineIsTheKernelsUntilATestSetsOne) {
    struct utsname name {};
    ASSERT_EQ(uname(&name), 0);
    EXPECT_EQ(DeviceFacts::machine(), name.machine);
    EXPECT_FALSE(DeviceFacts::machine().empty());

    DeviceFacts::setMachine("iPhone7,2");
    EXPECT_EQ(DeviceFacts::machine(), "iPhone7,2");
    // Passing nullopt takes the replacement away and uncovers the kernel's name again.
    DeviceFacts::setMachine(std::nullopt);
    EXPECT_EQ(DeviceFacts::machine(), name.machine);

    // Set once more so that the reset has something to clear.
    DeviceFacts::setMachine("iPad4,1");
    base::resetForTests();
    EXPECT_EQ(DeviceFacts::machine(), name.machine);
}

TEST(DeviceFacts, ADesktopHasNoCarrierOrRadioUntilATestGivesThem) {
    EXPECT_EQ(DeviceFacts::mobileCountryCode(), std::nullopt);
    EXPECT_EQ(DeviceFacts::mobileNetworkCode(), std::nullopt);
    EXPECT_EQ(DeviceFacts::radioAccessTechnology(), std::nullopt);

    DeviceFacts::setCarrier("460", "01");
    DeviceFacts::setRadioAccessTechnology("CTRadioAccessTechnologyLTE");
    EXPECT_EQ(DeviceFacts::mobileCountryCode(), "460");
    EXPECT_EQ(DeviceFacts::mobileNetworkCode(), "01");
    EXPECT_EQ(DeviceFacts::radioAccessTechnology(), "CTRadioAccessTechnologyLTE");

    base::resetForTests();
    EXPECT_EQ(DeviceFacts::mobileCountryCode(), std::nullopt);
    EXPECT_EQ(DeviceFacts::mobileNetworkCode(), std::nullopt);
    EXPECT_EQ(DeviceFacts::radioAccessTechnology(), std::nullopt);
}
