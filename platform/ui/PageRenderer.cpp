#include "platform/ui/PageRenderer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/ui/SanitizerFrames.h"

extern char** environ;

namespace ui {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the renderer writes to its standard error that the app passes on to its own, at most.
constexpr size_t kMostErrorBytesShown = 64 * 1024;
// The part of a line of it read for a sanitizer's report.
constexpr size_t kMostLineBytes = 1024;

// The renderers not reaped yet: tests wait for none between tests.
struct Registry {
    std::mutex mutex;
    std::condition_variable changed;
    size_t unreaped = 0;
    std::vector<std::weak_ptr<PageRenderer>> renderers;
};

// Jobs sent to the process's renderers whose run has not ended.
std::atomic<size_t> jobsRunning{0};

Registry& registry() {
    static auto* made = [] {
        auto* r = new Registry;
        base::registerReset([] { PageRenderer::endAll(); });
        return r;
    }();
    return *made;
}

// A descriptor moved above the ones the renderer is given (0 to 3), still close-on-exec.
int above(int fd) {
    if (fd < 0 || fd > 3) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    return moved;
}

// Whether the renderer is given a variable of the app's environment: fontconfig's and Pango's
// settings, where they find fonts and configuration, the language, and the sanitizers' settings.
// Not a session bus, a display, a token or the app's own settings, nor the path where a
// sanitizer finds its symbolizer: a renderer starts no program (the app names its reports'
// frames).
bool passedToTheRenderer(std::string_view variable) {
    const std::string_view name = variable.substr(0, variable.find('='));
    const auto startsWith = [&](std::string_view prefix) { return name.substr(0, prefix.size()) == prefix; };
    const auto endsWith = [&](std::string_view suffix) {
        return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
    };
    if (name == "HOME" || name == "LANG" || name == "LANGUAGE" || name == "PANGO_LANGUAGE") return true;
    if (startsWith("XDG_") || startsWith("FONTCONFIG_") || startsWith("FC_") || startsWith("LC_"))
        return true;
    return endsWith("SAN_OPTIONS");
}

}  // namespace

// The renderer's process, shared by the app's side and the thread that runs its jobs.
struct PageRenderer::Process {
    PageRendererLimits limits;
    std::mutex mutex;
    pid_t pid = -1;
    bool reaped = false;      // guarded by mutex: no signal goes to a pid once it is reaped
    bool killedByUs = false;  // guarded by mutex
    // The job thread's alone:
    int channel = -1;
    int errors = -1;
    bool ready = false;
    size_t errorBytesShown = 0;
    // What pass holds: the line it has not passed on yet, and a sanitized renderer's frames.
    std::string passing;
    std::string frames;
    std::string line;
    std::string report;
    // Set by the main thread, read by the job thread.
    std::atomic<bool> retiring{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> worn{false};

    ~Process() {
        if (channel >= 0) close(channel);
        if (errors >= 0) close(errors);
    }

    void kill() {
        std::lock_guard lock(mutex);
        if (reaped || pid <= 0) return;
        killedByUs = true;
        ::kill(pid, SIGKILL);
    }

    size_t residentBytes() const {
        std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
        size_t total = 0, resident = 0;
        statm >> total >> resident;
        return resident * size_t(sysconf(_SC_PAGESIZE));
    }

    double cpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
        const size_t close = text.rfind(')');
        if (close == std::string::npos) return 0;
        std::istringstream fields(text.substr(close + 1));
        std::string field;
        double ticks = 0;
        for (int i = 1; i <= 13 && fields >> field; ++i)
            if (i >= 12) ticks += std::strtod(field.c_str(), nullptr);
        return ticks / double(sysconf(_SC_CLK_TCK));
    }

