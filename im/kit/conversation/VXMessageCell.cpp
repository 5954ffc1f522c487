/*
 * Shows a user's message row: who sent it, the area for its body and, for own messages, the
 * delivery state. Binding a model clears the old marks, resolves name and portrait from carried
 * info, a service profile or the user-info loader, then sets the frames and queues the status
 * marks. Loader answers may come later through the observer methods, which move them to the main
 * queue. Sending notifications write the new sentStatus into the bound model and redraw the marks.
 * Work queued for later is compared with model_ before it touches a view, because the cell may
 * have been bound to another message meanwhile.
 */
#include "im/kit/conversation/VXMessageCell.h"

#include "im/client/VXIMClient.h"
#include "im/client/VXPublicServiceProfile.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/conversation/VXContentView.h"
#include "im/kit/core/VXIM.h"
#include "im/kit/core/VXKitUtility.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr const char* kDefaultPortrait = "default_portrait_msg";
constexpr const char* kServicePortrait = "portrait_kefu";
constexpr double kContentWidth = 200;
// Conversation types that resolveSender treats specially; other types use carried info with a
// portrait or the plain user lookup.
constexpr unsigned kGroup = 3;
constexpr unsigned kCustomerService = 5;
constexpr unsigned kAppPublicService = 7;
constexpr unsigned kPublicService = 8;

bool hasText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

}  // namespace

VXMessageCell::VXMessageCell(ui::Rect frame) : VXMessageBaseCell(frame) {
    setupMessageCellView();
}

VXMessageCell::~VXMessageCell() {
    VXUserInfoLoader::sharedLoader().removeObserver(this);
    // The block captures this, and the content view is shared, so another holder could otherwise
    // fire it after the cell is destroyed.
    messageContentView_->eventBlock = nullptr;
}

void VXMessageCell::setupMessageCellView() {
    isDisplayNickname_ = false;
    setDelegate({});

    portraitImageView_ = std::make_shared<ui::ImageView>();
    portraitImageView_->setImage(VXKitUtility::imageNamed(kDefaultPortrait, kVexaroResourceBundle));
    portraitImageView_->setUserInteractionEnabled(true);
    portraitTap_ =
        std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { tapUserPortaitEvent(); });
    portraitLongPress_ = std::make_shared<ui::LongPressGestureRecognizer>([this](ui::GestureRecognizer& g) {
        longPressUserPortaitEvent(static_cast<ui::LongPressGestureRecognizer&>(g));
    });
    portraitImageView_->addGestureRecognizer(portraitTap_);
    portraitImageView_->addGestureRecognizer(portraitLongPress_);

    nicknameLabel_ = std::make_shared<ui::Label>();
    nicknameLabel_->setBackgroundColor(ui::Color::clear());
    nicknameLabel_->setFont(ui::Font::systemFont(12.5));
    nicknameLabel_->setTextColor(ui::Color::gray());

    messageContentView_ = std::make_shared<VXContentView>();

    // The four marks share this container, so hiding it hides them together on received rows,
    // whatever their own flags are.
    statusContentView_ = std::make_shared<ui::View>(ui::Rect::make(0, 0, 25, 25));
    statusContentView_->setBackgroundColor(ui::Color::clear());

    messageFailedStatusView_ = std::make_shared<ui::Button>(ui::Rect::make(0, 0, 25, 25));
    messageFailedStatusView_->setImage(
        VXKitUtility::imageNamed("message_send_fail_status", kVexaroResourceBundle));
    messageFailedStatusView_->setHidden(true);
    messageFailedStatusView_->addTarget(this, ui::ControlEventTouchUpInside,
                                        [this](ui::Control&) { didclickMsgFailedView(); });

    messageActivityIndicatorView_ =
        std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::Gray);
    messageActivityIndicatorView_->setHidden(true);

    messageHasReadStatusView_ = std::make_shared<ui::View>(ui::Rect::make(10, 3, 25, 25));
    messageHasReadStatusView_->setHidden(true);
    auto readImage = std::make_shared<ui::ImageView>(
        VXKitUtility::imageNamed("message_read_status", kVexaroResourceBundle));
    readImage->setFrame(ui::Rect::make(0, 0, 10, 10));
    messageHasReadStatusView_->addSubview(readImage);

    messageSendSuccessStatusView_ = std::make_shared<ui::View>(ui::Rect::make(0, 0, 40, 20));
    messageSendSuccessStatusView_->setHidden(true);
    auto sentLabel = std::make_shared<ui::Label>(ui::Rect::make(0, 0, 40, 20));
    sentLabel->setFont(ui::Font::systemFont(14));
    sentLabel->setTextColor(ui::Color::rgb255(140, 140, 140));
    messageSendSuccessStatusView_->addSubview(sentLabel);

    baseContentView()->addSubview(portraitImageView_);
    baseContentView()->addSubview(messageContentView_);
    baseContentView()->addSubview(nicknameLabel_);
    baseContentView()->addSubview(statusContentView_);
    statusContentView_->addSubview(messageFailedStatusView_);
    statusContentView_->addSubview(messageActivityIndicatorView_);
    statusContentView_->addSubview(messageHasReadStatusView_);
    statusContentView_->addSubview(messageSendSuccessStatusView_);

    // Writes to the portrait's layer, so it has to come after the portrait view is made.
    setPortraitStyle(VXIM::sharedVXIM().globalMessageAvatarStyle());

    // The content view belongs to the cell and forgets this block when the cell goes.
    messageContentView_->registerFrameChangedEvent([this](const ui::Rect& frame) {
        // When the content view reports a new frame, the status area follows it. Before a model is
        // bound the direction is not known, so the report is ignored.
        if (model_) placeStatusContentView(frame);
    });
}

