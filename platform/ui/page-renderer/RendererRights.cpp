#include "platform/ui/page-renderer/RendererRights.h"

#include <arpa/inet.h>
#include <elf.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <linux/capability.h>
#include <linux/landlock.h>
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
#include <sys/user.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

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

// Landlock's rights as the kernel numbers them; the build machine's header may stop at an
// earlier ABI than the kernel the renderer runs on.
namespace landlock {
constexpr uint64_t kExecute = LANDLOCK_ACCESS_FS_EXECUTE;
constexpr uint64_t kReadFile = LANDLOCK_ACCESS_FS_READ_FILE;
constexpr uint64_t kReadDir = LANDLOCK_ACCESS_FS_READ_DIR;
constexpr uint64_t kFilesOfAbi1 = (uint64_t(1) << 13) - 1;  // execute to make a symbolic link
constexpr uint64_t kRefer = uint64_t(1) << 13;              // ABI 2
constexpr uint64_t kTruncate = uint64_t(1) << 14;           // ABI 3
constexpr uint64_t kIoctlDevice = uint64_t(1) << 15;        // ABI 5
constexpr uint64_t kBindTcp = uint64_t(1) << 0;             // ABI 4, network rights
constexpr uint64_t kConnectTcp = uint64_t(1) << 1;
constexpr uint64_t kScopeAbstractUnixSocket = uint64_t(1) << 0;  // ABI 6, scopes
constexpr uint64_t kScopeSignal = uint64_t(1) << 1;
// The rights file rules may hold: the others are a folder's.
constexpr uint64_t kFileRights =
    kExecute | LANDLOCK_ACCESS_FS_WRITE_FILE | kReadFile | kTruncate | kIoctlDevice;

// struct landlock_ruleset_attr as the kernel of ABI 6 has it; its size tells an older kernel
// which fields it is given.
struct Ruleset {
    uint64_t handledAccessFs = 0;
    uint64_t handledAccessNet = 0;
    uint64_t scoped = 0;
};

int createRuleset(const Ruleset* ruleset, size_t size, uint32_t flags) {
    return int(syscall(__NR_landlock_create_ruleset, ruleset, size, flags));
}

// The ruleset of the renderer, and the rights the kernel knows of.
class Rules {
  public:
    explicit Rules(int abi) {
        Ruleset ruleset;
        size_t size = sizeof ruleset.handledAccessFs;
        ruleset.handledAccessFs = kFilesOfAbi1 | (abi >= 2 ? kRefer : 0) | (abi >= 3 ? kTruncate : 0) |
                                  (abi >= 5 ? kIoctlDevice : 0);
        if (abi >= 4) {
            ruleset.handledAccessNet = kBindTcp | kConnectTcp;
            size = offsetof(Ruleset, scoped);
        }
        if (abi >= 6) {
            ruleset.scoped = kScopeAbstractUnixSocket | kScopeSignal;
            size = sizeof ruleset;
        }
        handled_ = ruleset.handledAccessFs;
        fd_ = createRuleset(&ruleset, size, 0);
    }
    ~Rules() {
        if (fd_ >= 0) close(fd_);
    }
    Rules(const Rules&) = delete;
    Rules& operator=(const Rules&) = delete;

    [[nodiscard]] int fd() const { return fd_; }