    // Reads what the renderer wrote to its standard error; false at its end.
    bool readErrors() {
        if (errors < 0) return false;
        char buffer[16 * 1024];
        const ssize_t n = read(errors, buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        if (n <= 0) {
            close(errors);
            errors = -1;
            return false;
        }
        const std::string_view text(buffer, size_t(n));
        pass(text);
        for (char c : text) {
            if (c == '\n') {
                noteLine();
                continue;
            }
            if (line.size() < kMostLineBytes) line += c;
        }
        return true;
    }

    // Passes on what the renderer wrote to the app's standard error. A sanitized renderer writes
    // its reports' frames by module and offset (it may start no symbolizer): they are held until
    // its stack ends and passed on named (SanitizerFrames.h).
    void pass(std::string_view text) {
        if (!kSanitizedBuild) return show(text);
        for (const char c : text) {
            passing += c;
            if (c != '\n' && passing.size() < kMostLineBytes) continue;
            if (sanitizerframes::isUnnamedFrame(passing)) {
                frames += passing;
                if (frames.size() >= kMostErrorBytesShown) passFrames();
            } else {
                passFrames();
                show(passing);
            }
            passing.clear();
        }
    }

    // What pass holds, passed on: at the renderer's end.
    void passHeld() {
        passFrames();
        show(passing);
        passing.clear();
    }

    void passFrames() {
        if (!frames.empty() && errorBytesShown < kMostErrorBytesShown) show(sanitizerframes::named(frames));
        frames.clear();
    }

    // Writes text to the app's standard error, within kMostErrorBytesShown in all.
    void show(std::string_view text) {
        if (errorBytesShown >= kMostErrorBytesShown) return;
        const size_t shown = std::min(text.size(), kMostErrorBytesShown - errorBytesShown);
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text.data(), shown);
        errorBytesShown += shown;
        if (errorBytesShown == kMostErrorBytesShown) {
            static constexpr char kCut[] = "\n[page renderer: the rest of its standard error is not shown]\n";
            [[maybe_unused]] const ssize_t note = write(STDERR_FILENO, kCut, sizeof kCut - 1);
        }
    }

    void noteLine() {
        if (report.empty() && PageRenderer::isSanitizerReport(line)) report = line;
        line.clear();
    }