void VXMessageCell::setMessageActivityIndicatorView(std::shared_ptr<ui::ActivityIndicatorView> view) {
    // The old spinner leaves the status area before the new one joins; otherwise it would stay
    // there with nothing left to stop or hide it.
    if (messageActivityIndicatorView_) messageActivityIndicatorView_->removeFromSuperview();
    messageActivityIndicatorView_ = std::move(view);
    if (messageActivityIndicatorView_) statusContentView_->addSubview(messageActivityIndicatorView_);
}

void VXMessageCell::setPortraitStyle(int style) {
    portraitStyle_ = style;
    if (style == 0) {
        portraitImageView_->layer().cornerRadius = VXIM::sharedVXIM().portraitImageViewCornerRadius();
    } else if (style == 1) {
        // Half the configured height: a 46-point portrait gets a radius of 23, a true circle only
        // if its width is 46 too.
        portraitImageView_->layer().cornerRadius = VXIM::sharedVXIM().globalMessagePortraitSize().height / 2;
    }
    portraitImageView_->setClipsToBounds(true);
}

void VXMessageCell::setDataModel(const std::shared_ptr<VXMessageModel>& model) {
    // Must come first: it sets model_ and the direction that the steps below read, and sizes
    // baseContentView, from whose bounds setCellAutoLayout derives its frames.
    VXMessageBaseCell::setDataModel(model);
    // A status that leaves the marks as they are (read while read marks are off) must find
    // none of the earlier row's: its failed mark would resend a delivered message.
    hideStatusMarks();
    isDisplayNickname_ = model && model->isDisplayNickname;
    resolveSender();
    setCellAutoLayout();
}

// The name is stored as well as shown, because setPortraitURL uses it as the fallback image. A
// branch that wants another placeholder must therefore set it before it sets the URL.
void VXMessageCell::setPortraitPlaceholder(const std::string& name) {
    portraitPlaceholderName_ = name;
    // A placeholder shows at once; a loaded portrait comes back with its URL.
    ui::ImageLoader::shared().cancelImageLoads(*portraitImageView_);
    portraitImageView_->setImage(VXKitUtility::imageNamed(name, kVexaroResourceBundle));
}

