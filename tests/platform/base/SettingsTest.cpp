#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/base/Bundle.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Reset.h"
#include "platform/base/Settings.h"
#include "tests/support/TestEnvironment.h"

using namespace base;

namespace {

// Each test leaves the environment as it found it: no override, the built-in resources.
class SettingsTest : public ::testing::Test {
  protected:
    void TearDown() override {
        unsetenv("KQX_SETTINGS");
        unsetenv("KQX_RESOURCES");
        Settings::reload();
    }

    std::string writeOverride(const std::string& content) {
        std::string path = files::join(paths::tmp(), "override.json");
        EXPECT_TRUE(files::writeAtomically(path, content));
        setenv("KQX_SETTINGS", path.c_str(), 1);
        Settings::reload();
        return path;
    }
};

}  // namespace

TEST_F(SettingsTest, DefaultsComeFromTheResources) {
    EXPECT_EQ(Settings::string("app.identifier"), "com.kqx.app");
    EXPECT_EQ(Settings::string("backend.centerRoot"), "http://127.0.0.1:18080/center");
    EXPECT_EQ(Settings::string("app.timeZone"), "Asia/Shanghai");
    EXPECT_EQ(Settings::string("no.such.key", "fallback"), "fallback");
    EXPECT_EQ(Bundle::main().shortVersion(), "2.3.0");
    EXPECT_EQ(Bundle::main().build(), "230");
    EXPECT_EQ(Bundle::main().identifier(), "com.kqx.app");
}

TEST_F(SettingsTest, OverrideFileWinsKeyByKey) {
    writeOverride(R"({"backend.centerRoot": "http://127.0.0.1:9/center", "test.port": 18081,
                      "test.on": true, "test.text": "12.5", "test.null": null})");
    EXPECT_EQ(Settings::string("backend.centerRoot"), "http://127.0.0.1:9/center");
    EXPECT_EQ(Settings::string("backend.homeRoot"), "http://127.0.0.1:18080/home");
    EXPECT_EQ(Settings::string("test.port"), "18081");
    EXPECT_EQ(Settings::number("test.port"), 18081);
    EXPECT_EQ(Settings::number("test.text"), 12.5);
    EXPECT_EQ(Settings::number("app.identifier", -1), -1);  // not numeric
    EXPECT_TRUE(Settings::boolean("test.on"));
    EXPECT_TRUE(Settings::boolean("test.port"));
    EXPECT_EQ(Settings::string("test.null", "fallback"), "fallback");

    // The override is read again after a reset, and forgotten once the variable is gone.
    unsetenv("KQX_SETTINGS");
    EXPECT_EQ(Settings::string("test.port"), "18081");
    base::resetForTests();
    EXPECT_EQ(Settings::string("test.port"), "");
}

TEST_F(SettingsTest, BadOverrideFilesGiveTheDefaultsAndNeverShowValues) {
    struct Case {
        const char* name;
        std::optional<std::string> content;
    } cases[] = {
        {"malformed", R"({"backend.cipherKey": "s3cr3tValue", )"},
        {"not an object", R"(["s3cr3tValue"])"},
        {"missing", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string path = writeOverride(c.content.value_or(""));
        if (!c.content) files::remove(path);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(Settings::string("backend.cipherKey"), "quorvale") << c.name;
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(path), std::string::npos) << c.name << ": " << said;
        EXPECT_EQ(said.find("s3cr3tValue"), std::string::npos) << c.name;
        EXPECT_EQ(said.find("quorvale"), std::string::npos) << c.name;
    }
}

TEST_F(SettingsTest, BooleanAndNumberForms) {
    writeOverride(R"({"a": "yes", "b": "No", "c": 0, "d": "maybe", "e": " 1 ", "f": "1e3", "g": "12px"})");
    EXPECT_TRUE(Settings::boolean("a"));
    EXPECT_FALSE(Settings::boolean("b", true));
    EXPECT_FALSE(Settings::boolean("c", true));
    EXPECT_TRUE(Settings::boolean("d", true));  // not a boolean: the fallback
    EXPECT_TRUE(Settings::boolean("e"));
    EXPECT_EQ(Settings::number("f"), 1000);
    EXPECT_EQ(Settings::number("g", 7), 7);
    EXPECT_EQ(Settings::number("missing", 3), 3);
}

TEST_F(SettingsTest, ResourcesFolderFromTheEnvironment) {
    const std::string folder = files::join(paths::tmp(), "resources");
    ASSERT_TRUE(files::createDirectories(folder + "/Vexaro.bundle"));
    ASSERT_TRUE(files::writeAtomically(folder + "/settings.json", R"({"app.build": "999"})"));
    ASSERT_TRUE(files::writeAtomically(folder + "/Vexaro.bundle/back.png", "png"));
    setenv("KQX_RESOURCES", folder.c_str(), 1);
    Settings::reload();

    EXPECT_EQ(Bundle::main().resourcePath(), folder);
    EXPECT_EQ(Bundle::main().build(), "999");
    EXPECT_EQ(Bundle::main().shortVersion(), "");
    struct Case {
        const char* name;
        const char* type;
        std::optional<std::string> expected;
    } cases[] = {
        {"settings", "json", folder + "/settings.json"},
        {"settings.json", "", folder + "/settings.json"},
        {"Vexaro.bundle/back", "png", folder + "/Vexaro.bundle/back.png"},
        {"Vexaro", "bundle", folder + "/Vexaro.bundle"},
        {"missing", "png", std::nullopt},
        {"", "", std::nullopt},
        {"../resources/settings", "json", std::nullopt},
        {"Vexaro.bundle/../settings", "json", std::nullopt},
        {"/etc/passwd", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bundle::main().pathForResource(c.name, c.type), c.expected) << c.name;
}

TEST_F(SettingsTest, CheckoutResourcesAreFoundWithoutConfiguration) {
    std::optional<std::string> path = Bundle::main().pathForResource("settings", "json");
    ASSERT_TRUE(path);
    EXPECT_TRUE(files::read(*path)->find("app.shortVersion") != std::string::npos);
}

TEST_F(SettingsTest, StringsTablesGiveTheKeyForWhateverTheyLack) {
    EXPECT_EQ(Bundle::main().localizedStringForKey("CopyURL", "VexaroKit"), "复制链接");

    const std::string folder = files::join(paths::tmp(), "strings");
    ASSERT_TRUE(files::createDirectories(folder));
    ASSERT_TRUE(files::writeAtomically(folder + "/Good.strings.json", R"({"a": "甲", "n": 3, "z": null})"));
    ASSERT_TRUE(files::writeAtomically(folder + "/Broken.strings.json", R"({"a": )"));
    setenv("KQX_RESOURCES", folder.c_str(), 1);
    resetForTests();
    struct Case {
        const char* key;
        const char* table;
        const char* expected;
    } cases[] = {
        {"a", "Good", "甲"},    {"missing", "Good", "missing"}, {"n", "Good", "n"},  {"z", "Good", "z"},
        {"a", "Broken", "a"},   {"a", "Absent", "a"},           {"", "Good", ""},    {"a", "../Good", "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bundle::main().localizedStringForKey(c.key, c.table), c.expected) << c.key << " in " << c.table;
    unsetenv("KQX_RESOURCES");
    resetForTests();
}
