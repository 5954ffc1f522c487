#pragma once

#include <memory>
#include <optional>
#include <string>

#include "im/kit/core/VXBaseViewController.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ScrollView.h"

class VXImageMessageProgressView;
class VXMessageModel;
namespace Vexaro {
class TransferControl;
}
namespace ui {
class Image;
class ImageView;
class Label;
}  // namespace ui

// An image message's full picture, opened from its cell: the conversation screen sets
// messageModel and presents the screen in a navigation controller of its own. While the
// picture is fetched through the client library a progress overlay counts up; then it shows
// fitted to the screen (never enlarged) on black and zooms by pinch up to ten times. Save
// writes it into the photo library's saved photos; Cancel closes the screen. When the
// picture cannot be had a symbol and a short message take its place. A download still
// running when the screen goes (closed, or covered) is cancelled: its transfer slot serves
// the next picture at once and nothing is stored; the next appearance starts it again.
//
// An own message's local path comes from its body: it is read only when it lies inside the
// app's sandbox folder (after the client library has moved an old home's path into the
// present one); any other path shows as a deleted picture.
class VXImagePreviewController : public VXBaseViewController, public ui::ScrollViewDelegate {
  public:
    static constexpr double kProgressViewSize = 135;
    // The picture is decoded for this zoom of the full screen, and no larger.
    static constexpr double kMaximumZoomScale = ui::ImageBox::kFullScreenZoom;
    static constexpr const char* kDeletedText = "图片已被删除";
    static constexpr const char* kLoadFailedText = "图片加载失败";

    ~VXImagePreviewController() override;
    std::string className() const override { return "VXImagePreviewController"; }

    std::shared_ptr<VXMessageModel> messageModel;
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& originalImageView() const { return originalImageView_; }
    [[nodiscard]] const std::shared_ptr<VXImageMessageProgressView>& vxImageProressView() const {
        return vxImageProressView_;
    }
    [[nodiscard]] const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    // The failure display's label while it shows, else nullptr.
    [[nodiscard]] std::shared_ptr<ui::Label> failureLabel() const { return failureLabel_.lock(); }
    // The name of the failure display's symbol ("exclamation", "broken"), "" while none shows.
    [[nodiscard]] const std::string& failureImageName() const { return failureImageName_; }

    void viewDidLoad() override;
    // Puts up the overlay and starts loading (at every appearance).
    void viewDidAppear(bool animated) override;
    // Cancels the download in progress and ends loading.
    void viewDidDisappear(bool animated) override;
    void startDownload(const std::shared_ptr<VXMessageModel>& model);
    void createScaleView(const std::shared_ptr<const ui::Image>& image);
    // An image view with the picture, fitted into the parent's bounds keeping its proportions;
    // a smaller picture keeps its own size.
    std::shared_ptr<ui::ImageView> createUIImageView(const std::shared_ptr<const ui::Image>& image,
                                                     const std::shared_ptr<ui::View>& parentView);

    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    // Keeps the picture in the middle while it is smaller than the screen in a direction.
    void scrollViewDidZoom(ui::ScrollView& scrollView) override;

    void leftBarButtonItemPressed();
    // Saves what the original image view holds into the saved photos.
    void rightBarButtonItemPressed();
    // The alert after saving: "SavePhotoFailed" with an error, else "SavePhotoSuccess".
    void imageDidFinishSavingWithError(const std::optional<std::string>& error);
    // Called once loading has ended, whichever way.
    virtual void imageDownloadDone() {}

  private:
    void showImage(const std::shared_ptr<const ui::Image>& image);
    void showFailure(const std::string& imageName, const std::string& text);
    void endLoading();
    // Cancels the running download; its late answers are ignored.
    void cancelDownload();

    std::shared_ptr<ui::ImageView> originalImageView_;
    std::shared_ptr<VXImageMessageProgressView> vxImageProressView_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::weak_ptr<ui::Label> failureLabel_;
    std::string failureImageName_;
    // The download in progress (main thread), and the number of the latest one: answers of an
    // earlier, cancelled one are ignored.
    std::shared_ptr<Vexaro::TransferControl> download_;
    unsigned downloadNumber_ = 0;
};
