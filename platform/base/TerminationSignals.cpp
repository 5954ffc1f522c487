#include "platform/base/TerminationSignals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include "platform/base/RunLoop.h"

namespace base {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What the handler reads and writes: set before the handlers are installed, never freed.
volatile sig_atomic_t gReceived = 0;
char gProgram[64] = "";
// The watcher's pipe: the handler writes the signal's number, the destructor a 0. Made once and
// kept open for the process, so that a handler still running on another thread never writes
// into a descriptor closed and taken again meanwhile.
int gWake[2] = {-1, -1};

// Appends text to out at *length, within capacity (one byte kept for nothing: lines are cut).
void append(char* out, std::size_t capacity, std::size_t* length, const char* text) {
    for (; *text && *length + 1 < capacity; ++text) out[(*length)++] = *text;
}

void appendNumber(char* out, std::size_t capacity, std::size_t* length, long number) {
    char digits[24];
    std::size_t count = 0;
    unsigned long value = number < 0 ? 0UL - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < sizeof digits);
    if (number < 0) append(out, capacity, length, "-");
    while (count > 0 && *length + 1 < capacity) out[(*length)++] = digits[--count];
}

const char* signalName(int signal) {
    switch (signal) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return nullptr;
    }
}

// The name of process `pid` (/proc/<pid>/comm) into name, without its newline; "" when it went.
void readProcessName(long pid, char* name, std::size_t capacity) {
    char path[48];
    std::size_t length = 0;
    append(path, sizeof path, &length, "/proc/");
    appendNumber(path, sizeof path, &length, pid);
    append(path, sizeof path, &length, "/comm");
    path[length] = '\0';
    name[0] = '\0';
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    const ssize_t got = read(fd, name, capacity - 1);
    close(fd);
    std::size_t end = got > 0 ? static_cast<std::size_t>(got) : 0;
    while (end > 0 && (name[end - 1] == '\n' || name[end - 1] == '\0')) --end;
    name[end] = '\0';
}

void writeAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

extern "C" void onTerminationSignal(int signal, siginfo_t* info, void*) {
    const int savedErrno = errno;
    if (gReceived == 0) gReceived = signal;
    // A process sent it (kill, sigqueue, tgkill); else the kernel did (a terminal's key or
    // hang-up), with no sender to name.
    long sender = 0;
    char name[32] = "";
    if (info && info->si_code <= 0 && info->si_pid > 0) {
        sender = info->si_pid;
        readProcessName(sender, name, sizeof name);
    }
    char line[192];
    writeAll(STDERR_FILENO, line, TerminationSignals::formatLine(line, sizeof line, gProgram, signal, sender, name));
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (gWake[1] >= 0) (void)!write(gWake[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

struct TerminationSignals::Watcher {
    Quit quit;
    struct sigaction earlier[std::size(kSignals)];
    std::thread thread;
};

TerminationSignals::TerminationSignals(const std::string& program, Quit quit)
    : watcher_(new Watcher{std::move(quit), {}, {}}) {
    // The loop the quit is posted to belongs to this thread.
    RunLoop::main();
    std::size_t length = 0;
    append(gProgram, sizeof gProgram, &length, program.c_str());
    gProgram[length] = '\0';
    gReceived = 0;
    if (gWake[0] < 0 && pipe2(gWake, O_CLOEXEC) == 0) {
        // A burst of signals never blocks the handler: past a full pipe they are dropped, and
        // the first is what counts.
        fcntl(gWake[1], F_SETFL, fcntl(gWake[1], F_GETFL) | O_NONBLOCK);
    }
    Watcher* watcher = watcher_;
    watcher->thread = std::thread([watcher] {
        for (;;) {
            unsigned char byte = 0;
            const ssize_t got = read(gWake[0], &byte, 1);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0 || byte == 0) return;
            RunLoop::main().post([quit = watcher->quit, signal = int(byte)] {
                if (quit) quit(signal);
            });
        }
    });
    struct sigaction action {};
    action.sa_sigaction = &onTerminationSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &watcher->earlier[i]);
}

TerminationSignals::~TerminationSignals() {
    for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &watcher_->earlier[i], nullptr);
    const unsigned char stop = 0;
    // The pipe may be full of signals' bytes; the watcher reads them, so the stop goes in.
    while (write(gWake[1], &stop, 1) < 0 && (errno == EAGAIN || errno == EINTR)) std::this_thread::yield();
    if (watcher_->thread.joinable()) watcher_->thread.join();
    delete watcher_;
}

int TerminationSignals::received() {
    return gReceived;
}

void TerminationSignals::endAsReceived() {
    const int signal = gReceived;
    if (signal == 0) return;
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    kill(getpid(), signal);
    // A signal to the own process arrives before kill returns, when it is not blocked; where
    // another thread blocks it, the process still ends by it soon: wait for that.
    for (;;) pause();
}

std::size_t TerminationSignals::formatLine(char* out, std::size_t capacity, const char* program, int signal,
                                           long sender, const char* senderName) {
    if (capacity < 2) return 0;
    std::size_t length = 0;
    append(out, capacity, &length, program);
    append(out, capacity, &length, ": ends on ");
    if (const char* name = signalName(signal)) {
        append(out, capacity, &length, name);
    } else {
        append(out, capacity, &length, "signal ");
        appendNumber(out, capacity, &length, signal);
    }
    if (sender > 0) {
        append(out, capacity, &length, " sent by process ");
        appendNumber(out, capacity, &length, sender);
        if (senderName && *senderName) {
            append(out, capacity, &length, " (");
            append(out, capacity, &length, senderName);
            append(out, capacity, &length, ")");
        }
    } else {
        append(out, capacity, &length, " sent by the kernel (a terminal's key or hang-up)");
    }
    append(out, capacity, &length, "\n");
    // A cut line still ends the line.
    if (out[length - 1] != '\n') out[length - 1] = '\n';
    out[length] = '\0';
    return length;
}

}  // namespace base
