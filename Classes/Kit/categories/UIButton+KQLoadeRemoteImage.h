#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageLoader.h"

namespace ui {
class Button;
class Image;
}  // namespace ui

// A button's image or background image for a control state, loaded from a URL text the
// way image views load theirs (see UIImageView+KQLoadeRemoteImage.h), decoded for the box.
namespace KQLoadeRemoteImage {

void kq_setImageWithURLString(ui::Button& button, const std::string& urlString, ui::ImageBox box,
                              unsigned state);
void kq_setImageWithURLString(ui::Button& button, const std::string& urlString, ui::ImageBox box,
                              unsigned state, std::shared_ptr<const ui::Image> placeholderImage);
void kq_setBackgroundImageWithURLString(ui::Button& button, const std::string& urlString, ui::ImageBox box,
                                        unsigned state);
void kq_setBackgroundImageWithURLString(ui::Button& button, const std::string& urlString, ui::ImageBox box,
                                        unsigned state, std::shared_ptr<const ui::Image> placeholderImage);

}  // namespace KQLoadeRemoteImage
