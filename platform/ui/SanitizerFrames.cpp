/*
 * Rewrites stack frames given by module and offset so that they carry a function and a place.
 * named() cuts the text into lines, lets frameOf() pick out the frames, collects their offsets per
 * module and runs the symbolizer once for each module through symbolizerLines(). The answers are
 * matched to the offsets by position and stored by module and offset, and a second pass over the
 * lines puts them in. Lines without an answer are copied as they were.
 */
#include "platform/ui/SanitizerFrames.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <vector>

extern char** environ;

namespace ui::sanitizerframes {
namespace {

// What the symbolizer writes for all the frames of one report, at most.
constexpr size_t kMostSymbolizerBytes = 4 * 1024 * 1024;

// head points into the line that was parsed and must not outlive its text; module and offset are
// copies.
struct Frame {
    std::string_view head;  // "    #3 0x55d1c0"
    std::string module;
    std::string offset;  // "0x13eb4cd"
};

bool isHex(std::string_view digits) {
    if (digits.empty()) return false;
    for (const char c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// "    #3 0x55d1c0  (/path/module+0x13eb4cd) (BuildId: 70e9a3cd)", its line break apart.
std::optional<Frame> frameOf(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // In "    #3 0x55d1c0 (" the '#' is at 4, digits ends up at 6, the space after the number, and
    // pcEnd at 15. The hex digits start at digits + 3, past " 0x".
    size_t at = line.find_first_not_of(' ');
    if (at == std::string_view::npos || line[at] != '#') return std::nullopt;
    const size_t digits = line.find_first_not_of("0123456789", at + 1);
    if (digits == std::string_view::npos || digits == at + 1 || line.substr(digits, 3) != " 0x")
        return std::nullopt;
    const size_t pcEnd = line.find(' ', digits + 3);
    if (pcEnd == std::string_view::npos || !isHex(line.substr(digits + 3, pcEnd - digits - 3)))
        return std::nullopt;
    Frame frame;
    frame.head = line.substr(0, pcEnd);
    std::string_view rest = line.substr(pcEnd);
    // With nothing but spaces left, find_first_not_of() gives npos and the whole rest is removed;
    // the checks below cope with an empty rest.
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(' ')));
    if (const size_t buildId = rest.rfind(" (BuildId: ");
        buildId != std::string_view::npos && rest.back() == ')')
        rest = rest.substr(0, buildId);
    // The last "+0x" is taken, as a path may contain one too. A frame that already has a name goes
    // on with "in" instead of '(' and is turned down here.
    const size_t plus = rest.rfind("+0x");
    if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')' || plus == std::string_view::npos ||
        plus < 2)
        return std::nullopt;
    // For "(/m+0x1f)" plus is 3 and the size 9: the module is the 2 characters from 1, "/m", and
    // the offset the 4 from 4, "0x1f".
    frame.module = std::string(rest.substr(1, plus - 1));
    frame.offset = std::string(rest.substr(plus + 1, rest.size() - plus - 2));
    if (!isHex(std::string_view(frame.offset).substr(2))) return std::nullopt;
    return frame;
}

// The symbolizer as the sanitizers find it.
std::string symbolizer() {
    for (const char* variable :
         {"ASAN_SYMBOLIZER_PATH", "LSAN_SYMBOLIZER_PATH", "UBSAN_SYMBOLIZER_PATH", "TSAN_SYMBOLIZER_PATH"})
        if (const char* path = std::getenv(variable); path && *path) return path;
    return "llvm-symbolizer";
}

// What the symbolizer writes for these offsets of module: a function's name and its file and
// line for each, in turn ("??" and "??:0:0" for what it does not know); empty when it could not
// be started.
std::vector<std::string> symbolizerLines(const std::string& module, const std::vector<std::string>& offsets) {
    int out[2];
    // Close-on-exec keeps both ends out of programs that other threads start meanwhile; one
    // holding the write end would delay the end of file below. The child's copy made by adddup2 on
    // its standard output stays open.
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Inlined calls would add further pairs of lines for an offset, and named() counts on exactly
    // one pair each.
    std::string program = symbolizer(), object = "--obj=" + module, noInlines = "--no-inlines";
    // The argument list wants writable strings, so the offsets are copied; the pointers stay good
    // because the copies are not changed before the spawn.
    std::vector<std::string> addresses = offsets;
    std::vector<char*> arguments = {program.data(), object.data(), noInlines.data()};
    for (auto& address : addresses) arguments.push_back(address.data());
    arguments.push_back(nullptr);
    pid_t child = -1;
    const int failed = posix_spawnp(&child, program.c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the app itself held the write end open, read() would never report the end of the
    // output.
    close(out[1]);
    std::string written;
    char buffer[16 * 1024];
    // Ends at the end of the output, at an error or once the limit is reached; the last read may
    // go past the limit by less than one buffer.
    for (ssize_t n = 0; failed == 0 && written.size() < kMostSymbolizerBytes;) {
        n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written.append(buffer, size_t(n));
    }
    // Closed before the wait: a child cut off at the limit then fails on its next write instead of
    // blocking on a full pipe, which would leave waitpid() waiting for ever.
    close(out[0]);
    if (failed != 0) return {};
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    std::vector<std::string> lines;
    for (size_t start = 0; start < written.size();) {
        const size_t end = written.find('\n', start);
        const size_t stop = end == std::string::npos ? written.size() : end;
        // Empty lines are dropped, as llvm-symbolizer puts one after each address; what stays is
        // two lines per offset.
        if (stop > start) lines.emplace_back(written.substr(start, stop - start));
        start = stop + 1;
    }
    return lines;
}

}  // namespace

bool isUnnamedFrame(std::string_view line) {
    return frameOf(line).has_value();
}

std::string named(const std::string& text) {
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        // Each piece keeps its line break, so lines copied unchanged add up to the original text.
        const size_t stop = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(std::string_view(text).substr(start, stop - start));
        start = stop;
    }
    std::map<std::string, std::vector<std::string>> offsetsByModule;
    for (const auto line : lines)
        if (const auto frame = frameOf(line)) offsetsByModule[frame->module].push_back(frame->offset);
    if (offsetsByModule.empty()) return text;
    // Each frame's function and place, by module and offset.
    std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> names;
    for (const auto& [module, offsets] : offsetsByModule) {
        const auto written = symbolizerLines(module, offsets);
        // With any other count the pairs could slip and name the wrong frames, so the module's
        // frames stay unnamed. A symbolizer that did not start ends up here too, with no lines.
        if (written.size() != 2 * offsets.size()) continue;
        for (size_t i = 0; i < offsets.size(); ++i)
            names[{module, offsets[i]}] = {written[2 * i], written[2 * i + 1]};
    }
    std::string out;
    out.reserve(text.size());
    for (const auto line : lines) {
        const auto frame = frameOf(line);
        const auto found = frame ? names.find({frame->module, frame->offset}) : names.end();
        if (found == names.end() || found->second.first == "??") {
            out += line;
            continue;
        }
        const auto& [function, place] = found->second;
        out += std::string(frame->head) + " in " + function + " ";
        // A known function without a known file keeps its module and offset as the place.
        out += place.starts_with("??") ? "(" + frame->module + "+" + frame->offset + ")" : place;
        // frameOf() left the line break out of the frame, so it is put back here.
        if (line.ends_with('\n')) out += '\n';
    }
    return out;
}

}  // namespace ui::sanitizerframes
