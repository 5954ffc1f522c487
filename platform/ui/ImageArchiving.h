#pragma once

#include <memory>
#include <string>

#include "platform/base/ObjectArchive.h"

namespace ui {

class Image;

// Images in keyed archives, kept as PNG (the pixels and size come back; the scale is 1).
void encodeImage(base::archive::KeyedArchiver& coder, const std::shared_ptr<const Image>& image,
                 const std::string& key);
// nullptr when the key is missing; bytes that are no image make the archive fail.
std::shared_ptr<const Image> decodeImage(base::archive::KeyedUnarchiver& coder, const std::string& key);

}  // namespace ui
