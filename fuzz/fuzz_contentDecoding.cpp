// Arbitrary bytes as a message content arriving from a peer: an object name and a body,
// decoded through the content registry as the receive path does. Every field of the content
// is read (thumbnails and audio included), the content is encoded, and what it wrote must
// decode to a content that writes the same body and holds the same fields. Pictures and
// audio are re-encoded lossily, so they are compared by size and by sample count; voice
// bodies carry an empty "content" while AMR conversion is not built.
//
// Input: the object name, a line break, the body. A name of one byte picks a registered
// name by its value; any other name is looked up as it stands.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "im/client/VXBuiltInMessageContents.h"
#include "im/client/VXCSTerminateMessage.h"
#include "im/client/VXCSUpdateMessage.h"
#include "im/client/VXCommandMessage.h"
#include "im/client/VXCommandNotificationMessage.h"
#include "im/client/VXContactNotificationMessage.h"
#include "im/client/VXDiscussionNotificationMessage.h"
#include "im/client/VXGroupNotificationMessage.h"
#include "im/client/VXImageMessage.h"
#include "im/client/VXInformationNotificationMessage.h"
#include "im/client/VXLocationMessage.h"
#include "im/client/VXMessageMapper.h"
#include "im/client/VXProfileNotificationMessage.h"
#include "im/client/VXPublicServiceCommandMessage.h"
#include "im/client/VXPublicServiceMultiRichContentMessage.h"
#include "im/client/VXPublicServiceRichContentMessage.h"
#include "im/client/VXReadReceiptMessage.h"
#include "im/client/VXRealTimeLocationStartMessage.h"
#include "im/client/VXRecallMessage.h"
#include "im/client/VXRichContentMessage.h"
#include "im/client/VXTextMessage.h"
#include "im/client/VXTypingStatusMessage.h"
#include "im/client/VXVoiceMessage.h"
#include "platform/base/Json.h"
#include "platform/ui/Image.h"