void VXMessageCell::setPortraitURL(const std::string& url) {
    portraitImageURL_ = url;
    auto placeholder = VXKitUtility::imageNamed(portraitPlaceholderName_, kVexaroResourceBundle);
    // With no URL, a load still pending for this view is cancelled first; otherwise an earlier
    // sender's picture could replace the placeholder afterwards.
    if (url.empty()) {
        ui::ImageLoader::shared().cancelImageLoads(*portraitImageView_);
        portraitImageView_->setImage(placeholder);
        return;
    }
    ui::ImageLoader::shared().setImageWithURL(
        *portraitImageView_, url, ui::ImageBox(VXIM::sharedVXIM().globalMessagePortraitSize()), placeholder);
}

// Writes to model_ without a check, so a model must be bound; its calls all sit in resolveSender
// behind the null test. The info is also kept on the model, not just in the views.
void VXMessageCell::showInfo(const std::shared_ptr<VXUserInfo>& info) {
    model_->userInfo = info;
    setPortraitURL(info->portraitUri().value_or(""));
    nicknameLabel_->setText(info->name());
}

void VXMessageCell::clearInfo() {
    setPortraitURL("");
    nicknameLabel_->setText("");
}

// Picks one source for name and portrait: carried info with a portrait outside groups, otherwise
// the source that fits the conversation type. A loader call gives what it has at once, or null, in
// which case the name is cleared and the placeholder stays until an answer reaches the observer
// methods.
void VXMessageCell::resolveSender() {
    // Every binding starts from the plain placeholder, so a reused cell never keeps the
    // earlier sender's service placeholder or portrait.
    setPortraitPlaceholder(kDefaultPortrait);
    portraitImageURL_.clear();
    if (!model_) {
        clearInfo();
        return;
    }
    const auto& m = *model_;
    const bool received = m.messageDirection == VXMessageDirectionReceive;
    // Carried info counts only when it is the sender's own.
    std::shared_ptr<VXUserInfo> carried = m.content ? m.content->senderUserInfo : nullptr;
    // Carried info without a user id is dropped too, since an empty optional never equals one that
    // holds a string.
    if (carried && carried->userId() != std::optional<std::string>(m.senderUserId)) carried = nullptr;
    auto& loader = VXUserInfoLoader::sharedLoader();
    // The loader holds the cell weakly: an answer never reaches a cell that is gone.
    const std::weak_ptr<VXUserInfoLoaderObserver> self =
        std::static_pointer_cast<VXMessageCell>(weak_from_this().lock());

    if (carried && hasText(carried->portraitUri()) && m.conversationType != kGroup) {
        if (m.conversationType == kCustomerService && received) setPortraitPlaceholder(kServicePortrait);
        showInfo(carried);
        return;
    }
    // This branch only chooses the placeholder and does not return: name and portrait still come
    // from the user lookup at the end.
    if (m.conversationType == kCustomerService) {
        setPortraitPlaceholder(received ? kServicePortrait : kDefaultPortrait);
    } else if ((m.conversationType == kAppPublicService || m.conversationType == kPublicService) &&
               received) {
        // The profile is read directly from the client, so this binding wants no loader answers.
        loader.removeObserver(this);
        auto profile =
            VXIMClient::sharedVXIMClient().getPublicServiceProfile(m.conversationType, m.senderUserId);
        if (profile) {
            setPortraitURL(profile->portraitUrl.value_or(""));
            nicknameLabel_->setText(profile->name.value_or(""));
        } else {
            clearInfo();
        }
        return;
    } else if (m.conversationType == kGroup) {
        // Group rows use carried info only when no group data source is set. With a source, the
        // member's entry for this group takes precedence, as its name may differ from the carried
        // one.
        if (carried && hasText(carried->userId()) && hasText(carried->portraitUri()) &&
            !VXIM::sharedVXIM().groupUserInfoDataSource()) {
            showInfo(carried);
            return;
        }
        loader.removeObserver(this);
        auto info = loader.loadGroupUserInfo(m.senderUserId, m.targetId, self);
        // An entry with a name but no portrait is completed from the user's own info. A member
        // stored as "Ann" in the group and "Ann Lee" as a user shows "Ann" with the user's
        // portrait.
        if (info && hasText(info->storedName()) && !hasText(info->portraitUri())) {
            // The member's own portrait fills in; the cached member entry stays as it is.
            info = std::make_shared<VXUserInfo>(*info);
            auto user = loader.loadUserInfo(m.senderUserId, self);
            info->setPortraitUri(user ? user->portraitUri() : std::nullopt);
        }
        // Without a stored group name the entry is replaced as a whole by the user's own info,
        // portrait included.
        if (!info || !hasText(info->storedName())) info = loader.loadUserInfo(m.senderUserId, self);
        if (info) {
            showInfo(info);
        } else {
            clearInfo();
        }
        return;
    }
    // Reached by the remaining types, by customer service, and by own messages in public-service
    // conversations, which the profile branch skips because it needs a received message.
    loader.removeObserver(this);
    auto info = loader.loadUserInfo(m.senderUserId, self);
    if (info) {
        showInfo(info);
    } else {
        clearInfo();
    }
}

