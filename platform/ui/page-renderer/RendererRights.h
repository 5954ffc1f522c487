#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace ui {

// What the page renderer may open, bound by the kernel's Landlock: it reads the folders and
// files fontconfig names (its font and cache folders, its configuration), the system's
// libraries and the data they read (/usr and the dynamic linker's cache), its own /proc/self
// (not /proc: every other process of the user stays unreadable, the app's environment, memory
// and descriptors among them), /dev/null and /dev/urandom; nothing else of the user's home or
// the app's data. It makes, writes, truncates, renames or links no file, executes none, opens
// no TCP connection, and signals no process outside it, as far as the kernel's Landlock knows
// these rights (each is used where the kernel has it). Landlock also keeps it from tracing a
// process outside it, even as root. A sanitized renderer is bound alike: its reports name their
// frames by module and offset, and the app names them (SanitizerFrames.h).
//
// Landlock binds the calling thread and the threads it starts from then on: it is set first in
// main, on the main thread, before the fonts warm (Pango starts a thread of its own there).
// fontconfig's configuration is loaded here, on this thread, to ask it its folders. In a
// sanitized build the sanitizer's own thread, started before main, is not bound (test builds
// only). Needs no rights: sets PR_SET_NO_NEW_PRIVS itself. The reason, where the kernel has no
// Landlock (it is a boot setting) or refuses it: the renderer then reads under its system-call
// filter alone, which lets it read whatever the user may. The app's environment, memory and
// descriptors, and those of the other renderers (other sites' pages), stay out of its reach all
// the same: the app is no dumpable process (base::keepProcessPrivate), nor is a renderer once
// it drops its rights, and a renderer keeps no capability (dropRendererRights).
[[nodiscard]] std::optional<std::string> confineRendererFiles();

// The rights the page renderer keeps once its fonts are open: it reads files (fontconfig opens
// font files as pages ask for families; confineRendererFiles says which), maps memory, starts
// threads of its own, waits, reads and writes the descriptors it holds (its channel, its
// standard error, pipes and events it made itself: every file it can open is open for reading
// only), sends on its channel, signals itself and ends. Every other system call fails with
// EPERM (EACCES where the kernel refuses first), never with a kill, so that a library that
// tries to write a cache goes on without it:
// - no file is opened for writing, created, truncated, renamed, linked or removed, and no
//   folder made or removed;
// - no socket is made, bound or connected;
// - no program is started (execve), no process made (fork, vfork, a clone that is no thread);
// - no other process is traced, read or written (ptrace, process_vm_*), signalled (kill and
//   tgkill reach only the renderer itself; kill(0) and kill(-1) are refused), reniced or given
//   resource limits;
// - of prctl only PR_SET_PDEATHSIG with SIGKILL: it cannot stop ending with the app, nor make
//   itself dumpable again.
// A sanitized renderer may also do what its sanitizer does at its end, and nothing beyond what
// the filter can compare: LeakSanitizer stops its threads as it ends with a tracer of its own (a
// clone of exactly that tracer's flags, sharing the memory) that attaches to them and reads
// their registers (ptrace's ATTACH, DETACH, CONT, KILL, GETREGS, GETREGSET and GETFPREGS, never
// on the app's pid; no PEEK, POKE or SET request), and it makes itself dumpable and its tracer
// its tracer meanwhile (prctl's PR_GET_DUMPABLE, PR_SET_DUMPABLE, PR_SET_PTRACER). It starts no
// program (no fork, no execve: it writes its reports unsymbolised). So in a test build, where the
// kernel has no Landlock, a renderer taken over could still make itself dumpable (its memory
// then open to the user's other processes, another renderer among them, as while its leak check
// runs) and attach to (and stop) a process of the user other than the app; only test builds
// have these rights.
//
// Drops every capability (an app run as root would give it all of them), then sets
// PR_SET_NO_NEW_PRIVS, makes the process no dumpable one (/proc/<pid>/ of it is then no other
// process's to read: its environment, memory and descriptors) and sets the filter on every
// thread of the process; app is the process that started it (the app). The reason, when the
// kernel refuses any of them: the renderer then runs with the rights it was started with.
[[nodiscard]] std::optional<std::string> dropRendererRights(pid_t app);

// For the tests alone (the renderer's --try-refused-calls): tries each call the filter or
// Landlock refuses (and a few they allow) once, on files in folder (the app's data stands in
// there: it holds a file named "kept"), a file named "kept" in the user's home (HOME), fonts the
// user keeps (HOME/.fonts: kept.ttf, linked/kept.ttf and kept-link.ttf, the last two through
// links), and the
// process parent (its environment, its memory and its descriptor parentDescriptor through
// /proc), another renderer's environment and memory (the process otherRenderer), and writes a
// line "<call>: <errno name or ok>" for each to out. A program it starts (where a call is not
// refused) stands in for it. Built with AddressSanitizer, it also loses a block, for the leak
// check to report as the renderer ends.
void tryRefusedCalls(const std::string& folder, pid_t parent, int parentDescriptor, pid_t otherRenderer,
                     int out);

}  // namespace ui
