#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "im/kit/core/VXConversationBaseCell.h"
#include "im/kit/core/VXGroupLoader.h"
#include "im/kit/core/VXUserInfoLoader.h"
#include "platform/ui/Color.h"
#include "platform/ui/LayoutConstraints.h"

struct VXDiscussion;
class VXMessageBubbleTipView;
class VXMessageContent;

namespace ui {
class GestureRecognizer;
class ImageView;
class Label;
class View;
}  // namespace ui

// What the list hears of a row's portrait: a tap, and a long press as it begins. Each gets
// the row the cell shows.
class VXConversationCellDelegate {
  public:
    virtual ~VXConversationCellDelegate() = default;
    virtual void didTapCellPortrait(const std::shared_ptr<VXConversationModel>& model) = 0;
    virtual void didLongPressCellPortrait(const std::shared_ptr<VXConversationModel>& model) = 0;
};

// One row of the conversation list: portrait with the unread badge, title, the last message's
// digest (or the draft), its time, the do-not-disturb icon and a mark for an own last
// message the peer has read.
//
// The cell looks up what it shows itself: names and portraits it lacks are asked of the kit's
// loaders, which answer later through the observer callbacks below (on any thread; the cell
// moves to the main queue, holding itself weakly). A cell is reused for other rows, so an
// answer is applied only while the cell's current row still waits for that record's id: a
// late answer for an earlier row leaves the new one alone. Discussion names come from the
// client library, with the same check.
//
// The list sets enableNotification (false: do not disturb), the two background colours and
// the badge switch before setDataModel. Everything else is the cell's. Main thread only,
// except the loader callbacks.
class VXConversationCell : public VXConversationBaseCell,
                           public VXUserInfoLoaderObserver,
                           public VXGroupLoaderObserver {
  public:
    explicit VXConversationCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                std::string reuseIdentifier = {});
    // Ends the loader observations (registered under this cell's observer pointers).
    ~VXConversationCell() override;
    std::string className() const override { return "VXConversationCell"; }

    // --- Views (built once, in layoutCellView).
    std::shared_ptr<ui::View> headerImageViewBackgroundView;  // holds the portrait; the badge's parent
    std::shared_ptr<ui::ImageView> headerImageView;           // the portrait, loaded by URL
    std::shared_ptr<ui::Label> conversationTitle;
    std::shared_ptr<ui::Label> messageContentLabel;
    std::shared_ptr<ui::Label> messageTypeLabel;  // "Draft" in red while a draft shows
    std::shared_ptr<ui::Label> messageCreatedTimeLabel;
    // Made on the first setDataModel, at the portrait's top right corner.
    std::shared_ptr<VXMessageBubbleTipView> bubbleTipView;
    std::shared_ptr<ui::ImageView> conversationStatusImageView;  // the do-not-disturb icon
    std::shared_ptr<ui::ImageView> lastSendMessageStatusView;    // the read mark
    // Holds the two icons above, placed by frame from its top-left corner.
    std::shared_ptr<ui::View> rightContentView;
    // The views by their layout names ("_conversationTitle", "rightContentView", ...).
    std::map<std::string, std::shared_ptr<ui::View>> cellSubViews;

    std::weak_ptr<VXConversationCellDelegate> delegate;
    // The VXUserAvatarStyle last applied (0 rectangle, 1 circle).
    long portraitStyle = 0;
    // false: the conversation is in do-not-disturb; kept across rows until the list sets it.
    bool enableNotification = true;
    ui::Color cellBackgroundColor = ui::Color::white();
    ui::Color topCellBackgroundColor = ui::Color::white();

    [[nodiscard]] bool isShowNotificationNumber() const { return isShowNotificationNumber_; }
    // Passed on to the badge when there is one.
    void setIsShowNotificationNumber(bool show);

    // Builds the subviews and installs the layout.
    void layoutCellView();
    // Installs the row's constraints (once), then lays the row out again.
    void setAutoLayout();
    // 1 circle, 0 rectangle with the kit's corner radius; other values are only stored.
    void setHeaderImagePortraitStyle(long style);
    // Empties the texts and the read mark and shows the portrait placeholder.
    void clearPreCellInfo();
    void setDataModel(const std::shared_ptr<VXConversationModel>& model) override;
    // A discussion row's answer from the client library (main thread). Ignored when the cell
    // shows another conversation by now.
    void setDiscussionData(const std::shared_ptr<VXDiscussion>& discussion,
                           const std::shared_ptr<VXConversationModel>& model);
    // The digest: the "unknown_message_cell_tip" text for a stored message of an unknown
    // kind (id above 0, no content) while the kit shows unknown messages, else the utility's.
    [[nodiscard]] std::optional<std::string> formatMessage(const VXMessageContent* content, int64_t messageId) const;

    // --- Loader answers (any thread).
    void userInfoDidLoad(const base::Notification& notification) override;
    void userInfoFailToLoad(const base::Notification& notification) override;
    void groupUserInfoDidLoad(const base::Notification& notification) override;
    void groupUserInfoFailToLoad(const base::Notification& notification) override;
    void groupDidLoad(const base::Notification& notification) override;
    void groupFailToLoad(const base::Notification& notification) override;

    // --- Portrait gestures: both tell the delegate with the cell's row.
    void tapUserPortaitEvent(ui::GestureRecognizer& gesture);
    void longPressUserPortaitEvent(ui::GestureRecognizer& gesture);

    // Whether the row shows something of this user (the peer, or the sender of the last
    // message it names) or of this group, so that a refreshed name can re-configure it.
    [[nodiscard]] bool isShowingUser(const std::string& userId) const;
    [[nodiscard]] bool isShowingGroup(const std::string& groupId) const;

    void layoutSubviews() override;

  private:
    struct LoadedRecord;
    // The row's title and portrait from a looked-up record; the model's title follows.
    void showNamed(const std::optional<std::string>& portraitUrl, const std::optional<std::string>& name);
    // Writes "Draft" and the draft when the row has one; false when it has none.
    bool showDraftIfAny();
    // The digest of the row's last message.
    [[nodiscard]] std::optional<std::string> digest() const;
    void setContent(const std::optional<std::string>& prefix);
    void showTime();
    void showReadMark();
    void showPortraitPlaceholder(const std::string& name);
    void applyUserInfo(const LoadedRecord& record);
    void applyUserInfoFailure(const LoadedRecord& record);
    void applyGroup(const LoadedRecord& record);
    void applyGroupFailure(const LoadedRecord& record);
    // Asks the client library for a discussion; the answer reaches the cell on the main
    // thread (at once when already there) while the cell lives.
    void onDiscussion(const std::string& discussionId,
                      std::function<void(VXConversationCell&, const std::shared_ptr<VXDiscussion>&)> success,
                      std::function<void(VXConversationCell&)> failure);
    // Runs apply on the main queue while this cell lives.
    void onMain(std::function<void(VXConversationCell&)> apply);
    // The cell as the loaders hold it (weakly); none while no shared_ptr owns it.
    std::shared_ptr<VXConversationCell> loaderObserver();

    // Portrait, title and time side by side; the type mark and the digest below the title.
    ui::LayoutConstraints constraints_;
    bool isShowNotificationNumber_ = false;
    std::string placeholderName_;
};