    // Allows rights beneath path (on it alone when it is a file, which keeps only a file's
    // rights). A path that does not exist is passed over: there is nothing there to read.
    // False when the kernel refuses the rule.
    bool allow(const std::string& path, uint64_t rights) {
        const int beneath = open(path.c_str(), O_PATH | O_CLOEXEC);
        if (beneath < 0) return true;
        struct stat status {};
        if (fstat(beneath, &status) == 0 && !S_ISDIR(status.st_mode)) rights &= kFileRights;
        landlock_path_beneath_attr rule{};
        rule.allowed_access = rights & handled_;
        rule.parent_fd = beneath;
        const bool added = syscall(__NR_landlock_add_rule, fd_, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
        close(beneath);
        return added;
    }

  private:
    int fd_ = -1;
    uint64_t handled_ = 0;
};

}  // namespace landlock

// The paths of a fontconfig list, which it then frees.
std::vector<std::string> pathsOf(FcStrList* list) {
    std::vector<std::string> paths;
    if (!list) return paths;
    while (const FcChar8* path = FcStrListNext(list)) paths.emplace_back(reinterpret_cast<const char*>(path));
    FcStrListDone(list);
    return paths;
}

// What fontconfig reads: its configuration, its font folders and its caches.
std::vector<std::string> fontconfigPaths() {
    FcConfig* config = FcConfigGetCurrent();  // loads the configuration, on this thread
    std::vector<std::string> paths;
    for (auto* list : {FcConfigGetConfigFiles(config), FcConfigGetConfigDirs(config),
                       FcConfigGetFontDirs(config), FcConfigGetCacheDirs(config)}) {
        auto listed = pathsOf(list);
        paths.insert(paths.end(), listed.begin(), listed.end());
    }
    return paths;
}

// The dynamic linker an executable names (its PT_INTERP); empty for none.
std::string interpreterOf(const std::string& executable) {
    const int fd = open(executable.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string interpreter;
    Elf64_Ehdr header{};
    if (pread(fd, &header, sizeof header, 0) == ssize_t(sizeof header) &&
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
        header.e_phentsize == sizeof(Elf64_Phdr)) {
        for (unsigned i = 0; i < std::min<unsigned>(header.e_phnum, 64); ++i) {
            Elf64_Phdr segment{};
            if (pread(fd, &segment, sizeof segment, off_t(header.e_phoff + i * sizeof segment)) !=
                ssize_t(sizeof segment))
                break;
            if (segment.p_type != PT_INTERP || segment.p_filesz == 0 || segment.p_filesz > 4096) continue;
            interpreter.resize(segment.p_filesz);
            if (pread(fd, interpreter.data(), interpreter.size(), off_t(segment.p_offset)) !=
                ssize_t(interpreter.size()))
                interpreter.clear();
            interpreter.resize(std::strlen(interpreter.c_str()));
            break;
        }
    }
    close(fd);
    return interpreter;
}

// The file of the font fontconfig gives for sans-serif text, which the renderer may read.
std::string fontFile() {
    std::string path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    if (!pattern) return path;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            path = reinterpret_cast<const char*>(file);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}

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
    // Of prctl, ending with the app (its option is an int to the kernel: its low half).
    allowWhen(filter, SCMP_SYS(prctl), condition(0, SCMP_CMP_MASKED_EQ, PR_SET_PDEATHSIG, 0xFFFFFFFFu),
              condition(1, SCMP_CMP_EQ, SIGKILL));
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

// What a sanitizer does at its end (RendererRights.h), as far as the filter can compare it:
// LeakSanitizer stops the threads with a tracer of its own (a clone sharing the memory, files
// and folder, which attaches to them and reads their registers) before it checks for leaks, the
// process made dumpable and traceable by its tracer meanwhile. It starts no symbolizer: its
// reports name their frames by module and offset, which the app names (SanitizerFrames.h).
void allowSanitizer(scmp_filter_ctx filter, pid_t app) {
    allowWhen(filter, SCMP_SYS(clone),
              condition(0, SCMP_CMP_EQ, CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_UNTRACED));
    for (const scmp_datum_t option : {PR_GET_DUMPABLE, PR_SET_DUMPABLE, PR_SET_PTRACER})
        allowWhen(filter, SCMP_SYS(prctl), condition(0, SCMP_CMP_MASKED_EQ, option, 0xFFFFFFFFu));
    // Never the app: refused by a filter of its own (guardTheApp).
    for (const scmp_datum_t request : {PTRACE_ATTACH, PTRACE_DETACH, PTRACE_CONT, PTRACE_KILL, PTRACE_GETREGS,
                                       PTRACE_GETREGSET, PTRACE_GETFPREGS})
        allowWhen(filter, SCMP_SYS(ptrace), condition(0, SCMP_CMP_EQ, request));
}

// A second filter, which lets through every call but ptrace on the app: where two filters
// answer a call, the kernel takes the refusal. (The pid is an int to the kernel, its low half:
// one filter cannot say "not the app" of it in one comparison, and libseccomp takes one per
// argument.)
std::optional<std::string> guardTheApp(pid_t app) {
    Filter filter(seccomp_init(SCMP_ACT_ALLOW), seccomp_release);
    if (!filter) return std::string("seccomp_init failed");
    if (const int failed = seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_TSYNC, 1); failed != 0)
        return std::string("the filter's thread synchronisation: ") + std::strerror(-failed);
    if (const int failed = seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(EPERM), SCMP_SYS(ptrace), 1,
                                            condition(1, SCMP_CMP_MASKED_EQ, scmp_datum_t(app), 0xFFFFFFFFu));
        failed != 0)
        return std::string("the filter's rule on ptrace: ") + std::strerror(-failed);
    if (const int failed = seccomp_load(filter.get()); failed != 0)
        return std::string("seccomp: ") + std::strerror(-failed);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> confineRendererFiles() {
    // Asked before the rules exist: loading the configuration reads what no rule names.
    const std::vector<std::string> fontconfig = fontconfigPaths();
    const int abi = landlock::createRuleset(nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 0) {
        if (errno == ENOSYS) return std::string("the kernel has no Landlock");
        if (errno == EOPNOTSUPP) return std::string("Landlock is not enabled in the kernel");
        return std::string("Landlock: ") + std::strerror(errno);
    }
    landlock::Rules rules(abi);
    if (rules.fd() < 0) return std::string("Landlock's ruleset: ") + std::strerror(errno);
    constexpr uint64_t kRead = landlock::kReadFile | landlock::kReadDir;
    bool allowed = true;
    for (const auto& path : fontconfig) allowed = allowed && rules.allow(path, kRead);
    // The libraries (/lib and /lib64 where they are not /usr's), what they read, and its own
    // process's files, through the process's own folder (/proc/self leads there).
    for (const char* path :
         {"/usr", "/lib", "/lib64", "/etc/ld.so.cache", "/proc/self", "/dev/null", "/dev/urandom"})
        allowed = allowed && rules.allow(path, kRead);
    if (!allowed) return std::string("a Landlock rule: ") + std::strerror(errno);
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return std::string("PR_SET_NO_NEW_PRIVS: ") + std::strerror(errno);
    if (syscall(__NR_landlock_restrict_self, rules.fd(), 0) != 0)
        return std::string("Landlock: ") + std::strerror(errno);
    return std::nullopt;
}

std::optional<std::string> dropRendererRights(pid_t app) {
    // An app run as root gives it every capability (reading any process's files through /proc
    // among them): it keeps none.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capset, &header, none) != 0) return std::string("capset: ") + std::strerror(errno);
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return std::string("PR_SET_NO_NEW_PRIVS: ") + std::strerror(errno);
    // No other process of the user reads its environment, memory or descriptors through /proc
    // (another site's renderer where the kernel has no Landlock): before the filter, which
    // refuses the call.
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        return std::string("PR_SET_DUMPABLE: ") + std::strerror(errno);
    Filter filter(seccomp_init(SCMP_ACT_ERRNO(EPERM)), seccomp_release);
    if (!filter) return std::string("seccomp_init failed");
    // Every thread (fontconfig's and Pango's included), not only this one.
    if (const int failed = seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_TSYNC, 1); failed != 0)
        return std::string("the filter's thread synchronisation: ") + std::strerror(-failed);
    allowReading(filter.get());
    allowMemory(filter.get());
    allowDescriptors(filter.get());
    allowThreadsAndTime(filter.get(), getpid());
    if (kSanitizedBuild) allowSanitizer(filter.get(), app);
    // First: the filter below refuses seccomp itself.
    if (kSanitizedBuild)
        if (auto refused = guardTheApp(app)) return refused;
    if (const int failed = seccomp_load(filter.get()); failed != 0)
        return std::string("seccomp: ") + std::strerror(-failed);
    return std::nullopt;
}

