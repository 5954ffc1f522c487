// The page renderer's process as the app runs it: what it inherits, the limits it lives under,
// what the app does when it misbehaves, and how it ends.
#include "platform/ui/PageRenderer.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "tests/platform/ui/PageRendererTesting.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

namespace {

using kqx::testing::waitFor;
using ui::PageRenderer;

ui::PageJob pageJob(const std::string& body) {
    ui::PageJob job;
    job.load = 1;
    job.hasContent = true;
    job.body = body;
    job.baseURL = "http://example.com/";
    job.width = 375;
    job.height = 667;
    return job;
}

std::optional<PageRenderer::Result> runJob(PageRenderer& renderer, const std::string& body, double deadline) {
    std::optional<PageRenderer::Result> result;
    renderer.send(pageJob(body), deadline, [&](PageRenderer::Result r) { result = std::move(r); });
    // A renderer that is not stopped here waits for the longest of its limits.
    waitFor([&] { return result.has_value(); }, deadline + kqx::testing::kCrossThreadLimit);
    return result;
}

bool hasEnded(int pid) {
    // Reaped, or (another parent's zombie) ended.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(") ");
    return text.empty() || (close != std::string::npos && (text[close + 2] == 'Z' || text[close + 2] == 'X'));
}

// "Max cpu time  60  61  seconds" and the like, by their names.
std::map<std::string, std::string> softLimits(int pid) {
    std::map<std::string, std::string> limits;
    std::ifstream file("/proc/" + std::to_string(pid) + "/limits");
    std::string line;
    const std::regex row(R"(^(Max [a-z ]+?)\s{2,}(\S+)\s+\S+)");
    while (std::getline(file, line)) {
        std::smatch match;
        if (std::regex_search(line, match, row)) limits[match[1]] = match[2];
    }
    return limits;
}

TEST(PageRenderer, ItInheritsOnlyItsChannelAndLivesUnderItsLimits) {
    // Opened as a store or a socket of the app might be, without close-on-exec.
    const std::string marker = kqx::testing::sandboxHome() + "/store-of-the-app";
    std::ofstream(marker) << "x";
    const int leaky = open(marker.c_str(), O_RDONLY);
    ASSERT_GE(leaky, 0);
    ui::PageRendererLimits limits;
    limits.cpuSeconds = 77;
    limits.addressSpaceBytes = size_t(900) << 20;
    auto renderer = PageRenderer::start("http://example.com", limits);
    ASSERT_GT(renderer->pid(), 0);
    // Its limits are set before its first job.
    ASSERT_TRUE(waitFor([&] { return softLimits(renderer->pid())["Max cpu time"] == "77"; }));
    auto answered = runJob(*renderer, "<p>正文</p>", limits.deadlineSeconds);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->outcome, PageRenderer::Outcome::kAnswered);

    auto soft = softLimits(renderer->pid());
    EXPECT_EQ(soft["Max file size"], "0");
    EXPECT_EQ(soft["Max core file size"], "0");
    EXPECT_EQ(soft["Max address space"],
              ui::kSanitizedBuild ? "unlimited" : std::to_string(limits.addressSpaceBytes));
    std::map<int, std::string> descriptors;
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(renderer->pid()) + "/fd")) {
        std::error_code error;
        descriptors[std::stoi(entry.path().filename().string())] =
            std::filesystem::read_symlink(entry.path(), error).string();
    }
    close(leaky);
    for (const auto& [fd, target] : descriptors) EXPECT_NE(target, marker) << fd;
    EXPECT_EQ(descriptors[0], "/dev/null");
    EXPECT_EQ(descriptors[3].rfind("socket:", 0), 0u) << descriptors[3];
    EXPECT_EQ(descriptors[2].rfind("pipe:", 0), 0u) << descriptors[2];
}

TEST(PageRenderer, APageThatAllocatesPastTheCapHasItsRendererKilledAndReaped) {
    ui::PageRendererLimits limits;
    limits.memoryCapBytes = size_t(ui::kSanitizedBuild ? 400 : 300) << 20;
    limits.deadlineSeconds = 600;
    auto renderer = PageRenderer::start("http://example.com", limits);
    const int pid = renderer->pid();
    auto result = runJob(*renderer, kqx::testing::generatedWordsPage(), limits.deadlineSeconds);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, PageRenderer::Outcome::kKilledAtMemory);
    EXPECT_FALSE(renderer->usable());
    EXPECT_TRUE(hasEnded(pid));
    // Every later job fails at once.
    auto later = runJob(*renderer, "<p>x</p>", 5);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->outcome, PageRenderer::Outcome::kEnded);
}