void VXMessageCell::setCellAutoLayout() {
    const ui::Size portrait = VXIM::sharedVXIM().globalMessagePortraitSize();
    const ui::Rect base = baseContentView()->bounds();
    messageContentViewWidth_ = kContentWidth;
    if (messageDirection() == VXMessageDirectionReceive) {
        nicknameLabel_->setHidden(!isDisplayNickname_);
        portraitImageView_->setFrame(ui::Rect::make(10, 10, portrait.width, portrait.height));
        // The 22 is the 10-point margin left of the portrait plus a 12-point gap: a 46-wide
        // portrait puts nickname and content at x 68.
        const double x = portraitImageView_->bounds().width() + 22;
        nicknameLabel_->setFrame(ui::Rect::make(x, 10, kContentWidth, 17));
        // The nickname ends at y 27, so the content starts at 30 below it, or at 10 when no
        // nickname is shown. With a base height of 100 it is 70 or 90 high.
        const double y0 = isDisplayNickname_ ? 30 : 10;
        messageContentView_->setFrame(ui::Rect::make(x, y0, kContentWidth, base.height() - y0));
    } else {
        nicknameLabel_->setHidden(true);
        portraitImageView_->setFrame(
            ui::Rect::make(base.width() - (portrait.width + 10), 10, portrait.width, portrait.height));
        // Mirrors the received side. In a 320-wide base with a 46-wide portrait, x is 320 - 268 =
        // 52; the content ends at 252 and the portrait starts at 264, again 12 points apart.
        messageContentView_->setFrame(
            ui::Rect::make(base.width() - (kContentWidth + 12 + portrait.width + 10), 10, kContentWidth,
                           base.height() - 10));
    }
    updateStatusContentView(model_);
}

void VXMessageCell::placeStatusContentView(const ui::Rect& frame) {
    if (messageDirection() == VXMessageDirectionSend) {
        // A 25-point square, centred on the content's height and ending 10 points left of it. For
        // content at x 52, y 10 and 90 high it sits at x 17, y 42.5.
        statusContentView_->setFrame(
            ui::Rect::make(frame.x() - 35, frame.y() + (frame.height() - 25) / 2, 25, 25));
    } else {
        statusContentView_->setFrame(ui::Rect::make(0, 0, 0, 0));
    }
}

