#pragma once

#include <memory>
#include <string>

#include "im/kit/conversation/VXMessageCell.h"
#include "platform/ui/View.h"

namespace ui {
class ActivityIndicatorView;
class ImageView;
class Label;
class GestureRecognizer;
}  // namespace ui

// A black, 70 % opaque cover with a white spinner 13 points above its centre and the percentage
// 13 points below it: over an image while it uploads, and over the preview while the full image
// downloads.
class VXImageMessageProgressView : public ui::View {
  public:
    explicit VXImageMessageProgressView(ui::Rect frame = {});
    std::string className() const override { return "VXImageMessageProgressView"; }

    [[nodiscard]] std::shared_ptr<ui::Label> label() const { return label_.lock(); }
    [[nodiscard]] const std::shared_ptr<ui::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }

    // "37%".
    void updateProgress(int64_t percent);
    void startAnimating();
    void stopAnimating();
    // Applies the frame and centres spinner and label again.
    void setFrame(const ui::Rect& frame) override;

  private:
    void placeContent();

    std::weak_ptr<ui::Label> label_;  // the view tree keeps it
    std::shared_ptr<ui::ActivityIndicatorView> indicatorView_;
};

// An image message: its thumbnail (halved when wider than 121 points) in the chat bubble, with
// the progress cover over it while the image is being sent. A tap asks the delegate to open the
// message, a long press for the message menu.
class VXImageMessageCell : public VXMessageCell {
  public:
    // The widest thumbnail shown at full size.
    static constexpr double kMaxFullSizeWidth = 121;

    explicit VXImageMessageCell(ui::Rect frame = {});
    std::string className() const override { return "VXImageMessageCell"; }

    // The size a thumbnail is shown at: halved both ways when wider than 121 points. The screen
    // sizes image rows by the same rule.
    static ui::Size displaySizeOfThumbnail(ui::Size thumbnail);

    [[nodiscard]] const std::shared_ptr<ui::ImageView>& bubbleBackgroundView() const { return bubbleBackgroundView_; }
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& pictureView() const { return pictureView_; }
    [[nodiscard]] const std::shared_ptr<VXImageMessageProgressView>& progressView() const { return progressView_; }

    void setDataModel(const std::shared_ptr<VXMessageModel>& model) override;
    void messageCellUpdateSendingStatusEvent(const base::Notification& notification) override;
    void tapPicture();
    void longPressed(const ui::GestureRecognizer& recognizer);
    // Hooks for subclasses; setAutoLayout runs at the end of each binding.
    virtual void setAutoLayout() {}
    virtual void msgStatusViewTapEventHandler() {}

  private:
    void initialize();
    // Queued on the main queue: the cover over the picture while sending, else gone.
    void showProgressCover(bool sending);

    std::shared_ptr<ui::ImageView> bubbleBackgroundView_;
    std::shared_ptr<ui::ImageView> pictureView_;
    std::shared_ptr<VXImageMessageProgressView> progressView_;
};
