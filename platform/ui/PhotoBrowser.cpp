/*
 * Lays a picture view and a counter over the key window and moves through the delegate's pictures.
 * The swipes and show() end in showIndex(), which clamps the index, writes the counter, asks the
 * delegate and starts or cancels the image load. One weak reference, shared by all browsers,
 * records which one is on screen, so that showing a second closes the first.
 */
#include "platform/ui/PhotoBrowser.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
// Main thread only, like every view.
std::weak_ptr<PhotoBrowser>& photoBrowserOnScreen() {
    static std::weak_ptr<PhotoBrowser> browser;
    return browser;
}
constexpr double kPhotoBrowserIndexHeight = 30;
constexpr double kPhotoBrowserIndexBottom = 20;
}  // namespace

PhotoBrowser::PhotoBrowser()
    : imageView_(std::make_shared<ImageView>()), indexLabel_(std::make_shared<Label>()) {
    setBackgroundColor(Color::black());
    imageView_->setContentMode(ContentMode::ScaleAspectFit);
    addSubview(imageView_);
    indexLabel_->setTextColor(Color::white());
    indexLabel_->setFont(Font::systemFont(15));
    indexLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(indexLabel_);

    auto next = std::make_shared<SwipeGestureRecognizer>([this](GestureRecognizer& recognizer) {
        if (recognizer.state() == GestureState::Ended) showNext();
    });
    next->direction = SwipeLeft;
    addGestureRecognizer(next);
    auto previous = std::make_shared<SwipeGestureRecognizer>([this](GestureRecognizer& recognizer) {
        if (recognizer.state() == GestureState::Ended) showPrevious();
    });
    previous->direction = SwipeRight;
    addGestureRecognizer(previous);
    addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& recognizer) {
        if (recognizer.state() == GestureState::Ended) dismiss();
    }));
}

PhotoBrowser::~PhotoBrowser() = default;

void PhotoBrowser::show() {
    Window* window = Application::shared().keyWindow();
    if (!window || imageCount <= 0) return;
    // The local shared pointer keeps the earlier browser alive until its dismiss() returns. A
    // browser shown again while on screen does not dismiss itself.
    if (auto earlier = showing(); earlier && earlier.get() != this) earlier->dismiss();
    Rect bounds = window->bounds();
    setFrame(bounds);
    imageView_->setFrame(Rect::make(0, 0, bounds.size.width, bounds.size.height));
    // In a window 800 high the counter spans 750 to 780, which leaves 20 below it.
    indexLabel_->setFrame(Rect::make(0,
                                     bounds.size.height - kPhotoBrowserIndexBottom - kPhotoBrowserIndexHeight,
                                     bounds.size.width, kPhotoBrowserIndexHeight));
    window->addSubview(shared_from_this());
    photoBrowserOnScreen() = std::static_pointer_cast<PhotoBrowser>(shared_from_this());
    // Comes after the browser is in the window and recorded, so a delegate asked from here already
    // finds it showing.
    showIndex(currentImageIndex);
}

void PhotoBrowser::dismiss() {
    ImageLoader::shared().cancelImageLoads(*imageView_);
    // Only the recorded browser clears the record, so closing an old one cannot wipe out a newer
    // one's.
    if (photoBrowserOnScreen().lock().get() == this) photoBrowserOnScreen().reset();
    removeFromSuperview();
}

void PhotoBrowser::showNext() {
    showIndex(currentImageIndex + 1);
}
void PhotoBrowser::showPrevious() {
    showIndex(currentImageIndex - 1);
}

bool PhotoBrowser::isShowing() const {
    return superviewPtr() != nullptr;
}

std::shared_ptr<PhotoBrowser> PhotoBrowser::showing() {
    auto browser = photoBrowserOnScreen().lock();
    // The browser can be alive but off the screen, removed by other means than dismiss(), hence
    // the second check.
    return browser && browser->isShowing() ? browser : nullptr;
}

void PhotoBrowser::showIndex(int index) {
    if (imageCount <= 0) return;
    // With 5 pictures, showNext() at index 4 asks for 5 and gets 4 again: the counter stays "5/5"
    // and the picture is requested anew.
    currentImageIndex = std::clamp(index, 0, imageCount - 1);
    indexLabel_->setText(std::to_string(currentImageIndex + 1) + "/" + std::to_string(imageCount));
    auto delegate = delegate_.lock();
    if (!delegate) {
        currentImageURL_.clear();
        return;
    }
    auto placeholder = delegate->placeholderImageForIndex(*this, currentImageIndex);
    currentImageURL_ = delegate->highQualityImageURLForIndex(*this, currentImageIndex);
    if (currentImageURL_.empty()) {
        // A load still under way for the previous index could otherwise put its picture over this
        // placeholder.
        ImageLoader::shared().cancelImageLoads(*imageView_);
        imageView_->setImage(placeholder);
        return;
    }
    ImageLoader::shared().setImageWithURL(*imageView_, currentImageURL_, ImageBox::fullScreen(), placeholder);
}

}  // namespace ui
