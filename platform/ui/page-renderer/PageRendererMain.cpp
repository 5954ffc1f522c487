// The page renderer's process: reads jobs from its channel (descriptor 3), builds, lays out and
// paints each page and decodes its pictures with PageBuilder, and answers each job, until the
// channel ends. It lives under the limits
// the app gives it (PageRenderer.h), without the rights it does not need (RendererRights.h); the
// app kills it at the rest.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/LeakSuppressions.h"
#include "platform/ui/Font.h"
#include "platform/ui/PageDisplayList.h"
#include "platform/ui/PageRenderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/page-engine/PageBuilder.h"
#include "platform/ui/page-renderer/RendererRights.h"

// A sanitized renderer has no address-space limit (the sanitizers' shadow is mapped at start):
// it ends past this much resident memory instead, above the app's own cap. ThreadSanitizer acts
// on the setting from its background thread, which it starts with the program's first thread:
// Pango's font matching makes one as the fonts warm (PageRendererTest shows the limit at work).
// Its reports name their frames by module and offset: it may start no program, a symbolizer
// included, and the app names them as it passes them on (SanitizerFrames.h).
#define KQX_RENDERER_HARD_RSS_LIMIT_MB "3072"
extern "C" {
const char* __asan_default_options() {
    return "hard_rss_limit_mb=" KQX_RENDERER_HARD_RSS_LIMIT_MB ":detect_leaks=1:symbolize=0";
}
// Every report of the run, as the test programs have them; the program then ends with 66.
const char* __tsan_default_options() {
    return "hard_rss_limit_mb=" KQX_RENDERER_HARD_RSS_LIMIT_MB
           ":halt_on_error=0:second_deadlock_stack=1:print_suppressions=0:symbolize=0";
}
const char* __ubsan_default_options() {
    return "symbolize=0";
}
// cairo's glyph cache takes a font's lock and its own in either order (one font's glyphs made
// while another's are evicted), which ThreadSanitizer takes for a cycle even on one thread. Here
// only the main thread uses cairo, so no two threads ever hold them across each other.
const char* __tsan_default_suppressions() {
    return "deadlock:libcairo.so\n";
}
const char* __lsan_default_suppressions() {
    return base::kProcessLifetimeLeaks;
}
// The app passes on what a renderer writes: a report of the suppressions each time is noise.
const char* __lsan_default_options() {
    return "print_suppressions=0";
}
}

namespace {

constexpr int kChannel = 3;
// A buffer kept from one job to the next holds at most this much: a tile's answer.
constexpr size_t kKeptBufferBytes = ui::PageAnswerLimits::kMaxTilePixels * 4 + 4096;

bool readAll(char* into, size_t bytes) {
    while (bytes > 0) {
        const ssize_t n = read(kChannel, into, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        into += n;
        bytes -= size_t(n);
    }
    return true;
}

bool writeAll(const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = send(kChannel, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += size_t(n);
    }
    return true;
}

void limit(int resource, rlim_t soft, rlim_t hard) {
    const rlimit value{soft, hard};
    setrlimit(resource, &value);
}

const char* textArgument(int argc, char** argv, const char* name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
    return nullptr;
}

bool flagGiven(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

long argument(int argc, char** argv, const char* name, long fallback) {
    const char* text = textArgument(argc, argv, name);
    return text ? std::strtol(text, nullptr, 10) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    // Ends with the app; an app that ended before this line was reached is not its parent.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const pid_t app = getppid();
    if (app != pid_t(argument(argc, argv, "--parent", -1))) return 0;
    // What it may open is bound first, on this thread: Landlock binds this thread and those it
    // starts from here on (RendererRights.h). Tests run it without, as where the kernel has none.
    const std::optional<std::string> unconfined =
        flagGiven(argc, argv, "--without-landlock")
            ? std::optional<std::string>("Landlock skipped (--without-landlock)")
            : ui::confineRendererFiles();
    if (unconfined)
        std::fprintf(stderr, "page renderer: %s: it reads files under its system-call filter alone\n",
                     unconfined->c_str());
    const long cpuSeconds = argument(argc, argv, "--cpu-seconds", 60);
    limit(RLIMIT_CPU, rlim_t(cpuSeconds), rlim_t(cpuSeconds + 1));
    // A library that writes a file all the same (fontconfig its cache for fonts the user added,
    // where no Landlock refuses the open) meets the limit as an error, not as a signal that ends
    // the renderer before its first page.
    signal(SIGXFSZ, SIG_IGN);
    limit(RLIMIT_FSIZE, 0, 0);
    limit(RLIMIT_CORE, 0, 0);
    // The fonts are opened, and a page painted, before the first job, at their cost and not a
    // page's.
    {
        ui::PageBuilder warm;
        ui::PageJob job;
        job.hasContent = true;
        job.body = "<p>字 x</p>";
        job.width = 375;
        job.height = 667;
        static_cast<void>(warm.answer(job));
        job.kind = ui::PageJob::Kind::kPaint;
        job.rect = ui::Rect::make(0, 0, 64, 32);
        job.scale = 2;
        static_cast<void>(warm.answer(job));
    }
    if (!ui::kSanitizedBuild) {
        const auto bytes = rlim_t(argument(argc, argv, "--address-space-bytes", 1L << 30));
        limit(RLIMIT_AS, bytes, bytes);
    }
    // From here on it reads, lays out and answers, and can do little else (RendererRights.h).
    if (const auto refused = ui::dropRendererRights(app))
        std::fprintf(stderr, "page renderer: its rights could not be dropped (%s): it runs with them\n",
                     refused->c_str());
    // The tests' way to see what it may do: what is refused, and (on its standard output too)
    // what a sanitizer reports under it.
    if (const char* folder = textArgument(argc, argv, "--try-refused-calls")) {
        dup2(STDOUT_FILENO, STDERR_FILENO);
        ui::tryRefusedCalls(folder, app, int(argument(argc, argv, "--parent-descriptor", 0)),
                            pid_t(argument(argc, argv, "--other-renderer", 0)), STDOUT_FILENO);
        return 0;
    }

    if (!writeAll(ui::encodePageReady())) return 0;

    ui::PageBuilder builder;
    // The job read and the answer written, each in a buffer kept from one job to the next.
    std::string frame, answer;
    for (;;) {
        frame.resize(ui::kPageFrameHeaderBytes);
        if (!readAll(frame.data(), frame.size())) return 0;  // the app has ended or let it go
        const auto length = ui::pageFrameLength(frame);
        if (!length || *length > ui::PageAnswerLimits::kMaxJobBytes) return 2;
        frame.resize(ui::kPageFrameHeaderBytes + *length);
        if (!readAll(frame.data() + ui::kPageFrameHeaderBytes, *length)) return 0;
        auto job = ui::readPageJob(frame);
        if (!job) return 2;
        // The app's screen is the renderer's: its pictures are decoded for it (PageJob).
        if (job->kind == ui::PageJob::Kind::kLayout) {
            ui::Screen::main().setBounds(ui::Rect{{0, 0}, job->screenSize});
            ui::Screen::main().setScale(job->screenScale);
        }
        ui::encodePageAnswer(builder.answer(*job), answer);
        if (!writeAll(answer)) return 0;
        // A picture's job may be larger than any tile: its room is let go.
        if (frame.capacity() > kKeptBufferBytes) std::string().swap(frame);
    }
}
