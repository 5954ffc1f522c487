/*
 * Loads remote pictures into image views and picks the stock image shown meanwhile. The shorter
 * kq_setImageWithURLString overloads fill in a null placeholder, zero options and empty callbacks
 * as needed and pass on to the longest one, the one place where the text is escaped and the shared
 * loader is called. kq_setPortraitWithURLString joins that path after turning the kind of record
 * into a placeholder.
 */
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"

#include "platform/base/Text.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace KQLoadeRemoteImage {

std::string escapedURLString(const std::string& urlString) {
    return base::text::percentEscapeKeepingEscapes(urlString);
}

void kq_setImageWithURLString(ui::ImageView& imageView, const std::string& urlString, ui::ImageBox box) {
    kq_setImageWithURLString(imageView, urlString, box, nullptr, 0, nullptr, nullptr);
}

void kq_setImageWithURLString(ui::ImageView& imageView, const std::string& urlString, ui::ImageBox box,
                              std::shared_ptr<const ui::Image> placeholderImage) {
    kq_setImageWithURLString(imageView, urlString, box, std::move(placeholderImage), 0, nullptr, nullptr);
}

void kq_setImageWithURLString(ui::ImageView& imageView, const std::string& urlString, ui::ImageBox box,
                              ui::ImageCompletion completed) {
    kq_setImageWithURLString(imageView, urlString, box, nullptr, 0, nullptr, std::move(completed));
}

void kq_setImageWithURLString(ui::ImageView& imageView, const std::string& urlString, ui::ImageBox box,
                              std::shared_ptr<const ui::Image> placeholderImage, unsigned options,
                              net::ImageProgress progress, ui::ImageCompletion completed) {
    ui::ImageLoader::shared().setImageWithURL(imageView, escapedURLString(urlString), box,
                                              std::move(placeholderImage), options, std::move(progress),
                                              std::move(completed));
}

PictureOf pictureOfUserType(std::string_view userType) {
    // Only an empty type or exactly "0" gives a person: "1" gives a company, and so does "00",
    // since the text is compared and not read as a number.
    return userType.empty() || userType == "0" ? PictureOf::Person : PictureOf::Company;
}

std::shared_ptr<const ui::Image> placeholderOf(PictureOf whose) {
    switch (whose) {
        case PictureOf::Company:
            return ui::Image::named(kDefaultCompanyLogo);
        case PictureOf::Group:
            return ui::Image::named(kDefaultGroupPortrait);
        case PictureOf::Person:
            // Person leaves the switch for the return below it, which also gives a value outside
            // the enumeration the default portrait.
            break;
    }
    return ui::Image::named(kDefaultPortrait);
}

std::shared_ptr<const ui::Image> defaultPortrait() {
    return placeholderOf(PictureOf::Person);
}

void kq_setPortraitWithURLString(ui::ImageView& imageView, const std::string& urlString, ui::ImageBox box,
                                 PictureOf whose) {
    kq_setImageWithURLString(imageView, urlString, box, placeholderOf(whose));
}

}  // namespace KQLoadeRemoteImage
