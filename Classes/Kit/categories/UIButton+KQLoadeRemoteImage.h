#pragma once

#include <memory>
#include <string>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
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

// A person's portrait, a company's logo or a group's picture as the button's image for the
// state, over the placeholder of its kind (see UIImageView+KQLoadeRemoteImage.h). The picture
// fills the button whatever its size, as a portrait view's does: a button shows its image at the
// image's own size, and a picture larger than the button would show only its middle.
void kq_setPortraitWithURLString(ui::Button& button, const std::string& urlString, ui::ImageBox box,
                                 unsigned state, PictureOf whose = PictureOf::Person);

}  // namespace KQLoadeRemoteImage
