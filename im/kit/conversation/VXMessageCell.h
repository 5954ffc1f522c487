#pragma once

#include <memory>
#include <optional>
#include <string>

#include "im/kit/conversation/VXMessageBaseCell.h"
#include "im/kit/core/VXUserInfoLoader.h"

namespace ui {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class LongPressGestureRecognizer;
class TapGestureRecognizer;
}  // namespace ui

class VXContentView;
class VXUserInfo;

// A user's message: the sender's portrait (left for received, right for own), the nickname
// above received messages, the content area (messageContentView, 200 wide) that each concrete
// cell fills with its bubble, and, beside own messages, the status area (spinner while sending,
// failed mark with resend, sent and read marks). The sender's name and portrait come from the
// carried info, the public-service profile or the user-info loader.
class VXMessageCell : public VXMessageBaseCell, public VXUserInfoLoaderObserver {
  public:
    explicit VXMessageCell(ui::Rect frame = {});
    ~VXMessageCell() override;
    std::string className() const override { return "VXMessageCell"; }

    // Views (made in the constructor). The portrait shows its placeholder while it has no image.
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& portraitImageView() const {
        return portraitImageView_;
    }
    [[nodiscard]] const std::shared_ptr<ui::Label>& nicknameLabel() const { return nicknameLabel_; }
    [[nodiscard]] const std::shared_ptr<VXContentView>& messageContentView() const {
        return messageContentView_;
    }
    [[nodiscard]] const std::shared_ptr<ui::View>& statusContentView() const { return statusContentView_; }
    [[nodiscard]] const std::shared_ptr<ui::Button>& messageFailedStatusView() const {
        return messageFailedStatusView_;
    }
    // A subclass may drop the spinner (set it to nullptr): every spinner step is then skipped.
    [[nodiscard]] const std::shared_ptr<ui::ActivityIndicatorView>& messageActivityIndicatorView() const {
        return messageActivityIndicatorView_;
    }
    void setMessageActivityIndicatorView(std::shared_ptr<ui::ActivityIndicatorView> view);
    [[nodiscard]] const std::shared_ptr<ui::View>& messageHasReadStatusView() const {
        return messageHasReadStatusView_;
    }
    [[nodiscard]] const std::shared_ptr<ui::View>& messageSendSuccessStatusView() const {
        return messageSendSuccessStatusView_;
    }

    [[nodiscard]] double messageContentViewWidth() const { return messageContentViewWidth_; }
    [[nodiscard]] int portraitStyle() const { return portraitStyle_; }
    // 0 rectangle (the kit's corner radius), 1 circle; any other value keeps the radius.
    void setPortraitStyle(int style);
    [[nodiscard]] bool isDisplayNickname() const { return isDisplayNickname_; }

    // The portrait's placeholder and the URL it shows (none: the placeholder).
    [[nodiscard]] const std::string& portraitPlaceholderName() const { return portraitPlaceholderName_; }
    [[nodiscard]] const std::string& portraitImageURL() const { return portraitImageURL_; }

    void setDataModel(const std::shared_ptr<VXMessageModel>& model) override;
    // Portrait, nickname and content frames, then the status area.
    void setCellAutoLayout();
    // Shows the status area for the model's sentStatus; the visibility changes are queued on the
    // main queue, so they see the final bubble frame of the same pass.
    void updateStatusContentView(const std::shared_ptr<VXMessageModel>& model);
    void messageCellUpdateSendingStatusEvent(const base::Notification& notification) override;
    // The progress action's hook; empty here.
    virtual void imageMessageSendProgressing(int64_t progress);

    // The loader's answers (any thread): views change on the main queue.
    void userInfoDidLoad(const base::Notification& notification) override;
    void userInfoFailToLoad(const base::Notification& notification) override;
    void groupUserInfoDidLoad(const base::Notification& notification) override;
    void groupUserInfoFailToLoad(const base::Notification& notification) override;

    // The recognizers' and the failed mark's actions.
    void tapUserPortaitEvent();
    void longPressUserPortaitEvent(ui::LongPressGestureRecognizer& recognizer);
    void didclickMsgFailedView();

  private:
    void setupMessageCellView();
    void resolveSender();
    void setPortraitPlaceholder(const std::string& name);
    void setPortraitURL(const std::string& url);
    void showInfo(const std::shared_ptr<VXUserInfo>& info);
    void clearInfo();
    void applyLoadedInfo(const std::shared_ptr<VXUserInfo>& info, bool loaded);
    void applyLoadedInfoOnMainQueue(std::shared_ptr<VXUserInfo> info, bool loaded,
                                    std::optional<std::string> groupId);
    void placeStatusContentView(const ui::Rect& contentFrame);
    void showStatusMarks(unsigned sentStatus);
    void hideStatusMarks();

    std::shared_ptr<ui::ImageView> portraitImageView_;
    std::shared_ptr<ui::Label> nicknameLabel_;
    std::shared_ptr<VXContentView> messageContentView_;
    std::shared_ptr<ui::View> statusContentView_;
    std::shared_ptr<ui::Button> messageFailedStatusView_;
    std::shared_ptr<ui::ActivityIndicatorView> messageActivityIndicatorView_;
    std::shared_ptr<ui::View> messageHasReadStatusView_;
    std::shared_ptr<ui::View> messageSendSuccessStatusView_;
    std::shared_ptr<ui::TapGestureRecognizer> portraitTap_;
    std::shared_ptr<ui::LongPressGestureRecognizer> portraitLongPress_;
    std::string portraitPlaceholderName_ = "default_portrait_msg";
    std::string portraitImageURL_;
    double messageContentViewWidth_ = 200;
    int portraitStyle_ = 0;
    bool isDisplayNickname_ = false;
};
