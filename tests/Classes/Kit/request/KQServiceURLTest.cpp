/*
 * Pins how backend addresses are built: service roots are read from the settings, lose their
 * trailing slashes, and are joined with "/api/", a controller and an action.
 */
#include "Classes/Kit/request/KQServiceURL.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/BackendTestServer.h"

namespace {

TEST(KQServiceURLTest, RootsComeFromTheSettingsWithoutATrailingSlash) {
    kqx::testing::SettingsOverride settings(nlohmann::json{
        {"backend.centerRoot", "http://c.example:81/center/"},
        {"backend.communityRoot", "http://m.example"},
        {"backend.homeRoot", "https://h.example/home//"},
        {"backend.contactsRoot", "http://x.example/contacts"},
    });
    EXPECT_EQ(KQCenterServiceURL(), "http://c.example:81/center");
    EXPECT_EQ(KQCommunityServiceURL(), "http://m.example");
    EXPECT_EQ(KQHomeServiceURL(), "https://h.example/home");
    EXPECT_EQ(KQContactsServiceURL(), "http://x.example/contacts");
}

TEST(KQServiceURLTest, ApiUrlIsRootApiControllerAction) {
    EXPECT_EQ(KQServiceURL("http://h/center", "LoginContacts", "Login"),
              "http://h/center/api/LoginContacts/Login");
    EXPECT_EQ(KQServiceURL(KQHomeServiceURL(), "HomeContacts", "GetSysVersions"),
              KQHomeServiceURL() + "/api/HomeContacts/GetSysVersions");
}

}  // namespace
