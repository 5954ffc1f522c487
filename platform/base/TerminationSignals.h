#pragma once

#include <functional>
#include <string>

namespace base {

// What a program does when something outside asks it to end (SIGTERM, SIGINT, SIGHUP): it says
// so, then quits as it would at the user's close. Without it such an end leaves no word: the
// window's library turns SIGINT and SIGTERM into a silent close with status 0, and a kill ends
// the process with nothing on its standard error, so an outside end looks like a crash or like
// the user's own close.
//
// The handler (SA_SIGINFO) writes one line on standard error with async-signal-safe calls only,
// e.g. "kqx: ends on SIGTERM sent by process 4242 (kill)", or "sent by the kernel" when no process
// sent it (a terminal's Ctrl-C or hang-up). Then a watcher thread posts `quit` to the main run
// loop. The handler is SA_RESETHAND: a second signal of the same kind ends the process at once,
// when the normal quit hangs.
//
// One instance at a time, made and destroyed on the main thread; its destructor restores the
// earlier handlers and joins the watcher. After the normal quit, with every object of the run
// gone, main calls endAsReceived() so that the parent sees the signal in the exit status.
class TerminationSignals {
  public:
    using Quit = std::function<void(int signal)>;

    // `program` begins the line (its first 63 bytes). `quit` runs on the main run loop, once for
    // each signal received, with that signal.
    TerminationSignals(const std::string& program, Quit quit);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The first signal of the three that arrived since the handlers were installed; 0 for none.
    [[nodiscard]] static int received();
    // Ends the process by the received signal's default action (its status then tells the
    // parent the signal); returns when none arrived.
    static void endAsReceived();

    // The line the handler writes for `signal` sent by process `sender` (0: by the kernel), whose
    // name is `senderName` (may be empty), into `out`; its length. Async-signal-safe.
    static std::size_t formatLine(char* out, std::size_t capacity, const char* program, int signal, long sender,
                                  const char* senderName);

  private:
    struct Watcher;
    Watcher* watcher_;
};

}  // namespace base
