#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/PageDisplayList.h"

namespace base {
class Queue;
}

namespace ui {

// Builds with a sanitizer map terabytes of shadow at start and keep freed memory in quarantine:
// their renderer cannot live under an address-space limit, and is resident for more.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KQX_PAGE_RENDERER_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KQX_PAGE_RENDERER_SANITIZED 1
#endif
#ifdef KQX_PAGE_RENDERER_SANITIZED
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// What one renderer may use; tests shorten them.
struct PageRendererLimits {
    // The limits of this build's renderer.
    PageRendererLimits() = default;
    // Those of a renderer built with a sanitizer or without one (a sanitized build's tests also
    // run one without).
    explicit PageRendererLimits(bool sanitizedRenderer) : sanitized_(sanitizedRenderer) {}

  private:
    // First: the defaults below follow it.
    bool sanitized_ = kSanitizedBuild;

  public:
    // Resident memory of the renderer, read from /proc/PID/statm every sampleSeconds while a job
    // runs; past it the renderer is killed. A sanitized renderer's shadow and quarantine are
    // resident too.
    size_t memoryCapBytes = (sanitized_ ? 1536 : 512) * size_t(1024 * 1024);
    double sampleSeconds = 0.02;
    // Wall-clock time of one load's jobs (its sheet rounds and its layout), and of each later
    // layout; past it the renderer is killed. On the machine's monotonic clock, not the app's:
    // it bounds what the renderer spends, whatever the app's timers do.
    double deadlineSeconds = sanitized_ ? 30 : 5;
    // Time a renderer may take to start (to load its fonts) before its first job counts.
    double startSeconds = sanitized_ ? 60 : 10;
    // RLIMIT_CPU of the renderer, its backstop.
    double cpuSeconds = sanitized_ ? 240 : 60;
    // Processor time after which a kept renderer is retired before its next job, well before
    // RLIMIT_CPU would end it in the middle of one.
    double retireAfterCpuSeconds = sanitized_ ? 120 : 30;
    // RLIMIT_AS of a renderer built without a sanitizer (the font files are mapped in it too).
    size_t addressSpaceBytes = size_t(1024) * 1024 * 1024;
    // How long a retired renderer may take to end by itself (a sanitized one checks its leaks
    // as it ends) before it is killed.
    double endGraceSeconds = sanitized_ ? 20 : 2;
};

// The page renderer: a process of the project's own (kqx-page-renderer, PageBuilder in its
// loop) that parses, styles and lays out pages from anyone, so that no page can hold the app's
// main thread, exhaust its memory or crash it. This class is the app's side of one renderer.
//
// - It is started with posix_spawn (never a fork of the multi-threaded app) from the program
//   named by the environment variable KQX_PAGE_RENDERER, else kqx-page-renderer beside the
//   app's executable. It inherits only its job channel (a socketpair, as its descriptor 3), its
//   standard error (a pipe the app reads and passes on to its own) and /dev/null: every other
//   descriptor is closed in it whatever its close-on-exec flag. Of the app's environment it gets
//   only what fontconfig and Pango read (HOME, XDG_*, FONTCONFIG_*, FC_*, the language's LANG,
//   LANGUAGE, LC_* and PANGO_LANGUAGE) and the sanitizers' *SAN_OPTIONS. It ends when the app
//   does (PR_SET_PDEATHSIG, also in the middle of a job; and the end of its channel).
// - Before its first job the renderer sets on itself RLIMIT_CPU (limits.cpuSeconds), RLIMIT_FSIZE
//   and RLIMIT_CORE 0 (it writes no file) and, built without a sanitizer, RLIMIT_AS
//   (limits.addressSpaceBytes); a sanitized one ends itself past a resident size instead
//   (hard_rss_limit_mb, 3072 MB). RLIMIT_NOFILE stays: fontconfig opens font files as pages ask
//   for families. First of all it binds what it may open (Landlock: its fonts, the system's
//   libraries, its own /proc/self; nothing of the user's or the app's); its fonts open, it then
//   drops its rights (its capabilities, no_new_privs, its being dumpable and a system-call filter,
//   page-renderer/RendererRights.h): it reads, lays out and answers on its channel, and cannot
//   write or remove a file, open a socket, start a program, trace or signal another process, or
//   outlive the app; no other process of the user reads it through /proc. Where the kernel has no Landlock, or refuses the filter, it says so once on
//   its standard error and runs without.
// - A started renderer says when it is ready (limits.startSeconds at most); a job's deadline
//   counts from then. A job goes out and its answer comes back on a thread of the renderer's
//   own: the app writes with MSG_NOSIGNAL, and meanwhile reads the renderer's resident memory
//   every limits.sampleSeconds and kills it past limits.memoryCapBytes, or past the job's
//   deadline. An answer is read by readPageAnswer (bounded and checked) on that thread too; the
//   main thread hears only the result.
// - A renderer that dies, is killed, or answers what the reader refuses is done: every later
//   job fails at once. Every renderer is reaped with waitpid.
// - In a sanitized build, a renderer that ends with a sanitizer report of its own (its standard
//   error tells, beyond a report of its resource limits) stops the app with that report, as one
//   of the app's own would: the test that started it fails. A renderer killed at its limits is
//   no report. The report's frames come by module and offset (the renderer starts no
//   symbolizer): the app names them as it passes its standard error on (SanitizerFrames.h).
//
// So a page from anyone costs the renderer at most limits.memoryCapBytes of resident memory (the
// samples apart: what it allocates within one) and the load's deadline of wall-clock time;
// beyond them it is killed, and the page shows as its text (WebView.h).
//
// One origin's pages only: the owner starts a fresh renderer for another origin. Main thread:
// start, send, retire and the accessors; the result comes on the main queue.
class PageRenderer : public std::enable_shared_from_this<PageRenderer> {
  public:
    enum class Outcome {
        kAnswered,
        kNotStarted,        // the program could not be started, or was not ready in time
        kEnded,             // it died, or closed its channel, before it answered
        kUnreadable,        // its answer was refused by the reader: it was killed
        kKilledAtMemory,    // past limits.memoryCapBytes
        kKilledAtDeadline,  // past the job's deadline
        kRetired,           // retired while the job ran
    };
    struct Result {
        Outcome outcome = Outcome::kEnded;
        std::optional<PageAnswer> answer;
        // Wall-clock time the job was out.
        double seconds = 0;
    };

