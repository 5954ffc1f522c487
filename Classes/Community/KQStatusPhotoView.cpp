/*
 * Shows a status's photos as a grid of buttons and serves them to the photo browser. setPhotos
 * adds the buttons that are lacking, loads thumbnails and places the tiles; a button's tag is its
 * photo's index, which a tap hands to the browser. The browser then asks this view, as its
 * delegate, for the images, and the answers come from the current photos and buttons.
 */
#include "Classes/Community/KQStatusPhotoView.h"

#include <cstdio>

#include "Classes/Community/KQStatusPhotoGrid.h"
#include "Classes/Kit/categories/UIButton+KQLoadeRemoteImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"

void KQStatusPhotoView::setPhotos(std::vector<std::string> photos) {
    photos_ = std::move(photos);
    while (subviews().size() < photos_.size()) {
        auto button = std::make_shared<ui::Button>();
        button->setBackgroundColor(ui::Color::groupTableViewBackground());
        // Read before the button is added, so the first gets 0 and the tag equals the index in
        // photos_.
        button->setTag(int(subviews().size()));
        // The view holds the button and the button holds this handler; a strong pointer here would
        // keep the view alive for good. shared_from_this needs the view to be owned by a
        // shared_ptr already.
        std::weak_ptr<KQStatusPhotoView> weakSelf =
            std::static_pointer_cast<KQStatusPhotoView>(shared_from_this());
        button->addTarget(this, ui::ControlEventTouchUpInside, [weakSelf](ui::Control& sender) {
            if (auto strong = weakSelf.lock()) strong->imageViewBtnClick(static_cast<ui::Button&>(sender));
        });
        addSubview(button);
    }
    const double side = KQStatusPhotoGrid::statusPhotoWHWithCount(photos_.size());
    for (size_t i = 0; i < subviews().size(); ++i) {
        auto button = std::dynamic_pointer_cast<ui::Button>(subviews()[i]);
        if (!button) continue;
        if (i < photos_.size()) {
            KQLoadeRemoteImage::kq_setBackgroundImageWithURLString(
                *button, thumbnailURL(photos_[i], side), ui::ImageBox(side, side), ui::ControlStateNormal);
            button->setHidden(false);
        } else {
            button->setHidden(true);
        }
    }
    // Placed now: a grid is shown as soon as it is filled, before any layout pass.
    layoutSubviews();
}

// The side and the columns depend on the count, so going from three photos to four moves the tiles
// already there. Hidden buttons keep their old frames.
void KQStatusPhotoView::layoutSubviews() {
    for (size_t i = 0; i < photos_.size() && i < subviews().size(); ++i)
        subviews()[i]->setFrame(KQStatusPhotoGrid::tileFrame(i, photos_.size()));
}

std::string KQStatusPhotoView::thumbnailURL(const std::string& photo, double side) {
    const double pixels = side * ui::Screen::main().scale();
    char suffix[64];
    // A side of 100 points at scale 3 gives "@300h_300w_1e_1c"; fractions of a pixel are rounded.
    std::snprintf(suffix, sizeof suffix, "@%.0fh_%.0fw_1e_1c", pixels, pixels);
    return photo + suffix;
}

void KQStatusPhotoView::imageViewBtnClick(const ui::Button& button) {
    if (photos_.empty()) return;
    auto browser = std::make_shared<ui::PhotoBrowser>();
    browser->sourceImagesContainerView = weak_from_this();
    browser->imageCount = int(photos_.size());
    browser->currentImageIndex = button.tag();
    browser->setDelegate(std::static_pointer_cast<KQStatusPhotoView>(shared_from_this()));
    browser->show();
}

// Hands over the image the tile shows at the moment, or null for an index without a button.
std::shared_ptr<const ui::Image> KQStatusPhotoView::placeholderImageForIndex(ui::PhotoBrowser&, int index) {
    if (index < 0 || size_t(index) >= subviews().size()) return nullptr;
    auto button = std::dynamic_pointer_cast<ui::Button>(subviews()[size_t(index)]);
    return button ? button->backgroundImageForState(ui::ControlStateNormal) : nullptr;
}

// The photos may have been replaced since the browser opened, so the index is checked against the
// current list; outside it the address is empty.
std::string KQStatusPhotoView::highQualityImageURLForIndex(ui::PhotoBrowser&, int index) {
    return index >= 0 && size_t(index) < photos_.size() ? photos_[size_t(index)] : std::string();
}