TEST(PageRenderer, ARendererThatMisbehavesIsDoneWithAndReaped) {
    using Renderers = kqx::testing::MisbehavingRenderers;
    struct Case {
        const char* name;
        std::string program;
        PageRenderer::Outcome outcome;
    } cases[] = {
        {"one that never answers", Renderers::silent(), PageRenderer::Outcome::kKilledAtDeadline},
        {"one that answers garbage", Renderers::garbage(), PageRenderer::Outcome::kUnreadable},
        {"one that dies in its job", Renderers::dying(), PageRenderer::Outcome::kEnded},
        {"one that is never ready", Renderers::stuck(), PageRenderer::Outcome::kNotStarted},
        {"one that cannot start", kqx::testing::sandboxHome() + "/missing",
         PageRenderer::Outcome::kNotStarted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kqx::testing::RendererProgram program(c.program);
        ui::PageRendererLimits limits;
        limits.endGraceSeconds = 0.5;
        limits.startSeconds = 1;
        auto renderer = PageRenderer::start("http://example.com", limits);
        const int pid = renderer->pid();
        // A deadline every misbehaving renderer passes: the silent one is killed at it, the stuck
        // one at its start.
        auto result = runJob(*renderer, "<p>正文</p>", 0.5);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->outcome, c.outcome);
        EXPECT_FALSE(result->answer);
        EXPECT_FALSE(renderer->usable());
        if (pid > 0) EXPECT_TRUE(hasEnded(pid));
    }
}

// RLIMIT_CPU ends a renderer wherever it is, its page then shown as text: a kept one is
// retired well before, between jobs.
TEST(PageRenderer, ARendererThatHasUsedItsShareOfProcessorTimeIsToBeRetired) {
    kqx::testing::RendererProgram program(kqx::testing::MisbehavingRenderers::busy());
    ui::PageRendererLimits limits;
    limits.retireAfterCpuSeconds = 0.01;
    auto renderer = PageRenderer::start("http://example.com", limits);
    EXPECT_FALSE(renderer->worn());
    auto result = runJob(*renderer, "<p>x</p>", 30);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->outcome, PageRenderer::Outcome::kAnswered);
    EXPECT_EQ(result->answer->kind, ui::PageAnswer::Kind::kRefused);
    EXPECT_TRUE(renderer->worn());
    EXPECT_FALSE(renderer->usable());
}

TEST(PageRenderer, ItTellsASanitizersReportFromItsLimits) {
    struct Case {
        const char* line;
        bool report;
    } cases[] = {
        {"==12==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010", true},
        {"==12==ERROR: AddressSanitizer: stack-overflow on address 0x7ffd110fff48", true},
        {"==12==ERROR: LeakSanitizer: detected memory leaks", true},
        {"HtmlDocument.cpp:12:3: runtime error: signed integer overflow", true},
        {"WARNING: ThreadSanitizer: data race (pid=12)", true},
        {"==12==ERROR: AddressSanitizer: hard rss limit exhausted (3072Mb vs 3080Mb)", false},
        {"==12==ERROR: AddressSanitizer: requested allocation size 0x10000000000 exceeds maximum", false},
        {"==12==ERROR: AddressSanitizer: out of memory: allocator is trying to allocate 0x1 bytes", false},
        {"Fontconfig warning: ignoring UTF-8: not a valid region tag", false},
    };
    for (const auto& c : cases) EXPECT_EQ(PageRenderer::isSanitizerReport(c.line), c.report) << c.line;
}

// The app stops with a renderer's own report, as it would with one of its own; a renderer ended
// by a report of its limits only fails its page.
TEST(PageRendererDeathTest, ASanitizersReportInTheRendererStopsTheApp) {
    if (!ui::kSanitizedBuild) GTEST_SKIP() << "only a sanitized renderer reports";
    const auto limit = kqx::testing::MisbehavingRenderers::reporting(
        "==1==ERROR: AddressSanitizer: hard rss limit exhausted (3072Mb vs 3080Mb)");
    {
        kqx::testing::RendererProgram program(limit);
        auto renderer = PageRenderer::start("http://example.com");
        auto result = runJob(*renderer, "<p>x</p>", 30);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->outcome, PageRenderer::Outcome::kEnded);
    }
    const auto fault = kqx::testing::MisbehavingRenderers::reporting(
        "==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            kqx::testing::RendererProgram program(fault);
            auto renderer = PageRenderer::start("http://example.com");
            static_cast<void>(runJob(*renderer, "<p>x</p>", 30));
        },
        "ended with a sanitizer report .*heap-use-after-free");
}

// Run by the next test in a process of its own, which it then kills.
TEST(PageRenderer, StartsARendererAndWaits) {
    if (!std::getenv("KQX_RENDERER_OWNER")) GTEST_SKIP() << "run by ARendererEndsWhenTheAppDoes";
    auto renderer = PageRenderer::start("http://example.com");
    std::printf("renderer %d\n", renderer->pid());
    std::fflush(stdout);
    waitFor([] { return false; }, 3600);
}

TEST(PageRenderer, ARendererEndsWhenTheAppDoes) {
    const auto command =
        kqx::testing::testInChildCommand("PageRenderer.StartsARendererAndWaits", {"KQX_RENDERER_OWNER=1"});
    ASSERT_FALSE(command.empty());
    kqx::testing::ChildProcess app(command);
    ASSERT_TRUE(app.started());
    const auto pid = app.waitForOutput(std::regex("renderer (\\d+)"), kqx::testing::kCrossThreadLimit);
    ASSERT_TRUE(pid) << app.output();
    ASSERT_GT(std::stoi(*pid), 0) << app.output();
    EXPECT_FALSE(hasEnded(std::stoi(*pid)));
    app.stopWith(SIGKILL);
    EXPECT_TRUE(waitFor([&] { return hasEnded(std::stoi(*pid)); }));
}

}  // namespace