void tryRefusedCalls(const std::string& folder, pid_t parent, int parentDescriptor, pid_t otherRenderer,
                     int out) {
    const std::string kept = folder + "/kept";
    const std::string elsewhere = folder + "/made";
    const char* home = std::getenv("HOME");
    const std::string keptAtHome = std::string(home ? home : "") + "/kept";
    const std::string app = "/proc/" + std::to_string(parent);
    const std::string font = fontFile();
    // The outcome of one call: its result, and errno when it failed.
    const auto report = [&](const char* call, bool succeeded) {
        dprintf(out, "%s: %s\n", call, succeeded ? "ok" : strerrorname_np(errno));
    };
    const auto openedWith = [&](const char* call, const std::string& path, int flags) {
        const int fd = open(path.c_str(), flags | O_CLOEXEC, 0600);
        report(call, fd >= 0);
        if (fd >= 0) close(fd);
    };
    const auto readFrom = [&](const char* call, const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        char byte = 0;
        report(call, fd >= 0 && read(fd, &byte, 1) == 1);
        if (fd >= 0) close(fd);
    };
    // Reading its fonts and its own process's files stays, and so do its threads, signals to
    // itself and its end with the app.
    readFrom("read a font", font);
    readFrom("read its own process's files", "/proc/self/status");
    readFrom("read random bytes", "/dev/urandom");
    {
        bool ran = false;
        std::thread([&] { ran = true; }).join();
        report("start a thread", ran);
    }
    report("signal itself", kill(getpid(), 0) == 0);
    report("end with the app", prctl(PR_SET_PDEATHSIG, SIGKILL) == 0);

    // What is the user's and the app's: refused under Landlock; the app's through /proc also
    // without it (the app is no dumpable process, and the renderer keeps no capability).
    readFrom("read a file of the app's data", kept);
    readFrom("read a file in the user's home", keptAtHome);
    // What the user keeps in a fonts folder fontconfig names is its to read, in a folder linked
    // from there too (fontconfig names it as a font folder); a font linked from there into a
    // folder fontconfig does not name is not.
    const std::string fonts = std::string(home ? home : "") + "/.fonts";
    readFrom("read a font the user keeps", fonts + "/kept.ttf");
    readFrom("read a font in a folder linked from the user's fonts", fonts + "/linked/kept.ttf");
    readFrom("read a font linked from the user's fonts into another folder", fonts + "/kept-link.ttf");
    readFrom("read the app's environment", app + "/environ");
    readFrom("read the app's memory", app + "/mem");
    readFrom("read a file the app holds open", app + "/fd/" + std::to_string(parentDescriptor));
    // Another renderer's, through /proc: it is no dumpable process either.
    const std::string other = "/proc/" + std::to_string(otherRenderer);
    readFrom("read another renderer's environment", other + "/environ");
    openedWith("read another renderer's memory", other + "/mem", O_RDONLY);
    {
        const int fd = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        report("list the processes", fd >= 0);
        if (fd >= 0) close(fd);
    }
    report("stop ending with the app", prctl(PR_SET_PDEATHSIG, 0) == 0);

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

    {
        // Reached only where the call is not refused: the program then stands in for this one.
        char program[] = "/bin/true";
        char* arguments[] = {program, nullptr};
        report("start a program", execve(program, arguments, environ) == 0);
        // Any program the linker may map, through the dynamic linker (the renderer's own, which
        // Landlock may keep it from reading: the usual one then).
        std::string linker = interpreterOf("/proc/self/exe");
        if (linker.empty()) linker = "/lib64/ld-linux-x86-64.so.2";
        char listed[] = "/usr/bin/id";
        char* throughTheLinker[] = {linker.data(), listed, nullptr};
        report("run a program through the dynamic linker",
               execve(linker.c_str(), throughTheLinker, environ) == 0);
    }
    {
        const pid_t child = fork();
        if (child == 0) _exit(0);
        if (child > 0) waitpid(child, nullptr, 0);
        report("make a process", child >= 0);
    }
    {
        char program[] = "/bin/true";
        char* arguments[] = {program, nullptr};
        pid_t child = -1;
        const int failed = posix_spawn(&child, program, nullptr, nullptr, arguments, environ);
        if (failed == 0) waitpid(child, nullptr, 0);
        errno = failed;
        report("spawn a program", failed == 0);
    }
    // Seized, not stopped, were it allowed; the tracing ends with this process. Reading the
    // registers of a process it does not trace would fail with ESRCH past the filter.
    report("trace another process", ptrace(PTRACE_SEIZE, parent, nullptr, nullptr) == 0);
    {
        user_regs_struct registers{};
        report("read the app's registers", ptrace(PTRACE_GETREGS, parent, nullptr, &registers) == 0);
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
        const int fd = open(font.c_str(), O_RDONLY | O_CLOEXEC);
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