    // Waits for the renderer to end (killing it first, or when it takes longer than the grace),
    // reads the rest of its standard error and reaps it.
    void finish(bool killFirst) {
        if (killFirst) kill();
        if (channel >= 0) {
            close(channel);
            channel = -1;
        }
        const auto start = Clock::now();
        while (errors >= 0 && secondsSince(start) < limits.endGraceSeconds) {
            pollfd fd{errors, POLLIN, 0};
            if (poll(&fd, 1, 50) > 0) readErrors();
        }
        const auto reap = [&](int options) {
            pid_t done = -1;
            do done = waitpid(pid, nullptr, options);
            while (done < 0 && errno == EINTR);
            return done != 0;
        };
        bool reapedNow = reap(WNOHANG);
        while (!reapedNow && secondsSince(start) < limits.endGraceSeconds) {
            usleep(10'000);
            reapedNow = reap(WNOHANG);
        }
        if (!reapedNow) {
            kill();
            reap(0);
        }
        while (readErrors()) {
        }
        if (!line.empty()) noteLine();
        passHeld();
        bool killed = false;
        {
            std::lock_guard lock(mutex);
            reaped = true;
            killed = killedByUs;
        }
        ended = true;
        if (kSanitizedBuild && !killed && !report.empty()) {
            std::fprintf(
                stderr,
                "page renderer %d ended with a sanitizer report (%s): a fault of ours, as one in the app "
                "would be\n",
                int(pid), report.c_str());
            std::abort();
        }
        auto& r = registry();
        {
            std::lock_guard lock(r.mutex);
            --r.unreaped;
        }
        r.changed.notify_all();
    }

    // Sends a job and reads its answer, within the limits. A fresh renderer is first waited for
    // until it is ready; the job's deadline counts from then.
    Result run(const std::string& frame, double deadlineSeconds) {
        Result result;
        if (ended) {
            result.outcome = pid > 0 ? Outcome::kEnded : Outcome::kNotStarted;
            return result;
        }
        auto start = Clock::now();
        size_t written = 0;
        // What the renderer sends: the header of a frame, then that frame whole.
        std::string in(kPageFrameHeaderBytes, '\0');
        size_t got = 0;
        auto nextSample = start;
        const auto stop = [&](Outcome outcome, bool killFirst) {
            result.outcome = outcome;
            result.seconds = ready ? secondsSince(start) : 0;
            finish(killFirst);
            return result;
        };
        for (;;) {
            if (retiring) return stop(Outcome::kRetired, true);
            const double elapsed = secondsSince(start);
            if (!ready && elapsed > limits.startSeconds) return stop(Outcome::kNotStarted, true);
            if (ready && elapsed > deadlineSeconds) return stop(Outcome::kKilledAtDeadline, true);
            if (Clock::now() >= nextSample) {
                if (residentBytes() > limits.memoryCapBytes) return stop(Outcome::kKilledAtMemory, true);
                nextSample = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(limits.sampleSeconds));
            }
            pollfd fds[2] = {{channel, short(POLLIN | (ready && written < frame.size() ? POLLOUT : 0)), 0},
                             {errors, POLLIN, 0}};
            const double wait =
                std::min(limits.sampleSeconds, (ready ? deadlineSeconds : limits.startSeconds) - elapsed);
            if (poll(fds, 2, std::max(1, int(wait * 1000))) < 0 && errno != EINTR)
                return stop(Outcome::kEnded, true);
            if (fds[1].revents) readErrors();
            if (fds[0].revents & POLLOUT) {
                const ssize_t n = ::send(channel, frame.data() + written, frame.size() - written,
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && errno != EAGAIN && errno != EINTR) return stop(Outcome::kEnded, false);
                if (n > 0) written += size_t(n);
            }
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                // Straight into place, a frame's header first and then the rest of it at once.
                const ssize_t n = recv(channel, in.data() + got, in.size() - got, MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                    return stop(Outcome::kEnded, false);
                if (n > 0) got += size_t(n);
            }
            if (got < in.size()) continue;
            if (!ready) {
                if (!isPageReady(in)) return stop(Outcome::kUnreadable, true);
                got = 0;
                ready = true;
                start = Clock::now();
                continue;
            }
            if (in.size() == kPageFrameHeaderBytes) {
                const auto length = pageFrameLength(in);
                if (!length || *length > PageAnswerLimits::kMaxAnswerBytes)
                    return stop(Outcome::kUnreadable, true);
                if (*length > 0) {
                    in.resize(kPageFrameHeaderBytes + *length);
                    continue;
                }
            }
            // One answer to a job read whole, after the whole job went out, and nothing more.
            char more = 0;
            if (written < frame.size() || recv(channel, &more, 1, MSG_PEEK | MSG_DONTWAIT) > 0)
                return stop(Outcome::kUnreadable, true);
            break;
        }
        result.answer = readPageAnswer(in);
        if (!result.answer) return stop(Outcome::kUnreadable, true);
        result.outcome = Outcome::kAnswered;
        result.seconds = secondsSince(start);
        if (cpuSeconds() > limits.retireAfterCpuSeconds) worn = true;
        return result;
    }
};

PageRenderer::PageRenderer(std::string origin, PageRendererLimits limits)
    : origin_(std::move(origin)), limits_(limits) {}

std::string PageRenderer::programPath() {
    if (const char* named = std::getenv("KQX_PAGE_RENDERER"); named && *named) return named;
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) return "kqx-page-renderer";
    std::string path(self, size_t(length));
    return path.substr(0, path.rfind('/') + 1) + "kqx-page-renderer";
}

std::string PageRenderer::originOf(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const size_t end = url.find_first_of("/?#", scheme + 3);
    std::string origin = url.substr(0, end);
    for (size_t i = 0; i < scheme; ++i) origin[i] = char(std::tolower(static_cast<unsigned char>(origin[i])));
    return origin;
}

