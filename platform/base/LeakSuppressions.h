#pragma once

namespace base {

// What the font and text libraries, SDL's audio and the sound server's and message bus's client
// libraries allocate once and keep for the life of a process: a sanitizer build must not report
// it as leaked at exit. Each program hands it to the leak checker from its own
// __lsan_default_suppressions (the checker looks that function up by name in the program).
inline constexpr const char kProcessLifetimeLeaks[] =
    "leak:libfontconfig\n"
    "leak:libpango\n"
    "leak:libharfbuzz\n"
    "leak:libglib\n"
    "leak:libgobject\n"
    "leak:libSDL2\n"
    "leak:libpulse\n"
    "leak:libdbus\n";

}  // namespace base
