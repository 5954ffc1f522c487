// The page renderer's process as the app runs it: what it inherits, the limits it lives under,
// what the app does when it misbehaves, and how it ends.
#include "platform/ui/PageRenderer.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/ProcessPrivacy.h"
#include "platform/ui/SanitizerFrames.h"
#include "platform/ui/WebView.h"
#include "platform/ui/page-engine/PageBuilder.h"
#include "sandbox/BackendServer.h"
#include "sandbox/DemoBackend.h"
#include "sandbox/PublicServicePages.h"
#include "tests/platform/ui/PageRendererTesting.h"
#include "tests/platform/ui/page-engine/PageInProcess.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

namespace {

using kqx::testing::waitFor;
using ui::PageRenderer;

std::optional<PageRenderer::Result> runJob(PageRenderer& renderer, ui::PageJob job, double deadline) {
    std::optional<PageRenderer::Result> result;
    renderer.send(std::move(job), deadline, [&](PageRenderer::Result r) { result = std::move(r); });
    // A renderer that is not stopped here waits for the longest of its limits.
    waitFor([&] { return result.has_value(); }, deadline + kqx::testing::kCrossThreadLimit);
    return result;
}

std::optional<PageRenderer::Result> runJob(PageRenderer& renderer, const std::string& body, double deadline) {
    return runJob(renderer, kqx::testing::layoutJob(body), deadline);
}

bool hasEnded(int pid) {
    // Reaped, or (another parent's zombie) ended.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(") ");
    return text.empty() || (close != std::string::npos && (text[close + 2] == 'Z' || text[close + 2] == 'X'));
}

// The processor time a process has used.
double cpuSeconds(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::string field;
    double ticks = 0;
    // utime and stime, the 12th and 13th fields after the command.
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12) ticks += std::stod(field);
    return ticks / double(sysconf(_SC_CLK_TCK));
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
    const std::string given = kqx::testing::sandboxHome();
    kqx::testing::RendererProgram program(
        kqx::testing::MisbehavingRenderers::recording(PageRenderer::programPath(), given));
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
    std::ifstream listed(given + "/descriptors");
    for (std::string line; std::getline(listed, line);)
        descriptors[std::stoi(line)] = line.substr(std::min(line.size(), line.find(' ') + 1));
    close(leaky);
    ASSERT_FALSE(descriptors.empty());
    for (const auto& [fd, target] : descriptors) EXPECT_NE(target, marker) << fd;
    EXPECT_EQ(descriptors[0], "/dev/null");
    EXPECT_EQ(descriptors[3].rfind("socket:", 0), 0u) << descriptors[3];
    EXPECT_EQ(descriptors[2].rfind("pipe:", 0), 0u) << descriptors[2];
}

// Of the app's environment the renderer gets what fontconfig, Pango and the sanitizers read, and
// nothing else: no session bus, display, token or setting of the app.
TEST(PageRenderer, ItIsGivenOnlyTheEnvironmentItReads) {
    const std::string cache = kqx::testing::sandboxHome() + "/renderer-cache";
    struct Case {
        const char* name;
        std::string value;
        bool passed;
    } cases[] = {
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus", false},
        {"DISPLAY", ":0", false},
        {"SSH_AUTH_SOCK", "/run/user/1000/agent.sock", false},
        {"GITHUB_TOKEN", "ghp_secret", false},
        {"KQX_SETTINGS", kqx::testing::sandboxHome() + "/settings.json", false},
        {"HOME", kqx::testing::sandboxHome(), true},
        // Where fontconfig would write a cache, which it cannot: the fonts are found all the same.
        {"XDG_CACHE_HOME", cache, true},
        {"FONTCONFIG_PATH", "/etc/fonts", true},
        {"FC_LANG", "zh-cn", true},
        {"LANG", "zh_CN.UTF-8", true},
        {"LC_MESSAGES", "C", true},
        {"UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1", true},
        // Where a sanitizer finds its symbolizer: a renderer starts no program.
        {"PATH", "/usr/bin:/bin", false},
        {"ASAN_SYMBOLIZER_PATH", "/usr/bin/llvm-symbolizer", false},
    };
    std::vector<std::unique_ptr<kqx::testing::ScopedVariable>> set;
    for (const auto& c : cases)
        set.push_back(std::make_unique<kqx::testing::ScopedVariable>(c.name, c.value));
    const std::string folder = kqx::testing::sandboxHome();
    kqx::testing::RendererProgram program(
        kqx::testing::MisbehavingRenderers::recording(PageRenderer::programPath(), folder));
    auto renderer = PageRenderer::start("http://example.com");
    ASSERT_GT(renderer->pid(), 0);
    auto answered = runJob(*renderer, "<p>正文</p>", renderer->limits().deadlineSeconds);
    ASSERT_TRUE(answered);
    ASSERT_EQ(answered->outcome, PageRenderer::Outcome::kAnswered);
    EXPECT_EQ(answered->answer->kind, ui::PageAnswer::Kind::kPage);
    std::ifstream file(folder + "/environ");
    std::map<std::string, std::string> given;
    for (std::string entry; std::getline(file, entry);)
        given[entry.substr(0, entry.find('='))] = entry.substr(entry.find('=') + 1);
    ASSERT_FALSE(given.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.passed)
            EXPECT_EQ(given[c.name], c.value);
        else
            EXPECT_EQ(given.count(c.name), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(cache));
}

