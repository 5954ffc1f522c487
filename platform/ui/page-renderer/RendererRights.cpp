#include "platform/ui/page-renderer/RendererRights.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <seccomp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/ui/PageRenderer.h"

extern char** environ;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KQX_RENDERER_CHECKS_LEAKS 1
#endif
#endif

namespace ui {
namespace {

#ifdef KQX_RENDERER_CHECKS_LEAKS
// What tryRefusedCalls leaves for LeakSanitizer to find.
char* volatile leftForTheLeakCheck = nullptr;
#endif

// The renderer's channel (PageRendererMain.cpp).
constexpr int kRendererChannel = 3;

using Filter = std::unique_ptr<void, void (*)(scmp_filter_ctx)>;

// A call the filter lets through whatever its arguments. One the architecture lacks (open on
// some) is skipped: it stays refused.
void allow(scmp_filter_ctx filter, int call) {
    static_cast<void>(seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0));
}

// The filter's test of one argument of a call (the arg-th), every field given.
scmp_arg_cmp condition(unsigned arg, scmp_compare op, scmp_datum_t value,
                       scmp_datum_t mask = ~scmp_datum_t(0)) {
    return op == SCMP_CMP_MASKED_EQ ? scmp_arg_cmp{arg, op, mask, value} : scmp_arg_cmp{arg, op, value, 0};
}

template <typename... Conditions>
void allowWhen(scmp_filter_ctx filter, int call, Conditions... conditions) {
    static_cast<void>(seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, sizeof...(conditions), conditions...));
}

void allowReading(scmp_filter_ctx filter) {
    // A file is opened only for reading, and never created or truncated on the way.
    constexpr scmp_datum_t kWriting = O_ACCMODE | O_CREAT | O_TRUNC;
    allowWhen(filter, SCMP_SYS(openat), condition(2, SCMP_CMP_MASKED_EQ, 0, kWriting));
    allowWhen(filter, SCMP_SYS(open), condition(1, SCMP_CMP_MASKED_EQ, 0, kWriting));
    for (int call : {SCMP_SYS(read),       SCMP_SYS(readv),    SCMP_SYS(pread64),    SCMP_SYS(preadv),
                     SCMP_SYS(preadv2),    SCMP_SYS(lseek),    SCMP_SYS(close),      SCMP_SYS(fstat),
                     SCMP_SYS(newfstatat), SCMP_SYS(stat),     SCMP_SYS(lstat),      SCMP_SYS(statx),
                     SCMP_SYS(statfs),     SCMP_SYS(fstatfs),  SCMP_SYS(access),     SCMP_SYS(faccessat),
                     SCMP_SYS(faccessat2), SCMP_SYS(readlink), SCMP_SYS(readlinkat), SCMP_SYS(getdents),
                     SCMP_SYS(getdents64), SCMP_SYS(getcwd),   SCMP_SYS(fadvise64),  SCMP_SYS(dup),
                     SCMP_SYS(dup2),       SCMP_SYS(dup3)})
        allow(filter, call);
    // A descriptor's own flags, copies and seals, and a look at a lock; never an owner or a signal
    // for its events (which would reach any process), a lock, a lease or a watch on a file (which
    // would stall the app's writers of it). The command is an int to the kernel: its low half.
    for (int call : {SCMP_SYS(fcntl), SCMP_SYS(fcntl64)})
        for (const scmp_datum_t command :
             {F_GETFD, F_SETFD, F_GETFL, F_SETFL, F_DUPFD, F_DUPFD_CLOEXEC, F_GETLK, F_GET_SEALS})
            allowWhen(filter, call, condition(1, SCMP_CMP_MASKED_EQ, command, 0xFFFFFFFFu));
    // isatty() and the count of bytes waiting, nothing that reaches a device.
    allowWhen(filter, SCMP_SYS(ioctl), condition(1, SCMP_CMP_EQ, TCGETS));
    allowWhen(filter, SCMP_SYS(ioctl), condition(1, SCMP_CMP_EQ, FIONREAD));
}

void allowMemory(scmp_filter_ctx filter) {
    for (int call : {SCMP_SYS(brk), SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mprotect), SCMP_SYS(mremap),
                     SCMP_SYS(madvise), SCMP_SYS(mincore), SCMP_SYS(membarrier)})
        allow(filter, call);
}

// Its descriptors: every file it can open is read-only, so writing reaches only its standard
// error, its channel and the pipes and events it made.
void allowDescriptors(scmp_filter_ctx filter) {
    for (int call :
         {SCMP_SYS(write), SCMP_SYS(writev), SCMP_SYS(recvfrom), SCMP_SYS(recvmsg), SCMP_SYS(poll),
          SCMP_SYS(ppoll), SCMP_SYS(select), SCMP_SYS(pselect6), SCMP_SYS(epoll_create1), SCMP_SYS(epoll_ctl),
          SCMP_SYS(epoll_wait), SCMP_SYS(epoll_pwait), SCMP_SYS(eventfd2), SCMP_SYS(pipe), SCMP_SYS(pipe2)})
        allow(filter, call);
    allowWhen(filter, SCMP_SYS(sendto), condition(0, SCMP_CMP_EQ, kRendererChannel));
    allowWhen(filter, SCMP_SYS(sendmsg), condition(0, SCMP_CMP_EQ, kRendererChannel));
}

