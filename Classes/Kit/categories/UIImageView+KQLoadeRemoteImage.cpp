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

std::shared_ptr<const ui::Image> defaultPortrait() {
    return ui::Image::named(kDefaultPortrait);
}

void kq_setPortraitWithURLString(ui::ImageView& imageView, const std::string& urlString, ui::ImageBox box) {
    kq_setImageWithURLString(imageView, urlString, box, defaultPortrait());
}

}  // namespace KQLoadeRemoteImage