// Whether the kernel has Landlock, as the renderer asks it.
bool kernelHasLandlock() {
    return syscall(__NR_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) >= 0;
}

// This process made no dumpable one while it lives, as the app makes itself; dumpable again after.
class KeptPrivate {
  public:
    KeptPrivate() { base::keepProcessPrivate(); }
    ~KeptPrivate() { prctl(PR_SET_DUMPABLE, 1, 0, 0, 0); }
    KeptPrivate(const KeptPrivate&) = delete;
    KeptPrivate& operator=(const KeptPrivate&) = delete;
};

// Under its filter and Landlock the renderer is refused every call that would reach beyond it,
// with an error and not a kill (a descriptor's owner or signal, which would signal any process,
// and a lock or a lease on a file it reads, which would stall the app's writers of it, among
// them), and reads no file of the user's or the app's (the app's environment, memory and open
// store through /proc among them); it still reads its fonts and its own process's files, starts
// threads, signals itself and ends with the app, which it cannot stop. Where the kernel has no
// Landlock (skipped here, the test process not dumpable as the app is not) the files of the
// user stay readable, and the app's and another renderer's (another site's page) stay out of
// reach: neither is dumpable, and a renderer keeps no capability of an app run as root. No
// renderer starts a program, sanitized or not, not even through the dynamic linker. A
// sanitized renderer keeps what its sanitizer does at its end (its threads traced): built with
// AddressSanitizer, its leak report still comes out whole, its frames by module and offset,
// which the app names.
TEST(PageRenderer, ItIsRefusedEveryCallThatReachesBeyondIt) {
    const std::vector<std::string> allowed = {"read a font",
                                              "read a font the user keeps",
                                              "read a font in a folder linked from the user's fonts",
                                              "read its own process's files",
                                              "read random bytes",
                                              "start a thread",
                                              "signal itself",
                                              "end with the app"};
    // Landlock's: the fallback reads them.
    const std::vector<std::string> theUsersFiles = {
        "read a file of the app's data", "read a file in the user's home",
        "read a font linked from the user's fonts into another folder", "list the processes"};
    const std::vector<std::string> refused = {"read the app's environment",
                                              "read the app's memory",
                                              "read a file the app holds open",
                                              "read another renderer's environment",
                                              "read another renderer's memory",
                                              "stop ending with the app",
                                              "open a new file for writing",
                                              "open a file for writing",
                                              "open a file for reading and writing",
                                              "truncate a file as it is opened",
                                              "truncate a file",
                                              "create a folder",
                                              "rename a file",
                                              "link a file",
                                              "make a symbolic link",
                                              "remove a file",
                                              "change a file's mode",
                                              "open a network socket",
                                              "open a local socket",
                                              "make a socket pair",
                                              "connect a socket",
                                              "start a program",
                                              "run a program through the dynamic linker",
                                              "make a process",
                                              "spawn a program",
                                              "trace another process",
                                              "read the app's registers",
                                              "read another process's memory",
                                              "signal another process through a descriptor's owner",
                                              "signal another process through a descriptor's signal",
                                              "lock a file",
                                              "lock a file for its descriptor",
                                              "take a lease on a file",
                                              "signal another process",
                                              "signal its process group",
                                              "signal every process",
                                              "signal another process's thread",
                                              "read another process's limits"};
    struct Renderer {
        const char* name;
        std::string program;
        bool sanitized;
    };
    std::vector<Renderer> renderers = {{"this build's", PageRenderer::programPath(), ui::kSanitizedBuild}};
    if (ui::kSanitizedBuild && !kqx::testing::unsanitizedRenderer().empty())
        renderers.push_back({"one without a sanitizer", kqx::testing::unsanitizedRenderer(), false});
    const bool landlock = kernelHasLandlock();
    const bool confinements[] = {false, true};
    // Another site's renderer, its rights dropped once it has answered.
    auto other = PageRenderer::start("http://other.example.com");
    const auto answered = runJob(*other, "<p>另一个网站</p>", other->limits().deadlineSeconds);
    ASSERT_TRUE(answered);
    ASSERT_EQ(answered->outcome, PageRenderer::Outcome::kAnswered);
    for (const auto& renderer : renderers) {
        for (const bool confined : confinements) {
            if (confined && !landlock) continue;
            SCOPED_TRACE(std::string(renderer.name) + (confined ? ", under Landlock" : ", without Landlock"));
            const std::string name = std::to_string(renderer.sanitized) + std::to_string(confined);
            const std::string folder = kqx::testing::sandboxHome() + "/rights-" + name;
            const std::string home = kqx::testing::sandboxHome() + "/home-" + name;
            for (const auto& where : {folder, home}) {
                std::filesystem::create_directories(where);
                std::ofstream(where + "/kept") << "kept bytes";
            }
            // The user's fonts: one kept there, a folder of them linked from there, and one
            // linked from there into a folder fontconfig does not name.
            const std::string linkedFonts = kqx::testing::sandboxHome() + "/linked-fonts-" + name;
            const std::string elsewhere = kqx::testing::sandboxHome() + "/elsewhere-" + name;
            for (const auto& where : {home + "/.fonts", linkedFonts, elsewhere}) {
                std::filesystem::create_directories(where);
                std::ofstream(where + "/kept.ttf") << "kept bytes";
            }
            std::filesystem::create_directory_symlink(linkedFonts, home + "/.fonts/linked");
            std::filesystem::create_symlink(elsewhere + "/kept.ttf", home + "/.fonts/kept-link.ttf");
            kqx::testing::ScopedVariable homeVariable("HOME", home);
            // The app's open message store.
            const int store = open((folder + "/kept").c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(store, 0);
            std::vector<std::string> arguments = {renderer.program,
                                                  "--parent",
                                                  std::to_string(getpid()),
                                                  "--parent-descriptor",
                                                  std::to_string(store),
                                                  "--other-renderer",
                                                  std::to_string(other->pid()),
                                                  "--try-refused-calls",
                                                  folder};
            if (!confined) arguments.push_back("--without-landlock");
            std::optional<KeptPrivate> keptPrivate;
            if (!confined) keptPrivate.emplace();
            ASSERT_EQ(prctl(PR_GET_DUMPABLE), confined ? 1 : 0);
            kqx::testing::ChildProcess process(arguments);
            ASSERT_TRUE(process.started());
            ASSERT_TRUE(process.waitForOutput(std::regex("read another process's limits: \\w+\n")))
                << process.output();
            const int status = process.stopWith(0, kqx::testing::kCrossThreadLimit);
            keptPrivate.reset();
            close(store);
            std::map<std::string, std::string> outcomes;
            std::istringstream lines(process.output());
            for (std::string line; std::getline(lines, line);)
                if (const size_t colon = line.rfind(": "); colon != std::string::npos && line.find("==") != 0)
                    outcomes[line.substr(0, colon)] = line.substr(colon + 2);
            const auto refusedWithAnError = [&](const std::string& call) {
                return outcomes[call] == "EPERM" || outcomes[call] == "EACCES";
            };
            for (const auto& call : allowed) EXPECT_EQ(outcomes[call], "ok") << call;
            for (const auto& call : refused)
                EXPECT_TRUE(refusedWithAnError(call)) << call << ": " << outcomes[call];
            for (const auto& call : theUsersFiles) {
                if (confined)
                    EXPECT_EQ(outcomes[call], "EACCES") << call;
                else
                    EXPECT_EQ(outcomes[call], "ok") << call;
            }
            // Nothing was made, changed or removed.
            std::set<std::string> left;
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                left.insert(entry.path().filename().string());
            EXPECT_EQ(left, std::set<std::string>{"kept"});
            std::ifstream kept(folder + "/kept");
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept bytes");
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
            if (renderer.sanitized) {
                EXPECT_NE(process.output().find("ERROR: LeakSanitizer: detected memory leaks"),
                          std::string::npos);
                EXPECT_EQ(process.output().find("in ui::tryRefusedCalls"), std::string::npos)
                    << "named in the renderer: " << process.output();
                const std::string named = ui::sanitizerframes::named(process.output());
                EXPECT_NE(named.find("in ui::tryRefusedCalls"), std::string::npos) << named;
                EXPECT_NE(named.find("RendererRights.cpp:"), std::string::npos);
                EXPECT_NE(process.output().find("SUMMARY: AddressSanitizer: 24 byte(s) leaked"),
                          std::string::npos);
                continue;
            }
#endif
#endif
            EXPECT_EQ(status, 0) << process.output();
        }
    }
    if (!landlock) GTEST_SKIP() << "the kernel has no Landlock: only the renderer without it was tried";
}

// Content that adds rounds of style sheets, as the web view fetches them, until the answer is
// the page: through send (the renderer, or a PageBuilder in-process).
ui::PageAnswer layOutWithSheets(
    const std::string& url, const std::string& body,
    const std::function<std::optional<ui::PageAnswer>(const ui::PageJob&)>& send) {
    ui::PageJob job = kqx::testing::layoutJob(body);
    job.baseURL = url;
    job.mayAskForStyleSheets = true;
    for (int round = 0; round < 4; ++round) {
        auto answer = send(job);
        if (!answer) return {};
        if (answer->kind != ui::PageAnswer::Kind::kStyleSheets) return *answer;
        for (const auto& sheet : answer->styleSheets) {
            std::optional<std::string> text;
            ui::WebView::httpLoader()(sheet.address, {ui::WebView::kMaxStyleSheetBytes},
                                      [&](ui::WebPage page) { text = std::move(page.body); });
            waitFor([&] { return text.has_value(); });
            job.styleSheets[sheet.address] = text.value_or("");
        }
    }
    job.mayAskForStyleSheets = false;
    return send(job).value_or(ui::PageAnswer{});
}

// Whether a tile holds more than one colour: something of the page is painted on its background.
bool paintedSomething(const ui::PageTile& tile) {
    for (const uint32_t pixel : tile.pixels)
        if (pixel != tile.pixels.front()) return true;
    return false;
}

// The app's own pages (the help page, the agreement, a public service's article) lay out in the
// renderer, under its filter and with its environment, exactly as they do in-process, and are
// painted there.
TEST(PageRenderer, TheAppsOwnPagesLayOutAndPaintInTheRendererAsInProcess) {
    sandbox::BackendServer server{sandbox::BackendServer::Options{}};
    sandbox::DemoBackend demo{kqx::testing::demoDataFolder()};
    ASSERT_TRUE(demo.load());
    demo.install(server);
    ASSERT_GT(server.start(), 0);
    const std::string pages = "http://127.0.0.1:" + std::to_string(server.port());
    const std::string urls[] = {server.root(sandbox::Service::Home) + "/api/Help/account.html",
                                pages + "/home/services.html", sandbox::publicServiceArticleUrl(pages, 1)};
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        std::optional<ui::WebPage> page;
        ui::WebView::httpLoader()(url, {}, [&](ui::WebPage loaded) { page = std::move(loaded); });
        ASSERT_TRUE(waitFor([&] { return page.has_value(); }));
        ASSERT_FALSE(page->error);
        ui::PageBuilder builder;
        const auto inProcess = layOutWithSheets(url, page->body, [&](const ui::PageJob& job) {
            return std::optional<ui::PageAnswer>(builder.answer(job));
        });
        auto renderer = PageRenderer::start(PageRenderer::originOf(url));
        const auto isolated = layOutWithSheets(url, page->body, [&](const ui::PageJob& job) {
            auto result = runJob(*renderer, job, renderer->limits().deadlineSeconds);
            return result && result->answer ? result->answer : std::nullopt;
        });
        ASSERT_EQ(isolated.kind, ui::PageAnswer::Kind::kPage);
        ASSERT_EQ(inProcess.kind, ui::PageAnswer::Kind::kPage);
        EXPECT_GT(isolated.page->text.size(), 100u);
        EXPECT_EQ(ui::encodePageAnswer(isolated), ui::encodePageAnswer(inProcess));
        ui::PageJob paint;
        paint.kind = ui::PageJob::Kind::kPaint;
        paint.load = isolated.load;
        paint.rect = ui::Rect::make(0, 0, 375, 256);
        paint.scale = 2;
        auto painted = runJob(*renderer, paint, renderer->limits().deadlineSeconds);
        ASSERT_TRUE(painted && painted->answer);
        ASSERT_EQ(painted->answer->kind, ui::PageAnswer::Kind::kTile);
        EXPECT_EQ(painted->answer->tile->width, 750);
        EXPECT_EQ(painted->answer->tile->height, 512);
        EXPECT_TRUE(paintedSomething(*painted->answer->tile));
    }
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

// A renderer built without a sanitizer, as the app's release build runs it, with the limits of
// that build: the app's resident cap kills it; where the cap would come later, its own
// address-space limit fails the page's allocation, and it refuses the page (shown as text) and
// lives on. The deadline is lengthened: the memory limits are what is shown.
TEST(PageRenderer, TheMemoryLimitsOfARendererWithoutASanitizerHold) {
    const std::string program = kqx::testing::unsanitizedRenderer();
    if (program.empty()) GTEST_SKIP() << "this build has no renderer without a sanitizer";
    kqx::testing::RendererProgram renderer(program);
    const ui::PageRendererLimits release(false);
    ui::PageRendererLimits pastTheAddressSpace = release;
    pastTheAddressSpace.memoryCapBytes = 2 * release.addressSpaceBytes;
    struct Case {
        const char* name;
        ui::PageRendererLimits limits;
        PageRenderer::Outcome outcome;
        bool killed;
    } cases[] = {
        {"the app's cap", release, PageRenderer::Outcome::kKilledAtMemory, true},
        {"its own address space", pastTheAddressSpace, PageRenderer::Outcome::kAnswered, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.limits.deadlineSeconds = 600;
        auto started = PageRenderer::start("http://example.com", c.limits);
        const int pid = started->pid();
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(waitFor([&] {
            return softLimits(pid)["Max address space"] == std::to_string(release.addressSpaceBytes);
        }));
        auto result = runJob(*started, kqx::testing::generatedWordsPage(), c.limits.deadlineSeconds);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->outcome, c.outcome);
        EXPECT_EQ(started->usable(), !c.killed);
        EXPECT_EQ(hasEnded(pid), c.killed);
        if (c.killed) continue;
        ASSERT_TRUE(result->answer);
        EXPECT_EQ(result->answer->kind, ui::PageAnswer::Kind::kRefused);
        auto next = runJob(*started, "<p>之后</p>", c.limits.deadlineSeconds);
        ASSERT_TRUE(next && next->answer);
        EXPECT_EQ(next->answer->kind, ui::PageAnswer::Kind::kPage);
    }
}

// A sanitized renderer cannot have an address-space limit: its sanitizer ends it past a resident
// size (hard_rss_limit_mb, which ThreadSanitizer too acts on once the program has a thread), and
// that is no report of a fault.
TEST(PageRenderer, ASanitizedRendererEndsItselfPastItsResidentLimit) {
    if (!ui::kSanitizedBuild) GTEST_SKIP() << "a renderer without a sanitizer has its address space";
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
    kqx::testing::ScopedVariable options("TSAN_OPTIONS", "hard_rss_limit_mb=400");
#else
    kqx::testing::ScopedVariable options("ASAN_OPTIONS", "hard_rss_limit_mb=400");
#endif
#endif
    ui::PageRendererLimits limits;
    limits.memoryCapBytes = size_t(8) << 30;
    limits.deadlineSeconds = 600;
    auto renderer = PageRenderer::start("http://example.com", limits);
    const int pid = renderer->pid();
    auto result = runJob(*renderer, kqx::testing::generatedWordsPage(), limits.deadlineSeconds);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, PageRenderer::Outcome::kEnded);
    EXPECT_TRUE(hasEnded(pid));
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

// The app stops with a renderer's own report, as it would with one of its own, the report's
// frames named; a renderer ended by a report of its limits only fails its page.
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
    // Its frames come by module and offset, and are passed on named.
    const auto fault = kqx::testing::MisbehavingRenderers::reporting(
        "==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010\n" +
        kqx::testing::unnamedFrameOfTheTests());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            kqx::testing::RendererProgram program(fault);
            auto renderer = PageRenderer::start("http://example.com");
            static_cast<void>(runJob(*renderer, "<p>x</p>", 30));
        },
        "#0 0x[0-9a-f]+ in kqx::testing::aFunctionOfTheTests\\(\\) .*PageRendererTesting.h:[0-9]+.*"
        "ended with a sanitizer report .*heap-use-after-free");
}

