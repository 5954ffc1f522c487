#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageLoader.h"

namespace ui {
class Image;
class ImageView;
}  // namespace ui

// How every screen loads a remote image into an image view: the URL text is percent-escaped
// as UTF-8 (spaces, Chinese text and other characters not allowed in a URL; escapes already
// made stay as they are) and handed to the remote-image loader with the other arguments. The
// box is where the picture shows (the view's size): the picture is decoded no larger.
namespace KQLoadeRemoteImage {

[[nodiscard]] std::string escapedURLString(const std::string& urlString);

void kq_setImageWithURLString(ui::ImageView& imageView, const std::string& urlString, ui::ImageBox box);
void kq_setImageWithURLString(ui::ImageView& imageView, const std::string& urlString, ui::ImageBox box,
                              std::shared_ptr<const ui::Image> placeholderImage);
void kq_setImageWithURLString(ui::ImageView& imageView, const std::string& urlString, ui::ImageBox box,
                              ui::ImageCompletion completed);
void kq_setImageWithURLString(ui::ImageView& imageView, const std::string& urlString, ui::ImageBox box,
                              std::shared_ptr<const ui::Image> placeholderImage, unsigned options,
                              net::ImageProgress progress, ui::ImageCompletion completed);

}  // namespace KQLoadeRemoteImage
