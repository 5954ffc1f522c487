#include "platform/base/KeyedArchive.h"

#include "platform/base/Files.h"
#include "platform/base/Json.h"

namespace base::archive::detail {
namespace {

// Marks our own archives, so that any other JSON file reads as no archive.
constexpr const char* kFormatKey = "kqx.keyedArchive";
constexpr int kFormatVersion = 1;
// Records nest a few levels; a document nested deeper is taken as damaged, since copying
// and comparing values recurse once per level.
constexpr int kMaxDepth = 512;

}  // namespace

std::string documentText(const nlohmann::json& root) {
    nlohmann::json document = nlohmann::json::object();
    document[kFormatKey] = kFormatVersion;
    document["root"] = root;
    return toJsonText(document);
}

bool writeDocument(const nlohmann::json& root, const std::string& path) {
    return files::writeAtomically(path, documentText(root), /*ownerOnly=*/true);
}

std::optional<nlohmann::json> readDocument(const std::string& path) {
    std::optional<std::string> content = files::read(path);
    if (!content) return std::nullopt;
    return documentRoot(*content);
}

std::optional<nlohmann::json> documentRoot(std::string_view text) {
    bool tooDeep = false;
    const auto depthLimit = [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > kMaxDepth) tooDeep = true;
        return !tooDeep;  // discarding keeps what is built flat while the rest is read
    };
    nlohmann::json document = nlohmann::json::parse(text.begin(), text.end(), depthLimit, false);
    if (tooDeep || document.is_discarded() || !document.is_object()) return std::nullopt;
    auto version = document.find(kFormatKey);
    if (version == document.end() || *version != kFormatVersion) return std::nullopt;
    auto root = document.find("root");
    if (root == document.end()) return std::nullopt;
    return std::move(*root);
}

}  // namespace base::archive::detail