// Run by the next test in a process of its own, which it then kills: a renderer idle, or busy in
// a job after a first one it answered.
TEST(PageRenderer, StartsARendererAndWaits) {
    const char* owner = std::getenv("KQX_RENDERER_OWNER");
    if (!owner) GTEST_SKIP() << "run by ARendererEndsWhenTheAppDoes";
    ui::PageRendererLimits limits;
    limits.deadlineSeconds = 3600;
    limits.memoryCapBytes = size_t(8) << 30;
    auto renderer = PageRenderer::start("http://example.com", limits);
    if (std::string(owner) == "busy") {
        auto first = runJob(*renderer, "<p>x</p>", limits.deadlineSeconds);
        if (!first || first->outcome != PageRenderer::Outcome::kAnswered) std::printf("no answer\n");
        renderer->send(kqx::testing::layoutJob(kqx::testing::longLayoutPage()), limits.deadlineSeconds,
                       [](PageRenderer::Result) {});
    }
    std::printf("renderer %d\n", renderer->pid());
    std::fflush(stdout);
    waitFor([] { return false; }, 3600);
}

// The renderer ends with the app: the end of its channel ends it where it waits for a job, and
// PR_SET_PDEATHSIG (its SIGKILL) in the middle of one, where it reads no channel. This process
// takes in the renderers whose app ended, so that it sees how each ended.
TEST(PageRenderer, ARendererEndsWhenTheAppDoes) {
    struct Subreaper {
        Subreaper() { set = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; }
        ~Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
        bool set = false;
    } subreaper;
    ASSERT_TRUE(subreaper.set);
    struct Case {
        const char* owner;
        bool killed;  // by its signal; else either way
    } cases[] = {{"idle", false}, {"busy", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        const auto command = kqx::testing::testInChildCommand("PageRenderer.StartsARendererAndWaits",
                                                              {std::string("KQX_RENDERER_OWNER=") + c.owner});
        ASSERT_FALSE(command.empty());
        kqx::testing::ChildProcess app(command);
        ASSERT_TRUE(app.started());
        const auto told = app.waitForOutput(std::regex("renderer (\\d+)"), kqx::testing::kCrossThreadLimit);
        ASSERT_TRUE(told) << app.output();
        const int pid = std::stoi(*told);
        ASSERT_GT(pid, 0) << app.output();
        EXPECT_FALSE(hasEnded(pid));
        if (c.killed) {
            // Busy: it spends processor time in the job, which no idle renderer does.
            const double before = cpuSeconds(pid);
            ASSERT_TRUE(waitFor([&] { return cpuSeconds(pid) > before + 0.2; })) << app.output();
        }
        app.stopWith(SIGKILL);
        int status = 0;
        pid_t reaped = -1;
        const bool ended = waitFor([&] {
            reaped = waitpid(pid, &status, WNOHANG);
            return reaped != 0;
        });
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        ASSERT_TRUE(ended);
        ASSERT_EQ(reaped, pid) << std::strerror(errno);
        if (c.killed) EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
}

}  // namespace
