#pragma once

namespace base {

// Makes this process no dumpable one (PR_SET_DUMPABLE 0): no process of the user reads its
// memory, environment or open files through /proc, or traces it, unless it has the right to
// trace any process; a page renderer taken over where the kernel has no Landlock among them
// (platform/ui/page-renderer/RendererRights.h). The cost: the process leaves no core file, and
// no debugger attaches to it without that right. The programs that hold the user's data and
// tokens call it first in main; test programs stay dumpable. The sanitizers still work
// (LeakSanitizer makes the process dumpable for the moment of its check), and a program it
// starts is dumpable again (execve resets it).
void keepProcessPrivate();

}  // namespace base