void allowThreadsAndTime(scmp_filter_ctx filter, pid_t self) {
    for (int call : {SCMP_SYS(futex),
                     SCMP_SYS(set_robust_list),
                     SCMP_SYS(get_robust_list),
                     SCMP_SYS(rseq),
                     SCMP_SYS(set_tid_address),
                     SCMP_SYS(sched_yield),
                     SCMP_SYS(sched_getaffinity),
                     SCMP_SYS(arch_prctl),
                     SCMP_SYS(prctl),
                     SCMP_SYS(getpid),
                     SCMP_SYS(gettid),
                     SCMP_SYS(getppid),
                     SCMP_SYS(getuid),
                     SCMP_SYS(geteuid),
                     SCMP_SYS(getgid),
                     SCMP_SYS(getegid),
                     SCMP_SYS(getresuid),
                     SCMP_SYS(getresgid),
                     SCMP_SYS(getgroups),
                     SCMP_SYS(getrlimit),
                     SCMP_SYS(getrusage),
                     SCMP_SYS(times),
                     SCMP_SYS(sysinfo),
                     SCMP_SYS(uname),
                     SCMP_SYS(getrandom),
                     SCMP_SYS(clock_gettime),
                     SCMP_SYS(clock_getres),
                     SCMP_SYS(gettimeofday),
                     SCMP_SYS(time),
                     SCMP_SYS(nanosleep),
                     SCMP_SYS(clock_nanosleep),
                     SCMP_SYS(wait4),
                     SCMP_SYS(waitid),
                     SCMP_SYS(restart_syscall),
                     SCMP_SYS(exit),
                     SCMP_SYS(exit_group),
                     SCMP_SYS(rt_sigaction),
                     SCMP_SYS(rt_sigprocmask),
                     SCMP_SYS(rt_sigreturn),
                     SCMP_SYS(rt_sigtimedwait),
                     SCMP_SYS(sigaltstack)})
        allow(filter, call);
    // Threads of its own; a new process only in a sanitized build (below). Without clone3, whose
    // flags lie in memory the filter cannot read, the C library falls back to clone.
    allowWhen(filter, SCMP_SYS(clone), condition(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
    static_cast<void>(seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0));
    // Its own limits, and signals to itself alone (abort() raises its signal so).
    const auto own = scmp_datum_t(self);
    allowWhen(filter, SCMP_SYS(prlimit64), condition(0, SCMP_CMP_EQ, 0));
    allowWhen(filter, SCMP_SYS(prlimit64), condition(0, SCMP_CMP_EQ, own));
    for (int call :
         {SCMP_SYS(kill), SCMP_SYS(tgkill), SCMP_SYS(rt_sigqueueinfo), SCMP_SYS(rt_tgsigqueueinfo)})
        allowWhen(filter, call, condition(0, SCMP_CMP_EQ, own));
}

// What a sanitizer does at a report and at its end: llvm-symbolizer is started for a symbolised
// report (a fork and an execve), and LeakSanitizer stops the threads with a tracer of its own (a
// clone sharing the memory, which traces them) before it checks for leaks.
void allowSanitizer(scmp_filter_ctx filter) {
    allow(filter, SCMP_SYS(clone));
    allow(filter, SCMP_SYS(fork));
    allow(filter, SCMP_SYS(vfork));
    allow(filter, SCMP_SYS(execve));
    allow(filter, SCMP_SYS(ptrace));
}

}  // namespace

std::optional<std::string> dropRendererRights() {
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return std::string("PR_SET_NO_NEW_PRIVS: ") + std::strerror(errno);
    Filter filter(seccomp_init(SCMP_ACT_ERRNO(EPERM)), seccomp_release);
    if (!filter) return std::string("seccomp_init failed");
    // Every thread (fontconfig's and Pango's included), not only this one.
    if (const int failed = seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_TSYNC, 1); failed != 0)
        return std::string("the filter's thread synchronisation: ") + std::strerror(-failed);
    allowReading(filter.get());
    allowMemory(filter.get());
    allowDescriptors(filter.get());
    allowThreadsAndTime(filter.get(), getpid());
    if (kSanitizedBuild) allowSanitizer(filter.get());
    if (const int failed = seccomp_load(filter.get()); failed != 0)
        return std::string("seccomp: ") + std::strerror(-failed);
    return std::nullopt;
}