    // Starts a renderer for the pages of origin (scheme, host and port).
    static std::shared_ptr<PageRenderer> start(std::string origin, PageRendererLimits limits = {});
    // The program a renderer is started from.
    [[nodiscard]] static std::string programPath();
    // The origin of an address, as renderers are kept by.
    [[nodiscard]] static std::string originOf(const std::string& url);

    ~PageRenderer();
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;

    // Sends job; done hears its result once, on the main queue (not when the renderer is
    // retired meanwhile by its owner going). One job at a time.
    void send(PageJob job, double deadlineSeconds, std::function<void(Result)> done);
    // Ends the renderer: at once when a job runs, else by closing its channel (it ends by itself
    // then, within limits.endGraceSeconds, or is killed). Reaped on its own thread.
    void retire();

    [[nodiscard]] const std::string& origin() const { return origin_; }
    [[nodiscard]] pid_t pid() const { return pid_; }
    [[nodiscard]] bool busy() const { return busy_; }
    // Alive, not retired, and not near its CPU limit: it may take a job.
    [[nodiscard]] bool usable() const;
    // It has used limits.retireAfterCpuSeconds: it is to be retired before its next job.
    [[nodiscard]] bool worn() const;
    // The load whose page it holds (0 for none): a job of that load may come without content.
    [[nodiscard]] uint64_t builtLoad() const { return builtLoad_; }
    void setBuiltLoad(uint64_t load) { builtLoad_ = load; }
    [[nodiscard]] const PageRendererLimits& limits() const { return limits_; }

    // Whether a sanitizer's report in a renderer's standard error is one of a bug (not of the
    // renderer's resource limits: its hard RSS limit, an allocation beyond what it may have).
    [[nodiscard]] static bool isSanitizerReport(const std::string& line);

    // Retires every renderer and waits until each has ended and been reaped (tests, between
    // tests; base::resetForTests).
    static void endAll();
    // The jobs sent to this process's renderers whose run has not ended (tests count them).
    [[nodiscard]] static size_t jobsOut();

  private:
    struct Process;
    PageRenderer(std::string origin, PageRendererLimits limits);
    std::string origin_;
    PageRendererLimits limits_;
    pid_t pid_ = -1;
    std::shared_ptr<Process> process_;
    std::shared_ptr<base::Queue> queue_;
    bool busy_ = false;
    bool retired_ = false;
    uint64_t builtLoad_ = 0;
};

}  // namespace ui