std::shared_ptr<PageRenderer> PageRenderer::start(std::string origin, PageRendererLimits limits) {
    std::shared_ptr<PageRenderer> renderer(new PageRenderer(std::move(origin), limits));
    auto process = std::make_shared<Process>();
    process->limits = limits;
    renderer->process_ = process;
    renderer->queue_ = base::makeSerialQueue("page-renderer");
    auto& r = registry();
    {
        std::lock_guard lock(r.mutex);
        std::erase_if(r.renderers, [](const auto& weak) { return weak.expired(); });
        r.renderers.push_back(renderer);
    }

    int channel[2] = {-1, -1}, errors[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0 || pipe2(errors, O_CLOEXEC) != 0) {
        for (int fd : {channel[0], channel[1], errors[0], errors[1]})
            if (fd >= 0) close(fd);
        process->ended = true;
        return renderer;
    }
    channel[1] = above(channel[1]);
    errors[1] = above(errors[1]);
    const std::string program = programPath();
    std::vector<std::string> arguments = {program,
                                          "--parent",
                                          std::to_string(getpid()),
                                          "--cpu-seconds",
                                          std::to_string(std::max(1L, long(std::ceil(limits.cpuSeconds)))),
                                          "--address-space-bytes",
                                          std::to_string(limits.addressSpaceBytes)};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> environment;
    for (char** variable = environ; *variable; ++variable)
        if (passedToTheRenderer(*variable)) environment.push_back(*variable);
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, channel[1], 3);
    // Whatever the app opened without close-on-exec (a library's socket, a store) stays behind.
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(channel[1]);
    close(errors[1]);
    if (failed != 0) {
        std::fprintf(stderr, "page renderer: cannot start %s: %s\n", program.c_str(), std::strerror(failed));
        close(channel[0]);
        close(errors[0]);
        process->ended = true;
        return renderer;
    }
    fcntl(errors[0], F_SETFL, fcntl(errors[0], F_GETFL) | O_NONBLOCK);
    process->pid = pid;
    process->channel = channel[0];
    process->errors = errors[0];
    renderer->pid_ = pid;
    {
        std::lock_guard lock(r.mutex);
        ++r.unreaped;
    }
    return renderer;
}

PageRenderer::~PageRenderer() {
    retire();
}

bool PageRenderer::usable() const {
    return !retired_ && !process_->ended && !process_->worn;
}

bool PageRenderer::worn() const {
    return process_->worn;
}

void PageRenderer::send(PageJob job, double deadlineSeconds, std::function<void(Result)> done) {
    busy_ = true;
    ++jobsRunning;
    std::weak_ptr<PageRenderer> weak = weak_from_this();
    queue_->async(
        [process = process_, job = std::move(job), deadlineSeconds, weak, done = std::move(done)]() mutable {
            Result result = process->run(encodePageJob(job), deadlineSeconds);
            --jobsRunning;
            base::mainQueue().async([weak, result = std::move(result), done = std::move(done)]() mutable {
                auto self = weak.lock();
                if (!self) return;
                self->busy_ = false;
                done(std::move(result));
            });
        });
}

size_t PageRenderer::jobsOut() {
    return jobsRunning;
}

void PageRenderer::retire() {
    if (retired_) return;
    retired_ = true;
    if (process_->ended || process_->pid <= 0) return;
    process_->retiring = true;
    // After the job that runs, if any: it sees the retirement and ends the renderer itself.
    queue_->async([process = process_] {
        if (!process->ended) process->finish(false);
    });
}

bool PageRenderer::isSanitizerReport(const std::string& line) {
    static const char* const kReports[] = {
        "ERROR: AddressSanitizer",          "ERROR: LeakSanitizer",   "runtime error:",
        "WARNING: ThreadSanitizer",         "ERROR: ThreadSanitizer", "ERROR: MemorySanitizer",
        "ERROR: UndefinedBehaviorSanitizer"};
    // A renderer past its memory ends with these, which are its limits at work.
    static const char* const kLimits[] = {"hard rss limit exhausted", "requested allocation size",
                                          "out of memory", "allocation-size-too-big", "out-of-memory"};
    const auto has = [&](const char* text) { return line.find(text) != std::string::npos; };
    return std::any_of(std::begin(kReports), std::end(kReports), has) &&
           std::none_of(std::begin(kLimits), std::end(kLimits), has);
}

void PageRenderer::endAll() {
    auto& r = registry();
    std::vector<std::shared_ptr<PageRenderer>> living;
    {
        std::lock_guard lock(r.mutex);
        for (const auto& weak : r.renderers)
            if (auto renderer = weak.lock()) living.push_back(std::move(renderer));
        r.renderers.clear();
    }
    for (const auto& renderer : living) renderer->retire();
    living.clear();
    std::unique_lock lock(r.mutex);
    // Each ends within its grace, or is killed then.
    r.changed.wait_for(lock, std::chrono::seconds(120), [&] { return r.unreaped == 0; });
}

}  // namespace ui
