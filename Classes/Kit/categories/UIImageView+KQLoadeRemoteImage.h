#pragma once

#include <memory>
#include <string>
#include <string_view>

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

// Whose picture a record shows: it chooses the placeholder that stands in for the picture.
enum class PictureOf { Person, Company, Group };
// A user record's kind from its user type: "0" a person, any other a company; none read as a
// person.
[[nodiscard]] PictureOf pictureOfUserType(std::string_view userType);

// The picture of a record without one of its own: it shows while a portrait, a logo or a
// group's picture loads, and stays when there is none or it cannot be fetched, so that no row
// shows an empty gap or a bare shape in its place. A person's is the default portrait
// ("morentouxiang", a figure on a grey disc); a company's a building filling its square frame
// as a logo does; a group's the messaging kit's group portrait, as its conversation list shows
// a group.
inline constexpr const char* kDefaultPortrait = "morentouxiang";
inline constexpr const char* kDefaultCompanyLogo = "default_company_logo";
inline constexpr const char* kDefaultGroupPortrait = "Vexaro.bundle/default_group_portrait";
[[nodiscard]] std::shared_ptr<const ui::Image> placeholderOf(PictureOf whose);
[[nodiscard]] std::shared_ptr<const ui::Image> defaultPortrait();

// A person's portrait, a company's logo or a group's picture, loaded as above over the
// placeholder of its kind.
void kq_setPortraitWithURLString(ui::ImageView& imageView, const std::string& urlString, ui::ImageBox box,
                                 PictureOf whose = PictureOf::Person);

}  // namespace KQLoadeRemoteImage
