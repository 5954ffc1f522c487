#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "im/client/VXMessageContent.h"
#include "platform/base/ObjectArchive.h"

// Shared by the records that keep a content and unsigned kinds in their archives.
namespace VXRecordArchiving {

// The content as an archived object when its class is archivable; nothing otherwise.
inline void encodeContent(base::archive::KeyedArchiver& coder,
                          const std::shared_ptr<VXMessageContent>& content, const std::string& key) {
    coder.encodeObject(dynamic_cast<const base::archive::Coding*>(content.get()), key);
}

// The archived content; an object that is no content fails the archive.
inline std::shared_ptr<VXMessageContent> decodeContent(base::archive::KeyedUnarchiver& coder,
                                                       const std::string& key) {
    std::shared_ptr<base::archive::Coding> object = coder.decodeObject(key);
    if (!object) return nullptr;
    auto content = std::dynamic_pointer_cast<VXMessageContent>(object);
    if (!content) coder.failWithError("key \"" + key + "\" holds no message content");
    return content;
}

// An archived integer read into an unsigned kind: out-of-range values clamp.
inline unsigned decodeUnsigned(base::archive::KeyedUnarchiver& coder, const std::string& key) {
    int64_t value = coder.decodeInteger(key);
    return static_cast<unsigned>(std::clamp<int64_t>(value, 0, std::numeric_limits<unsigned>::max()));
}

}  // namespace VXRecordArchiving
