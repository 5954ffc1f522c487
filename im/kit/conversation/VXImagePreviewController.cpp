/*
 * Loads the picture of one image message and shows it for zooming and saving, or puts a symbol and
 * a short text in its place. viewDidLoad builds the views, so it has to run before viewDidAppear,
 * which puts up the progress overlay and calls startDownload. From there a picture is either
 * fetched through the client or read from disk. Every outcome passes through showImage or
 * showFailure and then endLoading. Client answers hop to the main queue and are dropped unless
 * they carry the current downloadNumber_.
 */
#include "im/kit/conversation/VXImagePreviewController.h"

#include <system_error>

#include "im/client/VXIMClient.h"
#include "im/client/VXImageMessage.h"
#include "im/kit/conversation/VXImageMessageCell.h"
#include "im/kit/conversation/VXMessageModel.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/Files.h"
#include "platform/base/Queue.h"
#include "platform/device/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace {

constexpr unsigned kOwnMessage = 1;
constexpr int kMediaTypeImage = 1;
// Separates a picture that is gone, shown with kDeletedText, from other download errors, shown
// with kLoadFailedText.
constexpr int kNotFound = 404;

// Searching backwards from position 0 can match only at the start, so the rest of the text is
// never scanned.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The picture as the preview shows and zooms it: a peer's file may claim any size, so it is
// decoded no larger than the full screen at the largest zoom.
std::shared_ptr<const ui::Image> previewPicture(const std::string& path) {
    // An unreadable file gives null, which both callers turn into the failure display.
    const auto bytes = base::files::read(path);
    return bytes ? ui::Image::withDataScaledWithin(*bytes, ui::ImageBox::fullScreenPixels()) : nullptr;
}

}  // namespace

// The download callbacks hold the screen only weakly, so it can be destroyed in mid-transfer, and
// the transfer is then stopped here.
VXImagePreviewController::~VXImagePreviewController() {
    VXIMClient::cancelMediaDownload(download_);
}

void VXImagePreviewController::viewDidLoad() {
    VXBaseViewController::viewDidLoad();
    const ui::Color tint = VXIM::sharedVXIM().globalNavigationBarTintColor();
    // The buttons belong to this screen's own navigation item, so a strong capture would make a
    // cycle that keeps the screen alive.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto cancel = ui::BarButtonItem::withTitle(VXKitLocalizedString("Cancel"), [weak](ui::BarButtonItem&) {
        if (auto self = std::static_pointer_cast<VXImagePreviewController>(weak.lock())) self->leftBarButtonItemPressed();
    });
    cancel->tintColor = tint;
    navigationItem().setLeftBarButtonItem(cancel);
    auto save = ui::BarButtonItem::withTitle(VXKitLocalizedString("Save"), [weak](ui::BarButtonItem&) {
        if (auto self = std::static_pointer_cast<VXImagePreviewController>(weak.lock()))
            self->rightBarButtonItemPressed();
    });
    save->tintColor = tint;
    navigationItem().setRightBarButtonItem(save);

    view()->setBackgroundColor(ui::Color::black());
    // Save takes its picture from this view. Once a picture is loaded, the scroll view of
    // createScaleView lies over it with the same bounds.
    originalImageView_ = std::make_shared<ui::ImageView>(view()->bounds());
    view()->addSubview(originalImageView_);
    // Only created here: viewDidAppear adds it to the view, because endLoading takes it out again
    // after each load.
    vxImageProressView_ =
        std::make_shared<VXImageMessageProgressView>(ui::Rect::make(0, 0, kProgressViewSize, kProgressViewSize));
}

void VXImagePreviewController::viewDidAppear(bool animated) {
    VXBaseViewController::viewDidAppear(animated);
    const ui::Rect b = view()->bounds();
    view()->addSubview(vxImageProressView_);
    vxImageProressView_->setCenter({b.midX(), b.midY()});
    // The overlay must be up before startDownload. A local picture or missing content ends loading
    // inside that call, and an overlay started afterwards would never be removed.
    vxImageProressView_->startAnimating();
    startDownload(messageModel);
}

void VXImagePreviewController::viewDidDisappear(bool animated) {
    VXBaseViewController::viewDidDisappear(animated);
    // Each final answer resets download_, so a handle still set means loading has not ended.
    // Without this return, endLoading would report the end a second time.
    if (!download_) return;
    cancelDownload();
    endLoading();
}