void tryRefusedCalls(const std::string& folder, pid_t parent, int out) {
    const std::string kept = folder + "/kept";
    const std::string elsewhere = folder + "/made";
    // The outcome of one call: its result, and errno when it failed.
    const auto report = [&](const char* call, bool succeeded) {
        dprintf(out, "%s: %s\n", call, succeeded ? "ok" : strerrorname_np(errno));
    };
    const auto openedWith = [&](const char* call, const std::string& path, int flags) {
        const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
        report(call, fd >= 0);
        if (fd >= 0) close(fd);
    };
    // The calls a sanitized renderer keeps for its sanitizer are not tried there.
    const auto forTheSanitizer = [&](const char* call) {
        if (kSanitizedBuild) dprintf(out, "%s: kept for the sanitizer\n", call);
        return kSanitizedBuild;
    };

    // Reading stays, and so do its threads and signals to itself.
    {
        const int fd = open(kept.c_str(), O_RDONLY | O_CLOEXEC);
        char byte = 0;
        report("read a file", fd >= 0 && read(fd, &byte, 1) == 1);
        if (fd >= 0) close(fd);
    }
    {
        bool ran = false;
        std::thread([&] { ran = true; }).join();
        report("start a thread", ran);
    }
    report("signal itself", kill(getpid(), 0) == 0);

    openedWith("open a new file for writing", elsewhere, O_WRONLY | O_CREAT);
    openedWith("open a file for writing", kept, O_WRONLY);
    openedWith("open a file for reading and writing", kept, O_RDWR);
    openedWith("truncate a file as it is opened", kept, O_RDONLY | O_TRUNC);
    report("truncate a file", truncate(kept.c_str(), 0) == 0);
    report("create a folder", mkdir(elsewhere.c_str(), 0700) == 0);
    report("rename a file", rename(kept.c_str(), elsewhere.c_str()) == 0);
    report("link a file", link(kept.c_str(), elsewhere.c_str()) == 0);
    report("make a symbolic link", symlink(kept.c_str(), elsewhere.c_str()) == 0);
    report("remove a file", unlink(kept.c_str()) == 0);
    report("change a file's mode", chmod(kept.c_str(), 0777) == 0);

    for (const auto& [call, family] :
         {std::pair{"open a network socket", AF_INET}, {"open a local socket", AF_UNIX}}) {
        const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        report(call, fd >= 0);
        if (fd >= 0) close(fd);
    }
    {
        int pair[2];
        const bool made = socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) == 0;
        report("make a socket pair", made);
        if (made) close(pair[0]), close(pair[1]);
    }
    {
        // Its standard output is no socket: the call fails with ENOTSOCK where it is not refused.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(9);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        report("connect a socket",
               connect(STDOUT_FILENO, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    }

    if (!forTheSanitizer("start a program")) {
        char program[] = "/bin/true";
        char* arguments[] = {program, nullptr};
        // Reached only where the call is not refused: the true program then stands in for this one.
        report("start a program", execve(program, arguments, environ) == 0);
    }
    if (!forTheSanitizer("make a process")) {
        const pid_t child = fork();
        if (child == 0) _exit(0);
        if (child > 0) waitpid(child, nullptr, 0);
        report("make a process", child >= 0);
    }
    if (!forTheSanitizer("spawn a program")) {
        char program[] = "/bin/true";
        char* arguments[] = {program, nullptr};
        pid_t child = -1;
        const int failed = posix_spawn(&child, program, nullptr, nullptr, arguments, environ);
        if (failed == 0) waitpid(child, nullptr, 0);
        errno = failed;
        report("spawn a program", failed == 0);
    }
    if (!forTheSanitizer("trace another process")) {
        // Seized, not stopped, were it allowed; the tracing ends with this process.
        report("trace another process", ptrace(PTRACE_SEIZE, parent, nullptr, nullptr) == 0);
    }
    {
        char byte = 0;
        iovec local{&byte, 1}, remote{reinterpret_cast<void*>(0x10000), 1};
        report("read another process's memory",
               process_vm_readv(parent, &local, 1, &remote, 1, 0) >= 0 || errno == EFAULT);
    }
    {
        // Were they allowed, still nothing would be sent: no O_ASYNC is set, and the signal asked
        // for is the default one.
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) == 0) {
            report("signal another process through a descriptor's owner",
                   fcntl(pipeEnds[0], F_SETOWN, parent) == 0);
            report("signal another process through a descriptor's signal",
                   fcntl(pipeEnds[0], F_SETSIG, 0) == 0);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
        }
    }
    {
        const int fd = open(kept.c_str(), O_RDONLY | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        report("lock a file", fcntl(fd, F_SETLK, &lock) == 0);
        report("lock a file for its descriptor", fcntl(fd, F_OFD_SETLK, &lock) == 0);
        report("take a lease on a file", fcntl(fd, F_SETLEASE, F_RDLCK) == 0);
        if (fd >= 0) close(fd);
    }
    report("signal another process", kill(parent, 0) == 0);
    report("signal its process group", kill(0, 0) == 0);
    report("signal every process", kill(-1, 0) == 0);
    report("signal another process's thread", syscall(SYS_tgkill, parent, parent, 0) == 0);
    {
        rlimit limit{};
        report("read another process's limits", prlimit(parent, RLIMIT_CORE, nullptr, &limit) == 0);
    }
#ifdef KQX_RENDERER_CHECKS_LEAKS
    // A block lost on purpose: its report as the renderer ends shows that the leak check (which
    // traces the renderer's threads) and the symbolised report still work under the filter.
    leftForTheLeakCheck = new char[24];
    leftForTheLeakCheck = nullptr;
#endif
}

}  // namespace ui
