#include "platform/base/KeyedArchive.h"

#include "platform/base/Files.h"
#include "platform/base/Json.h"

namespace base::archive::detail {
namespace {

// Marks our own archives, so that any other JSON file reads as no archive.
constexpr const char* kFormatKey = "kqx.keyedArchive";
constexpr int kFormatVersion = 1;

}  // namespace

bool writeDocument(const nlohmann::json& root, const std::string& path) {
    nlohmann::json document = nlohmann::json::object();
    document[kFormatKey] = kFormatVersion;
    document["root"] = root;
    return files::writeAtomically(path, toJsonText(document), /*ownerOnly=*/true);
}

std::optional<nlohmann::json> readDocument(const std::string& path) {
    std::optional<std::string> content = files::read(path);
    if (!content) return std::nullopt;
    std::optional<nlohmann::json> document = parseJson(*content);
    if (!document || !document->is_object()) return std::nullopt;
    auto version = document->find(kFormatKey);
    if (version == document->end() || *version != kFormatVersion) return std::nullopt;
    auto root = document->find("root");
    if (root == document->end()) return std::nullopt;
    return std::move(*root);
}

}  // namespace base::archive::detail