void VXMessageCell::updateStatusContentView(const std::shared_ptr<VXMessageModel>& model) {
    // The sent and read marks go at once, while the failed mark and the spinner keep their state
    // until the queued step runs.
    messageSendSuccessStatusView_->setHidden(true);
    messageHasReadStatusView_->setHidden(true);
    if (!model) return;
    if (model->messageDirection == VXMessageDirectionReceive) {
        statusContentView_->setHidden(true);
        return;
    }
    statusContentView_->setHidden(false);
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    // The block holds the cell weakly, so queued work does not keep it alive, but holds the model
    // strongly. It reads sentStatus when it runs, so several updates queued in a row settle on the
    // latest status.
    base::mainQueue().async([weakSelf, model] {
        auto self = std::static_pointer_cast<VXMessageCell>(weakSelf.lock());
        // A cell bound to another message since shows that message's marks.
        if (self && self->model_ == model) self->showStatusMarks(model->sentStatus);
    });
}

void VXMessageCell::hideStatusMarks() {
    messageFailedStatusView_->setHidden(true);
    if (auto& spinner = messageActivityIndicatorView_) {
        spinner->setHidden(true);
        if (spinner->isAnimating()) spinner->stopAnimating();
    }
    messageHasReadStatusView_->setHidden(true);
    messageSendSuccessStatusView_->setHidden(true);
}

void VXMessageCell::showStatusMarks(unsigned sentStatus) {
    struct Marks {
        bool failed, spinner, read, sent;
    };
    // Empty means leave the marks alone, which differs from a value with four false flags: status
    // 30 without read marks hides all four.
    std::optional<Marks> marks;
    switch (sentStatus) {
        case 10:
            marks = Marks{false, true, false, false};
            break;
        case 20:
            marks = Marks{true, false, false, false};
            break;
        case 30:
            marks =
                Marks{false, false, false, VXIM::sharedVXIM().enableReadReceipt() && isDisplayReadStatus()};
            break;
        case 50:
            if (isDisplayReadStatus()) marks = Marks{false, false, true, false};
            break;
        default:
            break;
    }
    // Any other status (and 50 without read marks) leaves the marks as they are.
    if (!marks) return;
    messageFailedStatusView_->setHidden(!marks->failed);
    if (auto& spinner = messageActivityIndicatorView_) {
        spinner->setHidden(!marks->spinner);
        // Start and stop are called only on a change, so repeating status 10 does not restart a
        // running spinner.
        if (marks->spinner && !spinner->isAnimating()) spinner->startAnimating();
        if (!marks->spinner && spinner->isAnimating()) spinner->stopAnimating();
    }
    messageHasReadStatusView_->setHidden(!marks->read);
    messageSendSuccessStatusView_->setHidden(!marks->sent);
    if (marks->read) {
        const ui::Rect content = messageContentView_->frame();
        // The read mark replaces the 25-point status frame with a 10-point one. It lasts until
        // placeStatusContentView runs for a newly reported content frame.
        statusContentView_->setFrame(ui::Rect::make(content.x() - 25, content.height() - 3, 10, 10));
    }
}

void VXMessageCell::messageCellUpdateSendingStatusEvent(const base::Notification& notification) {
    auto note = notification.objectAs<VXMessageCellNotificationModel>();
    // Notifications for other messages also arrive here, so the id decides whether this row is
    // meant.
    if (!note || !model_ || note->messageId != model_->messageId) return;
    const std::string& action = note->actionName;
    if (action == CONVERSATION_CELL_STATUS_SEND_BEGIN) {
        model_->sentStatus = 10;
    } else if (action == CONVERSATION_CELL_STATUS_SEND_FAILED) {
        model_->sentStatus = 20;
    } else if (action == CONVERSATION_CELL_STATUS_SEND_SUCCESS) {
        // A message already marked read must not fall back to sent when its success notice is
        // handled late.
        if (model_->sentStatus == 50) return;
        model_->sentStatus = 30;
    } else if (action == CONVERSATION_CELL_STATUS_SEND_PROGRESS) {
        // Progress goes only to the subclass hook; status and marks stay as they are.
        imageMessageSendProgressing(note->progress);
        return;
    } else if (action == CONVERSATION_CELL_STATUS_SEND_HASREAD) {
        // With receipts off the model keeps its earlier status, so a later binding does not see 50
        // from here.
        if (!VXIM::sharedVXIM().enableReadReceipt()) return;
        model_->sentStatus = 50;
    } else {
        return;
    }
    updateStatusContentView(model_);
}