namespace {

using Json = nlohmann::json;
using ContentPtr = std::shared_ptr<VXMessageContent>;

std::vector<std::string> gNames;

[[noreturn]] void fail(const char* what, const Json& expected, const Json& actual) {
    std::fprintf(stderr, "fuzz_contentDecoding: %s\n  expected: %s\n  actual:   %s\n", what,
                 base::toJsonText(expected).c_str(), base::toJsonText(actual).c_str());
    std::fflush(stderr);
    __builtin_trap();
}

Json text(const std::optional<std::string>& value) {
    return value ? Json(*value) : Json();
}

// An image by its size in pixels; null without one.
Json imageSize(const std::shared_ptr<const ui::Image>& image) {
    return image ? Json::array({image->pixelWidth(), image->pixelHeight()}) : Json();
}

// The number of 16-bit samples of WAVE data (after its 44-byte header); 0 without audio.
size_t sampleCount(const std::optional<std::string>& wave) {
    return wave && wave->size() > 44 ? (wave->size() - 44) / 2 : 0;
}

Json article(const VXRichContentItem& item) {
    return {{"title", text(item.title)},
            {"digest", text(item.digest)},
            {"imageURL", text(item.imageURL)},
            {"url", text(item.url)},
            {"extra", text(item.extra)}};
}

// Every field of the content, read through its accessors. Lossy values (pictures, audio)
// appear by size; the texts they were read from (thumbnailBase64String, amrBase64Content) are
// read but left out, as they change with each encoding.
Json fieldsOf(const VXMessageContent& content) {
    Json fields = Json::object();
    fields["class"] = content.contentClass().className;
    fields["digest"] = text(content.conversationDigest());
    if (const auto& user = content.getSenderUserInfo()) {
        fields["user"] = {{"id", text(user->userId())},
                          {"name", text(user->storedName())},
                          {"shownName", user->name()},
                          {"portrait", text(user->portraitUri())}};
    }
    if (auto* m = dynamic_cast<const VXTextMessage*>(&content)) {
        fields["content"] = text(m->content);
        fields["extra"] = text(m->extra);
    } else if (auto* m = dynamic_cast<const VXImageMessage*>(&content)) {
        (void)m->thumbnailBase64String;
        fields["thumbnail"] = imageSize(m->thumbnailImage());
        fields["imageUrl"] = text(m->imageUrl());
        fields["original"] = imageSize(m->originalImage);
        fields["full"] = m->full;
        fields["extra"] = text(m->extra);
    } else if (auto* m = dynamic_cast<const VXVoiceMessage*>(&content)) {
        fields["samples"] = sampleCount(m->wavAudioData());
        (void)m->amrBase64Content();
        fields["duration"] = m->duration;
        fields["extra"] = text(m->extra);
    } else if (auto* m = dynamic_cast<const VXLocationMessage*>(&content)) {
        fields["latitude"] = m->location.latitude;
        fields["longitude"] = m->location.longitude;
        fields["poi"] = text(m->locationName);
        fields["thumbnail"] = imageSize(m->thumbnailImage);
        fields["extra"] = text(m->extra);
        fields["description"] = m->description();
    } else if (auto* m = dynamic_cast<const VXRichContentMessage*>(&content)) {
        fields["title"] = text(m->title);
        fields["content"] = text(m->digest);
        fields["imageURL"] = text(m->imageURL);
        fields["url"] = text(m->url);
        fields["extra"] = text(m->extra);
    } else if (auto* m = dynamic_cast<const VXDiscussionNotificationMessage*>(&content)) {
        fields["type"] = m->type;
        fields["operator"] = text(m->operatorId);
        fields["extension"] = text(m->extension);
    } else if (auto* m = dynamic_cast<const VXGroupNotificationMessage*>(&content)) {
        fields["operation"] = text(m->operation);
        fields["operatorUserId"] = text(m->operatorUserId);
        fields["data"] = text(m->data);
        fields["message"] = text(m->message);
        fields["extra"] = text(m->extra);
    } else if (auto* m = dynamic_cast<const VXContactNotificationMessage*>(&content)) {
        fields["operation"] = text(m->operation);
        fields["sourceUserId"] = text(m->sourceUserId);
        fields["targetUserId"] = text(m->targetUserId);
        fields["message"] = text(m->message);
        fields["extra"] = text(m->extra);
    } else if (auto* m = dynamic_cast<const VXProfileNotificationMessage*>(&content)) {
        fields["operation"] = text(m->operation);
        fields["data"] = text(m->data);
        fields["extra"] = text(m->extra);
    } else if (auto* m = dynamic_cast<const VXCommandNotificationMessage*>(&content)) {
        fields["name"] = text(m->name);
        fields["data"] = text(m->data);
    } else if (auto* m = dynamic_cast<const VXInformationNotificationMessage*>(&content)) {
        fields["message"] = text(m->message);
        fields["extra"] = text(m->extra);
    } else if (auto* m = dynamic_cast<const VXPublicServiceMultiRichContentMessage*>(&content)) {
        Json articles = Json::array();
        for (const auto& item : m->richConents) articles.push_back(article(item));
        fields["articles"] = std::move(articles);
        fields["extra"] = text(m->extra);
    } else if (auto* m = dynamic_cast<const VXPublicServiceRichContentMessage*>(&content)) {
        fields["article"] = m->richConent ? article(*m->richConent) : Json();
        fields["extra"] = text(m->extra);
    } else if (auto* m = dynamic_cast<const VXPublicServiceCommandMessage*>(&content)) {
        fields["cmd"] = text(m->command);
        fields["data"] = text(m->data);
        fields["extra"] = text(m->extra);
    } else if (auto* m = dynamic_cast<const VXReadReceiptMessage*>(&content)) {
        fields["lastMessageSendTime"] = m->lastMessageSendTime;
        fields["messageUId"] = text(m->messageUId);
        fields["type"] = m->type;
    } else if (auto* m = dynamic_cast<const VXCommandMessage*>(&content)) {
        fields["name"] = text(m->name);
        fields["data"] = text(m->data);
    } else if (auto* m = dynamic_cast<const VXTypingStatusMessage*>(&content)) {
        fields["typingContentType"] = text(m->typingContentType);
        fields["data"] = text(m->data);
    } else if (auto* m = dynamic_cast<const VXCSTerminateMessage*>(&content)) {
        fields["code"] = m->code;
        fields["msg"] = text(m->msg);
        fields["cid"] = text(m->cid);
    } else if (auto* m = dynamic_cast<const VXCSUpdateMessage*>(&content)) {
        fields["cid"] = text(m->cid);
        fields["serviceStatus"] = m->serviceStatus;
    } else if (auto* m = dynamic_cast<const VXRealTimeLocationStartMessage*>(&content)) {
        fields["extra"] = text(m->extra);
    } else if (auto* m = dynamic_cast<const VXRecallMessage*>(&content)) {
        fields["serverSentTime"] = m->serverSentTime;
    }
    return fields;
}

// The body as JSON, the pictures' Base64 text left out (they are compared by size).
Json comparableBody(const ContentPtr& content, const std::string& body) {
    std::optional<Json> parsed = base::parseJson(body);
    if (!parsed || !parsed->is_object()) fail("encode wrote no JSON object", Json::object(), Json(body));
    const bool picture = std::dynamic_pointer_cast<VXImageMessage>(content) ||
                         std::dynamic_pointer_cast<VXLocationMessage>(content);
    if (picture && parsed->contains("content")) {
        if (!(*parsed)["content"].is_string())
            fail("picture \"content\" is no text", "", (*parsed)["content"]);
        (*parsed)["content"] = "<picture>";
    }
    return *parsed;
}

ContentPtr decode(const std::string& name, const std::optional<std::string>& body) {
    return VXMessageMapper::sharedMapper().messageContentWithTypeIdentifier(name, body);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    VXMessageMapper& mapper = VXMessageMapper::sharedMapper();
    for (const auto& cls : VXBuiltInMessageContentClasses()) mapper.registerMessageType(cls, cls.objectName);
    // Contents the library's services and apps register, so that their decoders are reached too.
    mapper.registerMessageType<VXRealTimeLocationStartMessage>();
    mapper.registerMessageType<VXRecallMessage>();
    mapper.registerMessageType<VXMessageContent>();
    mapper.registerMessageType<VXUnknownMessage>();
    for (const auto& [name, cls] : mapper.messageTypeIdentifierMapping()) gNames.push_back(name);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t separator = input.find('\n');
    if (separator == std::string_view::npos) return 0;
    std::string name(input.substr(0, separator));
    if (name.size() == 1) name = gNames[static_cast<uint8_t>(name[0]) % gNames.size()];
    const std::string body(input.substr(separator + 1));

    const bool registered = VXMessageMapper::sharedMapper().messageClassWithTypeIdenfifier(name).has_value();
    ContentPtr first = decode(name, body);
    if (!first) {
        if (registered) fail("a registered name gave no content", name, nullptr);
        return 0;
    }
    if (!registered) fail("an unregistered name gave a content", nullptr, name);
    const Json firstFields = fieldsOf(*first);

    const std::optional<std::string> written = first->encode();
    if (!written) return 0;  // received only, or no body of its own
    const Json writtenBody = comparableBody(first, *written);

    ContentPtr second = decode(name, written);
    if (!second) fail("own body gave no content", writtenBody, nullptr);
    if (second->rawJSONData) fail("own body kept as raw data", writtenBody, text(second->rawJSONData));
    const Json secondFields = fieldsOf(*second);
    const std::optional<std::string> rewritten = second->encode();
    if (!rewritten) fail("decoded own body writes none", writtenBody, nullptr);
    const Json rewrittenBody = comparableBody(second, *rewritten);
    if (rewrittenBody != writtenBody) fail("own body does not read back", writtenBody, rewrittenBody);

    // What the second content holds is what it writes: a third reading gives the same fields.
    ContentPtr third = decode(name, rewritten);
    if (!third) fail("rewritten body gave no content", rewrittenBody, nullptr);
    const Json thirdFields = fieldsOf(*third);
    if (thirdFields != secondFields)
        fail("fields differ after a second round trip", secondFields, thirdFields);

    // The second content holds what the first wrote: its fields, pictures by size and audio
    // by sample count, less what the body leaves out by design.
    if (dynamic_cast<const VXPublicServiceCommandMessage*>(first.get()))
        return 0;  // sent only: reads nothing
    Json expected = firstFields;
    if (dynamic_cast<const VXProfileNotificationMessage*>(first.get()))
        expected.erase("user");                                                     // never written
    if (dynamic_cast<const VXRecallMessage*>(first.get())) expected.erase("user");  // never read
    if (dynamic_cast<const VXTextMessage*>(first.get()) && expected["content"].is_null())
        expected["content"] = "";
    if (dynamic_cast<const VXDiscussionNotificationMessage*>(first.get()) && expected["operator"].is_null())
        expected["extension"] = nullptr;  // the list ends at the absent operator
    if (dynamic_cast<const VXLocationMessage*>(first.get()) && expected["poi"].is_null())
        expected["thumbnail"] = nullptr;  // the list ends at the absent name
    if (dynamic_cast<const VXVoiceMessage*>(first.get()))
        expected["samples"] = secondFields["samples"];  // a lossy codec in whole frames: the later
                                                        // round trips agree, checked above
    if (secondFields != expected)
        fail("decoded own body differs from the content that wrote it", expected, secondFields);
    return 0;
}
