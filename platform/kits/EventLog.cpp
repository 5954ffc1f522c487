#include "platform/kits/EventLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <sstream>

#include "platform/base/Files.h"
#include "platform/base/Json.h"

namespace kits {
namespace {

// True when the file is missing, empty or ends its last line: a line written after a torn
// one (a crash mid-write) must start on a line of its own or both are lost.
bool endsWithNewline(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    struct stat info {};
    char last = '\n';
    if (::fstat(fd, &info) == 0 && info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) != 1)
        last = '\n';
    ::close(fd);
    return last == '\n';
}

}  // namespace

bool appendEventLine(const std::string& path, const nlohmann::json& line) {
    const std::string text = base::toJsonText(line) + "\n";
    const std::string folder = path.substr(0, path.rfind('/'));
    return base::files::createDirectories(folder) &&
           base::files::append(path, endsWithNewline(path) ? text : "\n" + text);
}

std::vector<nlohmann::json> readEventLines(const std::string& path) {
    std::vector<nlohmann::json> lines;
    const std::optional<std::string> content = base::files::read(path);
    if (!content) return lines;
    std::istringstream stream(*content);
    std::string text;
    while (std::getline(stream, text)) {
        std::optional<nlohmann::json> line = base::parseJson(text);
        if (line && line->is_object()) lines.push_back(std::move(*line));
    }
    return lines;
}

}  // namespace kits
