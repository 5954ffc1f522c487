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

// The picture of a person or a company without one of their own ("morentouxiang", a grey disc
// with a figure): it shows while a portrait or a logo loads, and stays when there is none or
// it cannot be fetched, so that no row shows an empty gap or a bare shape in its place.
inline constexpr const char* kDefaultPortrait = "morentouxiang";
[[nodiscard]] std::shared_ptr<const ui::Image> defaultPortrait();

// A person's portrait or a company's logo, loaded as above over the default portrait.
void kq_setPortraitWithURLString(ui::ImageView& imageView, const std::string& urlString, ui::ImageBox box);

}  // namespace KQLoadeRemoteImage
