/*
 * Turns message bodies into one-line text, writes lines from several threads without mixing them,
 * and ends the engine. Readable decodes through the shared mapper, so it depends on the kinds
 * RegisterContents put there earlier. UninitEngineOrExit comes last, while the listeners still
 * exist.
 */
#include "tools/kqx-im/Output.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "im/client/VXBuiltInMessageContents.h"
#include "im/client/VXMessageContent.h"
#include "im/client/VXMessageMapper.h"
#include "im/engine/CClient.h"
#include "platform/base/Text.h"
#include "im/engine/ConnectionManager.h"
#include "platform/base/Json.h"

namespace kqxim {
namespace {

std::mutex gOutputLock;

// Texts longer than this (thumbnails, audio) are shown by their length.
constexpr size_t kLongestShownText = 256;

// The JSON value with every long text replaced by "<N bytes>".
nlohmann::json Shortened(nlohmann::json value) {
    // The size counts bytes, not characters: 256 stay as they are, 257 become "<257 bytes>".
    if (value.is_string() && value.get_ref<const std::string&>().size() > kLongestShownText)
        return "<" + std::to_string(value.get_ref<const std::string&>().size()) + " bytes>";
    // Arrays and objects are walked to any depth; object keys are never shortened.
    if (value.is_structured())
        for (auto& item : value) item = Shortened(std::move(item));
    return value;
}

// The body on one line.
std::string OneLine(std::string line) {
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return line;
}

}  // namespace

std::string Escaped(std::string_view line) {
    return base::text::escapedForLog(line);
}

void PrintLine(const std::string& line) {
    // Escaping needs no shared state, so it stays outside the lock.
    const std::string shown = Escaped(line);
    std::lock_guard<std::mutex> guard(gOutputLock);
    std::fprintf(stdout, "%s\n", shown.c_str());
    std::fflush(stdout);
}

std::string Readable(const std::string& objectName, const std::string& content) {
    const auto decoded = VXMessageMapper::sharedMapper().messageContentWithTypeIdentifier(objectName, content);
    if (!decoded || decoded->rawJSONData) return OneLine(content);
    if (objectName == kTextObjectName) {
        // A text body that is not a JSON object falls through to the general form below.
        if (const auto body = base::parseJson(content); body && body->is_object())
            return base::jsonText(*body, "content");
    }
    std::optional<nlohmann::json> fields;
    if (const auto encoded = decoded->encode()) fields = base::parseJson(*encoded);
    if (!fields || !fields->is_object()) fields = base::parseJson(content);
    // dump() without an indent gives one line and escapes line breaks inside strings, so only the
    // raw body needs OneLine.
    const std::string shown = fields ? Shortened(std::move(*fields)).dump() : OneLine(content);
    return decoded->contentClass().className + " " + shown;
}

void RegisterContents() {
    for (const auto& contentClass : VXBuiltInMessageContentClasses())
        VXMessageMapper::sharedMapper().registerMessageType(contentClass, contentClass.objectName);
}

void UninitEngineOrExit() {
    if (Vexaro::CClient* engine = Vexaro::CClient::Global()) engine->Uninit();
    if (!Vexaro::ConnectionManager::WaitForThreads(60)) {
        std::fprintf(stderr, "kqx-im: a connection did not end\n");
        // _Exit need not flush stdio buffers, and it skips static destructors that a running
        // connection thread could still depend on.
        std::fflush(nullptr);
        std::_Exit(1);
    }
}

}  // namespace kqxim
