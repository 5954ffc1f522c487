#include "app/Tour.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/Settings.h"
#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "tests/support/TestEnvironment.h"

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
}

bool isPng(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[8] = {};
    in.read(magic, sizeof magic);
    return in && std::string(magic + 1, 3) == "PNG";
}

// The tour against the demo backend and its demo data, as scripts/run runs it.
TEST(TourTest, WalksEveryStepAndWritesOnePicturePerStep) {
    sandbox::BackendServer server(sandbox::BackendServer::Options{});
    ASSERT_GT(server.start(), 0);
    sandbox::DemoBackend demo(KQX_DEMO_DATA);
    std::string error;
    ASSERT_TRUE(demo.load(&error)) << error;
    demo.install(server);

    const std::string folder = kqx::testing::sandboxHome() + "/tour";
    const std::string settings = kqx::testing::sandboxHome() + "/settings.json";
    std::ofstream(settings) << nlohmann::json{{"backend.centerRoot", server.root(sandbox::Service::Center)},
                                              {"backend.communityRoot",
                                               server.root(sandbox::Service::Community)},
                                              {"backend.homeRoot", server.root(sandbox::Service::Home)},
                                              {"backend.contactsRoot",
                                               server.root(sandbox::Service::Contacts)}}
                                   .dump();
    setenv("KQX_SETTINGS", settings.c_str(), 1);
    base::Settings::reload();

    std::ostringstream out;
    const int code = kqx::app::Tour(folder, out).run();
    unsetenv("KQX_SETTINGS");
    base::Settings::reload();

    EXPECT_EQ(code, 0) << out.str();
    auto printed = lines(out.str());
    ASSERT_FALSE(printed.empty());
    std::vector<std::string> steps;
    for (const auto& line : printed) {
        if (line.rfind("step ", 0) == 0) steps.push_back(line);
    }
    // Three launches, the guide each time, two visitors and one password login, five tabs each.
    EXPECT_GE(steps.size(), 35u);
    for (const auto& line : steps) EXPECT_NE(line.find(" ok "), std::string::npos) << line;
    EXPECT_NE(printed.back().find("0 failed"), std::string::npos) << printed.back();

    size_t pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".png") {
            ++pictures;
            EXPECT_TRUE(isPng(entry.path())) << entry.path();
        }
    }
    EXPECT_EQ(pictures, steps.size());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "01-first-launch.png"));
    // The app's sandboxes of the launches are gone again.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder) / ".homes"));
}

}  // namespace