void VXImagePreviewController::cancelDownload() {
    // Makes answers already waiting on the main queue stale. For example, the first download runs
    // as number 1; closing the screen raises the count to 2, and an answer carrying 1 is ignored.
    ++downloadNumber_;
    VXIMClient::cancelMediaDownload(download_);
    download_.reset();
}

void VXImagePreviewController::startDownload(const std::shared_ptr<VXMessageModel>& model) {
    // A null model, null content and content of another type all end up as null here and are shown
    // as a deleted picture.
    auto content = model ? std::dynamic_pointer_cast<VXImageMessage>(model->content) : nullptr;
    if (!content) {
        showFailure("exclamation", kDeletedText);
        endLoading();
        return;
    }
    const std::string url = content->imageUrl().value_or("");
    // Only an own message whose address doesn't start with "http" skips the client. A received
    // message is always fetched, so a local path in it is never opened here. The test also matches
    // "https".
    if (model->messageDirection != kOwnMessage || startsWith(url, "http")) {
        // Stops an earlier download and raises the number before the lambda below copies it, so
        // this download gets a number of its own.
        cancelDownload();
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        // The screen while this download is its latest; null once it went or started another.
        auto self = [weak, number = downloadNumber_]() -> std::shared_ptr<VXImagePreviewController> {
            auto me = std::static_pointer_cast<VXImagePreviewController>(weak.lock());
            return me && me->downloadNumber_ == number ? me : nullptr;
        };
        // The callbacks only queue work, so views and download_ are touched on the main queue
        // alone. It also means that even an immediate answer is handled after download_ has been
        // assigned here, and its reset isn't overwritten.
        download_ = VXIMClient::sharedVXIMClient().downloadMediaFile(
            model->conversationType, model->targetId, kMediaTypeImage, content->imageUrl(),
            [self](int progress) {
                base::mainQueue().async([self, progress] {
                    if (auto me = self()) me->vxImageProressView_->updateProgress(progress);
                });
            },
            [self](const std::string& localPath) {
                base::mainQueue().async([self, localPath] {
                    auto me = self();
                    if (!me) return;
                    // Cleared before endLoading, whose imageDownloadDone hook may start another
                    // download; a later reset would drop that new handle.
                    me->download_.reset();
                    if (auto image = previewPicture(localPath))
                        me->showImage(image);
                    else
                        me->showFailure("exclamation", kLoadFailedText);
                    me->endLoading();
                });
            },
            [self](int errorCode) {
                base::mainQueue().async([self, errorCode] {
                    auto me = self();
                    if (!me) return;
                    me->download_.reset();
                    if (errorCode == kNotFound)
                        me->showFailure("exclamation", kDeletedText);
                    else
                        me->showFailure("broken", kLoadFailedText);
                    me->endLoading();
                });
            });
        return;
    }
    // An own picture still on this device: the path comes from the message's body, so only
    // a file of this app's own folder is read.
    std::shared_ptr<const ui::Image> image;
    // A path outside the sandbox leaves image null, the same as an unreadable file, so both get
    // the deleted text.
    if (VXKitUtility::isInsideSandbox(url)) image = previewPicture(url);
    if (image)
        showImage(image);
    else
        showFailure("exclamation", kDeletedText);
    endLoading();
}

void VXImagePreviewController::showImage(const std::shared_ptr<const ui::Image>& image) {
    originalImageView_->setImage(image);
    createScaleView(image);
}

// The hook comes last, so a subclass finds the picture or failure in place and the overlay gone.
void VXImagePreviewController::endLoading() {
    vxImageProressView_->stopAnimating();
    vxImageProressView_->removeFromSuperview();
    imageDownloadDone();
}

// Places the symbol above the middle and the text below it. In a 400 x 800 view the symbol's
// centre is (200, 350) and the label covers x 125 to 275 from y 400.
void VXImagePreviewController::showFailure(const std::string& imageName, const std::string& text) {
    const ui::Rect b = view()->bounds();
    auto symbol = std::make_shared<ui::ImageView>(VXKitUtility::imageNamed(imageName, kVexaroResourceBundle));
    symbol->setCenter({b.width() / 2, b.height() / 2 - 50});
    auto label = std::make_shared<ui::Label>(ui::Rect::make(b.width() / 2 - 75, b.height() / 2, 150, 30));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setText(text);
    view()->addSubview(symbol);
    view()->addSubview(label);
    // Held weakly because the view hierarchy owns the label; failureLabel() turns null once the
    // label is gone.
    failureLabel_ = label;
    failureImageName_ = imageName;
    // Both views are null until a picture has been shown, and a failure can come before that.
    if (scrollView_) scrollView_->setBackgroundColor(ui::Color::white());
    if (imageView_) imageView_->setBackgroundColor(ui::Color::white());
    view()->setBackgroundColor(ui::Color::white());
}

