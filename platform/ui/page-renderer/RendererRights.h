#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace ui {

// The rights the page renderer keeps once its fonts are open: it reads files (fontconfig opens
// font files as pages ask for families), maps memory, starts threads of its own, waits, reads
// and writes the descriptors it holds (its channel, its standard error, pipes and events it made
// itself: every file it can open is open for reading only), sends on its channel, signals itself
// and ends. Every other system call fails with EPERM (EACCES where the kernel refuses first),
// never with a kill, so that a library that tries to write a cache goes on without it:
// - no file is opened for writing, created, truncated, renamed, linked or removed, and no
//   folder made or removed;
// - no socket is made, bound or connected;
// - no program is started (execve), no process made (fork, vfork, a clone that is no thread);
// - no other process is traced, read or written (ptrace, process_vm_*), signalled (kill and
//   tgkill reach only the renderer itself; kill(0) and kill(-1) are refused), reniced or given
//   resource limits.
// A sanitized renderer may also do what its sanitizer does at a report or at its end: make a
// process and start a program (a report is symbolised by llvm-symbolizer, started then) and
// trace its own threads (LeakSanitizer stops them to check for leaks as it ends).
//
// Sets PR_SET_NO_NEW_PRIVS and the filter on every thread of the process. The reason, when the
// kernel refuses either: the renderer then runs with the rights it was started with.
[[nodiscard]] std::optional<std::string> dropRendererRights();

// For the tests alone (the renderer's --try-refused-calls): tries each call the filter refuses
// (and a few it allows) once, on files in folder (which holds a file named "kept") and on the
// process parent, and writes a line "<call>: <errno name or ok>" for each to out. Built with
// AddressSanitizer, it also loses a block, for the leak check to report as the renderer ends.
void tryRefusedCalls(const std::string& folder, pid_t parent, int out);

}  // namespace ui
