#pragma once

// Renderers that misbehave, for the tests of the page renderer and the web view: small shell
// programs that read their job from descriptor 3 as the real one does.

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/PageRenderer.h"
#include "tests/support/TestEnvironment.h"

namespace kqx::testing {

// A program of the given shell script, in the test's sandbox folder.
inline std::string rendererScript(const std::string& name, const std::string& script) {
    const std::string path = sandboxHome() + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << script;
    chmod(path.c_str(), 0755);
    return path;
}

// Scripts of the usual misbehaviours. Each says it is ready and reads the job's header first, as
// a renderer does.
struct MisbehavingRenderers {
    static constexpr const char* kReady =
        "printf 'KQXPR\\000\\000\\000\\000' >&3\nhead -c 9 <&3 >/dev/null\n";
    // Reads every job and answers none.
    static std::string silent() {
        return rendererScript("silent.sh", std::string(kReady) + "exec cat <&3 >/dev/null\n");
    }
    // Answers what is no answer, and waits.
    static std::string garbage() {
        return rendererScript(
            "garbage.sh",
            std::string(kReady) + "printf 'not an answer at all' >&3\nexec cat <&3 >/dev/null\n");
    }
    // Dies in the middle of its job.
    static std::string dying() { return rendererScript("dying.sh", std::string(kReady) + "exit 3\n"); }
    // Spends some of its processor time, then says it refuses the page of load 1.
    static std::string busy() {
        return rendererScript("busy.sh",
                              std::string(kReady) +
                                  "i=0\nwhile [ $i -lt 200000 ]; do i=$((i + 1)); done\n"
                                  "printf 'KQXPA\\011\\000\\000\\000\\003\\001\\000\\000\\000\\000\\000\\000"
                                  "\\000' >&3\nexec cat <&3 >/dev/null\n");
    }
    // Never says it is ready.
    static std::string stuck() { return rendererScript("stuck.sh", "exec cat <&3 >/dev/null\n"); }
    // The real renderer, which first writes its process id to pidFile.
    static std::string telling(const std::string& real, const std::string& pidFile) {
        // Written whole and renamed into place: a reader never finds the file of a renderer
        // starting beside it empty.
        return rendererScript("telling.sh", "echo $$ > '" + pidFile + ".$$' && mv '" + pidFile + ".$$' '" +
                                                pidFile + "'\nexec '" + real + "' \"$@\"\n");
    }
    // The real renderer, which first writes what it was given into folder: its environment
    // (folder/environ, a variable a line) and its descriptors (folder/descriptors, "<fd> <what it
    // is>" a line). A renderer that has dropped its rights is no other process's to read through
    // /proc: the tests read these instead. Both are written before the renderer starts.
    static std::string recording(const std::string& real, const std::string& folder) {
        return rendererScript("recording.sh",
                              "tr '\\000' '\\n' </proc/$$/environ >'" + folder + "/environ'\n" +
                                  "for fd in /proc/$$/fd/*; do echo \"${fd##*/} $(readlink \"$fd\")\"; done >'" +
                                  folder + "/descriptors'\nexec '" + real + "' \"$@\"\n");
    }
    // Answers its first job (a layout, of any length) with the answer in the file laidOut, reads
    // the paint job that follows (of a fixed length) and then runs the script then.
    static std::string laysOutThen(const std::string& laidOut, const std::string& then) {
        const size_t paintJobBytes = ui::kPageFrameHeaderBytes + 1 + 8 + 4 * 8 + 8;
        std::string script = "printf 'KQXPR\\000\\000\\000\\000' >&3\n";
        script += "set -- $(head -c 9 <&3 | od -An -tu1)\n";
        script += "head -c $(( $6 + $7 * 256 + $8 * 65536 + $9 * 16777216 )) <&3 >/dev/null\n";
        script += "cat '" + laidOut + "' >&3\n";
        script += "head -c " + std::to_string(paintJobBytes) + " <&3 >/dev/null\n";
        return rendererScript("lays-out-then.sh", script + then);
    }
    // Ends in the middle of its job with what its standard error says.
    static std::string reporting(const std::string& line) {
        return rendererScript("reporting.sh", std::string(kReady) + "echo '" + line + "' >&2\nexit 1\n");
    }
};

// text written times times over, for pages of many like elements.
inline std::string repeatedText(const std::string& text, size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

// Generated content makes an element of each word it holds, none of which the layout's budget
// charges: 500 paragraphs of 20,000 words each took 2.7 GB in 85 s.
inline std::string generatedWordsPage() {
    std::string words;
    for (int i = 0; i < 20'000; ++i) words += "w ";
    std::string page = "<style>p::before{content:\"" + words + "\"}</style>";
    for (int i = 0; i < 500; ++i) page += "<p></p>";
    return page;
}

// Nested table rows, whose anonymous table boxes the layout's budget does not charge: a layout
// of minutes in little memory, which only a deadline or a kill ends.
inline std::string longLayoutPage() {
    std::string page = "<style>div{display:table-row}</style>";
    for (int i = 0; i < 253; ++i) page += "<div>";
    return page + "x";
}

// An environment variable of the test's process set to value (unset for nullopt) while it lives,
// as it was after.
class ScopedVariable {
  public:
    ScopedVariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* was = std::getenv(name_.c_str())) previous_ = was;
        if (value)
            setenv(name_.c_str(), value->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ~ScopedVariable() {
        if (previous_)
            setenv(name_.c_str(), previous_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

// KQX_PAGE_RENDERER names program while it lives; the renderer beside the test program after.
class RendererProgram {
  public:
    explicit RendererProgram(const std::string& program) : variable_("KQX_PAGE_RENDERER", program) {}

  private:
    ScopedVariable variable_;
};

// The renderer built without a sanitizer: this build's own, or in a sanitized build the one it
// builds for the tests (platform/ui/page-renderer/unsanitized), beside the test program; empty
// when there is none.
inline std::string unsanitizedRenderer() {
    const std::string own = ui::PageRenderer::programPath();
    if (!ui::kSanitizedBuild) return own;
    const std::string beside = own + "-unsanitized";
    return access(beside.c_str(), X_OK) == 0 ? beside : std::string();
}

// A function of the test program for a report's frame to point to.
[[gnu::noinline]] inline void aFunctionOfTheTests() {
    asm volatile("");
}

// A frame of a report as a sanitized renderer writes it, by module and offset, of
// aFunctionOfTheTests in this program.
inline std::string unnamedFrameOfTheTests() {
    const auto function = reinterpret_cast<const char*>(&aFunctionOfTheTests);
    Dl_info info{};
    char self[4096] = {};
    if (dladdr(function, &info) == 0 || readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return {};
    char frame[4200];
    std::snprintf(frame, sizeof frame, "    #0 0x%lx  (%s+0x%lx) (BuildId: 70e9a3cd)\n",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(function)), self,
                  static_cast<unsigned long>(function - static_cast<const char*>(info.dli_fbase)));
    return frame;
}

// The process id a telling renderer wrote, once it has.
inline std::optional<int> toldPid(const std::string& pidFile) {
    std::ifstream in(pidFile);
    int pid = 0;
    if (in >> pid && pid > 0) return pid;
    return std::nullopt;
}

}  // namespace kqx::testing
