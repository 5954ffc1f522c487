/*
 * Loads remote pictures into buttons through the shared ui::ImageLoader. The short overloads pass
 * on to the ones with a placeholder, which escape the URL text and hand it to the loader; the
 * portrait variant first sets up the button's layout and then takes the same path.
 */
#include "Classes/Kit/categories/UIButton+KQLoadeRemoteImage.h"

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"

namespace KQLoadeRemoteImage {

void kq_setImageWithURLString(ui::Button& button, const std::string& urlString, ui::ImageBox box,
                              unsigned state) {
    // The null pointer means no placeholder; its type also selects the five-argument overload, so
    // this is not a recursion.
    kq_setImageWithURLString(button, urlString, box, state, nullptr);
}

void kq_setImageWithURLString(ui::Button& button, const std::string& urlString, ui::ImageBox box,
                              unsigned state, std::shared_ptr<const ui::Image> placeholderImage) {
    ui::ImageLoader::shared().setImageWithURL(button, escapedURLString(urlString), box, state,
                                              std::move(placeholderImage));
}

void kq_setBackgroundImageWithURLString(ui::Button& button, const std::string& urlString, ui::ImageBox box,
                                        unsigned state) {
    kq_setBackgroundImageWithURLString(button, urlString, box, state, nullptr);
}

void kq_setBackgroundImageWithURLString(ui::Button& button, const std::string& urlString, ui::ImageBox box,
                                        unsigned state, std::shared_ptr<const ui::Image> placeholderImage) {
    ui::ImageLoader::shared().setBackgroundImageWithURL(button, escapedURLString(urlString), box, state,
                                                        std::move(placeholderImage));
}

void kq_setPortraitWithURLString(ui::Button& button, const std::string& urlString, ui::ImageBox box,
                                 unsigned state, PictureOf whose) {
    // Both alignments must be Fill for the image view to take the button's whole area.
    // ScaleAspectFill then covers that area without distorting the picture, cutting off what
    // sticks out.
    button.contentHorizontalAlignment = ui::ControlContentHorizontalAlignment::Fill;
    button.contentVerticalAlignment = ui::ControlContentVerticalAlignment::Fill;
    button.imageView()->setContentMode(ui::ContentMode::ScaleAspectFill);
    button.setNeedsLayout();
    // whose affects only the placeholder; the loading is the same for people, companies and
    // groups.
    kq_setImageWithURLString(button, urlString, box, state, placeholderOf(whose));
}

}  // namespace KQLoadeRemoteImage
