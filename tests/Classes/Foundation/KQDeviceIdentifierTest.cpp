/*
 * Checks where the device identifier comes from and how long it lasts. The first call adopts the
 * vendor identifier, and later calls have to return that same value from the keychain, even once
 * the vendor identifier has changed. The first and third tests need a keychain without an entry
 * when they start: one compares with the current vendor identifier, the other adds the entry
 * itself.
 */
#include "Classes/Foundation/KQDeviceIdentifier.h"

#include <gtest/gtest.h>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "platform/base/Bundle.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Reset.h"
#include "platform/base/UserDefaults.h"
#include "platform/device/Keychain.h"

namespace {

TEST(KQDeviceIdentifierTest, IsTheVendorIdentifierOfTheFirstCall) {
    const std::string vendor = device::vendorIdentifier();
    const auto identifier = KQDeviceIdentifier::deviceIdentifier();
    ASSERT_TRUE(identifier.has_value());
    EXPECT_EQ(identifier->size(), 36u);
    EXPECT_EQ(*identifier, vendor);
    EXPECT_EQ(KQDeviceIdentifier::deviceIdentifier(), identifier);
}

TEST(KQDeviceIdentifierTest, SurvivesSignOutRestartAndReinstall) {
    const auto identifier = KQDeviceIdentifier::deviceIdentifier();
    ASSERT_TRUE(identifier.has_value());

    KQAccount account;
    account.UserId = "10086";
    KQAccountTool::saveAccount(account);
    KQAccountTool::removeAccount();
    // Plays the part of the restart, after the account was saved and removed above.
    base::resetForTests();
    EXPECT_EQ(KQDeviceIdentifier::deviceIdentifier(), identifier);

    // A reinstall: the app's documents and preferences go, and with them the vendor
    // identifier; the keychain stays.
    (void)base::files::remove(base::paths::documents());
    (void)base::files::remove(base::paths::preferences());
    base::resetForTests();
    // Proves that the vendor identifier really changed. Otherwise the next check could pass by
    // reading the vendor identifier afresh.
    EXPECT_NE(device::vendorIdentifier(), *identifier);
    EXPECT_EQ(KQDeviceIdentifier::deviceIdentifier(), identifier);
}

TEST(KQDeviceIdentifierTest, SyncNeverOverwritesAnEntry) {
    ASSERT_TRUE(
        device::Keychain::addIfAbsent(base::Bundle::main().identifier(), "deviceIdentifier", "FIRST"));
    KQDeviceIdentifier::syncDeviceIdentifier();
    EXPECT_EQ(KQDeviceIdentifier::deviceIdentifier(), "FIRST");
}

}  // namespace