void VXMessageCell::imageMessageSendProgressing(int64_t) {}

void VXMessageCell::applyLoadedInfo(const std::shared_ptr<VXUserInfo>& info, bool loaded) {
    // Runs on the main queue: the model and the views change together, and only for the
    // sender the cell shows now.
    if (!model_ || info->userId() != std::optional<std::string>(model_->senderUserId)) return;
    model_->userInfo = info;
    // A failed load overwrites both views, even with empty values. A successful one without a
    // portrait updates the name and keeps the picture already shown.
    if (!loaded) {
        setPortraitURL(info->portraitUri().value_or(""));
        nicknameLabel_->setText(info->storedName().value_or(""));
        return;
    }
    if (hasText(info->portraitUri())) setPortraitURL(*info->portraitUri());
    nicknameLabel_->setText(info->name());
}

// A group id adds a check on top of the sender test in applyLoadedInfo. If a cell moves from a
// message in g1 to one by the same sender in g2, a late answer for g1 still matches the sender,
// and only the group test drops it. Plain user answers pass no id and skip that test.
void VXMessageCell::applyLoadedInfoOnMainQueue(std::shared_ptr<VXUserInfo> info, bool loaded,
                                               std::optional<std::string> groupId) {
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    base::mainQueue().async([weakSelf, info = std::move(info), loaded, groupId = std::move(groupId)] {
        auto self = std::static_pointer_cast<VXMessageCell>(weakSelf.lock());
        if (!self) return;
        // A member's name counts only in its own group.
        if (groupId && (!self->model_ || self->model_->conversationType != kGroup ||
                        self->model_->targetId != *groupId)) {
            return;
        }
        self->applyLoadedInfo(info, loaded);
    });
}

void VXMessageCell::userInfoDidLoad(const base::Notification& notification) {
    if (auto info = notification.objectAs<VXUserInfo>()) applyLoadedInfoOnMainQueue(info, true, std::nullopt);
}

void VXMessageCell::userInfoFailToLoad(const base::Notification& notification) {
    if (auto info = notification.objectAs<VXUserInfo>())
        applyLoadedInfoOnMainQueue(info, false, std::nullopt);
}

void VXMessageCell::groupUserInfoDidLoad(const base::Notification& notification) {
    auto info = notification.objectAs<VXUserInfo>();
    // An entry with no stored name is ignored, so a name already shown from the user's own info is
    // not replaced.
    if (!info || !info->storedName()) return;
    applyLoadedInfoOnMainQueue(info, true, notification.value<std::string>("groupId"));
}

void VXMessageCell::groupUserInfoFailToLoad(const base::Notification&) {}

void VXMessageCell::tapUserPortaitEvent() {
    if (!model_) return;
    if (auto d = delegate()) d->didTapCellPortrait(model_->senderUserId);
}

void VXMessageCell::longPressUserPortaitEvent(ui::LongPressGestureRecognizer& recognizer) {
    // A long press reports several states; acting on the first one calls the delegate once per
    // press.
    if (recognizer.state() != ui::GestureState::Began || !model_) return;
    if (auto d = delegate()) d->didLongPressCellPortrait(model_->senderUserId);
}

void VXMessageCell::didclickMsgFailedView() {
    // Nothing changes here on the tap: the failed mark stays until a sending notification or a new
    // binding updates it.
    if (auto d = delegate()) d->didTapmessageFailedStatusViewForResend(model_);
}