void VXImagePreviewController::createScaleView(const std::shared_ptr<const ui::Image>& image) {
    const ui::Rect b = view()->bounds();
    scrollView_ = std::make_shared<ui::ScrollView>(b);
    scrollView_->setBackgroundColor(ui::Color::black());
    // shared_from_this gives a ui::ViewController, so this pointer shares the controller's
    // ownership but points at its ScrollViewDelegate base.
    scrollView_->setDelegate(std::shared_ptr<ui::ScrollViewDelegate>(shared_from_this(), this));
    scrollView_->showsHorizontalScrollIndicator = false;
    scrollView_->showsVerticalScrollIndicator = false;
    scrollView_->maximumZoomScale = kMaximumZoomScale;
    imageView_ = createUIImageView(image, scrollView_);
    scrollView_->setContentSize(b.size);
    scrollView_->minimumZoomScale = 1;
    scrollView_->addSubview(imageView_);
    scrollView_->setZoomScale(scrollView_->minimumZoomScale);
    const ui::Rect sb = scrollView_->bounds();
    // createUIImageView puts the frame at the origin, so the picture is centred here for zoom 1;
    // scrollViewDidZoom does it for later zooms.
    imageView_->setCenter({sb.midX(), sb.midY()});
    view()->addSubview(scrollView_);
}

std::shared_ptr<ui::ImageView> VXImagePreviewController::createUIImageView(
    const std::shared_ptr<const ui::Image>& image, const std::shared_ptr<ui::View>& parentView) {
    auto imageView = std::make_shared<ui::ImageView>(image);
    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    const ui::Size size = image ? image->size() : ui::Size{};
    const ui::Size parent = parentView ? parentView->bounds().size : ui::Size{};
    // The larger of the two ratios decides, so both sides fit. A 3000 x 2000 picture in 400 x 800
    // has ratios 7.5 and 2.5 and becomes 400 x 267. A parent without area leaves 0, which avoids
    // dividing by zero and keeps the picture's own size.
    double ratio = 0;
    if (parent.width > 0 && parent.height > 0) ratio = std::max(size.width / parent.width, size.height / parent.height);
    if (ratio > 1)
        imageView->setFrame(ui::Rect::make(0, 0, size.width / ratio, size.height / ratio));
    else
        imageView->setFrame(ui::Rect::make(0, 0, size.width, size.height));
    return imageView;
}

std::shared_ptr<ui::View> VXImagePreviewController::viewForZoomingInScrollView(ui::ScrollView&) { return imageView_; }

void VXImagePreviewController::scrollViewDidZoom(ui::ScrollView& scrollView) {
    if (!imageView_) return;
    const ui::Rect frame = imageView_->frame();
    const ui::Size bounds = scrollView.bounds().size;
    const ui::Size content = scrollView.contentSize();
    // Each direction is decided alone. On a 400 x 800 screen a picture zoomed to 800 x 533 is
    // centred on the content's width, but vertically at 400, the middle of the screen.
    const double x = frame.width() > bounds.width ? content.width : bounds.width;
    const double y = frame.height() > bounds.height ? content.height : bounds.height;
    imageView_->setCenter({x / 2, y / 2});
}

void VXImagePreviewController::leftBarButtonItemPressed() {
    std::shared_ptr<ui::ViewController> presented = shared_from_this();
    // The navigation controller is what was presented, so it is dismissed when there is one.
    if (auto nav = navigationController()) presented = std::static_pointer_cast<ui::ViewController>(nav);
    presented->dismissViewControllerAnimated(true);
}

void VXImagePreviewController::rightBarButtonItemPressed() {
    std::string reason;
    const auto saved = device::PhotoLibrary::saveImage(originalImageView_ ? originalImageView_->image() : nullptr, &reason);
    // An empty reason is replaced so that a failed save always carries an error; the alert looks
    // only at whether one is present, not at its text.
    imageDidFinishSavingWithError(saved ? std::nullopt : std::optional<std::string>(reason.empty() ? "not saved" : reason));
}

void VXImagePreviewController::imageDidFinishSavingWithError(const std::optional<std::string>& error) {
    ui::AlertView::make("", VXKitLocalizedString(error ? "SavePhotoFailed" : "SavePhotoSuccess"), {},
                        VXKitLocalizedString("OK"))
        ->show();
}
