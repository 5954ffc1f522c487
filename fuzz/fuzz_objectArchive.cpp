// Arbitrary bytes as a keyed archive of objects, unarchived as the app unarchives a message
// it kept: classes that read every kind of value, nested objects and lists of them. Nothing may
// crash, an archive that does not read says why, and an object that reads archives again and
// reads back to the same archive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/ObjectArchive.h"

namespace {

using base::archive::Coding;
using base::archive::KeyedArchiver;
using base::archive::KeyedUnarchiver;

// A message's content: one value of each kind the coders know.
struct FuzzedContent : Coding {
    std::optional<std::string> text;
    std::optional<std::string> bytes;
    std::optional<std::string> png;
    nlohmann::json extra;
    int32_t small = 0;
    int64_t large = 0;
    double ratio = 0;
    bool flag = false;
    std::string archiveClassName() const override { return "FuzzedContent"; }
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeString(text, "content");
        coder.encodeData(bytes, "data");
        coder.encodePNGImage(png, "thumbnail");
        coder.encodeJSON(extra, "extra");
        coder.encodeInt32(small, "duration");
        coder.encodeInt64(large, "sentTime");
        coder.encodeDouble(ratio, "latitude");
        coder.encodeBool(flag, "isRead");
    }
    void initWithCoder(KeyedUnarchiver& coder) override {
        text = coder.decodeString("content");
        bytes = coder.decodeData("data");
        png = coder.decodePNGImage("thumbnail");
        extra = coder.decodeJSON("extra");
        small = coder.decodeInt32("duration");
        large = coder.decodeInt64("sentTime");
        ratio = coder.decodeDouble("latitude");
        flag = coder.decodeBool("isRead");
    }
};

// A message holding a content of a known class, any object, and a list of objects.
struct FuzzedMessage : Coding {
    std::optional<std::string> targetId;
    std::shared_ptr<FuzzedContent> content;
    std::shared_ptr<Coding> reply;
    std::vector<std::shared_ptr<Coding>> attachments;
    std::string archiveClassName() const override { return "FuzzedMessage"; }
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeString(targetId, "targetId");
        coder.encodeObject(content, "content");
        coder.encodeObject(reply, "reply");
        std::vector<std::shared_ptr<const Coding>> list(attachments.begin(), attachments.end());
        coder.encodeObjects(list, "attachments");
    }
    void initWithCoder(KeyedUnarchiver& coder) override {
        targetId = coder.decodeString("targetId");
        content = coder.decodeObjectOfClass<FuzzedContent>("content");
        reply = coder.decodeObject("reply");
        attachments = coder.decodeObjects("attachments");
    }
};

const bool kClassesRegistered = base::archive::registerClass<FuzzedContent>("FuzzedContent") &&
                                base::archive::registerClass<FuzzedMessage>("FuzzedMessage");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!kClassesRegistered) std::abort();
    const std::string_view archive(reinterpret_cast<const char*>(data), size);
    const base::archive::UnarchiveResult result = KeyedUnarchiver::unarchiveObjectWithData(archive);
    if (!result) {
        if (result.error.empty()) std::abort();
        return 0;
    }
    const std::optional<std::string> written = KeyedArchiver::archivedDataWithRootObject(*result.object);
    if (!written) std::abort();
    const base::archive::UnarchiveResult again = KeyedUnarchiver::unarchiveObjectWithData(*written);
    if (!again) std::abort();
    const std::optional<std::string> rewritten = KeyedArchiver::archivedDataWithRootObject(*again.object);
    if (!rewritten || *rewritten != *written) std::abort();
    return 0;
}
